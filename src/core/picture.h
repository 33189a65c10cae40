// The game's pictures: 16-bit RGB565 pixels in rows, and the copies, fills and blends drawn with them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle on a picture (or on the display), in pixels.
struct Rect {
    int32_t x, y, w, h;
};

// Every picture of the game (the screen, the canvas, the terrain layer, the landscapes, rendered
// text) holds RGB565 pixels, whatever the display shows them on: pixel 0 is black, and in the
// terrain empty space. Rendered text also carries how much of each pixel its ink covers.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;                // pixels from the start of one row to the start of the next
    std::vector<uint16_t> pixels;     // pitch * height
    std::vector<uint8_t> coverage;    // empty, or one 0..255 per pixel (laid out as pixels)
};

// A picture of the size, every pixel 0 (black), with no coverage.
Picture make_picture(int width, int height);
inline bool picture_empty(const Picture& p) { return p.width <= 0 || p.height <= 0; }
inline uint16_t* picture_row(Picture& p, int y) { return p.pixels.data() + static_cast<size_t>(y) * p.pitch; }
inline const uint16_t* picture_row(const Picture& p, int y)
{
    return p.pixels.data() + static_cast<size_t>(y) * p.pitch;
}

// The colour in RGB565, each channel cut to its bits.
constexpr uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
// The colour of an RGB565 pixel: each channel's bits repeated into the low ones, so white stays white.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb rgb_of(uint16_t pixel)
{
    const uint32_t r = pixel >> 11 & 0x1F, g = pixel >> 5 & 0x3F, b = pixel & 0x1F;
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(b << 3 | b >> 2)};
}

// The rectangle (the whole picture when null) filled with a colour; clipped to the picture.
void fill_rect(Picture& dst, const Rect* rect, uint16_t colour);
// The rectangle `from` of src (the whole of it when null) placed at (x, y) on dst. Both rectangles
// are clipped, the source one first: a part cut off at src's top or left edge moves the picture
// right or down on dst, as the blits the game was drawn with always did.
void copy_picture(const Picture& src, const Rect* from, Picture& dst, int x, int y);
// The same, leaving dst as it was under every pixel of value `key`.
void copy_keyed(const Picture& src, const Rect* from, Picture& dst, int x, int y, uint16_t key);
// A picture with coverage (rendered text) laid over dst at (x, y), each pixel blended by its
// coverage: what the 16-bit screen got from its library's blit of a text rendering, to the bit.
void draw_covered(const Picture& src, Picture& dst, int x, int y);
// Blends the keyed source rectangle over dst at (dx, dy) with alpha out of 256. src_row (the row
// length the image is expected to have) and the destination size only ever narrow what is read
// and written, never widen it past a picture.
void blend_picture(const Picture& src, int dx, int dy, Picture& dst, int dst_width, int dst_height, uint16_t key,
                   Rect src_rect, int src_row, int alpha);
