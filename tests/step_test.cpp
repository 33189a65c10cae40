// The game's rules frame by frame: time, lives, respawn, game over, and how a replay ends.
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "game/new_game.h"
#include "game/step.h"
#include "menu/name_entry.h"
#include "render/playfield.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "shell/window_events.h"
#include "terrain/generate.h"
#include "terrain/terrain.h"

namespace {

constexpr int32_t ONE = 65536;

std::string record_alternating_game();

class StepTest : public GameTest {
protected:
    // The frame in which the start menu chooses a mode.
    void begin_game(int32_t mode)
    {
        skip_to_main_menu();
        present_frame(screen);
        start_new_game(world, mode, ticks_ms());
        draw_screen();
        ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    }
    // Keeps the ship bouncing harmlessly on the bottom edge inside an empty band.
    static void make_safe()
    {
        clear_start_band(current_section(world));
        world.ship.x = 80 * ONE;
        world.ship.vx = 0;
    }
    static int frames_until_state_leaves(int32_t state, int limit)
    {
        int n = 0;
        while (world.screen.screenState == state && n < limit) {
            run_frame();
            n++;
        }
        return n;
    }
};

TEST_F(StepTest, NewGameSetUp)
{
    const struct {
        int32_t mode, lives, speedLimit;
    } modes[] = {{GAME_MODE_CLASSIC, 1, 98304}, {GAME_MODE_ARCADE, 3, 98304}, {GAME_MODE_ADRENALINE, 3, 147456}};
    for (const auto& m : modes) {
        world.gameRecord.score = 5;
        world.gameRecord.height = 6;
        world.gameRecord.level = 7;
        begin_game(m.mode);
        EXPECT_EQ(world.gameRecord.lives, m.lives);
        EXPECT_EQ(world.gameRecord.speedLimit, m.speedLimit);
        EXPECT_EQ(world.gameRecord.score, 0);
        EXPECT_EQ(world.gameRecord.height, 0);
        EXPECT_EQ(world.gameRecord.level, 1);
        EXPECT_EQ(world.gameRecord.timeLeft, 99);
        EXPECT_EQ(world.counters.secondTimer, 60);
        EXPECT_EQ(world.ship.x, 80 * ONE);
        EXPECT_EQ(world.ship.y, 200 * ONE);
        EXPECT_EQ(world.ship.angle, 768);
        EXPECT_EQ(world.particles.sparks.count, 0);
        EXPECT_EQ(world.terrain.scrollPosition, 0);
        ASSERT_NE(replay_out, nullptr);   // the recording is open with its header
        std::fflush(replay_out);
        EXPECT_EQ(file_size(replay_recording_name(0)), 52);
        replay_abandon_recording(world);
    }
}

TEST_F(StepTest, TimeLeftDropsOnTheSixtiethFrame)
{
    begin_game(GAME_MODE_ARCADE);
    make_safe();
    run_frames(59);
    EXPECT_EQ(world.gameRecord.timeLeft, 99);
    run_frames(1);
    EXPECT_EQ(world.gameRecord.timeLeft, 98);
    EXPECT_EQ(world.counters.secondTimer, 60);
    run_frames(60);
    EXPECT_EQ(world.gameRecord.timeLeft, 97);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
}

TEST_F(StepTest, TimeOutIsADeathAndTheRespawnRestoresTheTime)
{
    begin_game(GAME_MODE_ARCADE);
    make_safe();
    world.gameRecord.timeLeft = 1;
    world.counters.secondTimer = 2;
    run_frames(1);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
    run_frames(1);
    EXPECT_EQ(world.gameRecord.timeLeft, 0);
    EXPECT_EQ(world.screen.screenState, SCREEN_SHIP_LOST);
    EXPECT_EQ(world.gameRecord.lives, 2);
    EXPECT_GT(world.particles.sparks.count, 200);   // the explosion

    frames_until_state_leaves(SCREEN_SHIP_LOST, 5000);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
    EXPECT_EQ(world.gameRecord.timeLeft, 99);
    EXPECT_EQ(world.counters.secondTimer, 60);
}

TEST_F(StepTest, RespawnPutsTheShipBackInAClearedBand)
{
    begin_game(GAME_MODE_ARCADE);
    make_safe();
    world.gameRecord.level = 4;
    world.ship.x = 313 * ONE;   // over the right-hand side
    run_frames(1);
    ASSERT_EQ(world.screen.screenState, SCREEN_SHIP_LOST);
    EXPECT_EQ(world.ship.x, 312 * ONE);
    int lost = frames_until_state_leaves(SCREEN_SHIP_LOST, 5000);
    EXPECT_GT(lost, 10);   // until the last spark and child has faded
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    EXPECT_EQ(world.gameRecord.lives, 2);
    EXPECT_EQ(world.ship.x, 80 * ONE);
    EXPECT_EQ(world.ship.y, 200 * ONE);
    EXPECT_EQ(world.ship.vx, 0);
    EXPECT_EQ(world.ship.vy, 0);
    EXPECT_EQ(world.ship.angle, 768);
    EXPECT_EQ(world.terrain.sectionCounter, 5);   // the landscape starts over at the level reached
    EXPECT_EQ(world.particles.sparks.count, 0);
    EXPECT_EQ(world.terrain.scrollPosition, 0);
    for (int y = 70; y <= 118; y++)
        for (int x = 0; x < TERRAIN_WIDTH; x++)
            ASSERT_EQ(terrain_pixel_at(world, x, y), 0) << x << ", " << y;
    // The restarted ship survives its first second there.
    run_frames(40);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
}

TEST_F(StepTest, ClassicEndsAtTheFirstLoss)
{
    begin_game(GAME_MODE_CLASSIC);
    make_safe();
    set_key(KEY_X, true);
    run_frames(30);
    set_key(KEY_X, false);
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    world.gameRecord.score = 40;   // a game that scored nothing would take no place
    world.ship.x = -9 * ONE;
    world.ship.vx = -ONE;
    run_frames(1);
    ASSERT_EQ(world.screen.screenState, SCREEN_SHIP_LOST);
    EXPECT_EQ(world.gameRecord.lives, 0);
    frames_until_state_leaves(SCREEN_SHIP_LOST, 5000);
    // An empty table takes any game: the player is asked for a name in place of the game-over screen.
    EXPECT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    EXPECT_EQ(world.screen.menuPage, SCREEN_NAME_ENTRY);
    EXPECT_EQ(world.menus.nameForTable, 1);
    EXPECT_EQ(world.screen.inputLatch, 1);
    EXPECT_EQ(replay_out, nullptr);
    EXPECT_EQ(file_size("replay0"), 52 + 1000);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
}

// After a game that earns a place: the name asked for, prefilled, typed, and only then the entry.
class TableEntry : public StepTest {
protected:
    // A game that scored `score` (a game that scored nothing takes no place).
    void lose_classic_game(const char* stored_name, int32_t score = 120)
    {
        std::memset(world.gameRecord.playerName, 0, sizeof world.gameRecord.playerName);
        std::memcpy(world.gameRecord.playerName, stored_name, std::strlen(stored_name));
        begin_game(GAME_MODE_CLASSIC);
        make_safe();
        run_frames(5);
        world.gameRecord.score = score;
        world.ship.x = -9 * ONE;
        world.ship.vx = -ONE;
        frames_until_state_leaves(SCREEN_PLAYING, 10);
        frames_until_state_leaves(SCREEN_SHIP_LOST, 5000);
    }
    static void press(Key key, char text = 0)
    {
        name_entry_key(world, KeyPress{key, text, false});
    }
    static std::string entry_name(const std::string& path)
    {
        ReplayHeader h{};
        EXPECT_TRUE(replay_load_header(path, h));
        return std::string(h.name, strnlen(h.name, sizeof h.name));
    }
};

TEST_F(TableEntry, NameGivenGoesIntoTheEntryAndTheTableShowsIt)
{
    lose_classic_game("ROOT");
    ASSERT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    EXPECT_EQ(std::string(world.gameRecord.playerName), "ROOT");   // prefilled with the stored name
    EXPECT_EQ(file_size("HiScore/cle01"), -1);               // nothing entered yet
    run_frames(30);
    EXPECT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);   // the page waits for the player
    for (int i = 0; i < 4; i++)
        press(KEY_BACKSPACE);
    for (char c : std::string("Kim-7"))
        press(static_cast<Key>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c), c);
    press(KEY_RETURN);
    EXPECT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
    EXPECT_EQ(world.screen.menuPage, SCREEN_HIGH_SCORES);
    EXPECT_EQ(world.screen.menuCursor, 0);   // on the new entry
    EXPECT_EQ(std::string(world.menus.highScores[0].name), "Kim-7");
    EXPECT_EQ(entry_name("HiScore/cle01"), "Kim-7");
    EXPECT_EQ(entry_name("replay0"), "Kim-7");
    EXPECT_EQ(std::string(world.gameRecord.playerName), "Kim-7");
    EXPECT_EQ(world.menus.nameForTable, 0);
    // Kept for the next game, and in the settings written at the end.
    shutdown_game();
    const std::string settings = read_file("Cliffhop.cfg");
    ASSERT_EQ(settings.size(), 100u);
    EXPECT_EQ(settings.substr(60, 6), std::string("Kim-7\0", 6));
    ASSERT_EQ(startup_game(), 0);
}

