// The name page: its grid (box, cells, delete, done), typing from the keyboard, the length limit
// and leaving it.
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/clock.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "game/key_bindings.h"
#include "menu/menus.h"
#include "menu/name_entry.h"
#include "shell/window_events.h"
#include "shell/main_loop.h"

namespace {

// The grid is the pad's way to spell: here it is worked with keys that do not type, as a pad's
// buttons would (x and space type on this page).
constexpr Key SELECT = KEY_LCTRL;
constexpr Key START = KEY_RCTRL;

class NameEntry : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_record_defaults(world.gameRecord);
        set_name("PLAYER");
        bind_key(ACTION_THRUST, SELECT);
        bind_key(ACTION_PAUSE, START);
        world.screen.inputLatch = 0;
        enter_name_entry(world, sample_frame_input(ticks_ms()));
    }
    static void set_name(const char* name)
    {
        std::memset(world.gameRecord.playerName, 0, sizeof world.gameRecord.playerName);
        std::memcpy(world.gameRecord.playerName, name, std::strlen(name));
    }
};

void tap(Key key)
{
    set_key(key, true);
    sample_controls(world, sample_frame_input(ticks_ms()));
    menu_step(world, sample_frame_input(ticks_ms()));
    release_all_keys();
    sample_controls(world, sample_frame_input(ticks_ms()));
    menu_step(world, sample_frame_input(ticks_ms()));
}

// Moves the box to a cell the way a player would and presses Select there.
void type_cell(int cell)
{
    while (world.menus.nameCell / 10 < cell / 10)
        tap(KEY_DOWN);
    while (world.menus.nameCell / 10 > cell / 10)
        tap(KEY_UP);
    while (world.menus.nameCell < cell)
        tap(KEY_RIGHT);
    while (world.menus.nameCell > cell)
        tap(KEY_LEFT);
    tap(SELECT);
}

void type_text(const std::string& text)
{
    for (char ch : text) {
        int cell = ch == '-' ? 26 : ch == ' ' ? 27 : ch - 'A';
        type_cell(cell);
    }
}

// A key pressed on the keyboard, as the desktop sends it and the main loop takes it.
void press(Key key, char text = 0)
{
    Event sent;
    sent.kind = EVENT_KEY_DOWN;
    sent.key = key;
    sent.text = text;
    ASSERT_TRUE(push_event(sent));
    Event got;
    FrameInput input = sample_frame_input(ticks_ms());
    while (poll_event(got)) {
        handle_window_event(got, input);
        if (got.kind == EVENT_KEY_DOWN)
            break;
    }
    // The press reaches the page in the frame that follows, as the main loop hands it on.
    run_frame(input);
    ASSERT_EQ(got.key, key);
    ASSERT_EQ(got.text, text);
}

void type_keys(const std::string& text)
{
    for (char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        press(static_cast<Key>(upper ? c - 'A' + 'a' : c), c);
    }
}

std::string name()
{
    return std::string(world.gameRecord.playerName, strnlen(world.gameRecord.playerName, sizeof world.gameRecord.playerName));
}

TEST_F(NameEntry, EnteringKeepsTheNameAndWritesAtItsEnd)
{
    EXPECT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    EXPECT_EQ(world.screen.menuPage, SCREEN_NAME_ENTRY);
    EXPECT_EQ(world.menus.nameCell, 0);
    EXPECT_EQ(world.menus.nameLength, 6);
    EXPECT_EQ(name(), "PLAYER");
    EXPECT_EQ(world.menus.nameForTable, 0);
}

TEST_F(NameEntry, BoxMovesAndStopsAtTheRowEnds)
{
    struct Case {
        int from;
        Key key;
        int to;
    };
    const Case cases[] = {
        {9, KEY_RIGHT, 9},  {19, KEY_RIGHT, 19}, {29, KEY_RIGHT, 29}, {0, KEY_LEFT, 0},  {10, KEY_LEFT, 10},
        {20, KEY_LEFT, 20}, {20, KEY_DOWN, 20},  {29, KEY_DOWN, 29},  {10, KEY_UP, 0},  {5, KEY_UP, 5},
        {5, KEY_DOWN, 15},  {15, KEY_DOWN, 25},  {4, KEY_RIGHT, 5},   {11, KEY_LEFT, 10},
    };
    for (const Case& c : cases) {
        world.menus.nameCell = c.from;
        tap(c.key);
        EXPECT_EQ(world.menus.nameCell, c.to) << "from " << c.from << " key " << c.key;
    }
}

TEST_F(NameEntry, HeldKeyMovesOnePerPress)
{
    set_key(KEY_RIGHT, true);
    for (int i = 0; i < 10; i++) {
        sample_controls(world, sample_frame_input(ticks_ms()));
        menu_step(world, sample_frame_input(ticks_ms()));
    }
    EXPECT_EQ(world.menus.nameCell, 1);
}

