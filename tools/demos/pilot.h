// The demo pilot: flies a game through the game's own keys, climbing and burning through lines.
#pragma once
#include <cstdint>

struct DemoPilot {
    bool digging = false;
    // Sets the keys for the next frame from what is on the playfield now.
    void keys();
};

// Canvas rows from (x, y) up to the first rock in column x, at most `reach`.
int clear_rows_above(int x, int y, int reach);
