// The pause menu shown over a frozen game.
#pragma once
#include <cstdint>

// The pause menu's own latch (pauseInputLatch) is the world's.
#include "core/world.h"

void pause_menu_step();
void draw_pause_menu();
