// The title menu pages: cursor movement, the latch, option values, the attract mode and starting games.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "audio/audio.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "frame/frame.h"
#include "game/controls.h"
#include "game/step.h"
#include "game/key_bindings.h"
#include "menu/menus.h"
#include "menu/menu_common.h"
#include "menu/options_page.h"
#include "menu/credits_page.h"
#include "menu/how_to_play_page.h"
#include "menu/name_entry.h"
#include "render/surface.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "shell/main_loop.h"

namespace {

class Menus : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_record_defaults(world.gameRecord);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        world.menus.attractCountdown = 1000;
        world.menus.replaySlot = 0;
        world.menus.howToPlayPage = 0;
        world.menus.scoreTableIndex = 0;
        world.screen.inputLatch = 0;
        open_page(SCREEN_MAIN_MENU);
    }
    static void open_page(int32_t page)
    {
        world.screen.screenState = page;
        world.screen.menuPage = page;
        world.screen.menuCursor = 0;
    }
};

// Whether the frames since the events were last cleared reported the player's request to end.
bool quit_asked()
{
    for (int32_t i = 0; i < world.events.count; i++)
        if (world.events.list[static_cast<size_t>(i)].kind == WORLD_EVENT_QUIT)
            return true;
    return false;
}

// One frame of menu logic with the keys as they are now held.
int menu_frame()
{
    sample_controls(world, sample_frame_input(ticks_ms()));
    return menu_step(world, sample_frame_input(ticks_ms()));
}

// Press a key for one frame, then release everything for one frame.
void tap(Key key)
{
    set_key(key, true);
    menu_frame();
    release_all_keys();
    menu_frame();
}

void hold(Key key, int frames)
{
    set_key(key, true);
    for (int i = 0; i < frames; i++)
        menu_frame();
    release_all_keys();
}

TEST_F(Menus, CursorWrapsOnEveryPage)
{
    struct Case {
        int32_t page;
        int32_t last;
    };
    const Case cases[] = {{SCREEN_MAIN_MENU, 7}, {SCREEN_START_MENU, 3}, {SCREEN_OPTIONS, 6}, {SCREEN_HIGH_SCORES, 6}};
    for (const Case& c : cases) {
        open_page(c.page);
        tap(KEY_UP);
        EXPECT_EQ(world.screen.menuCursor, c.last) << "page " << c.page;
        tap(KEY_DOWN);
        EXPECT_EQ(world.screen.menuCursor, 0) << "page " << c.page;
        EXPECT_EQ(world.screen.screenState, c.page);
    }
}

TEST_F(Menus, HighScoreRowsSkipTheBlankLineBeforeBack)
{
    open_page(SCREEN_HIGH_SCORES);
    std::vector<int32_t> down, up;
    for (int i = 0; i < 6; i++) {
        tap(KEY_DOWN);
        down.push_back(world.screen.menuCursor);
    }
    for (int i = 0; i < 6; i++) {
        tap(KEY_UP);
        up.push_back(world.screen.menuCursor);
    }
    EXPECT_EQ(down, (std::vector<int32_t>{1, 2, 3, 4, 6, 0}));
    EXPECT_EQ(up, (std::vector<int32_t>{6, 4, 3, 2, 1, 0}));
}

TEST_F(Menus, HeldControlMovesOnceUntilReleased)
{
    hold(KEY_DOWN, 20);
    EXPECT_EQ(world.screen.menuCursor, 1);
    // Still held in another control: the latch stays set.
    set_key(KEY_LEFT, true);
    menu_frame();
    set_key(KEY_LEFT, false);
    set_key(KEY_DOWN, true);
    menu_frame();
    EXPECT_EQ(world.screen.menuCursor, 1);
    release_all_keys();
    menu_frame();
    hold(KEY_DOWN, 3);
    EXPECT_EQ(world.screen.menuCursor, 2);
}

