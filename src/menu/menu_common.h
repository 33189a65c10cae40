// What the menu pages share: their layout, the moves between pages, the cursor star, notices and the attract mode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/picture.h"
#include "core/world.h"

// Items in a column from (MENU_ITEM_X, MENU_ITEM_Y), a line apart; a value at MENU_VALUE_X.
constexpr int MENU_ITEM_X = 100;
constexpr int MENU_ITEM_Y = 48;
constexpr int MENU_LINE_STEP = 14;
constexpr int MENU_VALUE_X = 245;
// The cursor star stands left of the items.
constexpr int MENU_CURSOR_X = 80;
constexpr int MENU_CURSOR_Y = 55;
// A menu left alone this many frames shows a recorded game.
constexpr int32_t ATTRACT_FRAMES = 1000;

template <typename T, size_t N>
constexpr int count_of(const T (&)[N])
{
    return static_cast<int>(N);
}

// Goes to a page: its cursor on the first item (the main menu's on the item that led away from
// it), the latch set, the choosing sound.
void menu_go_to_page(World& world, int32_t page);
// A line the page shows for a while in place of its footer ("Slot 3: no game to replay").
void menu_show_notice(World& world, const std::string& text);
// Starts a replay chosen on a page; says so (`none`) when there is none to play. The main menu
// comes back with its cursor on `item` when the replay ends.
bool menu_start_chosen_replay(World& world, const std::string& path, const std::string& none, int32_t item);
// Plays the shipped climb of a mode with its captions; true when it started.
bool start_demo(World& world, int32_t mode);
// The attract mode: a menu left alone for a while shows a recorded game (true: one started).
bool menu_attract_step(World& world);
// Up/Down on a page whose items are 0..last, wrapping at both ends; true when the cursor moved.
bool menu_move_cursor_wrapping(World& world, int32_t last);
// Escape on a page below the main menu does what the page's "Back" does; true when it did.
bool menu_escape_back(World& world);
// The latch drops once none of the page's controls is held.
void menu_release_latch(World& world, bool watch_sides, bool watch_start);
// The sparkle of a cursor move to a row (0 the first row of items), and of Start on the main menu.
void menu_move_sparkle_on_row(World& world, int row);
void menu_move_sparkle(World& world);
void menu_start_sparkle(World& world);

// The cursor star turns a little every frame it is shown, throwing a sparkle when asked: the part
// of showing it that moves the world (its points, the game stream).
void turn_menu_cursor(World& world, int row, bool sparkle);
void draw_menu_cursor_on_row(const World& world, Picture& screen, int row);

// Texts in black, as every page is written.
void menu_text(Picture& screen, std::string_view text, int x, int y);
void menu_title(Picture& screen, std::string_view text, int y = 20);
void menu_lines(Picture& screen, const char* const* list, int count);
// A value beside its item; one that would run past the right edge is pulled left, but never left
// of min_x.
void menu_value_at(Picture& screen, std::string_view text, int x, int row, int min_x);
