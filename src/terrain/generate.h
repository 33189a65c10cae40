// Building terrain sections from random outlined rectangles.
#pragma once
#include <cstdint>
#include "terrain/terrain.h"   // the world's sections, and terrain_edge_colour and terrain_fill_colour in force

struct World;

void generate_dense_section(World& world, int32_t n, TerrainSection& section);
void generate_sparse_section(World& world, int32_t n, TerrainSection& section);
// The generator of the current game mode; other modes leave the section as it is.
void generate_section_for_mode(World& world, int32_t n, TerrainSection& section);
void clear_start_band(TerrainSection& section);
// One outlined, filled rectangle in the colours in force, clipped at the section's edges.
void draw_terrain_rectangle(World& world, TerrainSection& section, int32_t x, int32_t y, int32_t w, int32_t h);
