// Fixed point, the trigonometric tables and the world constants every subsystem shares.
#pragma once
#include <cstdint>

// 16.16 fixed point: the integer part is the arithmetic shift right by 16.
int32_t to_fixed(float v);          // truncates v * 65536 toward zero
double from_fixed(int32_t v);       // exact
inline int32_t fixed_int(int32_t v) { return v >> 16; }

extern int32_t cos360[360];
extern int32_t sin360[360];
extern int32_t cos1024[1024];
extern int32_t sin1024[1024];

// The screen layout in pixels (320 x 240); every drawing routine reads it.
extern int32_t screen_width;
extern int32_t screen_height;

// Particle window in 16.16 canvas pixels; set once at start-up, then only read.
extern int32_t particle_min_x;
extern int32_t particle_max_x;
extern int32_t particle_min_y;
extern int32_t particle_max_y;
extern int32_t particle_bounce_x;
extern int32_t particle_bounce_y;

void set_world_constants();   // screen size and the particle limits
void build_trig_tables();
