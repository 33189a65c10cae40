// The drawing surfaces, images, the doubling copy, the blended blit and text.
#include "render/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/le_bytes.h"
#include "render/text_cache.h"

SDL_Surface* screen = nullptr;
SDL_Surface* canvas = nullptr;
SDL_Surface* terrain_layer = nullptr;
SDL_Surface* background = nullptr;
SDL_Surface* background_source = nullptr;
SDL_Surface* pause_panel = nullptr;
SDL_Surface* bottom_bar = nullptr;
SDL_Surface* key_back_image = nullptr;
SDL_Surface* key_ok_image = nullptr;
TTF_Font* game_font = nullptr;

const char* const FONT_PATH = "font/Digirtu_.ttf";

namespace {

bool is_16_bit(const SDL_Surface* s)
{
    return s != nullptr && s->format != nullptr && s->format->BytesPerPixel == 2 && s->pixels != nullptr;
}

// SDL_ttf wants a terminated string: short texts are terminated on the stack, so drawing or
// measuring one allocates nothing.
struct TerminatedText {
    char shortText[256];
    std::string longText;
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

uint16_t* row_of(SDL_Surface* s, int y)
{
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}

// A surface of the playfield family: the screen's depth and masks.
SDL_Surface* create_like_screen(int w, int h)
{
    if (screen == nullptr)
        return nullptr;
    const SDL_PixelFormat* f = screen->format;
    return SDL_CreateRGBSurface(SDL_HWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

void free_and_clear(SDL_Surface*& s)
{
    if (s != nullptr)
        SDL_FreeSurface(s);
    s = nullptr;
}

SDL_Surface* render_text(std::string_view text, SDL_Color colour)
{
    if (game_font == nullptr || text.empty())
        return nullptr;
    return TTF_RenderText_Blended(game_font, TerminatedText(text).c_str(), colour);
}

SDL_Color outline_colour_for(uint8_t r, uint8_t g, uint8_t b)
{
    // A light ring would vanish around white ink, so light ink gets a dark one.
    bool dark_ink = 299 * r + 587 * g + 114 * b < 128 * 1000;
    uint8_t v = dark_ink ? 255 : 0;
    return SDL_Color{v, v, v, 0};
}

// The blended ink with a ring of the outline colour around every glyph pixel: one pixel larger
// than the ink on every side. Where the ink is partly transparent the ring shows through it, so a
// fully covered glyph pixel keeps exactly the ink colour.
SDL_Surface* ring_text(SDL_Surface* ink, SDL_Color ink_colour, SDL_Color ring)
{
    const SDL_PixelFormat* f = ink->format;
    if (f->BytesPerPixel != 4 || f->Amask == 0)
        return nullptr;
    const int w = ink->w, h = ink->h;
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, w + 2, h + 2, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (out == nullptr)
        return nullptr;
    SDL_LockSurface(ink);
    SDL_LockSurface(out);
    auto alpha_at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        const uint8_t* row = static_cast<const uint8_t*>(ink->pixels) + static_cast<size_t>(y) * ink->pitch;
        return (reinterpret_cast<const uint32_t*>(row)[x] & f->Amask) >> f->Ashift;
    };
    for (int y = 0; y < h + 2; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch);
        for (int x = 0; x < w + 2; x++) {
            uint32_t a = alpha_at(x - 1, y - 1);
            uint32_t near = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    near = std::max(near, alpha_at(x - 1 + dx, y - 1 + dy));
            uint32_t ring_a = near * (255 - a) / 255;
            uint32_t total = a + ring_a;
            auto channel = [&](uint8_t i, uint8_t o) {
                return static_cast<uint8_t>(total == 0 ? 0 : (i * a + o * ring_a + total / 2) / total);
            };
            row[x] = SDL_MapRGBA(out->format, channel(ink_colour.r, ring.r), channel(ink_colour.g, ring.g),
                                 channel(ink_colour.b, ring.b), static_cast<uint8_t>(total));
        }
    }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(ink);
    return out;
}

} // namespace

SDL_Surface* create_screen()
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width, screen_height, 16, 0xF800, 0x07E0, 0x001F, 0);
}

