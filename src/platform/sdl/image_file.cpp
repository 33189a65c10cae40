// Pictures read from and written to BMP files, in the game's own RGB565 pictures.
#include "platform/image_file.h"

#include <algorithm>
#include <cstdint>
#include <SDL.h>

#include "core/le_bytes.h"
#include "platform/sdl/file_stream.h"

namespace {

// The game's pictures are at most the size of the screen, in one of the depths a BMP file has. A
// header that claims far more pixels (a damaged or hostile file of a few bytes can claim gigabytes)
// or another depth (which SDL's loader takes, and its conversion then crashes on) is refused before
// SDL sees the file.
bool picture_header_acceptable(SDL_RWops* rw)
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

}  // namespace

Picture load_picture_file(const std::string& path)
{
    Picture out;
    SDL_RWops* rw = open_file_stream(path);
    if (rw == nullptr)
        return out;
    if (!picture_header_acceptable(rw)) {
        SDL_RWclose(rw);
        return out;
    }
    SDL_Surface* decoded = SDL_LoadBMP_RW(rw, 1);
    if (decoded == nullptr)
        return out;
    // SDL's own conversion to 5-6-5 bits is the one the game's pictures always went through.
    SDL_Surface* layout = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* converted = layout != nullptr ? SDL_ConvertSurface(decoded, layout->format, SDL_SWSURFACE) : nullptr;
    if (converted != nullptr && converted->format->BytesPerPixel == 2) {
        out = make_picture(converted->w, converted->h);
        SDL_LockSurface(converted);
        for (int y = 0; y < converted->h; y++) {
            const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                                static_cast<size_t>(y) * converted->pitch);
            std::copy(row, row + converted->w, picture_row(out, y));
        }
        SDL_UnlockSurface(converted);
    }
    if (converted != nullptr)
        SDL_FreeSurface(converted);
    if (layout != nullptr)
        SDL_FreeSurface(layout);
    SDL_FreeSurface(decoded);
    return out;
}

bool save_picture_file(const Picture& picture, const std::string& path)
{
    if (picture_empty(picture))
        return false;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, picture.width, picture.height, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    if (s == nullptr)
        return false;
    SDL_LockSurface(s);
    for (int y = 0; y < picture.height; y++) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < picture.width; x++) {
            const Rgb c = rgb_of(picture_row(picture, y)[x]);
            const uint32_t v = SDL_MapRGB(s->format, c.r, c.g, c.b);
            row[3 * x] = static_cast<uint8_t>(v);
            row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        }
    }
    SDL_UnlockSurface(s);
    const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
