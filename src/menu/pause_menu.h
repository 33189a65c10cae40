// The pause menu shown over a frozen game.
#pragma once
#include <cstdint>

extern int32_t pauseInputLatch;

void pause_menu_step();
void draw_pause_menu();
