// The main menu: its items, each a label and what choosing it does.
#pragma once
#include <cstdint>

#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

// The item of the main menu that leads to a page: coming back, the cursor is where it was.
int32_t main_menu_item_of(int32_t page);
// The page's branch of the frame; true when a game or a replay started.
bool main_menu_step(World& world, const FrameInput& input);
void draw_main_menu(const World& world, Picture& screen);
int main_menu_cursor_row(const World& world);