TEST_F(TableEntry, EscapeEntersTheGameUnderTheNameAsItWas)
{
    lose_classic_game("ROOT");
    press(KEY_BACKSPACE);
    press(KEY_ESCAPE);
    EXPECT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
    EXPECT_EQ(entry_name("HiScore/cle01"), "ROOT");
}

TEST_F(TableEntry, QuitOnThePageStillMakesTheEntry)
{
    lose_classic_game("ROOT");
    press(KEY_BACKSPACE);
    finish_pending_table_entry(world);   // what the shutdown does first
    EXPECT_EQ(entry_name("HiScore/cle01"), "ROOT");
    EXPECT_EQ(world.menus.nameForTable, 0);
}

// The table of a place just earned leads on to the next game: the main menu comes back on "Start
// Game", while the table chosen from the main menu leads back to its own item.
TEST_F(TableEntry, LeavingTheTableOfANewEntryOffersTheNextGame)
{
    lose_classic_game("ROOT");
    press(KEY_RETURN);
    ASSERT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
    run_frames(30);   // the table's settling time
    for (int chosen_from_menu = 0; chosen_from_menu < 2; chosen_from_menu++) {
        set_key(KEY_ESCAPE, true);
        run_frames(1);
        set_key(KEY_ESCAPE, false);
        run_frames(1);
        ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
        EXPECT_EQ(world.screen.menuCursor, chosen_from_menu == 0 ? 0 : 3);
        world.screen.menuCursor = 3;
        set_key(KEY_X, true);
        run_frames(1);
        set_key(KEY_X, false);
        run_frames(1);
        ASSERT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
    }
}

