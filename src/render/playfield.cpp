// STUB: to be written.
#include "render/playfield.h"

int32_t background_mode;
int16_t* ripple_current;
int16_t* ripple_previous;
int32_t ripple_state;
RippleRect ripple_rect;
std::array<uint8_t, 512> refraction_table;
float ship_vertices[18];
VectorShape ship_shape;
float exhaust_point_x;
float exhaust_point_y;
void init_ship_shape() {}
void build_refraction_table() {}
void load_background(int32_t mode) {}
void ripple_reset() {}
void ripple_splash(int x, int y, int value) {}
void ripple_step() {}
void refract_background() {}
void draw_background() {}
void draw_terrain_layer() {}
void draw_ship() {}
