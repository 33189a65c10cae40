// The landscape: two fixed sections, the scrolling window, height, score and the level bonus.
#pragma once
#include <cstdint>

// The sections (current_section(), next_section()), scroll_position, section_counter and the
// terrain layer are the world's.
#include "core/world.h"

void terrain_start(World& world, int32_t first_section);
void terrain_scroll_step(World& world);
// The terrain pixel shown at canvas (x, y); 0 <= x < 160, 0 <= y < 120.
uint16_t& terrain_pixel_at(World& world, int x, int y);
int ship_touches_terrain(World& world);
