// The name-entry keyboard: moving the box, typing, delete, the length limit and leaving.
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "game/controls.h"
#include "menu/menus.h"
#include "menu/name_entry.h"

namespace {

class NameEntry : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game_record_defaults(gameRecord);
        set_name("PLAYER");
        inputLatch = 0;
        enter_name_entry();
    }
    static void set_name(const char* name)
    {
        std::memset(gameRecord.playerName, 0, sizeof gameRecord.playerName);
        std::memcpy(gameRecord.playerName, name, std::strlen(name));
    }
};

void tap(Key key)
{
    set_key(key, true);
    sample_controls();
    menu_step();
    release_all_keys();
    sample_controls();
    menu_step();
}

// Moves the box to a cell the way a player would and presses Select there.
void type_cell(int cell)
{
    while (nameCell / 10 < cell / 10)
        tap(KEY_DOWN);
    while (nameCell / 10 > cell / 10)
        tap(KEY_UP);
    while (nameCell < cell)
        tap(KEY_RIGHT);
    while (nameCell > cell)
        tap(KEY_LEFT);
    tap(KEY_X);
}

void type_text(const std::string& text)
{
    for (char ch : text) {
        int cell = ch == '-' ? 26 : ch == ' ' ? 27 : ch - 'A';
        type_cell(cell);
    }
}

std::string name()
{
    return std::string(gameRecord.playerName, strnlen(gameRecord.playerName, sizeof gameRecord.playerName));
}

TEST_F(NameEntry, EnteringStartsOnTheFirstCellKeepingTheName)
{
    EXPECT_EQ(screenState, SCREEN_NAME_ENTRY);
    EXPECT_EQ(menuPage, SCREEN_NAME_ENTRY);
    EXPECT_EQ(nameCell, 0);
    EXPECT_EQ(nameLength, 0);
    EXPECT_EQ(name(), "PLAYER");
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
        nameCell = c.from;
        tap(c.key);
        EXPECT_EQ(nameCell, c.to) << "from " << c.from << " key " << c.key;
    }
}

TEST_F(NameEntry, HeldKeyMovesOnePerPress)
{
    set_key(KEY_RIGHT, true);
    for (int i = 0; i < 10; i++) {
        sample_controls();
        menu_step();
    }
    EXPECT_EQ(nameCell, 1);
}

TEST_F(NameEntry, TypingReplacesTheOldName)
{
    type_text("ABC");
    EXPECT_EQ(name(), "ABC");
    EXPECT_EQ(nameLength, 3);
    // Nothing of the old name is left behind the new one.
    for (size_t i = 3; i < sizeof gameRecord.playerName; i++)
        EXPECT_EQ(gameRecord.playerName[i], '\0');
}

TEST_F(NameEntry, DeleteRemovesTheLastTypedCharacter)
{
    type_text("AB-Z");
    type_cell(28);
    EXPECT_EQ(name(), "AB-");
    type_cell(28);
    type_cell(28);
    type_cell(28);
    EXPECT_EQ(name(), "");
    type_cell(28);   // nothing left to delete
    EXPECT_EQ(nameLength, 0);
    type_text("Q");
    EXPECT_EQ(name(), "Q");
}

TEST_F(NameEntry, NinthCharacterIsRefused)
{
    type_text("ABCDEFGH");
    type_text("J");
    EXPECT_EQ(name(), "ABCDEFGH");
    EXPECT_EQ(nameLength, 8);
}

TEST_F(NameEntry, StoredNameOfEightCharactersCanBeReplacedAndShortened)
{
    set_name("LONGNAME");
    type_text("AB");
    EXPECT_EQ(name(), "AB");
    type_cell(28);
    EXPECT_EQ(name(), "A");
}

TEST_F(NameEntry, DoneReturnsToOptionsAndStartToMainMenu)
{
    type_text("ZED");
    type_cell(29);
    EXPECT_EQ(screenState, SCREEN_OPTIONS);
    EXPECT_EQ(menuPage, SCREEN_OPTIONS);
    EXPECT_EQ(menuCursor, 4) << "back on \"Change Name:\"";
    EXPECT_EQ(name(), "ZED");
    enter_name_entry();
    tap(KEY_SPACE);
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(menuPage, SCREEN_MAIN_MENU);
}

}  // namespace
