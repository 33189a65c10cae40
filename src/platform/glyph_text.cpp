// The text rasteriser from glyph pictures: the game's font set as SDL 1.2's font library sets it, in the browser and on SDL 2.
//
// Neither the browser's own text drawing nor SDL 2's font library gives the pixels of the texts the
// game has always shown (SDL 2's sets its own kerning, and its line is a row shorter). The glyphs
// (platform/font_glyphs.h), laid out by core/glyph_atlas, give exactly those.
#include "platform/text.h"

#include <memory>

#include "core/glyph_atlas.h"
#include "platform/font_glyphs.h"

namespace {
std::unique_ptr<GlyphAtlas> atlas;
}  // namespace

bool open_font(const std::string& path, int size)
{
    close_font();
    auto a = std::make_unique<GlyphAtlas>();
    if (!font_glyphs(path, size, *a))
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
    return atlas != nullptr ? atlas->face : "";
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
