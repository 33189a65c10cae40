// The picture guard: long scripted sessions whose every frame's whole screen is hashed and compared
// with the hashes kept in tests/data/screen_guard/. Any change to what the game draws, or to how a
// game unfolds, shows here; work that only makes the game faster must leave every line as it is.
//
// A deliberate change of pictures regenerates the files: run the tests with
// CLIFFHOP_WRITE_SCREEN_GUARD=1 and commit what they write (and say why in the commit).
// CLIFFHOP_SCREEN_GUARD_REPLAYS=DIR copies the recorded games there, for benchmarks.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "game/new_game.h"
#include "menu/name_entry.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;
constexpr long CHECKPOINT_FRAMES = 50;

uint64_t mix(uint64_t h, uint64_t v)
{
    return (h ^ v) * FNV_PRIME;
}


const char* state_word()
{
    if (world.screen.paused == 1)
        return "paused";
    switch (world.screen.screenState) {
    case SCREEN_TITLE: return "title";
    case SCREEN_PLAYING: return "playing";
    case SCREEN_GAME_OVER: return "game-over";
    case SCREEN_SHIP_LOST: return "ship-lost";
    case SCREEN_MAIN_MENU: return "main-menu";
    case SCREEN_START_MENU: return "start-menu";
    case SCREEN_OPTIONS: return "options";
    case SCREEN_CONTROLS: return "controls";
    case SCREEN_CREDITS: return "credits";
    case SCREEN_HOW_TO_PLAY: return "how-to-play";
    case SCREEN_NAME_ENTRY: return "name-entry";
    case SCREEN_HIGH_SCORES: return "high-scores";
    default: return "other";
    }
}

// What one session saw: a running digest of every screen, written down every 50 frames and at
// each milestone, with the results of the games.
struct Record {
    uint64_t digest = FNV_OFFSET;
    long frames = 0;
    std::vector<std::string> lines;

    void line(const std::string& text) { lines.push_back(text); }
    void checkpoint(const char* what)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%s %ld %016" PRIx64 " %s", what, frames, digest, state_word());
        lines.push_back(text);
    }
    void screen_drawn()
    {
        digest = mix(digest, screen_hash());
        frames++;
        if (frames % CHECKPOINT_FRAMES == 0)
            checkpoint("frame");
    }
};

Record* watching = nullptr;

void hash_this_frame()
{
    if (watching != nullptr)
        watching->screen_drawn();
}

std::string kept_file(const std::string& name)
{
    return std::string(CLIFFHOP_SOURCE_DIR) + "/tests/data/screen_guard/" + name + ".txt";
}

// Compares with the kept file, or writes it when asked to.
void compare_with_kept(const std::string& name, const Record& r)
{
    const std::string path = kept_file(name);
    const char* write = std::getenv("CLIFFHOP_WRITE_SCREEN_GUARD");
    if (write != nullptr && std::strcmp(write, "1") == 0) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::trunc);
        out << "# every screen of the " << name << " session (tests/screen_guard_test.cpp)\n";
        for (const std::string& l : r.lines)
            out << l << "\n";
        std::printf("wrote %s\n", path.c_str());
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "no kept hashes at " << path << " (CLIFFHOP_WRITE_SCREEN_GUARD=1 makes them)";
    std::vector<std::string> kept;
    std::string l;
    while (std::getline(in, l))
        if (!l.empty() && l[0] != '#')
            kept.push_back(l);
    // The first difference says where the pictures or the game went another way; the whole run
    // is left beside the build for a closer look.
    for (size_t i = 0; i < std::max(kept.size(), r.lines.size()); i++) {
        const std::string want = i < kept.size() ? kept[i] : "(nothing)";
        const std::string got = i < r.lines.size() ? r.lines[i] : "(nothing)";
        if (want != got) {
            std::string seen = std::string(CLIFFHOP_BUILD_DIR) + "/screen_guard-" + name + ".txt";
            std::ofstream out(seen, std::ios::trunc);
            for (const std::string& s : r.lines)
                out << s << "\n";
            ADD_FAILURE() << name << ": line " << i + 1 << " differs\n  kept: " << want << "\n  seen: " << got
                          << "\n(the whole run is in " << seen << ")";
            return;
        }
    }
}

