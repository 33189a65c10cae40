// Watching a replay leaves the player's own settings as they were: after its end, and at an exit in its middle.
#include <cctype>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/game_modes.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/new_game.h"
#include "menu/options_page.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "shell/ghost.h"
#include "shell/main_loop.h"
#include "shell/replay_watch.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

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
        ASSERT_EQ(start_replay(world, REPLAY), 1);
        run_frames(20);
        ASSERT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
        ASSERT_EQ(world.gameRecord.gameMode, GAME_MODE_CLASSIC) << "the replay's header is in force while it plays";
        ASSERT_EQ(world.gameRecord.shipGravityY, 0);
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
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    expect_players_settings(world.gameRecord, players_record());

    // The next live game is recorded under the player's physics, not the replay's.
    start_new_game(world, GAME_MODE_ADRENALINE, ticks_ms());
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
    ASSERT_EQ(start_replay(world, "replay8"), 1);
    for (int i = 0; i < 3000 && world.gameRecord.playMode == PLAY_MODE_PLAYBACK; i++)
        run_frame();
    ASSERT_NE(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
    expect_players_settings(world.gameRecord, players_record());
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

// However a replay with a header unlike the player's settings is watched, the copy of it read ahead
// of the picture (to find its end and take its snapshots) reaches its end first: neither that nor
// the replay's own end leaves anything of the header in force or in the settings file.
class WatchedReplaySettings : public ReplaySettings, public ::testing::WithParamInterface<const char*> {};

TEST_P(WatchedReplaySettings, LeaveThePlayersSettingsAsTheyWere)
{
    const std::string how = GetParam();
    if (how == "a file named on the command line") {
        ASSERT_TRUE(watch_file(REPLAY, false));
    } else if (how == "the attract mode") {
        for (int slot = 0; slot <= 9; slot++)
            if (replay_slot_name(slot) != REPLAY)
                fs::copy_file(REPLAY, replay_slot_name(slot), fs::copy_options::overwrite_existing);
        world.menus.attractCountdown = 0;
        run_frames(2);
    } else {
        // "Watch a climb" on How To Play's last page, with a climb of another's physics.
        fs::remove("demos");
        fs::create_directory("demos");
        for (int m = 0; m < GAME_MODE_COUNT; m++)
            fs::copy_file(REPLAY, GAME_MODES[m].demoFile);
        world.screen.screenState = world.screen.menuPage = SCREEN_HOW_TO_PLAY;
        world.menus.howToPlayPage = 2;
        world.screen.menuCursor = 8;
        world.screen.inputLatch = 0;
        set_key(KEY_X, true);
        run_frames(1);
        set_key(KEY_X, false);
    }
    ASSERT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK) << how;
    ASSERT_TRUE(replayWatch.active);
    ASSERT_EQ(world.gameRecord.shipGravityY, 0) << "the replay's header is in force while it plays";
    for (int i = 0; i < 5000 && world.gameRecord.playMode == PLAY_MODE_PLAYBACK; i++)
        run_frame();
    ASSERT_NE(world.gameRecord.playMode, PLAY_MODE_PLAYBACK) << "the replay ended";
    run_frames(5);
    expect_players_settings(world.gameRecord, players_record());
    save_settings();
    expect_players_settings(settings_on_file(), players_record());
}

INSTANTIATE_TEST_SUITE_P(EveryWayToWatch, WatchedReplaySettings,
                         ::testing::Values("a file named on the command line", "the attract mode", "a climb to watch"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c != '\0'; c++)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// A live game flown beside the ghost of a longer best game: the ghost plays that game in a world of
// its own, so the live game's end leaves nothing of the ghost's replay holding the player's
// settings. A skill chosen afterwards is the one saved, and a replay watched later puts back that.
TEST_F(ReplaySettings, AGhostThatOutlivesTheLiveGameLeavesTheSettingsToThePlayer)
{
    // The best Classic Hard game: a long flight with nothing held.
    fs::create_directories(HIGH_SCORE_DIR);
    write_replay_file("best", GAME_MODE_CLASSIC, {{255, 0x00}, {255, 0x00}, {255, 0x00}, {255, 0x00}}, true);
    std::string best = read_file("best");
    best[28] = static_cast<char>(SKILL_HARD);
    write_file(std::string(HIGH_SCORE_DIR) + "/" + high_score_file_name(table_index(GAME_MODE_CLASSIC, SKILL_HARD), 1),
               best);
    ghostOption = 1;
    start_new_game(world, GAME_MODE_CLASSIC, ticks_ms());
    ghost_begin(world);
    ASSERT_TRUE(ghost.active);
    draw_screen();
    // The live ship goes off the side at once: Classic has one life, the game is over.
    world.ship.x = -(40 << 16);
    for (int i = 0; i < 400 && (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST); i++)
        run_frame();
    ASSERT_TRUE(world.screen.screenState == SCREEN_GAME_OVER || world.screen.screenState == SCREEN_NAME_ENTRY);
    EXPECT_FALSE(ghost.active) << "the ghost ends with the live game";
    ghostOption = 0;

    // The options page: Easy.
    world.screen.screenState = world.screen.menuPage = SCREEN_OPTIONS;
    world.screen.menuCursor = 0;
    world.screen.inputLatch = 0;
    set_key(KEY_LEFT, true);
    run_frames(2);
    set_key(KEY_LEFT, false);
    ASSERT_EQ(world.gameRecord.skill, SKILL_EASY);
    save_settings();
    GameRecord want = players_record();
    want.skill = SKILL_EASY;
    want.gameMode = GAME_MODE_CLASSIC;   // the last game's mode is the record's
    expect_players_settings(settings_on_file(), want);

    // A replay watched and ended puts back the skill now chosen, not the one from before the ghost.
    ASSERT_TRUE(watch_file(REPLAY, false));
    set_key(KEY_SPACE, true);
    run_frames(2);
    set_key(KEY_SPACE, false);
    ASSERT_NE(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
    expect_players_settings(world.gameRecord, want);
}

}  // namespace