// The first page stays word for word; the pages turn both ways, and the last offers a climb to
// watch and the way back to the menu.
TEST_F(Menus, HowToPlayTurnsItsPagesAndItsLastOffersAClimb)
{
    const char* const first[HOW_TO_PLAY_LINE_COUNT] = {
        "Your goal is to fly", "your ship as high as", "possible.", " ", "Your only weapon is",
        "the thrust from your", "engines which will", "erode the landscape.", " ", "Good Luck!"};
    for (int i = 0; i < HOW_TO_PLAY_LINE_COUNT; i++)
        EXPECT_STREQ(HOW_TO_PLAY_PAGES[0][i], first[i]);
    EXPECT_STREQ(HOW_TO_PLAY_PAGES[2][8], "Watch a climb");
    EXPECT_STREQ(HOW_TO_PLAY_PAGES[2][9], "Main Menu");

    struct Case {
        const char* what;
        std::vector<Key> keys;
        int32_t state, page;
    };
    const Case cases[] = {
        {"Select reads on", {KEY_X}, SCREEN_HOW_TO_PLAY, 1},
        {"Right turns the page", {KEY_RIGHT}, SCREEN_HOW_TO_PLAY, 1},
        {"Left on the first page stays", {KEY_LEFT}, SCREEN_HOW_TO_PLAY, 0},
        {"Left turns back", {KEY_RIGHT, KEY_LEFT}, SCREEN_HOW_TO_PLAY, 0},
        {"Select reads on to the last page", {KEY_X, KEY_X}, SCREEN_HOW_TO_PLAY, 2},
        {"Right on the last page stays", {KEY_X, KEY_RIGHT, KEY_RIGHT}, SCREEN_HOW_TO_PLAY, 2},
        {"Up and Down on the first page do nothing", {KEY_UP, KEY_DOWN}, SCREEN_HOW_TO_PLAY, 0},
        {"Main Menu on the last page leaves", {KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_X}, SCREEN_MAIN_MENU, 0},
        {"Up wraps to Main Menu too", {KEY_RIGHT, KEY_RIGHT, KEY_UP, KEY_X}, SCREEN_MAIN_MENU, 0},
        {"Watch a climb plays one", {KEY_RIGHT, KEY_RIGHT, KEY_X}, SCREEN_PLAYING, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_page(SCREEN_MAIN_MENU);
        world.menus.howToPlayPage = 1;   // left over from an earlier visit
        world.screen.menuCursor = 6;      // "How To Play"
        tap(KEY_X);
        ASSERT_EQ(world.screen.screenState, SCREEN_HOW_TO_PLAY);
        EXPECT_EQ(world.menus.howToPlayPage, 0);
        for (Key key : c.keys)
            tap(key);
        EXPECT_EQ(world.screen.screenState, c.state);
        if (c.state == SCREEN_HOW_TO_PLAY) {
            EXPECT_EQ(world.menus.howToPlayPage, c.page);
        } else if (c.state == SCREEN_MAIN_MENU) {
            EXPECT_EQ(world.screen.menuCursor, 6);
        } else {
            EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
            EXPECT_TRUE(world.replay.demo) << "a shipped climb, with its captions";
            EXPECT_EQ(world.replay.path.rfind("demos/", 0), 0u) << world.replay.path;
            end_playback_to_main_menu(world);
            EXPECT_EQ(world.screen.screenState, SCREEN_HOW_TO_PLAY) << "back on the page it was watched from";
            EXPECT_EQ(world.menus.howToPlayPage, 2);
            EXPECT_STREQ(HOW_TO_PLAY_PAGES[2][world.screen.menuCursor], "Watch a climb");
        }
    }

    // Held across pages, Select turns one page only.
    open_page(SCREEN_MAIN_MENU);
    world.screen.menuCursor = 6;
    world.screen.inputLatch = 0;
    hold(KEY_X, 30);
    EXPECT_EQ(world.screen.screenState, SCREEN_HOW_TO_PLAY);
    EXPECT_EQ(world.menus.howToPlayPage, 0);
}

// Every text page keeps its ink clear of the right edge: at least 8 pixels, on a 320-wide screen.
TEST_F(Menus, TextPagesKeepAMarginAtTheRightEdge)
{
    ASSERT_TRUE(font_open());
    struct Case {
        int32_t page;
        int32_t turned;   // the page of How To Play or of Controls
    };
    const Case cases[] = {{SCREEN_CONTROLS, 0},    {SCREEN_CONTROLS, 1},    {SCREEN_CREDITS, 0},
                          {SCREEN_HOW_TO_PLAY, 0}, {SCREEN_HOW_TO_PLAY, 1}, {SCREEN_HOW_TO_PLAY, 2},
                          {SCREEN_MAIN_MENU, 0}};
    std::set<std::string> drawn;
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + "." + std::to_string(c.turned));
        open_page(c.page);
        (c.page == SCREEN_CONTROLS ? world.menus.controlsPage : world.menus.howToPlayPage) = c.turned;
        fill_rect(screen, nullptr, 0xFFFF);
        draw_menu_page(world, screen);
        int right = -1;
        for (int y = 0; y < screen.height; y++)
            for (int x = 0; x < screen.width; x++)
                if (picture_row(screen, y)[x] != 0xFFFF)
                    right = std::max(right, x);
        EXPECT_GT(right, 200) << "the page draws its lines";
        EXPECT_LE(right, screen_width - 1 - 8);
        drawn.insert(std::string(reinterpret_cast<const char*>(screen.pixels.data()), screen.pixels.size() * 2));
    }
    EXPECT_EQ(drawn.size(), std::size(cases)) << "every page looks different";
}

