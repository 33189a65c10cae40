// STUB: to be written.
#include "game/ship.h"

void ship_step() {}
void ship_destroyed() {}
int32_t vector_length_estimate(int32_t vx, int32_t vy) { return {}; }
