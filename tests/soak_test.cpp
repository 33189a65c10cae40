// Whole games: played live through the keys, recorded, and replayed to the same end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "pilot.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/new_game.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"

namespace {

// `before_frame`, when given, runs before every frame, as it did in the live game.
Outcome replay(const std::string& path, void (*before_frame)() = nullptr)
{
    Outcome o;
    release_all_keys();
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    present_frame(screen);
    EXPECT_EQ(start_replay(world, path), 1);
    draw_screen();
    while (in_game() && world.gameRecord.playMode == PLAY_MODE_PLAYBACK && o.frames < 200000) {
        if (before_frame != nullptr)
            before_frame();
        frame(o);
    }
    o.score = world.gameRecord.score;
    o.height = world.gameRecord.height;
    o.endState = world.screen.screenState;
    return o;
}

std::string kept_copy(int n)
{
    std::string name = "kept" + std::to_string(n);
    write_file(name, read_file(replay_slot_name(world.gameRecord.recordSlot)));
    return name;
}

class SoakTest : public GameTest {};

TEST_F(SoakTest, RandomGamesInEveryModeAndSkillReplayExactly)
{
    skip_to_main_menu();
    auto begin = std::chrono::steady_clock::now();
    const int games = 30;
    Outcome total;
    int bombsUsed = 0, levelsGained = 0;
    for (int g = 0; g < games; g++) {
        SCOPED_TRACE("game " + std::to_string(g));
        const int32_t mode = 1 + g % 3;
        const bool bombs = g % 4 == 0;
        world.gameRecord.skill = (g / 3) % 2;
        world.gameRecord.bombEnabled = bombs ? 1 : 0;
        world.gameRecord.bombCount = bombs ? 5 : 0;
        world.gameRecord.recordSlot = g % 10;
        Pilot pilot{std::mt19937(1234u + static_cast<unsigned>(g))};
        pilot.maxFrames = 300 + static_cast<int>(pilot.rng() % 1500);
        pilot.idleAfterFirstLoss = g == 7;
        start_game_through_menus(mode);
        if (HasFatalFailure())
            return;
        Outcome live;
        pilot.play(live, g % 2 == 1 ? 8 : 0);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(world.screen.screenState == SCREEN_GAME_OVER || world.screen.screenState == SCREEN_NAME_ENTRY) << world.screen.screenState;
        EXPECT_LE(world.gameRecord.lives, 0);
        const int32_t endX = world.ship.x, endY = world.ship.y;
        if (bombs)
            bombsUsed += 5 - world.gameRecord.bombCount;
        levelsGained += world.gameRecord.level - 1;
        total.pauses += live.pauses;
        total.byLandscape += live.byLandscape;
        total.bySide += live.bySide;
        total.byTime += live.byTime;

        std::string file = kept_copy(g);
        ReplayHeader h{};
        ASSERT_TRUE(replay_load_header(file, h));
        EXPECT_EQ(static_cast<int32_t>(h.score), live.score);
        EXPECT_EQ(h.height, live.height);

        const int32_t skillBefore = world.gameRecord.skill;
        world.gameRecord.skill = 1 - skillBefore;   // the replay brings its own skill and puts this one back
        world.gameRecord.bombEnabled = 0;           // nor do this player's bombs matter to it
        world.gameRecord.bombCount = 0;
        Outcome again = replay(file);
        EXPECT_EQ(again.score, live.score);
        EXPECT_EQ(again.height, live.height);
        EXPECT_EQ(again.frames, live.frames);
        EXPECT_EQ(again.byLandscape, live.byLandscape);
        EXPECT_EQ(again.bySide, live.bySide);
        EXPECT_EQ(again.byTime, live.byTime);
        EXPECT_EQ(world.ship.x, endX);
        EXPECT_EQ(world.ship.y, endY);
        EXPECT_EQ(again.endState, SCREEN_GAME_OVER);
        EXPECT_EQ(world.gameRecord.skill, 1 - skillBefore);
        EXPECT_EQ(world.gameRecord.bombCount, 0);
        EXPECT_FALSE(replay_playback_open(world));
        if (HasFailure())
            return;
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%d games in %.1f s: %d pauses, %d bombs, %d levels gained; lost to the landscape %d, "
                "the sides %d, the time %d\n",
                games, seconds, total.pauses, bombsUsed, levelsGained, total.byLandscape, total.bySide,
                total.byTime);
    // The soak is only worth its time if it went through all of these.
    EXPECT_GT(total.pauses, 10);
    EXPECT_GT(bombsUsed, 0);
    EXPECT_GT(total.byLandscape, 0);
    EXPECT_GT(total.bySide, 0);
    EXPECT_GT(total.byTime, 0);
}

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun run_tool(const std::string& args)
{
    ToolRun r;
    std::string command = std::string(CLIFFHOP_BUILD_DIR) + "/cliffhop-replay " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr)
        r.output += buffer;
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST_F(SoakTest, ScriptedGameReplaysInTheGameAndInTheTool)
{
    ASSERT_EQ(file_size(std::string(CLIFFHOP_BUILD_DIR) + "/cliffhop-replay") > 0, true)
        << "the replay tool is not built (target cliffhop-replay)";
    skip_to_main_menu();
    world.gameRecord.bombEnabled = 1;
    world.gameRecord.bombCount = 3;
    std::strcpy(world.gameRecord.playerName, "SCRIPTED");
    Pilot pilot{std::mt19937(42u)};
    pilot.maxFrames = 1500;
    // Up held with the Select that starts the game: the menu must not sparkle into the new game.
    start_game_through_menus(GAME_MODE_ARCADE, KEY_UP);
    if (HasFatalFailure())
        return;
    Outcome live;
    pilot.play(live, 10);
    ASSERT_TRUE(world.screen.screenState == SCREEN_GAME_OVER || world.screen.screenState == SCREEN_NAME_ENTRY);
    ASSERT_GT(live.frames, 100);
    const std::string file = kept_copy(0);

    Outcome again = replay(file);
    EXPECT_EQ(again.score, live.score);
    EXPECT_EQ(again.height, live.height);
    EXPECT_EQ(again.frames, live.frames);

    ToolRun ok = run_tool("verify " + file);
    EXPECT_EQ(ok.status, 0) << ok.output;
    char expected[128];
    std::snprintf(expected, sizeof expected, "OK  score %d / %d  height %d / %d  frames %ld / %ld", live.score,
                  live.score, live.height, live.height, live.frames, live.frames);
    EXPECT_NE(ok.output.find(expected), std::string::npos) << ok.output;
    EXPECT_EQ(ok.output.find("Startup."), std::string::npos) << "the game's chatter leaked: " << ok.output;

    ToolRun info = run_tool("info " + file);
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.output.find("Arcade"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("\"SCRIPTED\""), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("frames recorded:    " + std::to_string(live.frames)), std::string::npos)
        << info.output;

    // A header that lies about the score is caught; a file that is no replay cannot be read.
    std::string bytes = read_file(file);
    bytes[8] = static_cast<char>(bytes[8] ^ 1);
    write_file("lying", bytes);
    write_file("stub", "0123456789");
    ToolRun bad = run_tool("verify " + file + " lying");
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("lying: MISMATCH"), std::string::npos) << bad.output;
    ToolRun unreadable = run_tool("verify stub " + file + " lying");
    EXPECT_EQ(unreadable.status, 2) << unreadable.output;
    EXPECT_EQ(run_tool("verify no-such-file").status, 2);
}

