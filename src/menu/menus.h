// The title menu pages: their logic, their drawing, the cursor star and the attract mode.
#pragma once
#include <cstdint>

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

// The branch of the game step for the menu screen in screenState.
// Returns 1 when the frame's game step must end here (a game or a replay has started).
int menu_step();
void draw_menu_page();
void draw_menu_cursor(int with_particle);
