// Text set from glyph pictures made ahead of time: the same pixels as the font library's, with no font library.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture.h"

// One character of the font as the font library lays it out: where its ink starts from the pen
// (min_x), how far its box reaches (max_x), how far it moves the pen (advance), and its ink as the
// library renders the character alone, from column max(min_x, 0) of that rendering on.
struct AtlasGlyph {
    bool present = false;
    int32_t minX = 0, maxX = 0, advance = 0;
    int32_t stampWidth = 0;
    std::vector<uint8_t> stamp;   // stampWidth * the atlas's height coverage values
};
struct AtlasKerning {
    uint8_t first = 0, second = 0;
    int32_t delta = 0;
};
// Every character of the font's 8-bit (Latin-1) texts at one size.
struct GlyphAtlas {
    std::string face;     // the font's family and style ("Play Bold")
    int32_t size = 0;     // the font size it was made at
    int32_t height = 0;   // every text's height
    std::array<AtlasGlyph, 256> glyphs;
    std::vector<AtlasKerning> kerning;
};

std::vector<uint8_t> glyph_atlas_bytes(const GlyphAtlas& atlas);
// False for anything that is not a whole atlas file (the atlas is then empty).
bool glyph_atlas_from_bytes(const std::vector<uint8_t>& bytes, GlyphAtlas& atlas);

// Width and height of the text as the font library measures it; 0, 0 when a character is missing.
void atlas_measure(const GlyphAtlas& atlas, std::string_view text, int* w, int* h);
// The text in the colour, every pixel the ink's colour with its coverage; empty for an empty text.
Picture atlas_render(const GlyphAtlas& atlas, std::string_view text, uint8_t r, uint8_t g, uint8_t b);
