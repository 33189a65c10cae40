// The landscape: two fixed sections, the scrolling window, height, score and the level bonus.
#pragma once
#include <array>
#include <cstdint>

constexpr int TERRAIN_WIDTH = 160;
constexpr int TERRAIN_ROWS = 240;

// 0 is empty space; any other value is solid landscape in the screen's pixel format.
struct TerrainSection {
    std::array<uint16_t, TERRAIN_WIDTH * TERRAIN_ROWS> pixels;
};

extern TerrainSection* current_section;
extern TerrainSection* next_section;
extern uint16_t scroll_position;
extern int32_t section_counter;
extern int32_t level_bonus_given;

void terrain_start(int32_t first_section);
void terrain_scroll_step();
// The terrain pixel shown at canvas (x, y); 0 <= x < 160, 0 <= y < 120.
uint16_t& terrain_pixel_at(int x, int y);
int ship_touches_terrain();