class ScreenGuard : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Start-up seeds both streams from the clock; the guard needs the same numbers every run.
        game_random_seed(world.random, 0x5EED);
        effect_random_seed(world.random, 101, 202, 303);
        after_each_frame = hash_this_frame;
        watching = &record;
    }
    void TearDown() override
    {
        watching = nullptr;
        after_each_frame = nullptr;
        GameTest::TearDown();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; i++)
            run_watched_frame();
    }
    void move_cursor_to(int32_t item)
    {
        while (world.screen.menuCursor < item)
            tap(KEY_DOWN);
        while (world.screen.menuCursor > item)
            tap(KEY_UP);
    }
    void hold(Key key, int n)
    {
        set_key(key, true);
        frames(n);
        set_key(key, false);
        frames(1);
    }
    Record record;
};

TEST_F(ScreenGuard, MenuPages)
{
    frames(126);   // the title
    record.checkpoint("main-menu");
    frames(30);
    // Options: skill, both volumes held, the record slot, then the name keyboard.
    tap(KEY_DOWN);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    record.checkpoint("options");
    tap(KEY_RIGHT);
    tap(KEY_DOWN);
    hold(KEY_LEFT, 12);
    tap(KEY_DOWN);
    hold(KEY_LEFT, 20);
    tap(KEY_DOWN);
    tap(KEY_RIGHT);
    tap(KEY_RIGHT);
    tap(KEY_DOWN);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    record.checkpoint("name-entry");
    // The box moves with the arrows; the name is typed on the keyboard, one key a frame or two
    // apart, a mistake taken back, and Enter gives it.
    for (Key k : {KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_DOWN})
        tap(k);
    for (const auto& [key, text] : {std::pair{KEY_BACKSPACE, '\0'}, std::pair{KEY_Z, 'Z'}, std::pair{KEY_E, 'e'},
                                    std::pair{KEY_X, 'x'}, std::pair{KEY_BACKSPACE, '\0'}, std::pair{KEY_D, 'd'},
                                    std::pair{KEY_MINUS, '-'}, std::pair{KEY_1, '1'}}) {
        Event e;
        e.kind = EVENT_KEY_DOWN;
        e.key = key;
        e.text = text;
        name_entry_key(world, KeyPress{e.key, e.text, e.alt});
        frames(2);
    }
    frames(10);
    Event enter;
    enter.kind = EVENT_KEY_DOWN;
    enter.key = KEY_RETURN;
    name_entry_key(world, KeyPress{enter.key, enter.text, enter.alt});
    frames(1);
    ASSERT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    frames(20);
    tap(KEY_DOWN);   // from "Change Name:" past "Ghost" on to "Back"
    tap(KEY_DOWN);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    // Controls and each text page in turn (back from each, the cursor is on its item), then the
    // high scores and the start-game page.
    for (int item : {2, 5, 6}) {
        move_cursor_to(item);
        tap(KEY_X);
        record.checkpoint("text-page");
        frames(25);
        if (item == 6) {   // How To Play reads on through its pages to its "Main Menu"
            tap(KEY_X);
            frames(25);
            tap(KEY_X);
            frames(25);
            tap(KEY_DOWN);
        }
        if (item == 2) {   // Controls: thrust waits for a new key, Escape keeps x; up round to "Back"
            tap(KEY_X);
            frames(10);
            tap(KEY_ESCAPE);
            tap(KEY_UP);
        }
        tap(KEY_X);
        ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    }
    move_cursor_to(3);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
    record.checkpoint("high-scores");
    for (Key k : {KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_UP, KEY_UP, KEY_RIGHT, KEY_LEFT})
        tap(k);
    frames(20);
    tap(KEY_SPACE);
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    move_cursor_to(0);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_START_MENU);
    record.checkpoint("start-menu");
    for (Key k : {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP})
        tap(k);
    frames(30);
    tap(KEY_DOWN);
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    frames(40);
    record.checkpoint("end");
    compare_with_kept("menus", record);
}


