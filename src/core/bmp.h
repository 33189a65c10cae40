// BMP pictures read from their bytes, for a platform with no picture library of its own.
#pragma once
#include <cstdint>
#include <vector>

#include "core/picture.h"

// An uncompressed 24- or 32-bit BMP in RGB565, each channel cut to its bits; an empty picture for
// anything else, a damaged file, or one that claims more than a million pixels.
Picture picture_from_bmp(const std::vector<uint8_t>& bytes);