void open_game_font()
{
    // Texts kept from another font would not be this one's.
    text_cache_clear();
    SDL_RWops* rw = open_regular_rw(FONT_PATH);
    game_font = rw != nullptr ? TTF_OpenFontRW(rw, 1, 14) : nullptr;
    if (game_font == nullptr) {
        // The game is playable without text; say once why every text is missing.
        std::printf("Couldn't open font %s: no text will be shown.\n", FONT_PATH);
        std::fflush(stdout);
    }
}

void create_surfaces()
{
    canvas = create_like_screen(screen_width / 2, screen_height / 2);
    terrain_layer = create_like_screen(screen_width / 2, screen_height / 2);
    if (terrain_layer != nullptr)
        SDL_SetColorKey(terrain_layer, SDL_SRCCOLORKEY, 0);
    pause_panel = create_like_screen(200, 100);
    if (is_16_bit(pause_panel) && SDL_LockSurface(pause_panel) == 0) {
        // Every byte takes the low byte of white, which makes every pixel white.
        uint8_t white_low = static_cast<uint8_t>(SDL_MapRGB(pause_panel->format, 255, 255, 255) & 0xFF);
        for (int y = 0; y < pause_panel->h; y++)
            std::memset(row_of(pause_panel, y), white_low, static_cast<size_t>(pause_panel->w) * 2);
        SDL_UnlockSurface(pause_panel);
    }
}

void load_interface_images()
{
    key_back_image = load_image("Images/keyback.bmp");
    key_ok_image = load_image("Images/keyok.bmp");
    uint16_t white = map_rgb(255, 255, 255);
    set_colour_key(key_back_image, white);
    set_colour_key(key_ok_image, white);
    bottom_bar = load_image("Images/BottomBar.bmp");
}

void free_surfaces()
{
    // Kept texts were blitted onto the screen: they go while it still exists.
    text_cache_clear();
    free_and_clear(screen);
    free_and_clear(canvas);
    free_and_clear(terrain_layer);
    free_and_clear(background_source);
    free_and_clear(background);
    free_and_clear(key_back_image);
    free_and_clear(key_ok_image);
    free_and_clear(pause_panel);
    free_and_clear(bottom_bar);
}

SDL_RWops* open_regular_rw(const std::string& path)
{
    std::FILE* f = open_regular_file(path);
    if (f == nullptr)
        return nullptr;
    SDL_RWops* rw = SDL_RWFromFP(f, 1);
    if (rw == nullptr)
        std::fclose(f);
    return rw;
}

// The game's pictures are at most the size of the screen, in one of the depths a BMP file has. A
// header that claims far more pixels (a damaged or hostile file of a few bytes can claim gigabytes)
// or another depth (which SDL's loader takes, and its conversion then crashes on) is refused before
// SDL sees the file.
static bool picture_header_acceptable(SDL_RWops* rw)
{
    constexpr int64_t PICTURE_PIXELS_MAX = 1024 * 1024;
    uint8_t head[30] = {};
    const int got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    if (got < 2 || head[0] != 'B' || head[1] != 'M')
        return true;   // not for this check to judge: the loader refuses it
    const bool old_header = get_le32(head + 14) == 12;
    if (got < (old_header ? 26 : 30))
        return false;   // a header cut short, which SDL would fill with whatever it finds
    int64_t w = old_header ? get_le16(head + 18) : static_cast<int32_t>(get_le32(head + 18));
    int64_t h = old_header ? get_le16(head + 20) : static_cast<int32_t>(get_le32(head + 22));
    const uint16_t depth = get_le16(head + (old_header ? 24 : 28));
    w = w < 0 ? -w : w;
    h = h < 0 ? -h : h;   // a negative height is a picture stored top row first
    const bool known_depth = depth == 1 || depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24 ||
                             depth == 32;
    return known_depth && w * h <= PICTURE_PIXELS_MAX;
}

