// Painting helpers for the asset tool's pictures: gradients, noise, shapes, glows and pixel lettering.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bmp.h"

Colour rgb(float r, float g, float b);
Colour mix(Colour a, Colour b, float t);   // t = 0 gives a, 1 gives b
Colour scale(Colour c, float k);

// Blends colour c over pixel (x, y) with weight alpha (0..1); points outside are ignored.
void blend(Picture& p, int x, int y, Colour c, float alpha = 1.0f);
// Adds light: every channel grows by c * amount, capped at white.
void add_light(Picture& p, int x, int y, Colour c, float amount);

struct GradientStop {
    float at;   // 0 top .. 1 bottom
    Colour colour;
};
// Fills rows y0..y1-1 with a vertical gradient through the stops.
void vertical_gradient(Picture& p, int y0, int y1, const std::vector<GradientStop>& stops);
Colour gradient_at(const std::vector<GradientStop>& stops, float t);

// Deterministic value noise in 0..1 and its fractal sum.
float hash01(int x, int y, uint32_t seed);
float value_noise(float x, float y, uint32_t seed);
float fractal_noise(float x, float y, uint32_t seed, int octaves);

void fill_rect(Picture& p, int x, int y, int w, int h, Colour c, float alpha = 1.0f);
// A disc with a soft, anti-aliased rim.
void fill_disc(Picture& p, float cx, float cy, float r, Colour c, float alpha = 1.0f);
// Additive light falling off from the centre over radius r.
void glow(Picture& p, float cx, float cy, float r, Colour c, float strength);
// A line of single pixels (Bresenham).
void line(Picture& p, int x0, int y0, int x1, int y1, Colour c, float alpha = 1.0f);
// A filled polygon (even-odd rule, sampled at pixel centres).
void fill_polygon(Picture& p, const std::vector<float>& xy, Colour c, float alpha = 1.0f);

// A silhouette: every pixel of column x below height(x) is painted; height from fractal noise.
// Returns the top row per column so callers can light the rim.
std::vector<int> ridge(Picture& p, float base, float amplitude, float feature, uint32_t seed, Colour c,
                       int octaves = 4);

// Scattered stars over rows y0..y1-1; density is stars per 1000 pixels.
void stars(Picture& p, int y0, int y1, float density, uint32_t seed, float brightness = 1.0f);

// Pixel lettering. The small font is 3 x 5 cells (capitals, digits, a few marks); the big one is the
// title face, 5 x 7 cells drawn `cell` pixels per cell.
int small_text_width(const std::string& text);
void small_text(Picture& p, int x, int y, const std::string& text, Colour c, float alpha = 1.0f);
const char* const* big_glyph(char ch, int* width);