TEST_F(SoakTest, StartingFrameDrawsNothingFromTheGameStreamAfterTheSeeding)
{
    skip_to_main_menu();
    for (Key with : {KEY_UNKNOWN, KEY_UP, KEY_DOWN}) {
        SCOPED_TRACE(key_name(with));
        start_game_through_menus(GAME_MODE_CLASSIC, with);
        if (HasFatalFailure())
            return;
        // The stream as the live game's first frame of play will find it...
        const uint32_t live = game_random_next(world.random);
        replay_finish(world, world.counters.inputByte);
        const std::string file = kept_copy(0);
        // ...and as the replay's will.
        world.screen.screenState = SCREEN_MAIN_MENU;
        present_frame(screen);
        ASSERT_EQ(start_replay(world, file), 1);
        draw_screen();
        EXPECT_EQ(game_random_next(world.random), live);
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
}

// Every rock pixel of both sections is cleared: a straight climb never dies.
void open_the_landscape()
{
    current_section(world).pixels.fill(0);
    next_section(world).pixels.fill(0);
}

// Only these scripts are listed: a folder of their own in place of the game's.
void use_only_scripts(std::initializer_list<std::pair<const char*, const char*>> scripts)
{
    std::filesystem::remove_all("bscript");
    std::filesystem::create_directory("bscript");
    for (const auto& s : scripts)
        write_file(std::string("bscript/") + s.first, s.second);
    level_files_scan();
}

}  // namespace

