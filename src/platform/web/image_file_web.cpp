// Pictures read from and written to BMP files, in the game's own RGB565 pictures, without a picture library.
#include "platform/image_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "core/bmp.h"
#include "core/le_bytes.h"

Picture load_picture_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty picture.
    if (!in)
        return Picture{};
    return picture_from_bmp(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

bool save_picture_file(const Picture& picture, const std::string& path)
{
    if (picture_empty(picture))
        return false;
    // BMP rows are padded to whole four-byte words: a 5-pixel row takes 15 bytes, rounded up to
    // 16.
    const uint32_t pitch = (static_cast<uint32_t>(picture.width) * 3 + 3) / 4 * 4;
    // The 14-byte file header and the 40-byte info header come before the pixels.
    const uint32_t size = 54 + pitch * static_cast<uint32_t>(picture.height);
    std::vector<uint8_t> out(size, 0);
    out[0] = 'B';
    out[1] = 'M';
    put_le32(&out[2], size);
    put_le32(&out[10], 54);
    put_le32(&out[14], 40);
    put_le32(&out[18], static_cast<uint32_t>(picture.width));
    put_le32(&out[22], static_cast<uint32_t>(picture.height));
    // One plane and 24 bits a pixel; the compression field at 30 stays zero, meaning uncompressed.
    put_le16(&out[26], 1);
    put_le16(&out[28], 24);
    put_le32(&out[34], pitch * static_cast<uint32_t>(picture.height));
    for (int y = 0; y < picture.height; y++) {
        // A positive height means rows are stored bottom-up, so the picture's top row goes last.
        uint8_t* row = &out[54 + static_cast<size_t>(picture.height - 1 - y) * pitch];
        for (int x = 0; x < picture.width; x++) {
            const Rgb c = rgb_of(picture_row(picture, y)[x]);
            // Each pixel is stored as blue, green, red bytes.
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    std::ofstream f(path, std::ios::binary);
    return static_cast<bool>(f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size())));
}
