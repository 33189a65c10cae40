// The line at the end of each section: the hint for a new player, its file, the shipped climbs and their captions.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_modes.h"
#include "pilot.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "game/key_bindings.h"
#include "game/line_hint.h"
#include "game/new_game.h"
#include "game/step.h"
#include "menu/menu_common.h"
#include "menu/menus.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

class LineHint : public GameTest {
protected:
    // A player who has never flown through a line.
    void new_player()
    {
        fs::remove("hints.cfg");
        line_hint_load();
        ASSERT_EQ(linePassedOnce, 0);
    }
};

// Holds the keys that make the control byte b.
void hold_keys_of(uint8_t b)
{
    release_all_keys();
    set_key(KEY_X, (b & INPUT_THRUST) != 0);
    set_key(KEY_LEFT, (b & INPUT_LEFT) != 0);
    set_key(KEY_RIGHT, (b & INPUT_RIGHT) != 0);
    set_key(KEY_Z, (b & (INPUT_LEFT | INPUT_RIGHT)) != 0 && (b & INPUT_FAST_TURN) == 0);
}

// The shipped climb of a mode flown again by hand: the same seed, the same keys frame by frame, as
// a live game. Returns what drawing the hint saw along the way.
struct Flown {
    int hint_frames = 0;
    int32_t level = 0;
};