SDL_Surface* load_image(const std::string& path)
{
    SDL_RWops* rw = open_regular_rw(path);
    if (rw == nullptr)
        return nullptr;
    if (!picture_header_acceptable(rw)) {
        SDL_RWclose(rw);
        return nullptr;
    }
    SDL_Surface* decoded = SDL_LoadBMP_RW(rw, 1);
    if (decoded == nullptr)
        return nullptr;
    if (screen == nullptr) {
        SDL_FreeSurface(decoded);
        return nullptr;
    }
    // What SDL_DisplayFormat did when the screen was the video surface; the display's own format is
    // the presenter's business now.
    const Uint32 flags = SDL_SWSURFACE | (decoded->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK));
    SDL_Surface* converted = SDL_ConvertSurface(decoded, screen->format, flags);
    SDL_FreeSurface(decoded);
    return converted;
}

void set_colour_key(SDL_Surface* surface, uint32_t key)
{
    if (surface != nullptr)
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
}

uint16_t map_rgb(uint8_t r, uint8_t g, uint8_t b)
{
    if (screen == nullptr)
        return 0;
    return static_cast<uint16_t>(SDL_MapRGB(screen->format, r, g, b));
}

void double_canvas_to_screen(SDL_Surface* dst, SDL_Surface* src, SDL_Rect rect)
{
    if (!is_16_bit(dst) || !is_16_bit(src))
        return;
    // Never more than either surface holds, whatever the rectangle says.
    int w = std::min({static_cast<int>(rect.w), src->w, dst->w / 2});
    int h = std::min({static_cast<int>(rect.h), src->h, dst->h / 2});
    if (w <= 0 || h <= 0)
        return;
    SDL_LockSurface(dst);
    SDL_LockSurface(src);
    for (int y = 0; y < h; y++) {
        const uint16_t* in = row_of(src, y);
        uint16_t* out = row_of(dst, 2 * y);
        for (int x = 0; x < w; x++) {
            out[2 * x] = in[x];
            out[2 * x + 1] = in[x];
        }
        std::memcpy(row_of(dst, 2 * y + 1), out, static_cast<size_t>(w) * 4);
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(src);
}

void blend_blit(SDL_Surface* src, int16_t dx, int16_t dy, SDL_Surface* dst, int dst_width, int dst_height,
                uint16_t key, SDL_Rect src_rect, int src_row, int alpha)
{
    // Rows are addressed through each surface's own pitch; src_row is the row length the
    // callers expect the image to have, and it never lets a read run past the image.
    if (!is_16_bit(src) || !is_16_bit(dst))
        return;
    int src_width = std::min(src->w, src_row);
    int w = src_rect.w, h = src_rect.h;
    int sx = src_rect.x, sy = src_rect.y;
    int x = dx, y = dy;
    int dw = std::min(dst_width, dst->w);
    int dh = std::min(dst_height, dst->h);

    // A picture smaller than the rectangle asks for gives only what it holds.
    if (sx < 0) {
        w += sx;
        x -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        y -= sy;
        sy = 0;
    }
    if (sx + w > src_width)
        w = src_width - sx;
    if (sy + h > src->h)
        h = src->h - sy;

    if (x < 0) {
        w += x;
        sx -= x;
        x = 0;
    }
    if (x + w > dw - 1)
        w = dw - x;
    if (y < 0) {
        h += y;
        sy -= y;
        y = 0;
    }
    if (y + h > dh - 1)
        h = dh - y;
    if (w <= 0 || h <= 0)
        return;

    const int32_t rm = static_cast<int32_t>(dst->format->Rmask);
    const int32_t gm = static_cast<int32_t>(dst->format->Gmask);
    const int32_t bm = static_cast<int32_t>(dst->format->Bmask);
    auto part = [alpha](int32_t s, int32_t d, int32_t m) {
        return ((d & m) + ((((s & m) - (d & m)) * alpha) >> 8)) & m;
    };

    SDL_LockSurface(src);
    SDL_LockSurface(dst);
    if (alpha == 128) {
        // At half strength the formula comes to the floor of the mean of each channel, which the
        // whole pixel gives at once: the shared bits, plus half the differing ones with each
        // channel's lowest bit dropped so that nothing slides into the channel below. Every pixel
        // is written (a key pixel with its own value) so that the loop runs several at a time.
        const uint32_t all = static_cast<uint32_t>(rm | gm | bm);
        const uint32_t lowest = static_cast<uint32_t>((rm & -rm) | (gm & -gm) | (bm & -bm));
        const uint16_t mask = static_cast<uint16_t>(all);
        const uint16_t halves = static_cast<uint16_t>(all & ~lowest);
        for (int r = 0; r < h; r++) {
            const uint16_t* in = row_of(src, sy + r) + sx;
            uint16_t* out = row_of(dst, y + r) + x;
            for (int c = 0; c < w; c++) {
                const uint16_t s = in[c], d = out[c];
                const uint16_t mean = static_cast<uint16_t>((s & d & mask) + (((s ^ d) & halves) >> 1));
                out[c] = s == key ? d : mean;
            }
        }
    } else {
        for (int r = 0; r < h; r++) {
            const uint16_t* in = row_of(src, sy + r) + sx;
            uint16_t* out = row_of(dst, y + r) + x;
            for (int c = 0; c < w; c++) {
                int32_t s = in[c];
                if (s == key)
                    continue;
                int32_t d = out[c];
                out[c] = static_cast<uint16_t>(part(s, d, rm) | part(s, d, gm) | part(s, d, bm));
            }
        }
    }
    SDL_UnlockSurface(src);
    SDL_UnlockSurface(dst);
}

void draw_text(SDL_Surface* surface, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b)
{
    if (surface == nullptr)
        return;
    const SDL_Color colour = {r, g, b, 0};
    // Numbers change from frame to frame: they are put together from their digits.
    if (draw_digits(surface, text, x, y, colour))
        return;
    SDL_Surface* rendered = text_cache_find(text, colour, TEXT_PLAIN);
    if (rendered == nullptr)
        rendered = text_cache_keep(text, colour, TEXT_PLAIN, render_text(text, colour));
    if (rendered == nullptr)
        return;
    SDL_Rect at = {x, y, 0, 0};
    SDL_UpperBlit(rendered, nullptr, surface, &at);
    // Only a text too long to keep is still ours.
    if (!text_cache_can_keep(text))
        SDL_FreeSurface(rendered);
}

void draw_outlined_text(SDL_Surface* surface, std::string_view text, int16_t x, int16_t y, uint8_t r, uint8_t g,
                        uint8_t b)
{
    if (surface == nullptr)
        return;
    const SDL_Color ink = {r, g, b, 0};
    SDL_Surface* ringed = text_cache_find(text, ink, TEXT_OUTLINED);
    if (ringed == nullptr) {
        SDL_Surface* rendered = render_text(text, ink);
        if (rendered == nullptr)
            return;
        ringed = text_cache_keep(text, ink, TEXT_OUTLINED, ring_text(rendered, ink, outline_colour_for(r, g, b)));
        SDL_FreeSurface(rendered);
    }
    if (ringed == nullptr)
        return;
    SDL_Rect at = {static_cast<Sint16>(x - 1), static_cast<Sint16>(y - 1), 0, 0};
    SDL_UpperBlit(ringed, nullptr, surface, &at);
    // Only a text too long to keep is still ours.
    if (!text_cache_can_keep(text))
        SDL_FreeSurface(ringed);
}

void text_size(std::string_view text, int* w, int* h)
{
    int tw = 0, th = 0;
    if (game_font == nullptr || TTF_SizeText(game_font, TerminatedText(text).c_str(), &tw, &th) != 0)
        tw = th = 0;
    if (w != nullptr)
        *w = tw;
    if (h != nullptr)
        *h = th;
}

int centred_x(std::string_view text)
{
    int w = 0;
    text_size(text, &w, nullptr);
    return screen_width / 2 - w / 2;
}

SDL_Color text_colour()
{
    SDL_Color c = {0, 0, 0, 0};
    if (screen != nullptr)
        SDL_GetRGB(0, screen->format, &c.r, &c.g, &c.b);
    return c;
}
