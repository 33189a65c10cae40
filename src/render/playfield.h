// The playfield picture: backgrounds, the ripple field that refracts them, the terrain layer and the ship.
#pragma once
#include <array>
#include <cstdint>

#include "core/tables.h"
#include "core/world.h"   // background_mode, the ripple field, the backgrounds and the exhaust point
#include "render/shapes.h"

extern std::array<uint8_t, 512> refraction_table;   // index d + 256

extern float ship_vertices[18];
extern VectorShape ship_shape;

void init_ship_shape();
void build_refraction_table();
void load_background(World& world, int32_t mode);
void ripple_reset(World& world);
void ripple_splash(World& world, int x, int y, int value);
void ripple_step(World& world);
void refract_background(World& world);
// Copies the background, as the frame refracted it, onto the canvas.
void draw_background(const World& world);
void draw_terrain_layer(const World& world);
// Where the exhaust leaves the ship: the tail of its outline as drawn this frame.
void place_exhaust_point(World& world);
// The screen rows above the HUD bar (whose top 15 rows show at the screen's foot): the ship and
// the ghost are drawn on these only.
constexpr int HUD_BAR_ROWS = 15;
inline int playfield_rows() { return screen_height - HUD_BAR_ROWS; }
void draw_ship(const World& world, Picture& screen);
// Another game's ship (the ghost of a best game) over the picture: its outline, pale and half
// transparent. Moves nothing of the world.
void draw_ghost_ship(const Ship& ghost, Picture& screen);
