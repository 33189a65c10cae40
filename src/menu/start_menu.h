// The start menu: a game of each mode, and the way back.
#pragma once
#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

// The page's branch of the frame; true when a game or a replay started.
bool start_menu_step(World& world, const FrameInput& input);
void draw_start_menu(const World& world, Picture& screen);
int start_menu_cursor_row(const World& world);
