// STUB: to be written.
#include "terrain/terrain.h"

TerrainSection* current_section;
TerrainSection* next_section;
uint16_t scroll_position;
int32_t section_counter;
int32_t level_bonus_given;
void terrain_start(int32_t first_section) {}
void terrain_scroll_step() {}
uint16_t& terrain_pixel_at(int x, int y) { static uint16_t v{}; return v; }
int ship_touches_terrain() { return {}; }
