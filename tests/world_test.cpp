// The world as a value: a snapshot put back plays on to the same pictures and the same end, and two
// worlds stepped in turn each go their own way.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "guard_games.h"
#include "pilot.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/files.h"
#include "core/world.h"
#include "audio/audio.h"
#include "frame/frame.h"
#include "game/key_bindings.h"
#include "game/line_hint.h"
#include "menu/options_page.h"
#include "platform/sound.h"
#include "replay/replay.h"
#include "game/new_game.h"
#include "render/surface.h"
#include "shell/ghost.h"
#include "shell/main_loop.h"
#include "shell/replay_watch.h"

namespace fs = std::filesystem;

namespace {

struct Ending {
    int32_t score = 0, height = 0, level = 0, lives = 0, state = 0;
    long frames = 0;
    bool operator==(const Ending& o) const
    {
        return score == o.score && height == o.height && level == o.level && lives == o.lives && state == o.state &&
               frames == o.frames;
    }
};

std::ostream& operator<<(std::ostream& out, const Ending& e)
{
    return out << "score " << e.score << " height " << e.height << " level " << e.level << " lives " << e.lives
               << " state " << e.state << " after " << e.frames << " frames";
}

bool playing_back()
{
    return in_game() && world.gameRecord.playMode == PLAY_MODE_PLAYBACK;
}

Ending ending(long frames)
{
    return {world.gameRecord.score, world.gameRecord.height, world.gameRecord.level, world.gameRecord.lives, world.screen.screenState, frames};
}

void from_the_main_menu()
{
    release_all_keys();
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
}

// Frames past the end of the replay that are still compared: the game-over screen over the last
// picture of play.
constexpr long AFTER_THE_END = 10;

class WorldValue : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The start-up seeds both streams from the clock; the guard's games need the same numbers.
        game_random_seed(world.random, 0x5EED);
        effect_random_seed(world.random, 101, 202, 303);
    }
};

class WorldSnapshots : public WorldValue, public ::testing::WithParamInterface<GameCase> {};

TEST_P(WorldSnapshots, PutBackAnywhereAndPlayOnToTheSamePicturesAndEnd)
{
    const GameCase& c = GetParam();
    record_guard_game(c, "game.rep");
    if (HasFatalFailure())
        return;

    // Straight through, keeping a snapshot before some frames: frame 0 is the starting picture.
    from_the_main_menu();
    ASSERT_EQ(start_replay(world, "game.rep"), 1);
    draw_screen();
    const std::vector<long> at = {0, 1, 37, 400, 1000, 1777};
    std::map<long, World> snapshots;
    std::vector<uint64_t> hashes = {screen_hash()};
    long f = 0, after = 0;
    while (playing_back() || after < AFTER_THE_END) {
        if (!playing_back())
            after++;
        else if (std::find(at.begin(), at.end(), f) != at.end())
            snapshots.emplace(f, world);
        run_frame();
        f++;
        hashes.push_back(screen_hash());
    }
    const Ending straight = ending(f);
    ASSERT_GE(snapshots.size(), 4u) << "the game is long enough to take snapshots along it";

    // Later snapshots first, then earlier ones: none depends on where the world last was.
    for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
        SCOPED_TRACE("from frame " + std::to_string(it->first));
        world_put_back(world, it->second);
        long g = it->first, after_again = 0;
        while (playing_back() || after_again < AFTER_THE_END) {
            if (!playing_back())
                after_again++;
            run_frame();
            g++;
            ASSERT_LT(static_cast<size_t>(g), hashes.size());
            ASSERT_EQ(screen_hash(), hashes[static_cast<size_t>(g)]) << "frame " << g;
        }
        EXPECT_EQ(ending(g), straight);
    }
}

