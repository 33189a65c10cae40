// PNG files for the asset tool's icons: 8-bit RGBA, written with zlib.
#include "png.h"

#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace {

// Appends v as four bytes, most significant first, which is the byte order PNG uses for every
// length, size and CRC.
void put32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xff);
}

void chunk(std::string& out, const char* type, const std::string& data)
{
    put32(out, uint32_t(data.size()));
    // The CRC covers the four type letters and the data but not the length, so the two are joined
    // before crc32 runs; the length counts only the data.
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

void write_png_rgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // The buffer must hold exactly four bytes per pixel; for example, a 2 x 3 picture needs 24
    // bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        throw std::runtime_error("bad picture for " + path);
    // Each row starts with its filter byte; 0 keeps the rows as they are.
    std::string raw;
    // Each row takes width * 4 bytes plus its filter byte, so a 320-pixel row takes 1281.
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; y++) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&rgba[size_t(y) * size_t(width) * 4]), size_t(width) * 4);
    }
    // compressBound gives the worst-case size, compress2 replaces packed_size with the real
    // length, and the resize below trims the spare bytes.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("cannot compress " + path);
    packed.resize(packed_size);

    std::string header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header += char(8);   // bits per channel
    header += char(6);   // RGBA
    header += std::string(3, '\0');   // deflate, adaptive filters, no interlace

    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    // The stream's state after the write also reflects a failed open, so a missing folder throws
    // here too.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}
