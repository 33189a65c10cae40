// The game's font in the browser: the glyph pictures the real font library made at build time, beside the font file's name.
#include "platform/font_glyphs.h"

#include <fstream>
#include <iterator>
#include <vector>

bool font_glyphs(const std::string& path, int size, GlyphAtlas& atlas)
{
    atlas = GlyphAtlas{};
    std::ifstream in(path + ".glyphs", std::ios::binary);
    if (!in)
        return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!glyph_atlas_from_bytes(bytes, atlas) || atlas.size != size) {
        atlas = GlyphAtlas{};
        return false;
    }
    return true;
}