TEST_F(NameEntry, GridAddsToTheNameUpToEightAndDeletesFromItsEnd)
{
    type_text("AB");
    EXPECT_EQ(name(), "PLAYERAB");
    type_text("C");   // a ninth character is refused
    EXPECT_EQ(name(), "PLAYERAB");
    EXPECT_EQ(world.menus.nameLength, 8);
    for (int i = 0; i < 7; i++)
        type_cell(28);
    EXPECT_EQ(name(), "P");
    // Nothing of the longer name is left behind the shorter one.
    for (size_t i = 1; i < sizeof world.gameRecord.playerName; i++)
        EXPECT_EQ(world.gameRecord.playerName[i], '\0');
    type_cell(28);
    type_cell(28);   // nothing left to delete
    EXPECT_EQ(world.menus.nameLength, 0);
    type_text("Q");
    EXPECT_EQ(name(), "Q");
}

TEST_F(NameEntry, StoredNameOfEightCharactersCanBeShortened)
{
    set_name("LONGNAME");
    enter_name_entry(world, sample_frame_input(ticks_ms()));
    type_text("A");
    EXPECT_EQ(name(), "LONGNAME");
    type_cell(28);
    EXPECT_EQ(name(), "LONGNAM");
}

TEST_F(NameEntry, KeyboardTypesLettersDigitsSpaceAndHyphen)
{
    struct Case {
        const char* what;
        std::string typed;
        std::string name;
    };
    const Case cases[] = {
        {"letters keep their case", "Ann", "PLAYERAn"},
        {"digits, space and hyphen", "2 -", "PLAYER2 "},
        {"other characters are not taken", "!.*", "PLAYER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_name("PLAYER");
        enter_name_entry(world, sample_frame_input(ticks_ms()));
        type_keys(c.typed);
        EXPECT_EQ(name(), c.name);
        EXPECT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    }
    press(KEY_BACKSPACE);
    press(KEY_BACKSPACE);
    EXPECT_EQ(name(), "PLAY");
    type_keys("-9");
    EXPECT_EQ(name(), "PLAY-9");
    press(KEY_RETURN);
    EXPECT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    EXPECT_EQ(name(), "PLAY-9");
}

TEST_F(NameEntry, EscapeLeavesTheNameAsItWas)
{
    press(KEY_BACKSPACE);
    type_keys("ZZ");
    EXPECT_EQ(name(), "PLAYEZZ");
    press(KEY_ESCAPE);
    EXPECT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    EXPECT_EQ(name(), "PLAYER");
    // The grid's way back (Escape held, or a pad's back button) does the same.
    enter_name_entry(world, sample_frame_input(ticks_ms()));
    type_text("Q");
    tap(KEY_ESCAPE);
    EXPECT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    EXPECT_EQ(name(), "PLAYER");
}

TEST_F(NameEntry, NameDeletedToNothingStaysAsItWas)
{
    for (int i = 0; i < 6; i++)
        press(KEY_BACKSPACE);
    EXPECT_EQ(name(), "");
    press(KEY_KP_ENTER);
    EXPECT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    EXPECT_EQ(name(), "PLAYER");
}

TEST_F(NameEntry, KeysThatTypeDoNotWorkTheGrid)
{
    // x and space are Select and Start by default: on this page they type.
    key_bindings_defaults();
    world.menus.nameCell = 29;   // "done" under the box
    tap(KEY_X);
    tap(KEY_SPACE);
    EXPECT_EQ(world.screen.screenState, SCREEN_NAME_ENTRY);
    EXPECT_EQ(name(), "PLAYER");
    type_keys("x ");
    EXPECT_EQ(name(), "PLAYERx ");
    // Nor does a Shift bound to Select: it is held to type capitals.
    bind_key(ACTION_THRUST, KEY_LSHIFT);
    world.menus.nameCell = 28;   // delete
    tap(KEY_LSHIFT);
    EXPECT_EQ(name(), "PLAYERx ");
}

TEST_F(NameEntry, KeyHeldAsThePageOpensDoesNotType)
{
    // The Select that chose "Change Name:" may still have its press waiting in the queue.
    key_bindings_defaults();
    set_key(KEY_X, true);
    enter_name_entry(world, sample_frame_input(ticks_ms()));
    type_keys("x");
    EXPECT_EQ(name(), "PLAYER");
    tap(KEY_X);   // let go, then pressed again: now it types
    type_keys("x");
    EXPECT_EQ(name(), "PLAYERx");
}

TEST_F(NameEntry, DoneReturnsToOptionsAndStartToMainMenu)
{
    type_cell(28);
    type_text("ZED");
    type_cell(29);
    EXPECT_EQ(world.screen.screenState, SCREEN_OPTIONS);
    EXPECT_EQ(world.screen.menuPage, SCREEN_OPTIONS);
    EXPECT_EQ(world.screen.menuCursor, 4) << "back on \"Change Name:\"";
    EXPECT_EQ(name(), "PLAYEZED");
    enter_name_entry(world, sample_frame_input(ticks_ms()));
    tap(START);
    EXPECT_EQ(world.screen.screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(world.screen.menuPage, SCREEN_MAIN_MENU);
}

}  // namespace
