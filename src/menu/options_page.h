// The options page: skill, volumes, the recording slot, the name and the ghost.
#pragma once
#include <cstdint>

#include "core/picture.h"
#include "core/world.h"
#include "game/controls.h"

// "Ghost" on the options page: 1 when a live game flies beside the best game of its table. The
// player's own, like the keys: not part of any world, and not in the 100-byte settings.
extern int32_t ghostOption;
// The item "Change Name:", where the cursor comes back from the name page.
constexpr int32_t OPTION_NAME = 4;

bool options_step(World& world, const FrameInput& input);
void draw_options(const World& world, Picture& screen);
int options_cursor_row(const World& world);
