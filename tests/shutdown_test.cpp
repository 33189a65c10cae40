// The orderly end: a game that is quit in the middle still leaves a complete replay; the settings are saved.
#include <csignal>
#include <cstdio>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace {

int32_t le32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

}  // namespace

TEST(Shutdown, QuittingDuringALiveGameLeavesACompleteReplay)
{
    use_dummy_drivers();
    TempWorkDir work;
    ASSERT_EQ(startup_game(), 0);
    world.gameRecord.recordSlot = 3;
    start_new_game(world, GAME_MODE_ARCADE, ticks_ms());
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    ASSERT_NE(replay_out, nullptr);

    // A short climb on the engine, then a fall with the controls released.
    int recorded = 0;
    for (int frame = 0; frame < 150; frame++) {
        set_key(KEY_X, frame < 100);
        if (world.screen.screenState == SCREEN_PLAYING && !world.screen.paused)
            recorded++;
        run_frame();
    }
    release_all_keys();
    ASSERT_TRUE(world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST);
    // The landscape differs from run to run and the climb may end early against a wall: make the
    // final score and height distinct, so a header left at its zeros cannot pass for a patched one.
    world.gameRecord.score += 1000;
    world.gameRecord.height += 100;
    const int32_t score = world.gameRecord.score;
    const int32_t height = world.gameRecord.height;
    const uint8_t last_byte = world.counters.inputByte;

    // The window is closed here: the main loop ends and the shutdown follows.
    quitRequested = 1;
    shutdown_game();

    const std::string replay = read_file("replay3");
    ASSERT_EQ(replay.size(), 52u + 1000u);
    EXPECT_EQ(le32(replay, 8), score);
    EXPECT_EQ(le32(replay, 12), height);
    EXPECT_EQ(le32(replay, 24), GAME_MODE_ARCADE);
    int frames = 0;
    size_t pairs = 0;
    for (size_t at = 52; at < replay.size() && replay[at] != 0; at += 2, pairs++)
        frames += static_cast<uint8_t>(replay[at]);
    EXPECT_EQ(frames, recorded);
    ASSERT_GE(pairs, 1u);
    EXPECT_EQ(static_cast<uint8_t>(replay[52 + 1]) & 0x01, 0x01);          // the climb
    EXPECT_EQ(static_cast<uint8_t>(replay[52 + 2 * pairs - 1]), last_byte);  // the run still open at the quit
    EXPECT_EQ(file_size(SETTINGS_FILE_NAME), 100);
}

// Closing the terminal the game was started from sends SIGHUP: the game ends as after any quit
// request, so the game in play leaves its finished replay and the settings are written.
TEST(Shutdown, AHangUpEndsTheGameLikeAQuit)
{
    use_dummy_drivers();
    TempWorkDir work;
    ASSERT_EQ(startup_game(), 0);
    world.gameRecord.recordSlot = 2;
    start_new_game(world, GAME_MODE_ARCADE, ticks_ms());
    set_key(KEY_X, true);
    run_frames(40);
    release_all_keys();
    ASSERT_TRUE(world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST);
    world.gameRecord.score += 1000;
    const int32_t score = world.gameRecord.score;

    std::raise(SIGHUP);
    main_loop();   // returns at once: the hang-up is a quit request
    EXPECT_EQ(quitRequested, 1);
    shutdown_game();

    const std::string replay = read_file("replay2");
    ASSERT_EQ(replay.size(), 52u + 1000u);
    EXPECT_EQ(le32(replay, 8), score);
    EXPECT_EQ(file_size(replay_recording_name(2)), -1);
    EXPECT_EQ(file_size(SETTINGS_FILE_NAME), 100);
}

TEST(Shutdown, QuittingFromTheMenusWritesNoReplay)
{
    use_dummy_drivers();
    TempWorkDir work;
    ASSERT_EQ(startup_game(), 0);
    skip_to_main_menu();
    shutdown_game();
    EXPECT_EQ(file_size("replay0"), -1);
    EXPECT_EQ(file_size(SETTINGS_FILE_NAME), 100);
}
