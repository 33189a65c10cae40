// The playfield picture: backgrounds, the ripple field that refracts them, the terrain layer and the ship.
#pragma once
#include <array>
#include <cstdint>
#include "render/shapes.h"

extern int32_t background_mode;   // 0 title, 1 menu, above 1 a level script's picture

extern int16_t* ripple_current;
extern int16_t* ripple_previous;
extern int32_t ripple_state;     // 0 idle, 1 active, -1 settling

struct RippleRect {
    int16_t x0, y0;
    uint16_t x1, y1;   // exclusive
};
extern RippleRect ripple_rect;
extern std::array<uint8_t, 512> refraction_table;   // index d + 256

extern float ship_vertices[18];
extern VectorShape ship_shape;
// The ship's tail as the last draw_ship placed it, in screen pixels: the exhaust leaves from here.
extern float exhaust_point_x;
extern float exhaust_point_y;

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
