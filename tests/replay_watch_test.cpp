// Watching a replay: seeks and rewinds show what playing straight shows, the replay controls in the
// game's own loop, a replay file opened from the command line, and the ghost of the best game.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "menu/options_page.h"
#include "guard_games.h"
#include "pilot.h"
#include "audio/audio.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "menu/menus.h"
#include "platform/display.h"
#include "render.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/ghost.h"
#include "shell/replay_watch.h"

namespace fs = std::filesystem;

namespace {

// Every picture of a replay played straight through as a render plays it: the first one, every
// frame of the game and the game-over screen's first frames.
std::vector<uint64_t> straight_pictures(const std::string& path)
{
    std::vector<uint64_t> pictures;
    ReplayHeader h{};
    EXPECT_TRUE(replay_load_header(path, h));
    prepare_replay_start(world, h.seed);
    EXPECT_EQ(start_replay(world, path), 1);
    draw_screen();
    pictures.push_back(screen_hash());
    long over = 0;
    while (over < WATCH_GAME_OVER_FRAMES) {
        run_frame();
        if (world.screen.screenState != SCREEN_PLAYING && world.screen.screenState != SCREEN_SHIP_LOST && world.screen.screenState != SCREEN_GAME_OVER)
            break;
        if (world.screen.screenState == SCREEN_GAME_OVER)
            over++;
        pictures.push_back(screen_hash());
    }
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
        replay_end_playback(world);
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    silence_world_sound(world);
    return pictures;
}

void start_watching(const std::string& path)
{
    ReplayHeader h{};
    ASSERT_TRUE(replay_load_header(path, h));
    prepare_replay_start(world, h.seed);
    ASSERT_EQ(start_replay(world, path), 1);
    watch_begin(FrameInput{});
    draw_screen();
}

class WatchGuardGame : public GameTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(WatchGuardGame, SeeksInAnyOrderShowWhatPlayingStraightShows)
{
    const GameCase& c = GetParam();
    record_guard_game(c, "game.rep");
    ASSERT_FALSE(HasFatalFailure());
    const std::string recorded = read_file("game.rep");
    const std::vector<uint64_t> straight = straight_pictures("game.rep");
    const long last = static_cast<long>(straight.size()) - 1;
    ASSERT_GT(last, 1000);

    // Around the snapshots, both ends, backwards and forwards, then any frame in any order.
    std::vector<long> targets = {3, 0, 41, 40, 39, 80, 79, last, last - 1, last - 130, 1, 500, 499, 2, last / 2};
    std::mt19937 rng(c.seed);
    for (int i = 0; i < 40; i++)
        targets.push_back(static_cast<long>(rng() % static_cast<unsigned>(last + 1)));
    start_watching("game.rep");
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < targets.size(); i++) {
        // Half of them before the replay has been read ahead (the snapshots are the watcher's own
        // then), half after.
        if (i == targets.size() / 2)
            watch_read_ahead_all();
        watch_seek(targets[i]);
        ASSERT_EQ(replayWatch.frame, targets[i]);
        EXPECT_EQ(screen_hash(), straight[static_cast<size_t>(targets[i])]) << "frame " << targets[i];
    }
    // Rewinding is seeking a frame back, again and again.
    watch_seek(std::min(last, 700L));
    for (int i = 0; i < 90; i++) {
        const long target = replayWatch.frame - 1;
        watch_seek(target);
        ASSERT_EQ(replayWatch.frame, target);
        EXPECT_EQ(screen_hash(), straight[static_cast<size_t>(target)]) << "rewound to frame " << target;
    }
    watch_seek(last + 500);
    EXPECT_EQ(replayWatch.frame, last);
    EXPECT_GT(replayWatch.store.taken.size(), static_cast<size_t>(last / SNAPSHOT_SPACING));
    EXPECT_LE(replayWatch.store.bytes, SNAPSHOT_BUDGET_BYTES);
    watch_end();
    // Watching never writes the file.
    EXPECT_EQ(read_file("game.rep"), recorded);
}

