// The playfield picture: backgrounds, the ripple field that refracts them, the terrain layer and the ship.
#pragma once
#include <array>
#include <cstdint>

#include "core/world.h"   // background_mode, the ripple field, the backgrounds and the exhaust point
#include "render/shapes.h"

extern std::array<uint8_t, 512> refraction_table;   // index d + 256

extern float ship_vertices[18];
extern VectorShape ship_shape;

void init_ship_shape();
void build_refraction_table();
void load_background(int32_t mode);
void ripple_reset();
void ripple_splash(int x, int y, int value);
void ripple_step();
void refract_background();
void draw_background();
void draw_terrain_layer();
void draw_ship();
// Another game's ship (the ghost of a best game) over the picture: its outline, pale and half
// transparent. Moves nothing of the world.
void draw_ghost_ship(const Ship& ghost);
