// The ship's flight: turning, thrust, gravity, the screen edges, the brake and the exhaust.
#pragma once
#include <cstdint>

struct World;

void ship_step(World& world);
void ship_destroyed(World& world);
int32_t vector_length_estimate(int32_t vx, int32_t vy);
