// The game's pictures: 16-bit RGB565 pixels in rows, and the copies, fills and blends drawn with them.
#include "core/picture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t RED_MASK = 0xF800;
constexpr uint32_t GREEN_MASK = 0x07E0;
constexpr uint32_t BLUE_MASK = 0x001F;

// Where a copy of `from` at (x, y) lands once both rectangles are clipped.
struct Span {
    int sx, sy, dx, dy, w, h;
};

bool clip_copy(const Picture& src, const Rect* from, const Picture& dst, int x, int y, Span& s)
{
    int sx = 0, sy = 0, w = src.width, h = src.height;
    if (from != nullptr) {
        sx = from->x;
        w = from->w;
        if (sx < 0) {
            w += sx;
            x -= sx;
            sx = 0;
        }
        w = std::min(w, src.width - sx);
        sy = from->y;
        h = from->h;
        if (sy < 0) {
            h += sy;
            y -= sy;
            sy = 0;
        }
        h = std::min(h, src.height - sy);
    }
    if (x < 0) {
        w += x;
        sx -= x;
        x = 0;
    }
    w = std::min(w, dst.width - x);
    if (y < 0) {
        h += y;
        sy -= y;
        y = 0;
    }
    h = std::min(h, dst.height - y);
    s = {sx, sy, x, y, w, h};
    return w > 0 && h > 0 && !src.pixels.empty() && !dst.pixels.empty();
}

}  // namespace

Picture make_picture(int width, int height)
{
    Picture p;
    if (width <= 0 || height <= 0)
        return p;
    p.width = width;
    p.height = height;
    p.pitch = width;
    p.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return p;
}

void fill_rect(Picture& dst, const Rect* rect, uint16_t colour)
{
    int x0 = 0, y0 = 0, x1 = dst.width, y1 = dst.height;
    if (rect != nullptr) {
        x0 = std::max(x0, rect->x);
        y0 = std::max(y0, rect->y);
        x1 = std::min(x1, rect->x + rect->w);
        y1 = std::min(y1, rect->y + rect->h);
    }
    if (x0 >= x1 || y0 >= y1 || dst.pixels.empty())
        return;
    for (int y = y0; y < y1; y++) {
        uint16_t* row = picture_row(dst, y);
        std::fill(row + x0, row + x1, colour);
    }
}

void copy_picture(const Picture& src, const Rect* from, Picture& dst, int x, int y)
{
    Span s;
    if (!clip_copy(src, from, dst, x, y, s))
        return;
    for (int r = 0; r < s.h; r++)
        std::memcpy(picture_row(dst, s.dy + r) + s.dx, picture_row(src, s.sy + r) + s.sx,
                    static_cast<size_t>(s.w) * sizeof(uint16_t));
}

void copy_keyed(const Picture& src, const Rect* from, Picture& dst, int x, int y, uint16_t key)
{
    Span s;
    if (!clip_copy(src, from, dst, x, y, s))
        return;
    for (int r = 0; r < s.h; r++) {
        const uint16_t* in = picture_row(src, s.sy + r) + s.sx;
        uint16_t* out = picture_row(dst, s.dy + r) + s.dx;
        // Every pixel is written, a key pixel with the value it had, so the loop runs several at a time.
        for (int c = 0; c < s.w; c++)
            out[c] = in[c] != key ? in[c] : out[c];
    }
}

void draw_covered(const Picture& src, Picture& dst, int x, int y)
{
    if (src.coverage.size() != src.pixels.size()) {
        copy_picture(src, nullptr, dst, x, y);
        return;
    }
    Span s;
    if (!clip_copy(src, nullptr, dst, x, y, s))
        return;
    for (int r = 0; r < s.h; r++) {
        const size_t first = static_cast<size_t>(s.sy + r) * src.pitch + s.sx;
        const uint16_t* in = src.pixels.data() + first;
        const uint8_t* cover = src.coverage.data() + first;
        uint16_t* out = picture_row(dst, s.dy + r) + s.dx;
        for (int c = 0; c < s.w; c++) {
            // Coverage in 32 steps; a whole pixel takes the ink, a partial one moves each channel that
            // many 32nds of the way, all three at once in one word with green moved above the others.
            const uint32_t alpha = cover[c] >> 3;
            if (alpha == 0)
                continue;
            if (alpha == 31) {
                out[c] = in[c];
                continue;
            }
            const uint32_t s565 = in[c], d565 = out[c];
            const uint32_t sw = ((s565 & GREEN_MASK) << 16) | (s565 & (RED_MASK | BLUE_MASK));
            uint32_t dw = (d565 | d565 << 16) & 0x07E0F81Fu;
            dw += (sw - dw) * alpha >> 5;
            dw &= 0x07E0F81Fu;
            out[c] = static_cast<uint16_t>(dw | dw >> 16);
        }
    }
}

void blend_picture(const Picture& src, int dx, int dy, Picture& dst, int dst_width, int dst_height, uint16_t key,
                   Rect src_rect, int src_row, int alpha)
{
    if (picture_empty(src) || picture_empty(dst) || src.pixels.empty() || dst.pixels.empty())
        return;
    int src_width = std::min(src.width, src_row);
    int w = src_rect.w, h = src_rect.h;
    int sx = src_rect.x, sy = src_rect.y;
    int x = dx, y = dy;
    int dw = std::min(dst_width, dst.width);
    int dh = std::min(dst_height, dst.height);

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
    if (sy + h > src.height)
        h = src.height - sy;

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

    const int32_t rm = RED_MASK, gm = GREEN_MASK, bm = BLUE_MASK;
    auto part = [alpha](int32_t s, int32_t d, int32_t m) {
        return ((d & m) + ((((s & m) - (d & m)) * alpha) >> 8)) & m;
    };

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
            const uint16_t* in = picture_row(src, sy + r) + sx;
            uint16_t* out = picture_row(dst, y + r) + x;
            for (int c = 0; c < w; c++) {
                const uint16_t s = in[c], d = out[c];
                const uint16_t mean = static_cast<uint16_t>((s & d & mask) + (((s ^ d) & halves) >> 1));
                out[c] = s == key ? d : mean;
            }
        }
        return;
    }
    for (int r = 0; r < h; r++) {
        const uint16_t* in = picture_row(src, sy + r) + sx;
        uint16_t* out = picture_row(dst, y + r) + x;
        for (int c = 0; c < w; c++) {
            int32_t s = in[c];
            if (s == key)
                continue;
            int32_t d = out[c];
            out[c] = static_cast<uint16_t>(part(s, d, rm) | part(s, d, gm) | part(s, d, bm));
        }
    }
}