TEST_F(Menus, HowToPlayShowsThePlayersKeys)
{
    ASSERT_TRUE(font_open());
    for (int page = 0; page < 2; page++) {
        SCOPED_TRACE(page);
        key_bindings_defaults();
        open_page(SCREEN_HOW_TO_PLAY);
        world.menus.howToPlayPage = page;
        fill_rect(screen, nullptr, 0xFFFF);
        draw_menu_page(world, screen);
        const Picture before = screen;
        // Every key either page names, moved.
        bind_key(ACTION_THRUST, KEY_W);
        bind_key(ACTION_TURN_LEFT, KEY_A);
        bind_key(ACTION_FINE_TURN, KEY_Q);
        fill_rect(screen, nullptr, 0xFFFF);
        draw_menu_page(world, screen);
        // The text stays; the two lines under it, with the keys, change.
        int above = 0, below = 0;
        for (int y = 0; y < screen.height; y++)
            for (int x = 0; x < screen.width; x++) {
                const size_t at = static_cast<size_t>(y * screen.pitch + x);
                if (screen.pixels[at] != before.pixels[at])
                    (y < 200 ? above : below)++;
            }
        EXPECT_EQ(above, 0);
        EXPECT_GT(below, 50);
    }
}

TEST_F(Menus, SelectHeldIntoANewPageDoesNotActThere)
{
    world.screen.menuCursor = 5;   // "Credits"
    hold(KEY_X, 30);
    EXPECT_EQ(world.screen.screenState, SCREEN_CREDITS);
    EXPECT_EQ(world.screen.menuPage, SCREEN_CREDITS);
    set_key(KEY_X, true);
    menu_frame();
    EXPECT_EQ(world.screen.screenState, SCREEN_CREDITS);
    release_all_keys();
    menu_frame();
    tap(KEY_X);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.menuCursor, 5) << "back on the item that led to the page";
}

TEST_F(Menus, MainMenuItemsOpenTheirPages)
{
    struct Case {
        int32_t item;
        int32_t page;
    };
    const Case cases[] = {{0, SCREEN_START_MENU}, {1, SCREEN_OPTIONS},     {2, SCREEN_CONTROLS},
                          {3, SCREEN_HIGH_SCORES}, {5, SCREEN_CREDITS}, {6, SCREEN_HOW_TO_PLAY}};
    for (const Case& c : cases) {
        open_page(SCREEN_MAIN_MENU);
        world.screen.menuCursor = c.item;
        world.menus.scoreTableIndex = 4;
        tap(KEY_X);
        EXPECT_EQ(world.screen.screenState, c.page) << "item " << c.item;
        EXPECT_EQ(world.screen.menuPage, c.page) << "item " << c.item;
        EXPECT_EQ(world.screen.menuCursor, 0);
        if (c.page == SCREEN_HIGH_SCORES) {
            EXPECT_EQ(world.menus.scoreTableIndex, 0);
        }
        // Every text page is left with Select (on the Controls page Select chooses a key to change),
        // back to its item.
        if (c.page == SCREEN_CREDITS || c.page == SCREEN_HOW_TO_PLAY) {
            if (c.page == SCREEN_HOW_TO_PLAY) {
                tap(KEY_X);   // through its second page
                tap(KEY_X);   // and its third, to its "Main Menu"
                tap(KEY_DOWN);
            }
            tap(KEY_X);
            EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU) << "item " << c.item;
            EXPECT_EQ(world.screen.menuCursor, c.item);
        }
    }
}

TEST_F(Menus, ExitEndsTheLoop)
{
    world.screen.menuCursor = 7;
    world.events.count = 0;
    tap(KEY_X);
    EXPECT_TRUE(quit_asked());
}

TEST_F(Menus, ReplaySlotStaysWithinZeroToNine)
{
    world.screen.menuCursor = 4;
    for (int i = 0; i < 12; i++)
        tap(KEY_RIGHT);
    EXPECT_EQ(world.menus.replaySlot, 9);
    hold(KEY_LEFT, 30);   // once per press
    EXPECT_EQ(world.menus.replaySlot, 8);
    for (int i = 0; i < 12; i++)
        tap(KEY_LEFT);
    EXPECT_EQ(world.menus.replaySlot, 0);
    // Left and Right do nothing on other items.
    world.screen.menuCursor = 3;
    tap(KEY_RIGHT);
    EXPECT_EQ(world.menus.replaySlot, 0);
}