INSTANTIATE_TEST_SUITE_P(GuardGames, WatchGuardGame, ::testing::ValuesIn(GUARD_GAMES),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

class WatchTest : public GameTest {
protected:
    // A control held for one frame of the game's own loop, then let go for one.
    static void press(Key key)
    {
        set_key(key, true);
        run_frame();
        set_key(key, false);
        run_frame();
    }
};

TEST_F(WatchTest, ReplayControlsPauseStepSkipChangeSpeedAndLeave)
{
    record_guard_game(GUARD_GAMES[0], "replay4");
    ASSERT_FALSE(HasFatalFailure());
    const std::string recorded = read_file("replay4");
    const std::vector<uint64_t> straight = straight_pictures("replay4");

    // "Replay Game" on slot 4, with the streams as a render seeds them, so the pictures compare.
    ReplayHeader h{};
    ASSERT_TRUE(replay_load_header("replay4", h));
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.menus.replaySlot = 4;
    run_frames(2);
    prepare_replay_start(world, h.seed);
    world.screen.menuCursor = 4;
    world.screen.inputLatch = 0;
    set_key(KEY_X, true);
    run_frame();
    set_key(KEY_X, false);
    ASSERT_TRUE(replayWatch.active);
    ASSERT_EQ(replayWatch.frame, 0);
    EXPECT_EQ(screen_hash(), straight[0]);

    auto frame_is = [&](long f) {
        EXPECT_EQ(replayWatch.frame, f);
        return replayWatch.frame == f;
    };
    run_frames(10);
    frame_is(10);
    EXPECT_EQ(screen_hash(), straight[10]);
    press(KEY_P);   // paused: the picture stays, with the bar over it
    run_frames(5);
    frame_is(10);
    EXPECT_TRUE(replayWatch.held);
    EXPECT_NE(screen_hash(), straight[10]);
    press(KEY_PERIOD);
    frame_is(11);
    press(KEY_COMMA);
    press(KEY_COMMA);
    frame_is(9);
    press(KEY_RIGHT);
    frame_is(9 + WATCH_SKIP_FRAMES);
    press(KEY_LEFT);
    frame_is(9);
    press(KEY_LEFT);   // not before the first frame
    frame_is(0);
    press(KEY_P);      // running again, a frame each frame
    frame_is(2);
    press(KEY_UP);     // 2x
    run_frames(4);
    frame_is(2 + 4 + 8);
    press(KEY_DOWN);
    press(KEY_DOWN);
    press(KEY_DOWN);   // 1/4x: a frame every fourth
    const long slow = replayWatch.frame;
    run_frames(8);
    frame_is(slow + 2);
    for (int i = 0; i < 6; i++)
        press(KEY_UP);   // up to 16x, and no further
    EXPECT_EQ(replayWatch.speed, WATCH_SPEED_COUNT - 1);
    const long fast = replayWatch.frame;
    run_frames(3);
    frame_is(fast + 48);
    press(KEY_P);
    press(KEY_END);
    ASSERT_GT(replayWatch.endFrame, 1000);
    frame_is(replayWatch.endFrame);
    EXPECT_EQ(world.screen.screenState, SCREEN_GAME_OVER);
    // Under the bar, the game's own picture of that frame.
    std::swap(screen.pixels, replayWatch.clean.pixels);
    EXPECT_EQ(screen_hash(), straight[static_cast<size_t>(replayWatch.endFrame)]);
    std::swap(screen.pixels, replayWatch.clean.pixels);
    press(KEY_HOME);
    frame_is(0);
    for (int i = 0; i < 4; i++)
        press(KEY_DOWN);   // back to 1x
    EXPECT_EQ(replayWatch.speed, WATCH_SPEED_NORMAL);
    press(KEY_P);
    // Once the controls rest, the bar fades and the picture is the game's alone.
    const long quiet = replayWatch.frame;
    run_frames(WATCH_BAR_FRAMES + 10);
    ASSERT_TRUE(frame_is(quiet + WATCH_BAR_FRAMES + 10));
    EXPECT_EQ(screen_hash(), straight[static_cast<size_t>(replayWatch.frame)]);
    press(KEY_ESCAPE);
    EXPECT_FALSE(replayWatch.active);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    EXPECT_EQ(read_file("replay4"), recorded);
}

TEST_F(WatchTest, OnlyReplaysAreOpened)
{
    write_replay_file("short.rep", GAME_MODE_ARCADE, {{40, 0x01}, {30, 0x21}});
    write_file("too-short", read_file("short.rep").substr(0, 51));
    std::string bad_mode = read_file("short.rep");
    bad_mode[24] = 7;
    write_file("bad-mode", bad_mode);
    write_file("zeros", std::string(1052, '\0'));
    fs::create_directory("a-folder");
    const struct {
        const char* file;
        const char* problem;   // a part of it; empty when the file is a replay
    } cases[] = {
        {"short.rep", ""},
        {"missing", "cannot be read"},
        {"a-folder", "cannot be read"},
        {"too-short", "too short"},
        {"bad-mode", "not a Cliffhop replay"},
        {"zeros", "not a Cliffhop replay"},
    };
    for (const auto& c : cases) {
        const std::string problem = replay_file_problem(c.file);
        if (std::string(c.problem).empty())
            EXPECT_EQ(problem, "") << c.file;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.file << ": " << problem;
    }
}

// A file watched after a replay from How To Play (whose end goes back there) ends in the main menu,
// as every file watched does, with the replay controls from its first frame: the page plays files
// and links this way whatever was watched before.
TEST_F(WatchTest, AWatchedFileEndsInTheMainMenuWhateverWasWatchedBefore)
{
    write_replay_file("sent.rep", GAME_MODE_CLASSIC, {{30, 0x01}, {20, 0x11}});
    world.menus.pageAfterReplay = SCREEN_HOW_TO_PLAY;
    world.menus.cursorAfterReplay = 3;
    ASSERT_TRUE(watch_file("sent.rep", false));
    EXPECT_TRUE(replayWatch.active);
    for (int i = 0; i < 4000 && world.gameRecord.playMode == PLAY_MODE_PLAYBACK; i++)
        run_frame();
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.menuCursor, 0);
    EXPECT_FALSE(replayWatch.active);
}

