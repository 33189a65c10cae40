// The pause menu: its own latch, the cursor, and leaving a game from it.
#include <cstdint>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/controls.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "fx/particles.h"
#include "menu/menus.h"
#include "menu/pause_menu.h"
#include "render/playfield.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace {

// Every test starts with a default game record, a cleared pause latch, the playing screen and the
// game paused.
class PauseMenu : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_record_defaults(world.gameRecord);
        // A cleared latch lets the first key act at once; once set, input waits for a frame with
        // nothing held.
        world.menus.pauseInputLatch = 0;
        world.screen.screenState = SCREEN_PLAYING;
        set_paused(world, 1);
    }
};

// Whether the frames since the events were last cleared reported the player's request to end.
bool quit_asked()
{
    // Only the first `count` entries are current. The quit test sets `count` to 0 beforehand so
    // earlier events are not picked up.
    for (int32_t i = 0; i < world.events.count; i++)
        if (world.events.list[static_cast<size_t>(i)].kind == WORLD_EVENT_QUIT)
            return true;
    return false;
}

// One frame with the key held, then one with everything released, so the latch is rearmed before
// the next tap.
void tap(Key key)
{
    set_key(key, true);
    pause_menu_step(world, sample_frame_input(ticks_ms()));
    release_all_keys();
    pause_menu_step(world, sample_frame_input(ticks_ms()));
}

TEST_F(PauseMenu, CursorWrapsBothWays)
{
    EXPECT_EQ(world.screen.menuCursor, 0);
    tap(KEY_UP);
    // There are four entries, 0 to 3: Up from 0 wraps to 3, and Down from 3 wraps back to 0.
    EXPECT_EQ(world.screen.menuCursor, 3);
    tap(KEY_DOWN);
    EXPECT_EQ(world.screen.menuCursor, 0);
    tap(KEY_DOWN);
    tap(KEY_DOWN);
    EXPECT_EQ(world.screen.menuCursor, 2);
}

TEST_F(PauseMenu, LatchCarriesOverFromThePreviousPause)
{
    tap(KEY_DOWN);
    set_key(KEY_UP, true);
    pause_menu_step(world, sample_frame_input(ticks_ms()));
    EXPECT_EQ(world.screen.menuCursor, 0);
    // "Resume" chosen: the latch stays set into the next pause.
    set_key(KEY_UP, false);
    // Up is released and X pressed in the same frame, so no frame with nothing held has passed:
    // the latch holds and X does nothing.
    set_key(KEY_X, true);
    pause_menu_step(world, sample_frame_input(ticks_ms()));
    EXPECT_EQ(world.screen.menuCursor, 0);
    release_all_keys();
    pause_menu_step(world, sample_frame_input(ticks_ms()));
    // After a frame with nothing held, X on entry 0 resumes the game. X is still held, so the
    // latch remains set.
    set_key(KEY_X, true);
    pause_menu_step(world, sample_frame_input(ticks_ms()));
    EXPECT_EQ(world.screen.paused, 0);
    EXPECT_EQ(world.menus.pauseInputLatch, 1);

    set_paused(world, 1);
    set_key(KEY_X, false);
    set_key(KEY_DOWN, true);
    pause_menu_step(world, sample_frame_input(ticks_ms()));
    EXPECT_EQ(world.screen.menuCursor, 0) << "acts only after a frame with nothing held";
    release_all_keys();
    pause_menu_step(world, sample_frame_input(ticks_ms()));
    tap(KEY_DOWN);
    EXPECT_EQ(world.screen.menuCursor, 1);
}

TEST_F(PauseMenu, QuitRequestsTheEndAndStaysPaused)
{
    // Entry 3 is Quit. Clearing the events first means only this tap can produce the quit event.
    world.screen.menuCursor = 3;
    world.events.count = 0;
    tap(KEY_X);
    EXPECT_TRUE(quit_asked());
    EXPECT_EQ(world.screen.paused, 1);
}

TEST_F(PauseMenu, PausedFramesDrawNothingFromTheGameStream)
{
    game_random_seed(world.random, 4242);
    // The first number after seeding is taken, then the stream is seeded again; if paused frames
    // drew from it, the next number would differ.
    uint32_t expected = game_random_next(world.random);
    game_random_seed(world.random, 4242);
    set_key(KEY_DOWN, true);
    run_frames(3);
    release_all_keys();
    run_frames(3);
    EXPECT_EQ(world.screen.paused, 1);
    EXPECT_EQ(game_random_next(world.random), expected);
}

// Paused frames move the effect stream no more than the game stream, though they draw the debris
// where it stands: the looks that follow the pause are those of the game's replay, which never saw it.
TEST_F(PauseMenu, PausedFramesLeaveTheLooksWhereTheyWere)
{
    for (int i = 0; i < 20; i++)
        ASSERT_NE(spawn_debris(world, 100, (20 + 5 * i) << 16, (40 + i) << 16, 0, 0), 0);
    effect_random_seed(world.random, 4242, 8484, 12726);
    const RandomStreams before = world.random;
    set_key(KEY_DOWN, true);
    run_frames(3);
    release_all_keys();
    run_frames(3);
    EXPECT_EQ(world.screen.paused, 1);
    EXPECT_EQ(world.random.s1, before.s1);
    EXPECT_EQ(world.random.s2, before.s2);
    EXPECT_EQ(world.random.s3, before.s3);
    // The debris is still there after the paused frames; only the effect stream is left unmoved.
    EXPECT_GT(world.particles.debris.count, 0);
}

// --- leaving a game through the real frame function ---

