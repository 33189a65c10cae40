// One palette for a whole GIF clip, made from the colours its frames use.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The screen has 16-bit pixels, so a clip's colours are counted over the 65536 pixel values.
constexpr size_t PIXEL_VALUES = 65536;
// A GIF has 256 colours; the last is left transparent, which lets the encoder mark the pixels a
// frame leaves unchanged and keeps the file small.
constexpr int CLIP_PALETTE_COLOURS = 255;
constexpr uint8_t CLIP_PALETTE_TRANSPARENT = 255;

struct ClipPalette {
    std::array<uint32_t, 256> argb{};      // as FFmpeg's 8-bit palette frames hold it
    std::vector<uint8_t> index_of;         // by 16-bit pixel value
};

// rgb: each pixel value as 0x00RRGGBB; histogram: how often each appears in the clip. A clip of
// 255 colours or fewer keeps every colour exactly; a richer one is cut down by median cut.
ClipPalette make_clip_palette(const std::vector<uint32_t>& rgb, const std::vector<uint64_t>& histogram);