// The real program, in a folder of its own that holds the game data.
int run_game(const std::string& args, const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && timeout 60 '" + std::string(CLIFFHOP_BUILD_DIR) +
                                "/cliffhop' --window " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WatchTest, TheProgramPlaysAFileAndLeavesWithItOrTurnsAwayWhatIsNoReplay)
{
    const std::string folder = fs::current_path() / "player";
    fs::create_directory(folder);
    for (const fs::directory_entry& e : fs::directory_iterator(CLIFFHOP_GAME_DATA))
        fs::create_symlink(e.path(), fs::path(folder) / e.path().filename());
    write_replay_file(folder + "/sent.rep", GAME_MODE_CLASSIC, {{60, 0x01}, {40, 0x11}});
    write_file(folder + "/notes.txt", "not a replay at all, but long enough to be read as a header......\n");
    const std::string sent = read_file(folder + "/sent.rep");

    EXPECT_EQ(run_game("notes.txt", folder), 2);
    EXPECT_NE(read_file(folder + "/err.txt").find("notes.txt: it is not a Cliffhop replay"), std::string::npos)
        << read_file(folder + "/err.txt");
    // Nothing of the player's is touched: the game never started.
    EXPECT_FALSE(fs::exists(folder + "/Cliffhop.cfg"));
    EXPECT_FALSE(fs::exists(folder + "/HiScore"));

    EXPECT_EQ(run_game("sent.rep --quit-at-end", folder), 0) << read_file(folder + "/err.txt");
    EXPECT_EQ(read_file(folder + "/sent.rep"), sent);
}

// A watched replay ends a few seconds into its game over, as its video does: the program started
// with a FILE and --quit-at-end ends then, not after the game-over screen's long countdown.
TEST_F(WatchTest, QuitAtEndComesAFewSecondsAfterTheGameEnds)
{
    record_guard_game(GUARD_GAMES[0], "game.rep");
    ASSERT_FALSE(HasFatalFailure());
    const long pictures = static_cast<long>(straight_pictures("game.rep").size());
    ASSERT_TRUE(watch_file("game.rep", true));
    long frames = 0;
    while (quitRequested == 0 && frames < 100000) {
        run_frame();
        frames++;
    }
    EXPECT_EQ(quitRequested, 1);
    // The replay's pictures, the first one already shown, then the frame that leaves.
    EXPECT_EQ(frames, pictures);
    EXPECT_FALSE(replayWatch.active);
    quitRequested = 0;
}

class GhostTest : public GameTest {};

TEST_F(GhostTest, OffByDefaultAndKeptOutsideTheSettings)
{
    EXPECT_EQ(ghostOption, 0);
    const std::string settings_before = read_file("Cliffhop.cfg");
    // The options page: its sixth row, Right for on.
    skip_to_main_menu();
    tap(KEY_DOWN);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    for (int i = 0; i < 5; i++)
        tap(KEY_DOWN);
    tap(KEY_RIGHT);
    EXPECT_EQ(ghostOption, 1);
    save_ghost_choice_if_changed();
    EXPECT_EQ(read_file(GHOST_CONFIG_FILE_NAME), "ghost=on\n");
    ghostOption = 0;
    load_ghost_choice();
    EXPECT_EQ(ghostOption, 1);
    tap(KEY_LEFT);
    EXPECT_EQ(ghostOption, 0);
    save_ghost_choice_if_changed();
    EXPECT_EQ(read_file(GHOST_CONFIG_FILE_NAME), "ghost=off\n");
    EXPECT_EQ(read_file("Cliffhop.cfg"), settings_before);
}