TEST_F(Menus, RecordSlotCountsDownWhileLeftIsHeldAndUpOncePerRight)
{
    open_page(SCREEN_OPTIONS);
    world.screen.menuCursor = 3;
    world.gameRecord.recordSlot = 2;
    hold(KEY_RIGHT, 10);
    EXPECT_EQ(world.gameRecord.recordSlot, 3);
    menu_frame();
    hold(KEY_RIGHT, 10);
    EXPECT_EQ(world.gameRecord.recordSlot, 4);
    menu_frame();
    set_key(KEY_LEFT, true);
    menu_frame();
    EXPECT_EQ(world.gameRecord.recordSlot, 3);
    menu_frame();
    EXPECT_EQ(world.gameRecord.recordSlot, 2);
    for (int i = 0; i < 10; i++)
        menu_frame();
    EXPECT_EQ(world.gameRecord.recordSlot, 0);
    release_all_keys();
    world.gameRecord.recordSlot = 9;
    menu_frame();
    tap(KEY_RIGHT);
    EXPECT_EQ(world.gameRecord.recordSlot, 9);
}

// A volume steps once a press; held on, it repeats a few times a second, within 0..128. So do the
// pad's volume buttons, in the menus and in play.
TEST_F(Menus, VolumesStepOnceAPressThenRepeatSlowly)
{
    open_page(SCREEN_OPTIONS);
    const struct {
        int frames;   // held for
        int steps;
    } cases[] = {{1, 1}, {3, 1}, {16, 1}, {17, 2}, {25, 3}, {40, 4}, {56, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        world.gameRecord.sfxVolume = 60;
        world.gameRecord.musicVolume = 60;
        world.screen.menuCursor = 1;
        hold(KEY_RIGHT, c.frames);
        menu_frame();
        EXPECT_EQ(world.gameRecord.sfxVolume, 60 + c.steps);
        world.screen.menuCursor = 2;
        hold(KEY_LEFT, c.frames);
        menu_frame();
        EXPECT_EQ(world.gameRecord.musicVolume, 60 - c.steps);

        world.gameRecord.sfxVolume = 60;
        world.gameRecord.musicVolume = 60;
        FrameInput louder;
        louder.padButtons = uint64_t{1} << PAD_VOLUME_UP;
        for (int i = 0; i < c.frames; i++)
            world_frame(world, louder);
        world_frame(world, FrameInput{});
        EXPECT_EQ(world.gameRecord.sfxVolume, 60 + c.steps);
        EXPECT_EQ(world.gameRecord.musicVolume, 60 + c.steps);
    }
    // Never past either end.
    world.screen.menuCursor = 1;
    world.gameRecord.sfxVolume = 127;
    hold(KEY_RIGHT, 40);
    EXPECT_EQ(world.gameRecord.sfxVolume, 128);
    world.screen.menuCursor = 2;
    world.gameRecord.musicVolume = 1;
    hold(KEY_LEFT, 40);
    EXPECT_EQ(world.gameRecord.musicVolume, 0);
}

TEST_F(Menus, SkillFollowsLeftAndRight)
{
    open_page(SCREEN_OPTIONS);
    world.gameRecord.skill = SKILL_EASY;
    tap(KEY_RIGHT);
    EXPECT_EQ(world.gameRecord.skill, SKILL_HARD);
    tap(KEY_LEFT);
    EXPECT_EQ(world.gameRecord.skill, SKILL_EASY);
}

TEST_F(Menus, OptionsLeadToNameEntryAndBack)
{
    open_page(SCREEN_OPTIONS);
    world.screen.menuCursor = 4;
    tap(KEY_X);
    EXPECT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    EXPECT_EQ(world.screen.menuPage, SCREEN_NAME_ENTRY);
    open_page(SCREEN_OPTIONS);
    world.screen.menuCursor = 6;   // "Back", below "Ghost"
    tap(KEY_X);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
}

TEST_F(Menus, ControlsPageTurnsToTheReplayControls)
{
    open_page(SCREEN_CONTROLS);
    EXPECT_EQ(world.menus.controlsPage, 0);
    tap(KEY_RIGHT);
    EXPECT_EQ(world.menus.controlsPage, 1);
    EXPECT_EQ(world.screen.screenState, SCREEN_CONTROLS);
    tap(KEY_LEFT);
    EXPECT_EQ(world.menus.controlsPage, 0);
    // A replay's keys are not the player's to choose: Select turns back, and the first page leaves.
    tap(KEY_RIGHT);
    tap(KEY_X);
    EXPECT_EQ(world.menus.controlsPage, 0);
    EXPECT_EQ(world.screen.screenState, SCREEN_CONTROLS);
    tap(KEY_ESCAPE);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
}

TEST_F(Menus, HighScorePageSwitchesTablesWithinRange)
{
    open_page(SCREEN_HIGH_SCORES);
    for (int i = 0; i < 8; i++)
        tap(KEY_RIGHT);
    EXPECT_EQ(world.menus.scoreTableIndex, 5);
    for (int i = 0; i < 8; i++)
        tap(KEY_LEFT);
    EXPECT_EQ(world.menus.scoreTableIndex, 0);
    tap(KEY_SPACE);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
}

TEST_F(Menus, MissingReplayLeavesThePageAsItIs)
{
    world.screen.menuCursor = 4;
    world.menus.replaySlot = 7;
    tap(KEY_X);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    open_page(SCREEN_HIGH_SCORES);
    world.screen.menuCursor = 2;
    tap(KEY_X);
    EXPECT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
}

// The effects that one frame of menu logic asks to be played, by id.
std::set<int> sounds_of_press(Key key)
{
    world.events.count = 0;
    set_key(key, true);
    menu_frame();
    std::set<int> ids;
    for (int32_t i = 0; i < world.events.count; i++)
        if (world.events.list[static_cast<size_t>(i)].kind == WORLD_EVENT_SOUND)
            ids.insert(world.events.list[static_cast<size_t>(i)].value);
    release_all_keys();
    menu_frame();
    return ids;
}

TEST_F(Menus, CursorMovesBeepAndChoicesSoundTheirOwnEffect)
{
    ASSERT_EQ(audioAvailable, 1);
    const std::set<int> none, move{4}, choose{5};
    struct Case {
        int32_t page;
        int32_t cursor;
        Key key;
        std::set<int> sounds;
    };
    const Case cases[] = {
        {SCREEN_MAIN_MENU, 0, KEY_DOWN, move},     {SCREEN_MAIN_MENU, 0, KEY_SPACE, move},
        {SCREEN_MAIN_MENU, 0, KEY_X, choose},      {SCREEN_MAIN_MENU, 4, KEY_RIGHT, none},
        {SCREEN_MAIN_MENU, 4, KEY_X, move},        {SCREEN_START_MENU, 0, KEY_UP, move},
        {SCREEN_START_MENU, 3, KEY_X, choose},     {SCREEN_OPTIONS, 1, KEY_RIGHT, none},
        {SCREEN_OPTIONS, 3, KEY_RIGHT, none},      {SCREEN_OPTIONS, 0, KEY_X, none},
        {SCREEN_OPTIONS, 4, KEY_X, choose},        {SCREEN_OPTIONS, 5, KEY_DOWN, move},
        {SCREEN_CREDITS, 0, KEY_X, choose},        {SCREEN_HOW_TO_PLAY, 0, KEY_DOWN, none},
        {SCREEN_HOW_TO_PLAY, 0, KEY_RIGHT, move},  {SCREEN_HOW_TO_PLAY, 0, KEY_X, choose},
        {SCREEN_HIGH_SCORES, 4, KEY_DOWN, move},   {SCREEN_HIGH_SCORES, 0, KEY_RIGHT, none},
        {SCREEN_HIGH_SCORES, 0, KEY_X, move},      {SCREEN_HIGH_SCORES, 6, KEY_X, choose},
        {SCREEN_HIGH_SCORES, 2, KEY_SPACE, choose},
    };
    for (const Case& c : cases) {
        open_page(c.page);
        world.screen.menuCursor = c.cursor;
        world.screen.inputLatch = 0;
        EXPECT_EQ(sounds_of_press(c.key), c.sounds) << "page " << c.page << " item " << c.cursor << " key " << c.key;
    }
    // The keyboard page: moving the box and typing are silent, leaving it is not. Keys that type
    // are typing there, so its grid is worked here with Select and Start on keys that do not.
    bind_key(ACTION_THRUST, KEY_LCTRL);
    bind_key(ACTION_PAUSE, KEY_RCTRL);
    open_page(SCREEN_NAME_ENTRY);
    world.menus.nameCell = 0;
    world.menus.nameLength = 0;
    EXPECT_EQ(sounds_of_press(KEY_RIGHT), none);
    EXPECT_EQ(sounds_of_press(KEY_LCTRL), none);
    world.menus.nameCell = 29;
    EXPECT_EQ(sounds_of_press(KEY_LCTRL), choose);
    open_page(SCREEN_NAME_ENTRY);
    EXPECT_EQ(sounds_of_press(KEY_RCTRL), choose);
}

TEST_F(Menus, EscapeDoesWhatThePagesBackDoes)
{
    struct Case {
        int32_t page;
        int32_t cursor;
        int32_t goes_to;
    };
    const Case cases[] = {
        {SCREEN_START_MENU, 1, SCREEN_MAIN_MENU}, {SCREEN_OPTIONS, 2, SCREEN_MAIN_MENU},
        {SCREEN_CONTROLS, 0, SCREEN_MAIN_MENU},   {SCREEN_CREDITS, 0, SCREEN_MAIN_MENU},
        {SCREEN_HOW_TO_PLAY, 0, SCREEN_MAIN_MENU}, {SCREEN_HIGH_SCORES, 3, SCREEN_MAIN_MENU},
        {SCREEN_NAME_ENTRY, 0, SCREEN_OPTIONS},   // back where it came from, as its done key
        {SCREEN_MAIN_MENU, 2, SCREEN_MAIN_MENU},  // the top: nothing to go back to
    };
    // Back, the cursor is on the item that led to the page.
    const auto item_of = [](int32_t page) {
        switch (page) {
        case SCREEN_OPTIONS: return 1;
        case SCREEN_CONTROLS: return 2;
        case SCREEN_HIGH_SCORES: return 3;
        case SCREEN_CREDITS: return 5;
        case SCREEN_HOW_TO_PLAY: return 6;
        case SCREEN_NAME_ENTRY: return 4;   // "Change Name:" on the options page
        default: return 0;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        open_page(c.page);
        world.screen.menuCursor = c.cursor;
        world.screen.inputLatch = 0;
        const std::set<int> sounds = sounds_of_press(KEY_ESCAPE);
        EXPECT_EQ(world.screen.screenState, c.goes_to);
        EXPECT_EQ(world.screen.menuPage, c.goes_to);
        EXPECT_EQ(sounds, c.page == SCREEN_MAIN_MENU ? std::set<int>{} : std::set<int>{5});
        if (c.page != SCREEN_MAIN_MENU) {
            EXPECT_EQ(world.screen.menuCursor, item_of(c.page));
        } else {
            EXPECT_EQ(world.screen.menuCursor, c.cursor);
        }
    }
    // Held into the main menu, Escape does not go on acting there, and nothing leaves the menus.
    open_page(SCREEN_OPTIONS);
    world.screen.inputLatch = 0;
    hold(KEY_ESCAPE, 20);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(quitRequested, 0);
}

// --- through the real frame function ---

void put_u32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A short recorded Classic game: a few seconds of climbing, then drifting.
std::string tiny_replay(uint32_t seed)
{
    std::string s(52 + 1000, '\0');
    put_u32(s, 0, 1);
    put_u32(s, 4, seed);
    std::memcpy(&s[16], "DEMO", 4);
    put_u32(s, 24, GAME_MODE_CLASSIC);
    put_u32(s, 28, SKILL_EASY);
    put_u32(s, 36, 2621);
    put_u32(s, 44, 3276);
    for (int i = 0; i < 20; i++) {
        s[52 + 2 * i] = static_cast<char>(200);
        s[53 + 2 * i] = static_cast<char>(i % 2 == 0 ? 0x01 : 0x00);
    }
    return s;
}

void write_all_replay_slots()
{
    for (int slot = 0; slot < 10; slot++)
        write_file("replay" + std::to_string(slot), tiny_replay(1000u + static_cast<uint32_t>(slot)));
}

TEST_F(Menus, EveryActionResetsTheAttractCountdown)
{
    struct Case {
        int32_t page;
        int32_t cursor;
        Key key;
    };
    const Case cases[] = {
        {SCREEN_MAIN_MENU, 0, KEY_DOWN},  {SCREEN_MAIN_MENU, 0, KEY_UP},     {SCREEN_MAIN_MENU, 0, KEY_SPACE},
        {SCREEN_MAIN_MENU, 4, KEY_LEFT},  {SCREEN_MAIN_MENU, 4, KEY_RIGHT},  {SCREEN_MAIN_MENU, 0, KEY_X},
        {SCREEN_START_MENU, 0, KEY_DOWN}, {SCREEN_START_MENU, 0, KEY_UP},    {SCREEN_START_MENU, 3, KEY_X},
    };
    for (const Case& c : cases) {
        open_page(c.page);
        world.screen.menuCursor = c.cursor;
        world.menus.replaySlot = 5;
        world.menus.attractCountdown = 10;
        set_key(c.key, true);
        menu_frame();
        release_all_keys();
        EXPECT_EQ(world.menus.attractCountdown, 1000) << "page " << c.page << " key " << c.key;
        menu_frame();
    }
}

TEST_F(Menus, IdleMainMenuStartsARecordedGameAfter1001Frames)
{
    write_all_replay_slots();
    skip_to_main_menu();
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    world.menus.attractCountdown = 1000;
    run_frames(1000);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    run_frames(1);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
}

TEST_F(Menus, ActionRestartsTheIdleCount)
{
    write_all_replay_slots();
    skip_to_main_menu();
    world.menus.attractCountdown = 1000;
    run_frames(900);
    set_key(KEY_DOWN, true);
    run_frames(1);
    release_all_keys();
    run_frames(1000);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.menuCursor, 1);
    run_frames(1);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
}

// A player with games of their own sees one of their slots; one that plays nothing (here every
// slot but a damaged one is empty) leaves the menu waiting for the next countdown.
TEST_F(Menus, MissingAttractReplayWaitsForTheNextCountdown)
{
    write_file(replay_slot_name(7), "not a replay");
    skip_to_main_menu();
    ASSERT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    world.menus.attractCountdown = 1000;
    run_frames(1001);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.menus.attractCountdown, 1000);
}

