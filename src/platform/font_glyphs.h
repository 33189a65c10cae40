// The game's font as glyph pictures: rendered by the font library where the platform has one, read from those made at build time where it has none.
#pragma once
#include <string>

#include "core/glyph_atlas.h"

// The font file's characters at a size in pixels, laid out as SDL_ttf 2.0 lays them out (the font
// library of SDL 1.2, whose texts the game always showed); false, and the atlas empty, when the
// font cannot be had.
bool font_glyphs(const std::string& path, int size, GlyphAtlas& atlas);
