// The start-up sequence that brings SDL and every process-wide resource up in order.
#pragma once

// Returns 0 when the game can run, non-zero when it cannot (no video mode).
int startup_game();