// The guard's game flown live again, from the same seed with the same pilot, with the ghost on or off.
struct Flight {
    std::string replay;
    std::vector<WorldEvent> heard;   // what the live world asked to be heard, frame after frame
    long ghostFrames = 0;     // frames the ghost flew
    long ghostElsewhere = 0;  // of them, frames its ship was not where the live ship is
};

Flight* flying = nullptr;

void compare_ships()
{
    for (int32_t i = 0; i < world.events.count; i++)
        flying->heard.push_back(world.events.list[static_cast<size_t>(i)]);
    if (!ghost.active || world.screen.screenState != SCREEN_PLAYING || world.screen.paused != 0)
        return;
    const Ship& g = ghost.world.ship;
    flying->ghostFrames++;
    if (g.x != world.ship.x || g.y != world.ship.y || g.angle != world.ship.angle)
        flying->ghostElsewhere++;
}

Flight fly(const GameCase& c, int32_t with_ghost)
{
    Flight f;
    flying = &f;
    ghostOption = with_ghost;
    skip_to_main_menu();
    world.gameRecord.recordSlot = 3;
    start_seeded_live_game(c.seed, c.mode, c.skill);
    ghost_begin(world);
    after_each_frame = compare_ships;
    Outcome live;
    fly_guard_game(c, live);
    after_each_frame = nullptr;
    leave_the_game_end();
    f.replay = read_file(replay_slot_name(3));
    release_all_keys();
    flying = nullptr;
    return f;
}

bool same_log(const std::vector<WorldEvent>& a, const std::vector<WorldEvent>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const WorldEvent& x, const WorldEvent& y) { return x.kind == y.kind && x.value == y.value; });
}

TEST_F(GhostTest, FliesTheBestGameBesideTheLiveOneAndChangesNothingOfIt)
{
    const GameCase& c = GUARD_GAMES[0];
    // The first game takes place 1 of its table: the best game the ghost will fly.
    const Flight first = fly(c, 0);
    world.menus.scoreTableIndex = 2 * (c.mode - 1) + c.skill;
    ASSERT_EQ(read_file(std::string(HIGH_SCORE_DIR) + "/" + high_score_file_name(world.menus.scoreTableIndex, 1)), first.replay);
    EXPECT_EQ(first.ghostFrames, 0);

    const Flight with = fly(c, 1);
    // The same pilot flies the same game: the ghost's ship is the live ship, frame for frame.
    EXPECT_GT(with.ghostFrames, 1000);
    EXPECT_EQ(with.ghostElsewhere, 0);
    // Recorded the same, heard the same: nothing of the ghost's reaches the live game.
    EXPECT_EQ(with.replay, first.replay);
    EXPECT_TRUE(same_log(with.heard, first.heard)) << with.heard.size() << " / " << first.heard.size();
    EXPECT_FALSE(ghost.active);
}

// A game to race (a world table's entry, say) flies beside the next live game, with the player's
// ghost choice off, and beside that game only; the live game is recorded as it is without it.
TEST_F(GhostTest, ARacedGameFliesBesideTheNextGameOnly)
{
    const GameCase& c = GUARD_GAMES[0];
    const Flight alone = fly(c, 0);
    write_file("raced.rep", alone.replay);
    ghost_race_next_game("raced.rep");
    const Flight raced = fly(c, 0);
    EXPECT_GT(raced.ghostFrames, 1000);
    EXPECT_EQ(raced.ghostElsewhere, 0);
    EXPECT_EQ(raced.replay, alone.replay);
    EXPECT_TRUE(same_log(raced.heard, alone.heard)) << raced.heard.size() << " / " << alone.heard.size();
    const Flight next = fly(c, 0);
    EXPECT_EQ(next.ghostFrames, 0);
    EXPECT_EQ(next.replay, alone.replay);
}