// The frame that starts a live game must leave the game stream exactly where a replay of that
// game leaves it, even with a cursor key held beside Select.
TEST_F(Menus, StartFrameOfALiveGameDrawsLikeItsReplay)
{
    skip_to_main_menu();
    world.gameRecord.recordSlot = 2;
    open_page(SCREEN_START_MENU);
    set_key(KEY_X, true);
    set_key(KEY_DOWN, true);
    run_frames(1);
    release_all_keys();
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    EXPECT_EQ(world.gameRecord.gameMode, GAME_MODE_CLASSIC);
    const uint32_t live_next = game_random_next(world.random);
    ASSERT_NE(replay_out, nullptr);
    std::fflush(replay_out);
    ASSERT_GT(file_size(replay_recording_name(2)), 51);
    const std::string header = read_file(replay_recording_name(2)).substr(0, 52);

    // Back to the menus, then the same game as a replay from the main menu.
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    write_file("replay6", header + std::string(1000, '\0'));
    open_page(SCREEN_MAIN_MENU);
    world.screen.menuCursor = 4;
    world.menus.replaySlot = 6;
    world.screen.inputLatch = 0;
    set_key(KEY_X, true);
    run_frames(1);
    release_all_keys();
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    ASSERT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
    EXPECT_EQ(game_random_next(world.random), live_next);
}

