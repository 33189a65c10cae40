// Pictures held in memory while the asset tool paints them, and their BMP files.
#include "bmp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

uint8_t expand5(int q)
{
    q = std::clamp(q, 0, 31);
    return uint8_t((q << 3) | (q >> 2));
}

uint8_t expand6(int q)
{
    q = std::clamp(q, 0, 63);
    return uint8_t((q << 2) | (q >> 4));
}

namespace {

const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t to_byte(float v)
{
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

// One channel of `bits` bits; `threshold` in (0, 1) is the dither offset of this pixel.
float snap_channel(float v, int bits, float threshold, bool dither)
{
    uint8_t byte = to_byte(v);
    int shift = 8 - bits;
    int q = byte >> shift;
    uint8_t exact = bits == 5 ? expand5(q) : expand6(q);
    if (exact == byte || !dither)
        return exact;
    int levels = (1 << bits) - 1;
    float scaled = byte * levels / 255.0f;
    int dithered = std::clamp(int(std::floor(scaled + threshold)), 0, levels);
    return bits == 5 ? expand5(dithered) : expand6(dithered);
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

void snap_to_rgb565(Picture& picture, bool dither)
{
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            float t = (bayer4[y & 3][x & 3] + 0.5f) / 16.0f;
            Colour& c = picture.at(x, y);
            c.r = snap_channel(c.r, 5, t, dither);
            c.g = snap_channel(c.g, 6, t, dither);
            c.b = snap_channel(c.b, 5, t, dither);
        }
}

void write_bmp24(const std::string& path, const Picture& picture)
{
    const uint32_t row_bytes = (uint32_t(picture.width) * 3 + 3) & ~3u;
    const uint32_t data_bytes = row_bytes * uint32_t(picture.height);
    std::vector<uint8_t> out;
    out.reserve(54 + data_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + data_bytes);   // file size
    put32(out, 0);                 // reserved
    put32(out, 54);                // pixel data offset
    put32(out, 40);                // BITMAPINFOHEADER
    put32(out, uint32_t(picture.width));
    put32(out, uint32_t(picture.height));   // positive: bottom row first
    put16(out, 1);                 // planes
    put16(out, 24);                // bits per pixel
    put32(out, 0);                 // no compression
    put32(out, data_bytes);
    put32(out, 2835);              // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = picture.height - 1; y >= 0; y--) {
        size_t start = out.size();
        for (int x = 0; x < picture.width; x++) {
            const Colour& c = picture.at(x, y);
            out.push_back(to_byte(c.b));
            out.push_back(to_byte(c.g));
            out.push_back(to_byte(c.r));
        }
        while (out.size() - start < row_bytes)
            out.push_back(0);
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
        throw std::runtime_error("cannot write " + path);
}
