// The text rasteriser: the game's font, and texts rendered into the game's own pictures.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/picture.h"

// Opens the font file at a size in pixels (any font open before is closed); false when it cannot.
bool open_font(const std::string& path, int size);
void close_font();
bool font_open();
// The text in the colour, blended: every pixel the ink's colour, its coverage how much of the pixel
// the ink covers. An empty picture without a font or for an empty text.
Picture render_text(std::string_view text, uint8_t r, uint8_t g, uint8_t b);
// The open font's family and style ("Play Regular"), empty without a font.
std::string font_face_name();
// Width and height the text takes; 0, 0 without a font.
void measure_text(std::string_view text, int* w, int* h);
// Where a glyph starts from its origin and how far it moves the next one on; false when the font
// has no such glyph (or no font is open).
bool glyph_metrics(uint16_t glyph, int* min_x, int* advance, int* max_x = nullptr);
// How far the font's kerning moves `second` when it follows `first`; 0 when it does not.
int kerning_between(uint16_t first, uint16_t second);
