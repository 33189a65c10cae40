// The text rasteriser in the browser: the game's font as glyph pictures the real font library made at build time.
//
// The browser's own text drawing would give other pixels; the glyphs beside the font file
// (FONT.glyphs, made by cliffhop-glyphs) give the desktop's.
#include "platform/text.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/glyph_atlas.h"

namespace {
std::unique_ptr<GlyphAtlas> atlas;
}  // namespace

bool open_font(const std::string& path, int size)
{
    close_font();
    std::ifstream in(path + ".glyphs", std::ios::binary);
    if (!in)
        return false;
    auto a = std::make_unique<GlyphAtlas>();
    if (!glyph_atlas_from_bytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                                *a) ||
        a->size != size)
        return false;
    atlas = std::move(a);
    return true;
}

void close_font()
{
    atlas.reset();
}

bool font_open()
{
    return atlas != nullptr;
}

Picture render_text(std::string_view text, uint8_t r, uint8_t g, uint8_t b)
{
    return atlas != nullptr ? atlas_render(*atlas, text, r, g, b) : Picture{};
}

std::string font_face_name()
{
    return atlas != nullptr ? "Play Bold" : "";
}

void measure_text(std::string_view text, int* w, int* h)
{
    if (atlas != nullptr) {
        atlas_measure(*atlas, text, w, h);
        return;
    }
    if (w != nullptr)
        *w = 0;
    if (h != nullptr)
        *h = 0;
}

bool glyph_metrics(uint16_t glyph, int* min_x, int* advance, int* max_x)
{
    if (atlas == nullptr || glyph > 255 || !atlas->glyphs[glyph].present)
        return false;
    const AtlasGlyph& g = atlas->glyphs[glyph];
    if (min_x != nullptr)
        *min_x = g.minX;
    if (advance != nullptr)
        *advance = g.advance;
    if (max_x != nullptr)
        *max_x = g.maxX;
    return true;
}

int kerning_between(uint16_t first, uint16_t second)
{
    if (atlas == nullptr || first > 255 || second > 255)
        return 0;
    for (const AtlasKerning& k : atlas->kerning)
        if (k.first == first && k.second == second)
            return k.delta;
    return 0;
}