class ScreenGuardGame : public ScreenGuard, public ::testing::WithParamInterface<GameCase> {
protected:
    // The pause menu over a replay, its cursor taken down and back up before Resume.
    void pause_during_playback()
    {
        set_paused(world, 1);
        frames(8);
        for (Key k : {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP, KEY_UP, KEY_UP})
            tap(k);
        frames(4);
        set_key(KEY_X, true);
        frames(1);
        set_key(KEY_X, false);
        ASSERT_EQ(world.screen.paused, 0);
    }

    void note_result(const char* what, const Outcome& o)
    {
        char text[160];
        std::snprintf(text, sizeof text, "%s result score %d height %d frames %ld level %d lives %d pauses %d", what,
                      o.score, o.height, o.frames, world.gameRecord.level, world.gameRecord.lives, o.pauses);
        record.line(text);
    }
};

TEST_P(ScreenGuardGame, LiveAndReplayed)
{
    const GameCase& c = GetParam();
    skip_to_main_menu();
    world.gameRecord.recordSlot = 3;

    start_seeded_live_game(c.seed, c.mode, c.skill);
    if (HasFatalFailure())
        return;
    record.screen_drawn();   // the starting frame's picture
    Outcome live;
    fly_guard_game(c, live);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(world.screen.screenState == SCREEN_GAME_OVER || world.screen.screenState == SCREEN_NAME_ENTRY) << world.screen.screenState;
    note_result("live", live);
    // Worth guarding only if the game went through a section exchange and lost its ship.
    EXPECT_GE(live.height, 240);
    EXPECT_GT(live.byLandscape + live.bySide + live.byTime, 0);
    if (world.screen.screenState == SCREEN_NAME_ENTRY) {
        // The game earned a place: the name is asked for, then the table shows the entry.
        frames(30);
        Event enter;
        enter.kind = EVENT_KEY_DOWN;
        enter.key = KEY_RETURN;
        name_entry_key(world, KeyPress{enter.key, enter.text, enter.alt});
        ASSERT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
        frames(30);
        tap(KEY_SPACE);
    } else {
        frames(60);   // the game-over screen
        tap(KEY_X);
    }
    frames(20);

    const std::string file = "kept.rep";
    write_file(file, read_file(replay_slot_name(world.gameRecord.recordSlot)));
    if (const char* dir = std::getenv("CLIFFHOP_SCREEN_GUARD_REPLAYS"))
        fs::copy_file(file, fs::path(dir) / (std::string(c.name) + ".rep"), fs::copy_options::overwrite_existing);
    ReplayHeader recorded{};
    ASSERT_TRUE(replay_load_header(file, recorded));
    EXPECT_EQ(static_cast<int32_t>(recorded.score), live.score);

    record.checkpoint("replay");
    release_all_keys();
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    present_frame(screen);
    ASSERT_EQ(start_replay(world, file), 1);
    draw_screen();
    record.screen_drawn();
    Outcome again;
    int pauses = 0;
    while (in_game() && world.gameRecord.playMode == PLAY_MODE_PLAYBACK && again.frames < 200000) {
        frame(again);
        if ((again.frames == 300 || again.frames == 1100) && world.screen.screenState == SCREEN_PLAYING && pauses < 2) {
            pauses++;
            again.pauses++;
            pause_during_playback();
            if (HasFatalFailure())
                return;
        }
    }
    again.score = world.gameRecord.score;
    again.height = world.gameRecord.height;
    note_result("replay", again);
    EXPECT_EQ(again.score, live.score);
    EXPECT_EQ(again.height, live.height);
    EXPECT_EQ(again.frames, live.frames);
    ASSERT_EQ(world.screen.screenState, SCREEN_GAME_OVER);
    frames(60);
    tap(KEY_X);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    frames(20);
    record.checkpoint("end");
    compare_with_kept(c.name, record);
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndSkill, ScreenGuardGame, ::testing::ValuesIn(GUARD_GAMES),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

}  // namespace
