// The pause menu shown over a frozen game.
#pragma once
#include <cstdint>

// The pause menu's own latch (pauseInputLatch) is the world's.
#include "core/world.h"

void pause_menu_step();
// "Main Menu": the game in play is left unkept (the slot keeps its earlier game), a replay ended,
// and the main menu shown.
void leave_game_to_menus();
void draw_pause_menu();
