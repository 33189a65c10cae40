// Pictures held in memory while the asset tool paints them, and their BMP files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;   // row-major, top row first
    Picture(int w, int h, Colour fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Colour& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Snaps every pixel onto the 16-bit RGB565 grid the game's screen uses. Colours already on the grid
// stay as they are (so exact colours such as a transparent key survive); the rest are spread over the
// two nearest grid values with an ordered dither, so smooth skies do not band on the screen.
void snap_to_rgb565(Picture& picture, bool dither = true);

// The 8-bit value whose top five (or six) bits are q: what a 16-bit screen turns back into exactly q.
uint8_t expand5(int q);
uint8_t expand6(int q);

// Writes an uncompressed 24-bit BMP; throws std::runtime_error when the file cannot be written.
void write_bmp24(const std::string& path, const Picture& picture);
// Reads back a picture that write_bmp24 wrote; throws std::runtime_error on any other file.
Picture read_bmp24(const std::string& path);
