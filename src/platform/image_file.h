// Pictures read from and written to BMP files, in the game's own RGB565 pictures.
#pragma once
#include <string>

#include "core/picture.h"

// The BMP picture in RGB565, each channel cut to its bits; an empty picture when the file cannot be
// read, is no BMP, or claims more than a million pixels or a depth a BMP file does not have.
Picture load_picture_file(const std::string& path);
// Writes the picture as a 24-bit BMP; false when it cannot.
bool save_picture_file(const Picture& picture, const std::string& path);
