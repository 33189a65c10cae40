// BMP pictures read from their bytes, for a platform with no picture library of its own.
//
// The game's pictures are made by its own asset tool as plain 24-bit BMP files; this reads those
// (and their 32-bit kin) to the same pixels the desktop's library gives, and refuses the rest.
#include "core/bmp.h"

#include "core/le_bytes.h"

Picture picture_from_bmp(const std::vector<uint8_t>& bytes)
{
    constexpr int64_t PIXELS_MAX = 1024 * 1024;
    Picture out;
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return out;
    const uint8_t* b = bytes.data();
    const uint32_t offset = get_le32(b + 10);
    const uint32_t header = get_le32(b + 14);
    int64_t w, h;
    uint16_t depth;
    uint32_t compression = 0;
    if (header == 12) {
        w = get_le16(b + 18);
        h = get_le16(b + 20);
        depth = get_le16(b + 24);
    } else {
        if (header < 40 || bytes.size() < 54)
            return out;
        w = static_cast<int32_t>(get_le32(b + 18));
        h = static_cast<int32_t>(get_le32(b + 22));
        depth = get_le16(b + 28);
        compression = get_le32(b + 30);
    }
    const bool top_down = h < 0;
    h = top_down ? -h : h;
    if (w <= 0 || h <= 0 || w * h > PIXELS_MAX || compression != 0 || (depth != 24 && depth != 32))
        return out;
    const int64_t bytes_per_pixel = depth / 8;
    const int64_t pitch = (w * bytes_per_pixel + 3) / 4 * 4;
    if (offset > bytes.size() || static_cast<int64_t>(bytes.size() - offset) < pitch * (h - 1) + w * bytes_per_pixel)
        return out;
    out = make_picture(static_cast<int>(w), static_cast<int>(h));
    for (int64_t y = 0; y < h; y++) {
        const uint8_t* row = b + offset + (top_down ? y : h - 1 - y) * pitch;
        uint16_t* dst = picture_row(out, static_cast<int>(y));
        for (int64_t x = 0; x < w; x++) {
            const uint8_t* p = row + x * bytes_per_pixel;
            dst[x] = rgb565(p[2], p[1], p[0]);
        }
    }
    return out;
}
