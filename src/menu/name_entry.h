// The on-screen keyboard on which the player types a name.
#pragma once
#include <cstdint>

#include "core/world.h"

struct NameKey {
    int32_t character;
    int32_t x;
    int32_t y;
};

extern const NameKey name_keys[30];
// The cell under the box (nameCell) and the letters typed (nameLength) are the world's.

void enter_name_entry();
void name_entry_step();
void draw_name_entry();