INSTANTIATE_TEST_SUITE_P(GuardGames, WorldSnapshots, ::testing::ValuesIn(GUARD_GAMES),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

// Each replay played alone, then both at once in one process: the world on the screen through the
// game's own loop, the other as a value of its own stepped through the same frame.
TEST_F(WorldValue, TwoWorldsSteppedInTurnEachReachTheirOwnEnd)
{
    const GameCase& a = GUARD_GAMES[0];
    const GameCase& b = GUARD_GAMES[3];
    record_guard_game(a, "a.rep");
    record_guard_game(b, "b.rep");
    if (HasFatalFailure())
        return;
    from_the_main_menu();
    const World menu = world;

    auto alone = [&](const char* file) {
        world_put_back(world, menu);
        EXPECT_EQ(start_replay(world, file), 1);
        long f = 0;
        while (playing_back()) {
            run_frame();
            f++;
        }
        return ending(f);
    };
    const Ending endA = alone("a.rep");
    const Ending endB = alone("b.rep");
    ASSERT_NE(endA.score, endB.score) << "two games that end apart";

    world_put_back(world, menu);
    World other = menu;
    ASSERT_EQ(start_replay(other, "a.rep"), 1);
    ASSERT_EQ(start_replay(world, "b.rep"), 1);
    const auto other_plays = [&other] {
        const int32_t s = other.screen.screenState;
        return (s == SCREEN_PLAYING || s == SCREEN_SHIP_LOST) && other.gameRecord.playMode == PLAY_MODE_PLAYBACK;
    };
    long framesA = 0, framesB = 0;
    bool aOn = true, bOn = true;
    for (long n = 0; (aOn || bOn) && n < 200000; n++) {
        if (bOn) {
            run_frame();
            framesB++;
            bOn = playing_back();
        }
        if (aOn) {
            world_frame(other, FrameInput{});
            world_visual_step(other);
            framesA++;
            aOn = other_plays();
        }
    }
    EXPECT_EQ(ending(framesB), endB);
    const Ending otherEnd = {other.gameRecord.score, other.gameRecord.height, other.gameRecord.level,
                             other.gameRecord.lives, other.screen.screenState, framesA};
    EXPECT_EQ(otherEnd, endA);
}

// What the process holds outside any world, as far as a frame could reach it: the world on the
// screen, the pictures, the mixer, the recorder, the player's own settings and keys, the watching
// and the ghost, and the files of the folder.
struct ProcessState {
    uint64_t shown = 0;        // the world on the screen, by its parts
    uint64_t pictures = 0;     // the screen and the canvas
    int32_t quit = 0;
    const void* recorder = nullptr;
    std::string saveProblem;
    int32_t ghostOption = 0, linePassed = 0;
    std::string keys;
    int32_t track = 0;
    bool hum = false, music = false;
    int channels = 0;
    bool watching = false, ghostFlying = false;
    std::string files;
    std::vector<uint16_t> screen;   // the picture shown, as it stands

    bool operator==(const ProcessState& o) const
    {
        return shown == o.shown && pictures == o.pictures && quit == o.quit && recorder == o.recorder &&
               saveProblem == o.saveProblem && ghostOption == o.ghostOption && linePassed == o.linePassed &&
               keys == o.keys && track == o.track && hum == o.hum && music == o.music && channels == o.channels &&
               watching == o.watching && ghostFlying == o.ghostFlying && files == o.files;
    }
};

std::ostream& operator<<(std::ostream& out, const ProcessState& p)
{
    return out << "world " << std::hex << p.shown << " pictures " << p.pictures << std::dec << " quit " << p.quit
               << " recorder " << p.recorder << " save problem '" << p.saveProblem << "' ghost " << p.ghostOption
               << " line " << p.linePassed << " track " << p.track << " hum " << p.hum << " music " << p.music
               << " channels " << p.channels << " watching " << p.watching << " ghost flying " << p.ghostFlying
               << "\nfiles:\n" << p.files;
}

uint64_t mix_in(uint64_t h, const void* bytes, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; i++)
        h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

template <typename T>
uint64_t mix_vector(uint64_t h, const std::vector<T>& v)
{
    return mix_in(h, v.data(), v.size() * sizeof(T));
}

ProcessState process_state(bool with_files = true)
{
    ProcessState p;
    const World& w = world;
    const GameRecordBytes record = game_record_to_bytes(w.gameRecord);
    uint64_t h = mix_in(14695981039346656037ull, record.data(), record.size());
    const int32_t flags[] = {w.screen.screenState, w.screen.menuPage, w.screen.menuCursor, w.screen.paused,
                             w.screen.inputLatch, w.ship.x, w.ship.y, w.ship.angle, w.random.mti,
                             w.particles.sparks.count, w.particles.debris.count, w.menus.attractCountdown,
                             w.events.count, w.sound.track, w.sound.musicOn, w.sound.menuMusicAsked};
    h = mix_in(h, flags, sizeof flags);
    h = mix_in(h, w.random.mt.data(), sizeof w.random.mt);
    h = mix_vector(h, w.terrain.sections);
    h = mix_vector(h, w.playfield.background.pixels);
    h = mix_vector(h, w.particles.sparks.records);
    p.shown = h;
    p.pictures = mix_vector(mix_vector(14695981039346656037ull, screen.pixels), canvas.pixels);
    p.screen = screen.pixels;
    p.quit = quitRequested;
    p.recorder = replay_out;
    p.saveProblem = saveProblem;
    p.ghostOption = ghostOption;
    p.linePassed = linePassedOnce;
    p.keys = key_bindings_text("");
    p.track = music_track_playing();
    p.hum = engine_hum_sounding();
    p.music = music_playing();
    p.channels = channels_playing(-1);
    p.watching = replayWatch.active;
    p.ghostFlying = ghost.active;
    for (const auto& e : fs::recursive_directory_iterator(".")) {
        if (!with_files)
            break;
        std::error_code ec;
        const auto size = e.is_regular_file(ec) ? e.file_size(ec) : 0;
        const auto when = fs::last_write_time(e.path(), ec).time_since_epoch().count();
        p.files += e.path().string() + " " + std::to_string(size) + " " + std::to_string(when) + "\n";
    }
    return p;
}

// A world run beside the one on the screen (a replay read ahead, the ghost) gets an empty input;
// nothing it does, frame after frame, reaches anything outside itself, whether it plays a replay
// to its end or walks the menus into the attract mode's games and out again.
TEST_F(WorldValue, AFrameOfASecondWorldChangesNothingOutsideIt)
{
    const GameCase& a = GUARD_GAMES[2];
    record_guard_game(a, "replay0");
    if (HasFatalFailure())
        return;
    for (int slot = 1; slot <= 9; slot++)
        fs::copy_file("replay0", "replay" + std::to_string(slot), fs::copy_options::overwrite_existing);
    from_the_main_menu();
    run_frames(3);

    struct Case {
        const char* what;
        void (*set_up)(World& second);
    };
    const Case cases[] = {
        {"a replay played to its end and on into the menus",
         [](World& second) { ASSERT_EQ(start_replay(second, "replay0"), 1); }},
        {"the menus left alone until the attract mode plays a game",
         [](World& second) { second.menus.attractCountdown = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World second = world;
        // The mixer's channels fall silent as their effects end: none plays as the case begins, so
        // an effect that the second world set playing would show.
        halt_channel(-1);
        const ProcessState before = process_state();
        c.set_up(second);
        ASSERT_EQ(process_state(), before) << "setting the second world up";
        bool replayed = false, returned = false;
        long asked = 0;   // events the second world reported, which nothing played
        long after = 0;   // frames in the menus after the replay
        for (long f = 0; f < 20000 && after < 100; f++) {
            world_frame(second, FrameInput{});
            world_visual_step(second);
            replayed = replayed || second.gameRecord.playMode == PLAY_MODE_PLAYBACK;
            returned = returned || (replayed && is_menu_screen(second.screen.screenState));
            after += returned ? 1 : 0;
            asked += second.events.count;
            // The folder's files are listed now and then: the rest after every frame.
            if (f % 20 == 0) {
                ASSERT_EQ(process_state(), before) << "after frame " << f << " of the second world";
            } else {
                ProcessState now = process_state(false);
                now.files = before.files;
                ASSERT_EQ(now, before) << "after frame " << f << " of the second world";
            }
        }
        EXPECT_EQ(process_state(), before) << "at the end";
        EXPECT_TRUE(replayed);
        EXPECT_TRUE(returned) << "the replay ended and the menus came back";
        EXPECT_GT(asked, 0);
    }
}

// The picture comes from a world that drawing cannot change, and goes onto the picture it is
// given: any picture of the screen's size shows the same, and the screen is left alone.
TEST_F(WorldValue, AWorldIsDrawnOnThePictureItIsGiven)
{
    skip_to_main_menu();
    start_seeded_live_game(GUARD_GAMES[1].seed, GUARD_GAMES[1].mode, GUARD_GAMES[1].skill);
    ASSERT_FALSE(HasFatalFailure());
    set_key(KEY_X, true);
    run_frames(60);
    set_key(KEY_ESCAPE, true);
    run_frames(1);
    release_all_keys();
    ASSERT_EQ(world.screen.paused, 1) << "the pause menu over the game: the most drawn at once";
    for (int i = 0; i < 2; i++) {
        const ProcessState before = process_state(false);
        Picture elsewhere = make_picture(screen.width, screen.height);
        render_world(world, elsewhere, nullptr);
        const ProcessState after = process_state(false);
        EXPECT_EQ(after.shown, before.shown) << "the world as it was";
        EXPECT_EQ(mix_vector(14695981039346656037ull, screen.pixels),
                  mix_vector(14695981039346656037ull, before.screen)) << "the screen untouched";
        render_world(world, screen, nullptr);
        EXPECT_EQ(elsewhere.pixels, screen.pixels);
        run_frames(1);
    }
}

}  // namespace
