// The pause menu shown over a frozen game.
#pragma once
#include <cstdint>

// The pause menu's own latch (pauseInputLatch) is the world's.
#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

// The window lost the keyboard: live play pauses (a replay, a menu or a game over goes on).
void pause_for_lost_focus(World& world);
void pause_menu_step(World& world, const FrameInput& input);
// "Main Menu": the game in play is left unkept (the slot keeps its earlier game), a replay ended,
// and the main menu shown.
void leave_game_to_menus(World& world);
void draw_pause_menu(const World& world, Picture& screen);
