// How far a level's rock stands out from its picture, measured as luminance contrast.
#pragma once
#include <cstdint>
#include <vector>

struct Rgb8 {
    uint8_t r, g, b;
};

// The relative luminance of an sRGB colour: 0 for black, 1 for white.
double relative_luminance(Rgb8 c);
// (lighter + 0.05) / (darker + 0.05): 1 for two colours of the same luminance, 21 for black and white.
double contrast_ratio(Rgb8 a, Rgb8 b);
// The contrast a colour keeps against at least half of a picture's pixels; 0 for an empty picture.
double contrast_against(const std::vector<Rgb8>& picture, Rgb8 colour);

// Rock is seen by its edge colour: it outlines every block, draws the whole of a block only two
// pixels thin, and draws the full-width line that ends each section, the line a player has to find
// and burn through. The fill only colours the inside of the bigger blocks. The landscapes that
// read well keep 2.6 or more against their pictures (the weakest, the sea's coral edge, 2.6;
// most 5 to 14); ice, forest and desert had fallen to 1.2..1.9, pale on pale or told apart by hue
// alone. Every edge colour of every level is held to this.
constexpr double ROCK_EDGE_CONTRAST_MIN = 2.5;
