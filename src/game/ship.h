// The ship's flight: turning, thrust, gravity, the screen edges, the brake and the exhaust.
#pragma once
#include <cstdint>

void ship_step();
void ship_destroyed();
int32_t vector_length_estimate(int32_t vx, int32_t vy);
