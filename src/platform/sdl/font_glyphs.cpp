// The game's font as glyph pictures, rendered character by character by SDL_ttf: SDL 1.2's (2.0) or SDL 2's (2.20).
//
// Each character is rendered alone, in the way the game's texts are set from it afterwards
// (core/glyph_atlas.cpp). The two versions of the library put a character's ink on the same pixels;
// they differ only around it, which is settled here as SDL_ttf 2.0 has it: its line runs from the
// ascent to the descent and has the baseline's own row too, one row more than later versions
// give, and an empty character's width is no ink either way (columns without ink at a glyph's
// right are left out).
#include "platform/font_glyphs.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/sdl/file_stream.h"

namespace {

// The character's coverage as the library renders it alone, from column `from` on, into the
// glyph's stamp; false when the rendering is taller than the line.
bool stamp_of(TTF_Font* font, int c, int from, int height, AtlasGlyph& g)
{
    const char text[2] = {static_cast<char>(c), '\0'};
    SDL_Surface* s = TTF_RenderText_Blended(font, text, SDL_Color{255, 255, 255, 0});
    // A glyph without width renders as nothing at all; it still moves no pen and measures.
    if (s == nullptr)
        return true;
    const SDL_PixelFormat* f = s->format;
    bool ok = f->BytesPerPixel == 4 && f->Amask != 0 && s->h <= height;
    int ink_to = from;
    if (ok) {
        SDL_LockSurface(s);
        auto coverage = [&](int x, int y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
            return static_cast<uint8_t>((row[x] & f->Amask) >> f->Ashift);
        };
        for (int y = 0; y < s->h; y++)
            for (int x = from; x < s->w; x++)
                if (coverage(x, y) != 0 && x + 1 > ink_to)
                    ink_to = x + 1;
        g.stampWidth = ink_to - from;
        g.stamp.assign(static_cast<size_t>(g.stampWidth) * static_cast<size_t>(height), 0);
        for (int y = 0; y < s->h; y++)
            for (int x = from; x < ink_to; x++)
                g.stamp[static_cast<size_t>(y) * g.stampWidth + (x - from)] = coverage(x, y);
        SDL_UnlockSurface(s);
    }
    SDL_FreeSurface(s);
    return ok;
}

// `a` and `b` are the characters' glyph numbers in the font (0: the font lacks it, and a character
// the font lacks is never kerned).
int kerning(TTF_Font* font, int first, int a, int second, int b)
{
    if (a <= 0 || b <= 0)
        return 0;
#if SDL_TTF_MAJOR_VERSION == 2 && SDL_TTF_MINOR_VERSION == 0 && SDL_TTF_PATCHLEVEL < 14
    // Before 2.0.14 the library kerned by the glyph numbers.
    (void)first;
    (void)second;
    return TTF_GetFontKerningSize(font, a, b);
#else
    return TTF_GetFontKerningSizeGlyphs(font, static_cast<Uint16>(first), static_cast<Uint16>(second));
#endif
}

bool fill_atlas(TTF_Font* font, int size, GlyphAtlas& atlas)
{
    const char* family = TTF_FontFaceFamilyName(font);
    const char* style = TTF_FontFaceStyleName(font);
    atlas.face = std::string(family != nullptr ? family : "") + " " + (style != nullptr ? style : "");
    atlas.size = size;
    atlas.height = TTF_FontAscent(font) - TTF_FontDescent(font) + 1;
    if (atlas.height <= 0)
        return false;
    for (int c = 1; c < 256; c++) {
        AtlasGlyph& g = atlas.glyphs[static_cast<size_t>(c)];
        int min_y = 0, max_y = 0;
        if (TTF_GlyphMetrics(font, static_cast<Uint16>(c), &g.minX, &g.maxX, &min_y, &max_y, &g.advance) != 0)
            continue;
        g.present = true;
        // Alone, the glyph's ink starts at column max(min_x, 0) of the rendering.
        if (!stamp_of(font, c, g.minX > 0 ? g.minX : 0, atlas.height, g))
            return false;
    }
    if (TTF_GetFontKerning(font) == 0)
        return true;
    int glyph_number[256] = {};
    for (int c = 1; c < 256; c++)
        glyph_number[c] = TTF_GlyphIsProvided(font, static_cast<Uint16>(c));
    for (int a = 1; a < 256; a++)
        for (int b = 1; b < 256; b++) {
            const int delta = kerning(font, a, glyph_number[a], b, glyph_number[b]);
            if (delta != 0)
                atlas.kerning.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), delta});
        }
    return true;
}

}  // namespace

bool font_glyphs(const std::string& path, int size, GlyphAtlas& atlas)
{
    atlas = GlyphAtlas{};
    const bool library_was_up = TTF_WasInit() != 0;
    if (!library_was_up && TTF_Init() != 0)
        return false;
    SDL_RWops* rw = open_file_stream(path);
    TTF_Font* font = rw != nullptr ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    const bool ok = font != nullptr && fill_atlas(font, size, atlas);
    if (font != nullptr)
        TTF_CloseFont(font);
    if (!library_was_up)
        TTF_Quit();
    if (!ok)
        atlas = GlyphAtlas{};
    return ok;
}
