// The text rasteriser: the game's font, and texts rendered into the game's own pictures.
#include "platform/text.h"

#include <cstdio>
#include <cstring>
#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/sdl/file_stream.h"

namespace {

// The one open font, shared by every function here; while it is null, rendering gives an empty
// picture, measuring gives 0 by 0, and metrics and kerning report nothing.
TTF_Font* font = nullptr;

// SDL_ttf wants a terminated string: short texts are terminated on the stack, so measuring one
// allocates nothing.
struct TerminatedText {
    // Texts up to 255 bytes are copied here with their terminator, and longText stays empty; a
    // 256-byte text no longer fits and goes to longText.
    char shortText[256];
    std::string longText;
    // An empty longText means the text was short, including an empty text, which reads as "".
    const char* c_str() const { return longText.empty() ? shortText : longText.c_str(); }
    explicit TerminatedText(std::string_view text)
    {
        if (text.size() < sizeof shortText) {
            std::memcpy(shortText, text.data(), text.size());
            shortText[text.size()] = '\0';
        } else {
            shortText[0] = '\0';
            longText.assign(text);
        }
    }
};

}  // namespace

bool open_font(const std::string& path, int size)
{
    // Opening again first closes the old font, so a failed open leaves no font open.
    close_font();
    // The tools and tests rasterise text without the rest of the devices.
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        return false;
    SDL_RWops* rw = open_file_stream(path);
    // The 1 hands the stream to the font, which closes it together with itself in TTF_CloseFont.
    font = rw != nullptr ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    return font != nullptr;
}

void close_font()
{
    if (font != nullptr)
        TTF_CloseFont(font);
    font = nullptr;
}

bool font_open()
{
    return font != nullptr;
}

std::string font_face_name()
{
    if (font == nullptr)
        return "";
    const char* family = TTF_FontFaceFamilyName(font);
    const char* style = TTF_FontFaceStyleName(font);
    // Family and style are joined by one space; a name the font lacks counts as empty.
    return std::string(family != nullptr ? family : "") + " " + (style != nullptr ? style : "");
}

Picture render_text(std::string_view text, uint8_t r, uint8_t g, uint8_t b)
{
    Picture out;
    if (font == nullptr || text.empty())
        return out;
    const SDL_Color colour = {r, g, b, 0};
    SDL_Surface* s = TTF_RenderText_Blended(font, TerminatedText(text).c_str(), colour);
    if (s == nullptr)
        return out;
    const SDL_PixelFormat* f = s->format;
    // Only 32-bit pixels with an alpha mask are copied; any other surface gives an empty picture.
    if (f->BytesPerPixel == 4 && f->Amask != 0) {
        out = make_picture(s->w, s->h);
        // Coverage runs parallel to pixels, one byte per pixel at the same index.
        out.coverage.assign(out.pixels.size(), 0);
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; y++) {
            // Rows are stepped by the surface's pitch in bytes, which can be more than four times
            // its width.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                                static_cast<size_t>(y) * s->pitch);
            for (int x = 0; x < s->w; x++) {
                const uint32_t p = row[x];
                const size_t at = static_cast<size_t>(y) * out.pitch + x;
                // Each channel is masked and shifted down to 8 bits: with Amask 0xFF000000 and
                // Ashift 24, the pixel 0x80FFFFFF gives coverage 128.
                out.pixels[at] = rgb565(static_cast<uint8_t>((p & f->Rmask) >> f->Rshift),
                                        static_cast<uint8_t>((p & f->Gmask) >> f->Gshift),
                                        static_cast<uint8_t>((p & f->Bmask) >> f->Bshift));
                out.coverage[at] = static_cast<uint8_t>((p & f->Amask) >> f->Ashift);
            }
        }
        SDL_UnlockSurface(s);
    }
    SDL_FreeSurface(s);
    return out;
}

void measure_text(std::string_view text, int* w, int* h)
{
    int tw = 0, th = 0;
    // A failed measurement reports 0 by 0 rather than partial sizes.
    if (font == nullptr || TTF_SizeText(font, TerminatedText(text).c_str(), &tw, &th) != 0)
        tw = th = 0;
    if (w != nullptr)
        *w = tw;
    if (h != nullptr)
        *h = th;
}

bool glyph_metrics(uint16_t glyph, int* min_x, int* advance, int* max_x)
{
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    // On failure the outputs are left untouched, so callers must check the result.
    if (font == nullptr || TTF_GlyphMetrics(font, glyph, &minx, &maxx, &miny, &maxy, &adv) != 0)
        return false;
    if (min_x != nullptr)
        *min_x = minx;
    if (advance != nullptr)
        *advance = adv;
    if (max_x != nullptr)
        *max_x = maxx;
    return true;
}

int kerning_between(uint16_t first, uint16_t second)
{
    if (font == nullptr || TTF_GetFontKerning(font) == 0)
        return 0;
    // The library kerns by the font's glyph numbers; a character the font lacks is never kerned.
    const int a = TTF_GlyphIsProvided(font, first), b = TTF_GlyphIsProvided(font, second);
    // Zero when either character is missing or kerning is off.
    return a > 0 && b > 0 ? TTF_GetFontKerningSize(font, a, b) : 0;
}