TEST_F(Menus, StartMenuItemsStartTheirModes)
{
    skip_to_main_menu();
    const int32_t modes[3] = {GAME_MODE_CLASSIC, GAME_MODE_ARCADE, GAME_MODE_ADRENALINE};
    const int32_t lives[3] = {1, 3, 3};
    for (int i = 0; i < 3; i++) {
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        open_page(SCREEN_START_MENU);
        world.screen.menuCursor = i;
        world.screen.inputLatch = 0;
        set_key(KEY_X, true);
        EXPECT_EQ(menu_frame(), 1);
        release_all_keys();
        EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
        EXPECT_EQ(world.gameRecord.gameMode, modes[i]);
        EXPECT_EQ(world.gameRecord.lives, lives[i]);
    }
}

TEST_F(Menus, HighScoreRowPlaysItsPlace)
{
    std::filesystem::create_directory("HiScore");
    write_file("HiScore/are02", tiny_replay(77));
    skip_to_main_menu();
    open_page(SCREEN_HIGH_SCORES);
    world.menus.scoreTableIndex = 2;
    world.screen.menuCursor = 1;
    set_key(KEY_X, true);
    run_frames(1);
    release_all_keys();
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
}

TEST_F(Menus, CreditsNameTheFontTheGameShows)
{
    ASSERT_TRUE(font_open());
    const std::string shown = "Font: " + font_face_name();
    EXPECT_EQ(CREDIT_LINES[5], shown);
    EXPECT_STREQ(CREDIT_LINES[1], " ");
    EXPECT_STREQ(CREDIT_LINES[4], " ");
}

