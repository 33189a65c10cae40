// The presenter's pixel work: the game's picture scaled with sharp pixels and converted to a display's pixels.
//
// The same on every platform: the desktop's video surface and the browser's canvas get their
// pixels from here.
#include "platform/display.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/tables.h"

namespace {

// Game pixel -> display pixel, for the layout it was built for.
struct PixelTable {
    PixelLayout layout = {0, 0, 0, 0};
    std::vector<uint32_t> value;
};
PixelTable pixel_table;

// Which source column and row each display column and row of the picture shows.
struct ScaleMaps {
    int32_t src_w = 0, src_h = 0, w = 0, h = 0;
    std::vector<int32_t> x, y;
};
ScaleMaps maps;

bool same_layout(const PixelLayout& a, const PixelLayout& b)
{
    return a.bytesPerPixel == b.bytesPerPixel && a.rmask == b.rmask && a.gmask == b.gmask && a.bmask == b.bmask;
}

const uint32_t* table_for(const PixelLayout& layout)
{
    if (pixel_table.value.empty() || !same_layout(pixel_table.layout, layout)) {
        pixel_table.value.resize(65536);
        for (uint32_t p = 0; p < 65536; p++)
            pixel_table.value[p] = display_pixel(static_cast<uint16_t>(p), layout);
        pixel_table.layout = layout;
    }
    return pixel_table.value.data();
}

const ScaleMaps& maps_for(int src_w, int src_h, int w, int h)
{
    if (maps.src_w != src_w || maps.src_h != src_h || maps.w != w || maps.h != h) {
        maps.x.resize(static_cast<size_t>(w));
        maps.y.resize(static_cast<size_t>(h));
        // The centre of each display pixel picks its source pixel; for a whole multiple k that is x / k.
        for (int i = 0; i < w; i++)
            maps.x[static_cast<size_t>(i)] = static_cast<int32_t>((2 * static_cast<int64_t>(i) + 1) * src_w / (2 * w));
        for (int i = 0; i < h; i++)
            maps.y[static_cast<size_t>(i)] = static_cast<int32_t>((2 * static_cast<int64_t>(i) + 1) * src_h / (2 * h));
        maps.src_w = src_w;
        maps.src_h = src_h;
        maps.w = w;
        maps.h = h;
    }
    return maps;
}

// One display row of the picture, columns x0..x1-1 of the rectangle.
template <typename Pixel>
void convert_row(const uint16_t* in, Pixel* out, const int32_t* xmap, int x0, int x1, const uint32_t* table)
{
    for (int x = x0; x < x1; x++)
        *out++ = static_cast<Pixel>(table[in[xmap[x]]]);
}

// The same for a whole multiple k with nothing clipped: each source pixel is looked up once.
template <typename Pixel>
void convert_row_whole(const uint16_t* in, Pixel* out, int src_w, int k, const uint32_t* table)
{
    for (int i = 0; i < src_w; i++) {
        const Pixel v = static_cast<Pixel>(table[in[i]]);
        for (int j = 0; j < k; j++)
            *out++ = v;
    }
}

void put_24(uint8_t* out, uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
#else
    out[0] = static_cast<uint8_t>(v >> 16);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v);
#endif
}

void convert_row_24(const uint16_t* in, uint8_t* out, const int32_t* xmap, int x0, int x1, const uint32_t* table)
{
    for (int x = x0; x < x1; x++) {
        put_24(out, table[in[xmap[x]]]);
        out += 3;
    }
}

// Where a channel of a mask sits and how many of a byte's bits it keeps.
int channel_shift(uint32_t mask)
{
    int s = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        s++;
    }
    return s;
}

int channel_loss(uint32_t mask)
{
    int bits = 0;
    for (mask >>= channel_shift(mask); mask & 1u; mask >>= 1)
        bits++;
    return 8 - std::min(bits, 8);
}

uint32_t map_channel(uint8_t v, uint32_t mask)
{
    return mask == 0 ? 0 : (static_cast<uint32_t>(v) >> channel_loss(mask)) << channel_shift(mask);
}

}  // namespace

uint32_t display_pixel(uint16_t pixel, const PixelLayout& layout)
{
    const Rgb c = rgb_of(pixel);
    return map_channel(c.r, layout.rmask) | map_channel(c.g, layout.gmask) | map_channel(c.b, layout.bmask);
}

