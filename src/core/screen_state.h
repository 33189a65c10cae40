// The screen-state machine's values and the shell flags that go with it.
#pragma once
#include <cstdint>

#include "core/world.h"   // screenState, menuPage, menuCursor, paused, inputLatch and the rest

constexpr int32_t SCREEN_TITLE = 1;
constexpr int32_t SCREEN_PLAYING = 2;
constexpr int32_t SCREEN_GAME_OVER = 3;
constexpr int32_t SCREEN_SHIP_LOST = 6;
constexpr int32_t SCREEN_STARTING = 8;
constexpr int32_t SCREEN_MAIN_MENU = 9;
constexpr int32_t SCREEN_START_MENU = 10;
constexpr int32_t SCREEN_OPTIONS = 11;
constexpr int32_t SCREEN_CONTROLS = 12;
constexpr int32_t SCREEN_CREDITS = 13;
constexpr int32_t SCREEN_HOW_TO_PLAY = 14;
constexpr int32_t SCREEN_NAME_ENTRY = 15;
constexpr int32_t SCREEN_HIGH_SCORES = 16;

// The title menu pages: their logic runs in the game step, their drawing over the backdrop.
bool is_menu_screen(int32_t state);
void set_paused(World& world, bool flag);   // also puts the cursor back on the first item
