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

// Same as expand5 for six bits, clamped to 0..63: q = 32 gives 128 | 2 = 130, and q = 63 gives 252
// | 3 = 255.
uint8_t expand6(int q)
{
    q = std::clamp(q, 0, 63);
    return uint8_t((q << 2) | (q >> 4));
}

namespace {

// A 4x4 ordered-dither matrix holding each of 0..15 once; snap_to_rgb565 turns entry k into the
// threshold (k + 0.5) / 16, which always lies strictly inside (0, 1).
const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Rounds to nearest and then clamps, so out-of-range float channels become 0 or 255 instead of
// wrapping around.
uint8_t to_byte(float v)
{
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

// One channel of `bits` bits; `threshold` in (0, 1) is the dither offset of this pixel.
float snap_channel(float v, int bits, float threshold, bool dither)
{
    // Truncate to the top bits and expand back; if that reproduces the byte, it already sits on
    // the grid and is returned unchanged (bits 5, byte 132 gives q 16, then 132).
    uint8_t byte = to_byte(v);
    int shift = 8 - bits;
    int q = byte >> shift;
    uint8_t exact = bits == 5 ? expand5(q) : expand6(q);
    if (exact == byte || !dither)
        return exact;
    // Off the grid: place the byte on the 0..levels scale and add the threshold before flooring,
    // so the upper neighbour wins for about the fractional share of thresholds. Bits 5, byte 100:
    // scaled 12.16; threshold 0.03 floors to 12, giving 99, while 0.90 floors to 13, giving 107.
    int levels = (1 << bits) - 1;
    float scaled = byte * levels / 255.0f;
    int dithered = std::clamp(int(std::floor(scaled + threshold)), 0, levels);
    return bits == 5 ? expand5(dithered) : expand6(dithered);
}

// Low byte first, the little-endian order BMP fields use.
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

// Caller must make sure at + 3 is inside `in`; read_bmp24 checks for 54 bytes before reading
// fields at offsets up to 30.
uint32_t get32(const std::vector<uint8_t>& in, size_t at)
{
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

} // namespace

void snap_to_rgb565(Picture& picture, bool dither)
{
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            // The threshold depends on the pixel's position modulo 4, so neighbouring pixels of
            // one colour round different ways and together average to it.
            float t = (bayer4[y & 3][x & 3] + 0.5f) / 16.0f;
            Colour& c = picture.at(x, y);
            c.r = snap_channel(c.r, 5, t, dither);
            c.g = snap_channel(c.g, 6, t, dither);
            c.b = snap_channel(c.b, 5, t, dither);
        }
}

void write_bmp24(const std::string& path, const Picture& picture)
{
    // Each row is padded to a multiple of 4 bytes: width 5 needs 15 bytes, and (15 + 3) & ~3 = 16.
    const uint32_t row_bytes = (uint32_t(picture.width) * 3 + 3) & ~3u;
    const uint32_t data_bytes = row_bytes * uint32_t(picture.height);
    std::vector<uint8_t> out;
    // 54 is the 14-byte file header plus the 40-byte info header.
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
    // The last picture row is written first, matching the positive height, and each pixel goes out
    // as blue, green, red.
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
    // The unique_ptr closes the file on every path out, including the throw below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
        throw std::runtime_error("cannot write " + path);
}

Picture read_bmp24(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> in;
    uint8_t buffer[4096];
    size_t n;
    // Reads the whole file into memory in 4096-byte blocks.
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        in.insert(in.end(), buffer, buffer + n);
    // Only the layout write_bmp24 produces is accepted: "BM", pixel data at offset 54, 24 bits per
    // pixel, no compression. A negative height read as unsigned becomes huge and fails the bound
    // below.
    if (in.size() < 54 || in[0] != 'B' || in[1] != 'M' || get32(in, 10) != 54 || in[28] != 24 || get32(in, 30) != 0)
        throw std::runtime_error(path + " is not a picture of ours");
    const uint32_t w = get32(in, 18), h = get32(in, 22);
    const uint32_t row_bytes = (w * 3 + 3) & ~3u;
    // Caps each side at 4096 and requires every padded row to be present, which keeps the row
    // pointers below inside `in`.
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || in.size() < 54 + size_t(row_bytes) * h)
        throw std::runtime_error(path + " is not a picture of ours");
    Picture p(static_cast<int>(w), static_cast<int>(h));
    for (uint32_t y = 0; y < h; y++) {
        // Picture row y is file row h - 1 - y because rows are stored bottom up.
        const uint8_t* row = in.data() + 54 + size_t(row_bytes) * (h - 1 - y);
        for (uint32_t x = 0; x < w; x++)
            p.at(int(x), int(y)) = Colour{float(row[3 * x + 2]), float(row[3 * x + 1]), float(row[3 * x])};
    }
    return p;
}
