// The formula the game's sine and cosine tables come from, evaluated with this machine's C library.
#pragma once
#include <cstdint>

// One entry of a table of `steps` steps to a turn (360 or 1024): the 16.16 cosine and sine of step i.
struct TrigEntry {
    int32_t cos = 0, sin = 0;
};
TrigEntry trig_formula(int steps, int i);
