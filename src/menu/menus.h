// The title menu pages, in one table: each page's screen, its step, its drawing and where its cursor star stands.
#pragma once
#include <cstdint>

#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

struct MenuPage {
    int32_t screen;                                          // SCREEN_ of the page
    bool (*step)(World& world, const FrameInput& input);    // true when a game or a replay started
    void (*draw)(const World& world, Picture& screen);
    int (*cursorRow)(const World& world);                    // the row of the cursor star, or -1 for none
};

// The page of a screen state, or null for none.
const MenuPage* menu_page(int32_t screen);

// The branch of the frame for the menu screen in screenState. True when the frame must end
// here (a game or a replay has started).
bool menu_step(World& world, const FrameInput& input);
void draw_menu_page(const World& world, Picture& screen);
// The row of the cursor star of the page shown (menuPage), or -1 when it shows none.
int menu_cursor_row(const World& world);