// --- drawing ---

int black_pixels_in(int x0, int y0, int x1, int y1)
{
    int n = 0;
    const uint16_t black = map_rgb(0, 0, 0);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += picture_row(screen, y)[x] == black;
    return n;
}

TEST_F(Menus, CursorStarSitsBesideTheCurrentItem)
{
    struct Case {
        int32_t page;
        int32_t cursor;
    };
    const Case cases[] = {{SCREEN_MAIN_MENU, 3}, {SCREEN_START_MENU, 2}, {SCREEN_OPTIONS, 6}, {SCREEN_HIGH_SCORES, 6}};
    for (const Case& c : cases) {
        open_page(c.page);
        world.screen.menuCursor = c.cursor;
        fill_rect(screen, nullptr, map_rgb(255, 255, 255));
        draw_menu_page(world, screen);
        const int y = 55 + 14 * c.cursor;
        EXPECT_GT(black_pixels_in(70, y - 9, 90, y + 9), 6) << "page " << c.page;
        // Nothing of the star at the first item when another is current.
        EXPECT_EQ(black_pixels_in(70, 46, 90, 64), 0) << "page " << c.page;
    }
}

// Between the title and the first place, a heading over each column: score, height and name.
TEST_F(Menus, HighScoreColumnsHaveHeadings)
{
    ASSERT_TRUE(font_open());
    open_page(SCREEN_HIGH_SCORES);
    world.screen.menuCursor = 6;   // the star beside "Back", out of the way
    fill_rect(screen, nullptr, map_rgb(255, 255, 255));
    draw_menu_page(world, screen);
    const int band_top = 29, band_bottom = 51;   // below the title's descenders, above the first row's ink
    const struct {
        const char* heading;
        int x;
    } columns[] = {{"Score", 100}, {"Height", 150}, {"Name", 250}};
    int x0 = 0;
    for (const auto& c : columns) {
        int w = 0, h = 0;
        text_size(c.heading, &w, &h);
        EXPECT_EQ(black_pixels_in(x0, band_top, c.x - 1, band_bottom), 0) << c.heading;
        EXPECT_GT(black_pixels_in(c.x, band_top, c.x + w - 1, band_bottom), 20) << c.heading;
        x0 = c.x + w;
    }
    EXPECT_EQ(black_pixels_in(x0, band_top, 319, band_bottom), 0);
}