void put_u32(std::string& s, size_t at, uint32_t v)
{
    // Writes little-endian: byte `i` holds bits 8i to 8i+7, so 99 becomes 0x63 followed by three
    // zero bytes.
    for (int i = 0; i < 4; i++)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void choose_main_menu()
{
    // From entry 0, two Downs reach entry 2, "Main Menu", and X chooses it. Each key gets one held
    // frame and one released frame.
    for (Key key : {KEY_DOWN, KEY_DOWN, KEY_X}) {
        set_key(key, true);
        run_frames(1);
        release_all_keys();
        run_frames(1);
    }
}

// A game left through the pause menu, to the menus or out of the program, leaves the slot as it was.
TEST_F(PauseMenu, LeavingALiveGameKeepsTheSlotsPreviousGame)
{
    // Both ways out run against the same setup, and each pass resets the screen to the title
    // first.
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "Quit" : "Main Menu");
        set_paused(world, 0);
        world.screen.screenState = SCREEN_TITLE;
        world.screen.titleFrameCount = 0;
        skip_to_main_menu();
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        world.gameRecord.recordSlot = 4;
        const std::string previous = "the game this slot held before";
        // The slot's file before the game starts; it must read the same after the game is left
        // either way.
        write_file("replay4", previous);
        // Start a Classic game from the start menu and fly for a moment.
        world.screen.screenState = world.screen.menuPage = SCREEN_START_MENU;
        world.screen.menuCursor = 0;
        world.screen.inputLatch = 0;
        set_key(KEY_X, true);
        run_frames(1);
        ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
        run_frames(5);
        release_all_keys();
        run_frames(2);
        // `file_size` gives -1 for a missing file, so a non-negative size means the recording file
        // exists.
        ASSERT_GE(file_size(replay_recording_name(4)), 0) << "the game is being recorded";
        set_key(KEY_SPACE, true);
        run_frames(1);
        release_all_keys();
        ASSERT_EQ(world.screen.paused, 1);
        ASSERT_EQ(world.screen.menuCursor, 0);
        // A frame with nothing held, so the menu keys that follow are not blocked by the latch.
        run_frames(1);
        if (quit) {
            // Up from entry 0 wraps to 3, which is Quit.
            for (Key key : {KEY_UP, KEY_X}) {
                set_key(key, true);
                run_frames(1);
                release_all_keys();
                run_frames(1);
            }
            ASSERT_EQ(quitRequested, 1);
            // The end of the program finishes a game still being recorded: there must be none.
            shutdown_game();
            ASSERT_EQ(startup_game(), 0);
        } else {
            choose_main_menu();
            EXPECT_EQ(world.screen.paused, 0);
            EXPECT_NE(world.screen.screenState, SCREEN_PLAYING);
            EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
        }
        EXPECT_EQ(read_file("replay4"), previous);
        EXPECT_EQ(file_size(replay_recording_name(4)), -1);
    }
}

TEST_F(PauseMenu, MainMenuDuringPlaybackRestoresPlayModeAndSkill)
{
    set_paused(world, 0);
    world.screen.screenState = SCREEN_TITLE;
    skip_to_main_menu();
    // A 52-byte header followed by 1000 bytes. The game mode is written at offset 24 and the skill
    // at offset 28; playback is asserted to take the skill from here.
    std::string replay(52 + 1000, '\0');
    put_u32(replay, 0, 1);
    put_u32(replay, 4, 99);
    put_u32(replay, 24, GAME_MODE_ARCADE);
    put_u32(replay, 28, SKILL_EASY);
    replay[52] = static_cast<char>(255);
    write_file("replay1", replay);
    world.gameRecord.skill = SKILL_HARD;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
    // Entry 4 of the main menu, with replay slot 1, starts playback of `replay1`.
    world.screen.menuCursor = 4;
    world.menus.replaySlot = 1;
    world.screen.inputLatch = 0;
    set_key(KEY_X, true);
    run_frames(1);
    release_all_keys();
    ASSERT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
    ASSERT_EQ(world.gameRecord.skill, SKILL_EASY);
    run_frames(20);
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    set_paused(world, 1);
    choose_main_menu();
    EXPECT_EQ(world.screen.paused, 0);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    EXPECT_EQ(world.gameRecord.skill, SKILL_HARD);
    // Leaving playback leaves the replay file at its original size.
    EXPECT_EQ(file_size("replay1"), static_cast<long>(replay.size()));
}

TEST_F(PauseMenu, MainMenuAfterTheShipIsLostGoesStraightToTheMenus)
{
    set_paused(world, 0);
    world.screen.screenState = SCREEN_TITLE;
    skip_to_main_menu();
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.gameRecord.recordSlot = 5;
    world.screen.screenState = world.screen.menuPage = SCREEN_START_MENU;
    world.screen.menuCursor = 0;
    world.screen.inputLatch = 0;
    set_key(KEY_X, true);
    run_frames(1);
    release_all_keys();
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    // The playing screen is replaced by the ship-lost screen, then the game is paused with the
    // cursor on "Main Menu".
    world.screen.screenState = SCREEN_SHIP_LOST;
    set_paused(world, 1);
    world.screen.menuCursor = 2;
    set_key(KEY_X, true);
    run_frames(1);
    EXPECT_EQ(world.screen.paused, 0);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.menuPage, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.playfield.backgroundMode, 1) << "the menu picture is back";
    // No file was written for slot 5: the recording was dropped, not finished.
    EXPECT_EQ(file_size("replay5"), -1);
    // The Select that chose "Main Menu", still held, does not act on the main menu.
    run_frames(5);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    release_all_keys();
}

}  // namespace
