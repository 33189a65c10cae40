// The level pictures: one 160 x 120 backdrop per level mood, named as the level scripts name them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bmp.h"

// Every level picture with its file name in "Images/", painted but not yet snapped to 16 bits.
std::vector<std::pair<std::string, Picture>> paint_level_pictures();
