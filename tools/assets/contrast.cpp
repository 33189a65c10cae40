// How far a level's rock stands out from its picture, measured as luminance contrast.
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(uint8_t channel)
{
    double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

double relative_luminance(Rgb8 c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast_ratio(Rgb8 a, Rgb8 b)
{
    double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double contrast_against(const std::vector<Rgb8>& picture, Rgb8 colour)
{
    if (picture.empty())
        return 0;
    std::vector<double> ratios;
    ratios.reserve(picture.size());
    for (Rgb8 p : picture)
        ratios.push_back(contrast_ratio(colour, p));
    // The lower median: at least half of the picture is this far from the colour.
    auto middle = ratios.begin() + static_cast<std::ptrdiff_t>((ratios.size() - 1) / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}