// Even an empty table has no place for a game that scored nothing.
TEST_F(TableEntry, AGameThatScoredNothingEntersNoTable)
{
    lose_classic_game("ROOT", 0);
    ASSERT_EQ(world.gameRecord.score, 0);
    EXPECT_EQ(world.screen.screenState, SCREEN_GAME_OVER);
    EXPECT_EQ(world.menus.nameForTable, 0);
    EXPECT_EQ(high_score_insert(world), 0);
    EXPECT_EQ(file_size("HiScore/cle01"), -1);
}

TEST_F(TableEntry, GameThatEarnsNoPlaceAsksForNothing)
{
    // Five entries of score 0: a game of score 0 beats none of them.
    for (int place = 1; place <= 5; place++)
        write_replay_file("HiScore/cle0" + std::to_string(place), GAME_MODE_CLASSIC, {{1, 0}});
    lose_classic_game("ROOT", 0);
    ASSERT_EQ(world.gameRecord.score, 0);
    EXPECT_EQ(world.screen.screenState, SCREEN_GAME_OVER);
    EXPECT_EQ(world.menus.nameForTable, 0);
}

TEST_F(StepTest, LandscapeAndSideInOneFrameAreTwoDeaths)
{
    begin_game(GAME_MODE_ARCADE);
    make_safe();
    run_frames(1);
    world.ship.x = -8 * ONE;   // centre on canvas column 0
    world.ship.vx = -ONE;
    int cy = ((world.ship.y >> 16) + world.ship.height / 2) / 2;
    terrain_pixel_at(world, 0, cy) = 0xFFFF;
    reset_particle_pools(world);
    run_frames(1);
    EXPECT_EQ(world.gameRecord.lives, 1);
    EXPECT_EQ(world.screen.screenState, SCREEN_SHIP_LOST);
    EXPECT_EQ(world.ship.x, 0);
    EXPECT_GT(world.particles.sparks.count, 400);   // four bursts
}