Rect picture_rect(int display_w, int display_h, int32_t scale)
{
    const int sw = screen_width, sh = screen_height;
    int k = std::min(display_w / sw, display_h / sh);
    int w, h;
    if (scale != SCALE_FILL && k >= 1) {
        w = sw * k;
        h = sh * k;
    } else {
        h = display_h;
        w = static_cast<int>(static_cast<int64_t>(display_h) * sw / sh);
        if (w > display_w) {
            w = display_w;
            h = static_cast<int>(static_cast<int64_t>(display_w) * sh / sw);
        }
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    return Rect{(display_w - w) / 2, (display_h - h) / 2, w, h};
}

int32_t window_scale(int32_t scale, int desktop_w, int desktop_h)
{
    if (desktop_w <= 0 || desktop_h <= 0)
        return scale >= 1 ? std::min(scale, SCALE_MAX) : 1;
    const int32_t fits = std::max(1, std::min(desktop_w / screen_width, desktop_h / screen_height));
    if (scale >= 1)
        return std::min({scale, fits, SCALE_MAX});
    // An eighth of the desktop is left for the window's frame and the desktop's own bars: 3x on 1080p.
    const int32_t roomy = std::min(desktop_w * 7 / 8 / screen_width, desktop_h * 7 / 8 / screen_height);
    return std::max(1, std::min(roomy, SCALE_MAX));
}

void fill_pixels(const PixelBuffer& dst, uint32_t value)
{
    const int bytes = dst.layout.bytesPerPixel;
    for (int y = 0; y < dst.height; y++) {
        uint8_t* row = dst.pixels + static_cast<size_t>(y) * dst.pitch;
        for (int x = 0; x < dst.width; x++) {
            uint8_t* p = row + static_cast<size_t>(x) * bytes;
            if (bytes == 2)
                *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(value);
            else if (bytes == 4)
                *reinterpret_cast<uint32_t*>(p) = value;
            else
                put_24(p, value);
        }
    }
}

void scale_picture(const Picture& src, const PixelBuffer& dst, const Rect& rect)
{
    if (picture_empty(src) || dst.pixels == nullptr || rect.w <= 0 || rect.h <= 0)
        return;
    const int bytes = dst.layout.bytesPerPixel;
    if (bytes < 2 || bytes > 4)
        return;
    // Only the part of the rectangle that lies on dst is written.
    const int x0 = std::max(0, -rect.x), x1 = std::min(rect.w, dst.width - rect.x);
    const int y0 = std::max(0, -rect.y), y1 = std::min(rect.h, dst.height - rect.y);
    if (x0 >= x1 || y0 >= y1)
        return;
    const uint32_t* table = table_for(dst.layout);
    const ScaleMaps& m = maps_for(src.width, src.height, rect.w, rect.h);
    const int k = rect.w / src.width;
    const bool whole = rect.w == k * src.width && rect.h == k * src.height && x0 == 0 && x1 == rect.w;
    const size_t row_length = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bytes);

    for (int y = y0; y < y1; y++) {
        uint8_t* out = dst.pixels + static_cast<size_t>(rect.y + y) * dst.pitch +
                       static_cast<size_t>(rect.x + x0) * static_cast<size_t>(bytes);
        // Rows that show the same source row are copies of the one above.
        if (y > y0 && m.y[static_cast<size_t>(y)] == m.y[static_cast<size_t>(y - 1)]) {
            std::memcpy(out, out - dst.pitch, row_length);
            continue;
        }
        const uint16_t* in = picture_row(src, m.y[static_cast<size_t>(y)]);
        if (bytes == 2 && whole)
            convert_row_whole(in, reinterpret_cast<uint16_t*>(out), src.width, k, table);
        else if (bytes == 4 && whole)
            convert_row_whole(in, reinterpret_cast<uint32_t*>(out), src.width, k, table);
        else if (bytes == 2)
            convert_row(in, reinterpret_cast<uint16_t*>(out), m.x.data(), x0, x1, table);
        else if (bytes == 4)
            convert_row(in, reinterpret_cast<uint32_t*>(out), m.x.data(), x0, x1, table);
        else
            convert_row_24(in, out, m.x.data(), x0, x1, table);
    }
}