TEST_F(GhostTest, IsDrawnPaleAndHalfSeenThrough)
{
    fill_rect(screen, nullptr, 0);
    Ship g = world.ship;
    g.x = 100 << 16;
    g.y = 80 << 16;
    g.angle = 768;
    draw_ghost_ship(g, screen);
    long drawn = 0;
    for (int y = 0; y < screen.height; y++)
        for (int x = 0; x < screen.width; x++) {
            const uint16_t p = picture_row(screen, y)[x];
            if (p == 0)
                continue;
            drawn++;
            // Over black, half of a pale blue: no channel at full strength, blue the strongest.
            const Rgb rgb = rgb_of(p);
            EXPECT_LT(rgb.r, 128);
            EXPECT_GT(rgb.b, rgb.r);
        }
    EXPECT_GT(drawn, 30);
    EXPECT_LT(drawn, 400);
}

// The bytes of a watched replay are read once, when it opens: seeking back into its first second
// (before any frame had read its input) plays what was opened, whatever became of the file.
TEST_F(WatchTest, SeeksShowTheReplayOpenedWhateverBecomesOfItsFile)
{
    record_guard_game(GUARD_GAMES[0], "mine.rep");
    record_guard_game(GUARD_GAMES[3], "other.rep");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint64_t> straight = straight_pictures("mine.rep");
    ASSERT_GT(straight.size(), 200u);
    struct Case {
        const char* what;
        void (*change)();
    };
    const Case cases[] = {
        {"the file deleted", [] { fs::remove("watched.rep"); }},
        {"the file replaced by another game", [] { fs::copy_file("other.rep", "watched.rep", fs::copy_options::overwrite_existing); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file("mine.rep", "watched.rep", fs::copy_options::overwrite_existing);
        start_watching("watched.rep");
        ASSERT_FALSE(HasFatalFailure());
        watch_read_ahead_all();
        watch_seek(150);
        c.change();
        for (long target : {0L, 1L, 20L, 39L, 0L, 120L}) {
            watch_seek(target);
            ASSERT_EQ(replayWatch.frame, target);
            EXPECT_EQ(screen_hash(), straight[static_cast<size_t>(target)]) << "frame " << target;
            EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK) << "frame " << target;
        }
        watch_end();
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
}

// The replay's bytes are held once, shared by the worlds that play it: a file padded to many
// megabytes after its last pair (the game stops at the padding) costs its snapshots nothing more.
TEST_F(WatchTest, AReplaysBytesAreNotPartOfItsSnapshots)
{
    // Names of one length: a snapshot holds the name of the file it plays.
    record_guard_game(GUARD_GAMES[1], "plain.rep");
    ASSERT_FALSE(HasFatalFailure());
    const std::string plain = read_file("plain.rep");
    write_file("paddd.rep", plain + std::string(60u << 20, '\0'));
    size_t bytes[2] = {};
    size_t taken[2] = {};
    long last[2] = {};
    const char* const files[2] = {"plain.rep", "paddd.rep"};
    for (int i = 0; i < 2; i++) {
        start_watching(files[i]);
        ASSERT_FALSE(HasFatalFailure());
        watch_read_ahead_all();
        bytes[i] = replayWatch.store.bytes;
        taken[i] = replayWatch.store.taken.size();
        last[i] = replayWatch.lastFrame;
        EXPECT_LT(world_size_bytes(world), 2u << 20) << files[i];
        watch_end();
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
    EXPECT_EQ(last[1], last[0]) << "the same game";
    EXPECT_EQ(taken[1], taken[0]);
    EXPECT_EQ(bytes[1], bytes[0]);
}

// Every shipped climb ends in play: its input runs out and the menus come back. The menus have
// their music then, whatever the copy that read the climb ahead did with its own.
TEST_F(WatchTest, TheMenusHaveMusicAfterAClimbIsWatched)
{
    skip_to_main_menu();
    ASSERT_GE(music_track_count, 1);
    world.screen.screenState = world.screen.menuPage = SCREEN_HOW_TO_PLAY;
    world.menus.howToPlayPage = 2;
    world.screen.menuCursor = 8;   // "Watch a climb"
    world.screen.inputLatch = 0;
    press(KEY_X);
    ASSERT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
    ASSERT_TRUE(replayWatch.active);
    for (int i = 0; i < 20000 && world.gameRecord.playMode == PLAY_MODE_PLAYBACK; i++)
        run_frame();
    ASSERT_EQ(world.screen.screenState, SCREEN_HOW_TO_PLAY) << "back where the climb was chosen";
    run_frames(3);
    EXPECT_TRUE(world.sound.musicOn);
    EXPECT_GE(music_track_playing(), 0) << "the mixer plays the menus' track";
}

}  // namespace
