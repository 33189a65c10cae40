// Watching a replay leaves the player's own settings as they were: after its end, and at an exit in its middle.
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/new_game.h"
#include "replay/replay.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace {

// The player's settings as a hand-edited file may hold them: nothing like a replay's header.
GameRecord players_record()
{
    GameRecord r;
    game_record_defaults(r);
    r.gameMode = GAME_MODE_ARCADE;
    r.skill = SKILL_HARD;
    r.particleGravityX = 11;
    r.particleGravityY = 3000;
    r.shipGravityX = -7;
    r.shipGravityY = 4000;
    r.spareSetting = 5;
    r.recordSlot = 2;
    return r;
}

void write_settings(const GameRecord& r)
{
    const GameRecordBytes b = game_record_to_bytes(r);
    write_file(SETTINGS_FILE_NAME, std::string(b.begin(), b.end()));
}

GameRecord settings_on_file()
{
    const std::string s = read_file(SETTINGS_FILE_NAME);
    GameRecord r;
    game_record_defaults(r);
    game_record_from_bytes(r, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    return r;
}

void expect_players_settings(const GameRecord& r, const GameRecord& want)
{
    EXPECT_EQ(r.gameMode, want.gameMode);
    EXPECT_EQ(r.skill, want.skill);
    EXPECT_EQ(r.particleGravityX, want.particleGravityX);
    EXPECT_EQ(r.particleGravityY, want.particleGravityY);
    EXPECT_EQ(r.shipGravityX, want.shipGravityX);
    EXPECT_EQ(r.shipGravityY, want.shipGravityY);
    EXPECT_EQ(r.spareSetting, want.spareSetting);
    EXPECT_EQ(r.recordSlot, want.recordSlot);
}

// A replay of Classic on Easy with zero gravities (the fixture's hand-made header): every field
// the header carries differs from the player's.
const char* const REPLAY = "replay7";

class ReplaySettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>();
        write_settings(players_record());
        // Eight frames of thrust, then a long run of nothing: the playback is still going after
        // the frames each case runs.
        write_replay_file(REPLAY, GAME_MODE_CLASSIC, {{8, 0x01}, {255, 0x00}, {255, 0x00}});
        ASSERT_EQ(startup_game(), 0);
        skip_to_main_menu();
    }
    void TearDown() override
    {
        release_all_keys();
        work.reset();
    }
    void start_watching()
    {
        ASSERT_EQ(start_replay(REPLAY), 1);
        run_frames(20);
        ASSERT_EQ(gameRecord.playMode, PLAY_MODE_PLAYBACK);
        ASSERT_EQ(gameRecord.gameMode, GAME_MODE_CLASSIC) << "the replay's header is in force while it plays";
        ASSERT_EQ(gameRecord.shipGravityY, 0);
    }
    std::unique_ptr<TempWorkDir> work;
};

TEST_F(ReplaySettings, EndingAReplayPutsBackEverySettingAndTheNextGameFliesUnderThem)
{
    start_watching();
    // Start (space) ends the replay and goes back to the menus.
    set_key(KEY_SPACE, true);
    run_frames(2);
    set_key(KEY_SPACE, false);
    ASSERT_EQ(screenState, SCREEN_MAIN_MENU);
    expect_players_settings(gameRecord, players_record());

    // The next live game is recorded under the player's physics, not the replay's.
    start_new_game(GAME_MODE_ADRENALINE);
    run_frames(5);
    shutdown_game();
    ReplayHeader h{};
    ASSERT_TRUE(replay_load_header("replay2", h));
    EXPECT_EQ(h.skill, SKILL_HARD);
    EXPECT_EQ(h.particleGravityX, 11);
    EXPECT_EQ(h.shipGravityY, 4000);
    GameRecord saved = settings_on_file();
    saved.gameMode = GAME_MODE_ARCADE;   // the last game's mode is the record's, not a setting
    expect_players_settings(saved, players_record());
}

TEST_F(ReplaySettings, AReplayThatRunsToItsGameOverPutsBackEverySetting)
{
    // A short replay that ends in play: the playback goes back to the menus by itself.
    write_replay_file("replay8", GAME_MODE_ADRENALINE, {{3, 0x01}});
    ASSERT_EQ(start_replay("replay8"), 1);
    for (int i = 0; i < 3000 && gameRecord.playMode == PLAY_MODE_PLAYBACK; i++)
        run_frame();
    ASSERT_NE(gameRecord.playMode, PLAY_MODE_PLAYBACK);
    expect_players_settings(gameRecord, players_record());
    shutdown_game();
    expect_players_settings(settings_on_file(), players_record());
}

TEST_F(ReplaySettings, QuittingInTheMiddleOfAReplaySavesThePlayersSettings)
{
    start_watching();
    // The window is closed (or SIGTERM, SIGHUP arrive) while the replay plays.
    quitRequested = 1;
    shutdown_game();
    const GameRecord saved = settings_on_file();
    expect_players_settings(saved, players_record());
    EXPECT_EQ(saved.playMode, PLAY_MODE_RECORD);
}

}  // namespace
