// Rendered texts kept between frames: a text drawn again is laid over the picture, not rendered again.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/picture.h"

// How a text was rendered; a style of its own keeps another rendering of the same words apart.
enum TextStyle : uint8_t {
    TEXT_PLAIN = 0,      // the font's blended rendering
    TEXT_OUTLINED = 1,   // the same ringed by an outline (draw_outlined_text)
};

constexpr int TEXT_CACHE_ENTRIES = 128;
constexpr int TEXT_CACHE_LONGEST = 63;   // longer texts are rendered afresh every time

// The rendering kept for (text, colour, style), or null. Marks it as used.
const Picture* text_cache_find(std::string_view text, Rgb colour, TextStyle style);
// Keeps `rendered` for (text, colour, style) in place of the least recently used entry. A text too
// long to keep, or an empty rendering, is not kept. Nothing is allocated here.
void text_cache_keep(std::string_view text, Rgb colour, TextStyle style, Picture&& rendered);
bool text_cache_can_keep(std::string_view text);
// Forgets every kept rendering (the font is going away).
void text_cache_clear();
int text_cache_size();   // entries in use

// Numbers drawn from one rendering per digit, placed by the digits' advances, so a number that
// changes every frame renders nothing new. False (nothing drawn) when the text is not all digits
// or the font's digits do not line up exactly as a rendering of the whole text would place them.
bool draw_digits(Picture& dst, std::string_view digits, int16_t x, int16_t y, Rgb colour);