TEST_F(StepTest, GameOverScreenWaitsForAFreshSelectOrItsCountdown)
{
    begin_game(GAME_MODE_ARCADE);
    replay_abandon_recording(world);
    world.screen.screenState = SCREEN_GAME_OVER;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.screen.inputLatch = 1;
    world.screen.gameOverCountdown = 750;
    set_key(KEY_X, true);   // still held from the game
    run_frames(5);
    EXPECT_EQ(world.screen.screenState, SCREEN_GAME_OVER);
    set_key(KEY_X, false);
    run_frames(1);
    set_key(KEY_X, true);
    run_frames(1);
    EXPECT_EQ(world.screen.screenState, SCREEN_START_MENU);
    EXPECT_EQ(world.screen.menuPage, SCREEN_START_MENU);
    EXPECT_EQ(world.screen.gameOverCountdown, 750);
    set_key(KEY_X, false);

    // A live game's screen keeps its whole countdown when nothing is pressed.
    world.screen.screenState = SCREEN_GAME_OVER;
    world.screen.inputLatch = 0;
    EXPECT_EQ(frames_until_state_leaves(SCREEN_GAME_OVER, 1000), 750);
    EXPECT_EQ(world.screen.screenState, SCREEN_START_MENU);
}

// A replay's game over shows as long as a video of it does, then leaves by itself, even with a
// control held (nobody presses through a replay), to where the replay was started from; its sparks
// do not follow it onto the menu.
TEST_F(StepTest, APlaybacksGameOverLeavesAfterItsFewSeconds)
{
    begin_game(GAME_MODE_ARCADE);
    record_alternating_game();
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "Select held" : "nothing held");
        world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
        ASSERT_EQ(start_replay(world, "replay0"), 1);
        world.menus.pageAfterReplay = SCREEN_HOW_TO_PLAY;
        world.menus.cursorAfterReplay = 8;
        set_key(KEY_X, held);
        for (int n = 0; n < 20000 && (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST); n++)
            run_frame();
        ASSERT_EQ(world.screen.screenState, SCREEN_GAME_OVER);
        EXPECT_EQ(frames_until_state_leaves(SCREEN_GAME_OVER, 1000), PLAYBACK_GAME_OVER_FRAMES);
        set_key(KEY_X, false);
        EXPECT_EQ(world.screen.screenState, SCREEN_HOW_TO_PLAY);
        EXPECT_EQ(world.screen.menuCursor, 8);
        EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
        EXPECT_EQ(world.screen.gameOverCountdown, 750);
        EXPECT_EQ(world.particles.sparks.count, 0);
        EXPECT_EQ(world.particles.debris.count, 0);
    }
}

