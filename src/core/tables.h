// Fixed point, the trigonometric tables and the world constants every subsystem shares.
#pragma once
#include <cstdint>

// 16.16 fixed point: the integer part is the arithmetic shift right by 16.
int32_t to_fixed(float v);          // truncates v * 65536 toward zero
double from_fixed(int32_t v);       // exact
inline int32_t fixed_int(int32_t v) { return v >> 16; }
// Sums and negations of values that can come from a file (gravities from the settings or a replay
// header) wrap in two's complement instead of overflowing: the same result on every compiler, and
// exactly the plain sum whenever that fits.
inline int32_t fixed_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t fixed_neg(int32_t a)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
// Whole pixels to 16.16 (v * 65536), wrapping like the sums: a position that such a gravity flung
// far off the screen still converts without overflowing.
inline int32_t fixed_from_int(int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}

// Cosine and sine, 16.16, of whole degrees and of 1024ths of a turn (index 256 points down the
// screen). Their values are kept in the source (trig_tables.cpp, written by tools/trig), so every C
// library and compiler flies the ship alike.
extern const int32_t cos360[360];
extern const int32_t sin360[360];
extern const int32_t cos1024[1024];
extern const int32_t sin1024[1024];

// The screen layout in pixels (320 x 240); every drawing routine reads it.
extern int32_t screen_width;
extern int32_t screen_height;

// The sparks' colours, eight groups of six shades, in the screen's pixels; the ship's centre mark
// takes the brightest red too.
extern uint16_t particle_palette[48];

// Particle window in 16.16 canvas pixels; set once at start-up, then only read.
extern int32_t particle_min_x;
extern int32_t particle_max_x;
extern int32_t particle_min_y;
extern int32_t particle_max_y;
extern int32_t particle_bounce_x;
extern int32_t particle_bounce_y;

void set_world_constants();   // screen size and the particle limits
void build_particle_palette();