TEST_F(Menus, NameEntryBoxIsRedAroundTheCurrentCell)
{
    open_page(SCREEN_NAME_ENTRY);
    world.menus.nameCell = 13;   // N: cell (47, 15)
    fill_rect(screen, nullptr, map_rgb(255, 255, 255));
    draw_menu_page(world, screen);
    auto at = [](int x, int y) { return picture_row(screen, y)[x]; };
    const uint16_t red = map_rgb(255, 0, 0);
    const int bx = 47 + 80, by = 15 + 160;
    EXPECT_EQ(at(bx, by), red);
    EXPECT_EQ(at(bx + 16, by + 16), red);
    EXPECT_EQ(at(bx + 8, by), red);
    EXPECT_EQ(at(bx, by + 8), red);
    EXPECT_NE(at(bx - 16, by), red);
}

}  // namespace

// After a high score the table of the new entry shows its replay only on a fresh press: the thrust
// still held from the game, or tapped again as the game ends, starts nothing.
TEST_F(Menus, ANewEntrysTableWaitsForAFreshPress)
{
    skip_to_main_menu();
    world.gameRecord.recordSlot = 0;
    open_page(SCREEN_START_MENU);
    world.screen.inputLatch = 0;
    set_key(KEY_X, true);
    run_frames(1);
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    // Full thrust, the nose turned to the right: into the side, thrust held all the while.
    set_key(KEY_RIGHT, true);
    run_frames(8);
    set_key(KEY_RIGHT, false);
    world.gameRecord.score = 30;   // a game that scored nothing would take no place
    for (int n = 0; world.screen.screenState != SCREEN_NAME_ENTRY && n < 3000; n++)
        run_frames(1);
    ASSERT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY) << "the place asks for a name";
    // The thrust still held types nothing and gives nothing; Enter gives the name.
    run_frames(30);
    ASSERT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    Event enter;
    enter.kind = EVENT_KEY_DOWN;
    enter.key = KEY_RETURN;
    name_entry_key(world, KeyPress{enter.key, enter.text, enter.alt});
    run_frames(1);
    ASSERT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
    // Tapped again at once, then held.
    set_key(KEY_X, false);
    run_frames(1);
    set_key(KEY_X, true);
    run_frames(2);
    set_key(KEY_X, false);
    run_frames(1);
    set_key(KEY_X, true);
    run_frames(60);
    EXPECT_EQ(world.screen.screenState, SCREEN_HIGH_SCORES);
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_RECORD);
    // Let go and pressed afresh, the entry plays.
    set_key(KEY_X, false);
    run_frames(1);
    set_key(KEY_X, true);
    run_frames(1);
    release_all_keys();
    EXPECT_EQ(world.gameRecord.playMode, PLAY_MODE_PLAYBACK);
}

// Choosing a replay slot or a table place that holds no game says so, for a while, where the page's
// footer was.
TEST_F(Menus, AnEmptySlotOrPlaceSaysSo)
{
    struct Case {
        int32_t page;
        int32_t cursor;
        const char* notice;
    };
    const Case cases[] = {{SCREEN_MAIN_MENU, 4, "Slot 3: no game to replay"},
                          {SCREEN_HIGH_SCORES, 2, "No game in that place yet"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        world.menus.replaySlot = 3;
        high_scores_load(world);
        open_page(c.page);
        world.screen.menuCursor = c.cursor;
        world.screen.inputLatch = 0;
        fill_rect(screen, nullptr, 0xFFFF);
        draw_menu_page(world, screen);
        const std::string before(reinterpret_cast<const char*>(screen.pixels.data()), screen.pixels.size() * 2);
        tap(KEY_X);
        EXPECT_EQ(world.screen.screenState, c.page);
        EXPECT_EQ(world.menus.notice, c.notice);
        fill_rect(screen, nullptr, 0xFFFF);
        draw_menu_page(world, screen);
        EXPECT_NE(std::string(reinterpret_cast<const char*>(screen.pixels.data()), screen.pixels.size() * 2), before);
        for (int i = 0; i < 200; i++)
            menu_frame();
        EXPECT_EQ(world.menus.noticeFrames, 0) << "gone after a while";
    }
}