// The control bytes a replay flies with, frame by frame (frames of play only).
std::vector<uint8_t> flown_bytes(const std::string& path)
{
    world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
    std::vector<uint8_t> bytes;
    if (start_replay(world, path) != 1)
        return bytes;
    draw_screen();
    while (world.gameRecord.playMode == PLAY_MODE_PLAYBACK && (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST)) {
        const bool playing = world.screen.screenState == SCREEN_PLAYING;
        run_frame();
        if (playing && world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
            bytes.push_back(world.counters.inputByte);
    }
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
        replay_end_playback(world);
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    return bytes;
}

Flown fly_climb_live(int32_t mode)
{
    const std::string climb = game_mode_info((mode - 1) + 1)->demoFile;
    ReplayHeader h{};
    EXPECT_TRUE(replay_load_header(climb, h));
    skip_to_main_menu();
    const std::vector<uint8_t> bytes = flown_bytes(climb);
    EXPECT_GT(bytes.size(), 500u);
    world.gameRecord.recordSlot = 2;
    start_seeded_live_game(h.seed, h.gameMode, h.skill);
    Flown f;
    size_t next = 0;
    while ((world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && next < bytes.size()) {
        if (world.screen.screenState == SCREEN_PLAYING)
            hold_keys_of(bytes[next++]);
        else
            release_all_keys();
        run_frame();
        f.hint_frames += line_hint_shown(world) ? 1 : 0;
    }
    release_all_keys();
    f.level = world.gameRecord.level;
    return f;
}

}  // namespace

// A new player flying through a line sees the hint while the line is in sight, until they are
// through; then hints.cfg remembers it, the 100-byte settings file holds nothing of it, and the
// next start of the game shows no hint.
TEST_F(LineHint, ANewPlayerSeesTheHintUntilThroughAndTheGameRemembers)
{
    new_player();
    const Flown f = fly_climb_live(GAME_MODE_ARCADE);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(f.level, 3);
    EXPECT_GT(f.hint_frames, 20) << "the hint showed while the first line was in sight";
    EXPECT_EQ(linePassedOnce, 1);
    EXPECT_NE(read_file("hints.cfg").find("line=passed"), std::string::npos);

    shutdown_game();
    EXPECT_EQ(file_size("Cliffhop.cfg"), 100);
    ASSERT_EQ(startup_game(), 0);
    EXPECT_EQ(linePassedOnce, 1);
}

// The hint is drawn only: while it shows, the picture has it and nothing of the game changes; a
// line out of sight, a player who knows, or a replay show none.
TEST_F(LineHint, TheHintIsDrawnOverALineInSightOnlyInALiveGame)
{
    new_player();
    skip_to_main_menu();
    start_game_through_menus(GAME_MODE_CLASSIC);
    ASSERT_FALSE(HasFatalFailure());
    const auto picture = [] {
        draw_screen();
        return std::string(reinterpret_cast<const char*>(screen.pixels.data()), screen.pixels.size() * 2);
    };
    struct Case {
        const char* what;
        uint16_t scroll;
        int32_t passed;
        int32_t play_mode;
        bool shown;
    };
    const Case cases[] = {
        {"a line in sight", 150, 0, PLAY_MODE_RECORD, true},
        {"a line above the view", 100, 0, PLAY_MODE_RECORD, false},
        {"a player who knows", 150, 1, PLAY_MODE_RECORD, false},
        {"a replay", 150, 0, PLAY_MODE_PLAYBACK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.terrain.scrollPosition = c.scroll;
        linePassedOnce = 1;
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        const std::string without = picture();
        linePassedOnce = c.passed;
        world.gameRecord.playMode = c.play_mode;
        const World before = world;
        EXPECT_EQ(line_hint_shown(world), c.shown);
        if (c.play_mode == PLAY_MODE_RECORD) {
            EXPECT_EQ(picture() != without, c.shown);
        }
        EXPECT_EQ(world.random.s1, before.random.s1);
        EXPECT_EQ(world.random.mti, before.random.mti);
    }
    world.gameRecord.playMode = PLAY_MODE_RECORD;
}

// The marker at the right edge slides down toward the ship's row as the line nears.
TEST_F(LineHint, TheMarkerComesDownAsTheLineNears)
{
    skip_to_main_menu();
    start_game_through_menus(GAME_MODE_CLASSIC);
    ASSERT_FALSE(HasFatalFailure());
    int last_row = -1;
    for (uint16_t scroll : {0, 40, 80, 120, 160}) {
        SCOPED_TRACE("scroll " + std::to_string(scroll));
        world.terrain.scrollPosition = scroll;
        fill_rect(screen, nullptr, 0);
        draw_line_marker(world, screen);
        // The marker is the widest white run at the right edge.
        int row = -1, widest = 0;
        for (int y = 0; y < screen.height; y++) {
            int run = 0;
            for (int x = screen.width - 3; x >= screen.width - 20 && picture_row(screen, y)[x] == 0xFFFF; x--)
                run++;
            if (run > widest) {
                widest = run;
                row = y;
            }
        }
        EXPECT_GE(widest, 4);
        EXPECT_GT(row, last_row);
        last_row = row;
    }
    EXPECT_LE(last_row, 2 * (((world.ship.y >> 16) + world.ship.height / 2) / 2) + 6);
}

// The order a line's captions come in: 1 the line in view, 2 turn, 3 burn, 4 through.
int caption_rank(const std::string& caption)
{
    if (caption == "The line comes into view")
        return 1;
    if (caption.rfind("Turn the nose down", 0) == 0)
        return 2;
    if (caption.rfind("Hold ", 0) == 0 || caption.rfind("Nose down:", 0) == 0)
        return 3;
    if (caption.rfind("Through! Level ", 0) == 0)
        return 4;
    return 0;
}

// Every shipped climb shows the climb, as the player sees it (checked from its frames, as they
// are drawn): two lines passed with all its ships, each cleanly (no hovering under it), its
// captions at each line in the climb's order, each once, naming the player's keys; it flies on a
// few seconds past the second line and ends there in flight. It teaches nobody's hint file.
TEST_F(LineHint, ShippedClimbsShowTheClimbAndTheirCaptionsComeInOrder)
{
    new_player();
    skip_to_main_menu();
    bind_key(ACTION_THRUST, KEY_RCTRL);   // the captions name the keys the player has
    for (int32_t mode = GAME_MODE_CLASSIC; mode <= GAME_MODE_ADRENALINE; mode++) {
        const GameModeInfo* rules = game_mode_info(mode);
        SCOPED_TRACE(rules->demoFile);
        ReplayHeader h{};
        ASSERT_TRUE(replay_load_header(rules->demoFile, h));
        EXPECT_EQ(h.gameMode, mode);
        world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
        ASSERT_EQ(start_demo(world, mode), 1);
        draw_screen();   // as the frame that starts it from the menus does
        std::vector<std::string> shown;   // each caption as it first shows, a line's run after another's
        std::vector<int32_t> levels;      // the level it showed at
        long frame = 0, in_view = -1, longest_line = 0, after_level3 = -1;
        bool in_flight_at_end = false;
        while (world.gameRecord.playMode == PLAY_MODE_PLAYBACK &&
               (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST)) {
            run_frame();
            frame++;
            EXPECT_EQ(world.gameRecord.lives, rules->lives) << "a ship lost at frame " << frame;
            // The frame that finds no more input leaves for the menus; the one before is the end.
            if (world.gameRecord.playMode != PLAY_MODE_PLAYBACK)
                break;
            in_flight_at_end = world.screen.screenState == SCREEN_PLAYING;
            if (after_level3 >= 0)
                after_level3++;
            else if (world.gameRecord.level >= 3)
                after_level3 = 0;
            const std::string caption = demo_caption(world);
            if (caption.empty())
                continue;
            if (caption_rank(caption) <= 3 && in_view < 0)
                in_view = frame;
            if (caption_rank(caption) == 4 && in_view >= 0) {
                longest_line = std::max(longest_line, frame - in_view);
                in_view = -1;
            }
            if (shown.empty() || shown.back() != caption) {
                shown.push_back(caption);
                levels.push_back(world.gameRecord.level);
            }
        }
        EXPECT_TRUE(in_flight_at_end) << "the climb ends in flight, not in a crash";
        EXPECT_GE(world.gameRecord.level, 3);
        EXPECT_GE(after_level3, 80) << "it flies on a few seconds past the second line";
        EXPECT_LE(after_level3, 400) << "and then ends";
        EXPECT_LE(longest_line, DEMO_LINE_FRAMES_MAX) << "a line passed cleanly";
        EXPECT_EQ(world.gameRecord.score, static_cast<int32_t>(h.score));
        EXPECT_EQ(world.gameRecord.height, h.height);

        // Line by line, the captions rise in order and none comes twice.
        std::string all;
        int rank = 0;
        std::set<std::string> at_this_line;
        int throughs = 0;
        for (size_t i = 0; i < shown.size(); i++) {
            all += "\n  " + shown[i];
            const int r = caption_rank(shown[i]);
            EXPECT_GT(r, 0) << shown[i];
            EXPECT_GT(r, rank) << "out of order at \"" << shown[i] << "\"";
            EXPECT_TRUE(at_this_line.insert(shown[i]).second) << "twice: " << shown[i];
            rank = r;
            if (r == 4) {
                throughs++;
                EXPECT_EQ(shown[i], "Through! Level " + std::to_string(throughs + 1));
                rank = 0;
                at_this_line.clear();
            }
            if (r == 2) {
                EXPECT_NE(shown[i].find(key_text(keyBindings[ACTION_TURN_LEFT].key)), std::string::npos) << shown[i];
                EXPECT_NE(shown[i].find(key_text(keyBindings[ACTION_TURN_RIGHT].key)), std::string::npos) << shown[i];
            }
            if (r == 3 && mode != GAME_MODE_ADRENALINE) {
                EXPECT_EQ(shown[i], "Hold right ctrl: burn up through it");
            }
        }
        EXPECT_GE(throughs, 2) << all;
        for (const char* want : {"The line comes into view", "Through! Level 2", "Through! Level 3"})
            EXPECT_NE(all.find(want), std::string::npos) << want << " in" << all;
        EXPECT_TRUE(all.find("Hold ") != std::string::npos || all.find("Nose down:") != std::string::npos) << all;
        if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
            replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
    key_bindings_defaults();
    EXPECT_EQ(linePassedOnce, 0);
    EXPECT_EQ(file_size("hints.cfg"), -1);
    // A replay that is not a shipped climb has no captions.
    ASSERT_EQ(start_replay(world, game_mode_info(GAME_MODE_CLASSIC)->demoFile), 1);
    EXPECT_FALSE(world.replay.demo);
}

// Left alone, the menus of a player with no games show the shipped climbs, one mode after another.
TEST_F(LineHint, TheAttractModeShowsTheShippedClimbsToAPlayerWithNoGames)
{
    skip_to_main_menu();
    std::vector<std::string> shown;
    for (int i = 0; i < 4; i++) {
        world.screen.screenState = world.screen.menuPage = SCREEN_MAIN_MENU;
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        world.menus.attractCountdown = 0;
        run_frames(1);
        ASSERT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
        EXPECT_TRUE(world.replay.demo);
        shown.push_back(world.replay.path);
        end_playback_to_main_menu(world);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{game_mode_info((0) + 1)->demoFile, game_mode_info((1) + 1)->demoFile, game_mode_info((2) + 1)->demoFile, game_mode_info((0) + 1)->demoFile}));
}

// The hint file read back: only its own line counts, and what is not a file is no knowledge.
TEST_F(LineHint, TheHintFileIsReadForItsOneLine)
{
    struct Case {
        const char* what;
        const char* text;   // nullptr: a folder in its place
        int32_t passed;
    };
    const Case cases[] = {
        {"the game's own", "# Cliffhop\nline=passed\n", 1},
        {"without a line end", "line=passed", 1},
        {"something else", "line=ahead\n", 0},
        {"empty", "", 0},
        {"a folder", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("hints.cfg");
        if (c.text != nullptr)
            write_file("hints.cfg", c.text);
        else
            fs::create_directory("hints.cfg");
        line_hint_load();
        EXPECT_EQ(linePassedOnce, c.passed);
    }
    fs::remove_all("hints.cfg");
}
