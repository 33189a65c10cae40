// PNG files for the asset tool's icons: 8-bit RGBA, written with zlib.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// rgba holds width * height pixels of four bytes, top row first, alpha not premultiplied.
// Throws std::runtime_error when the file cannot be written.
void write_png_rgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
