// The Controls page: every action's key and pad buttons, and choosing new ones; and a replay's controls.
#pragma once
#include <cstdint>

#include "core/picture.h"
#include "game/controls.h"

// The action waiting for its new key (remapAction), whether the controls that chose it have been
// let go (remapReleased) and the first row shown (controlsTopRow) are the world's; the bindings
// themselves are the player's (game/key_bindings.h).
#include "core/world.h"

void enter_controls_page(World& world);
// The page's branch of the frame. False: the page never starts a game.
bool controls_page_step(World& world, const FrameInput& input);
void draw_controls_page(const World& world, Picture& screen);
int controls_page_cursor_row(const World& world);

// Where the Key and Pad columns stand, placed from the widths of what they hold (the key names in
// force, shortened when the whole ones leave no room for the buttons).
struct ControlsColumns {
    int keyX = 0;
    int padX = 0;
    bool shortNames = false;
};
ControlsColumns controls_columns();
