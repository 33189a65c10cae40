// STUB: to be written.
#include "terrain/generate.h"

uint16_t terrain_edge_colour;
uint16_t terrain_fill_colour;
void generate_dense_section(int32_t n, TerrainSection& section) {}
void generate_sparse_section(int32_t n, TerrainSection& section) {}
void generate_section_for_mode(int32_t n, TerrainSection& section) {}
void clear_start_band(TerrainSection& section) {}