// A long climb through many sections: scrolling, level bonuses, section exchanges and the
// generation of new sections must replay exactly. The test keeps the landscape open before every
// frame, live and replayed alike, so a straight climb never dies; the rectangles are still drawn
// from the game stream, section after section.
TEST_F(SoakTest, LongClimbThroughManySectionsReplaysExactly)
{
    skip_to_main_menu();
    start_game_through_menus(GAME_MODE_CLASSIC);
    if (HasFatalFailure())
        return;
    Outcome live;
    set_key(KEY_X, true);
    for (int i = 0; i < 1500 && in_game(); i++) {
        open_the_landscape();
        frame(live);
    }
    const int32_t levelReached = world.gameRecord.level;
    set_key(KEY_RIGHT, true);   // then into the side
    while (in_game() && live.frames < 20000) {
        open_the_landscape();
        frame(live);
    }
    release_all_keys();
    ASSERT_TRUE(world.screen.screenState == SCREEN_GAME_OVER || world.screen.screenState == SCREEN_NAME_ENTRY);
    EXPECT_GE(levelReached, 5);
    live.score = world.gameRecord.score;
    live.height = world.gameRecord.height;
    const int32_t level = world.gameRecord.level;
    const int32_t sections = world.terrain.sectionCounter;

    Outcome again = replay(kept_copy(0), open_the_landscape);
    EXPECT_EQ(again.score, live.score);
    EXPECT_EQ(again.height, live.height);
    EXPECT_EQ(again.frames, live.frames);
    EXPECT_EQ(world.gameRecord.level, level);
    EXPECT_EQ(world.terrain.sectionCounter, sections);
}

// Rock drawn in black is rock all the same: a game recorded under a script of black colours
// flies the same course when it is replayed under colourful scripts, and the other way round.
TEST_F(SoakTest, GamesReplayExactlyUnderAScriptMadeOfBlack)
{
    const char* const black = "night.bmp\n2\n0 0 0 0 0 0\n7 3 7 1 2 3\n1\n0 0 0\n";
    const char* const bright = "night.bmp\n1\n255 255 255 200 120 40\n1\n255 255 0\n";
    skip_to_main_menu();
    for (bool recordedInBlack : {true, false}) {
        SCOPED_TRACE(recordedInBlack ? "recorded under black" : "replayed under black");
        use_only_scripts({{"only.lev", recordedInBlack ? black : bright}});
        Pilot pilot{std::mt19937(recordedInBlack ? 7u : 8u)};
        pilot.maxFrames = 1200;
        start_game_through_menus(GAME_MODE_ARCADE);
        if (HasFatalFailure())
            return;
        Outcome live;
        pilot.play(live, 0);
        ASSERT_TRUE(world.screen.screenState == SCREEN_GAME_OVER || world.screen.screenState == SCREEN_NAME_ENTRY);
        EXPECT_GT(live.byLandscape, 0) << "the pilot never met the rock";

        use_only_scripts({{"only.lev", recordedInBlack ? bright : black}});
        Outcome again = replay(kept_copy(0));
        EXPECT_EQ(again.score, live.score);
        EXPECT_EQ(again.height, live.height);
        EXPECT_EQ(again.frames, live.frames);
        EXPECT_EQ(again.byLandscape, live.byLandscape);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
}
