// The Controls page: every action's key and pad buttons, and choosing new ones.
#pragma once
#include <cstdint>

// The action waiting for its new key (remapAction), whether the controls that chose it have been
// let go (remapReleased) and the first row shown (controlsTopRow) are the world's; the bindings
// themselves are the player's (game/key_bindings.h).
#include "core/world.h"

void enter_controls_page();
// The page's branch of the game step. Returns 0: the page never starts a game.
int controls_page_step();
void draw_controls_page();