// Leaving a replay in flight, its exhaust stays behind with it.
TEST_F(StepTest, LeavingAReplayLeavesItsParticlesBehind)
{
    begin_game(GAME_MODE_ARCADE);
    record_alternating_game();
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.screen.screenState = SCREEN_MAIN_MENU;
    ASSERT_EQ(start_replay(world, "replay0"), 1);
    run_frames(40);
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    ASSERT_GT(world.particles.sparks.count, 0);
    set_key(KEY_SPACE, true);
    run_frames(1);
    set_key(KEY_SPACE, false);
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    // The main menu's cursor star throws its one spark a frame; nothing of the replay is left.
    EXPECT_LE(world.particles.sparks.count, 1);
    EXPECT_EQ(world.particles.debris.count, 0);
}

// Plays a live Arcade game with alternating controls until it is over, and returns its file.
std::string record_alternating_game()
{
    long frame = 0;
    while ((world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && frame < 20000) {
        set_key(KEY_X, frame % 3 != 0);
        set_key(KEY_LEFT, frame % 4 == 0);
        set_key(KEY_RIGHT, frame % 5 == 0 || frame > 1500);
        run_frame();
        frame++;
    }
    release_all_keys();
    return read_file("replay0");
}

TEST_F(StepTest, ReplayCutShortEndsCleanlyAtTheEndOfItsInput)
{
    begin_game(GAME_MODE_ARCADE);
    std::string whole = record_alternating_game();
    ASSERT_GE(whole.size(), 52u + 1000u);
    world.gameRecord.playMode = PLAY_MODE_RECORD;

    // Keep the first 150 pairs (cut in the middle of the 151st): that many runs are all there is.
    long recorded = 0;
    for (int i = 0; i < 150; i++)
        recorded += static_cast<uint8_t>(whole[52 + 2 * i]);
    write_file("cut", whole.substr(0, 52 + 300 + 1));
    world.gameRecord.skill = SKILL_HARD;
    world.screen.screenState = SCREEN_MAIN_MENU;
    ASSERT_EQ(start_replay(world, "cut"), 1);
    long played = 0;
    while ((world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && played < 20000) {
        if (world.screen.screenState == SCREEN_PLAYING)
            played++;
        run_frame();
    }
    EXPECT_EQ(played, recorded + 1);   // the frame that found nothing more ends the playback
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.menuPage, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.menuCursor, 0);
    EXPECT_EQ(world.screen.inputLatch, 1);
    EXPECT_EQ(world.playfield.backgroundMode, 1);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    EXPECT_EQ(world.gameRecord.skill, SKILL_HARD);
    EXPECT_FALSE(replay_playback_open(world));
    EXPECT_EQ(world.counters.inputByte, 0);
}

TEST_F(StepTest, StartDuringPlaybackEndsIt)
{
    begin_game(GAME_MODE_ARCADE);
    record_alternating_game();
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.gameRecord.skill = SKILL_EASY;
    world.screen.screenState = SCREEN_MAIN_MENU;
    ASSERT_EQ(start_replay(world, "replay0"), 1);
    run_frames(10);
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    set_key(KEY_SPACE, true);
    run_frames(1);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.paused, 0);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    EXPECT_FALSE(replay_playback_open(world));
    EXPECT_EQ(world.screen.inputLatch, 1);
}

TEST_F(StepTest, StartAsTheReplayedShipCrossesASideStillEndsThePlayback)
{
    begin_game(GAME_MODE_ARCADE);
    record_alternating_game();
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.gameRecord.recordSlot = 5;
    world.screen.screenState = SCREEN_MAIN_MENU;
    ASSERT_EQ(start_replay(world, "replay0"), 1);
    run_frames(10);
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    const int32_t lives = world.gameRecord.lives;
    world.ship.x = 330 * ONE;   // flies over the right-hand side in this very frame
    set_key(KEY_SPACE, true);
    run_frames(1);
    set_key(KEY_SPACE, false);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.gameRecord.lives, lives);
    run_frames(300);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(file_size("replay5"), -1);   // no game over of a game that is not running
}

}  // namespace
