// The title menu pages: their logic, their drawing, the cursor star and the attract mode.
#pragma once
#include <cstdint>
#include <string_view>

// attractCountdown, replaySlot, howToPlayPage (0 the goal, 1 the way through a section, 2 losing the ship) and the
// cursor star's turn are the world's.
#include "core/world.h"
constexpr int CREDIT_LINE_COUNT = 7;
extern const char* const CREDIT_LINES[CREDIT_LINE_COUNT];
constexpr int HOW_TO_PLAY_LINE_COUNT = 10;
constexpr int HOW_TO_PLAY_PAGE_COUNT = 3;
// The pages of How To Play: the goal, the way through a section, how a ship is lost (with the
// items "Watch a climb" and "Main Menu" on its last two lines).
extern const char* const HOW_TO_PLAY_PAGES[HOW_TO_PLAY_PAGE_COUNT][HOW_TO_PLAY_LINE_COUNT];
// The climbs shipped with the game, one per mode (index mode - 1).
constexpr int DEMO_COUNT = 3;
extern const char* const DEMO_FILES[DEMO_COUNT];
// Plays the shipped climb of a mode with its captions; 1 when it started.
int start_demo(int32_t mode);

// "Ghost" on the options page: 1 when a live game flies beside the best game of its table. The
// player's own, like the keys: not part of any world, and not in the 100-byte settings.
extern int32_t ghostOption;

// The branch of the game step for the menu screen in screenState.
// Returns 1 when the frame's game step must end here (a game or a replay has started).
int menu_step();
void draw_menu_page();
void draw_menu_cursor(int with_particle);

// For the pages kept in files of their own: the shared layout and the page's common moves.
constexpr int MENU_ITEM_X = 100;
constexpr int MENU_ITEM_Y = 48;
constexpr int MENU_LINE_STEP = 14;
// Goes to a page: its cursor on the first item, the latch set, the choosing sound.
void menu_go_to_page(int32_t page);
// The cursor star beside the item shown on this row (0 the first row of items), and the sparkle
// of a cursor move to that row.
void draw_menu_cursor_on_row(int row, int with_particle);
void menu_move_sparkle_on_row(int row);
void menu_text(std::string_view text, int x, int y);
void menu_title(std::string_view text, int y = 20);
