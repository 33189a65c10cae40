// One palette for a whole GIF clip, made from the colours its frames use.
#include "palette.h"

#include <algorithm>

namespace {

// One distinct colour of the clip: its three channels, how many pixels show it, and its packed
// 0x00RRGGBB value, which sorting and merging go by.
struct Colour {
    int c[3];   // red, green, blue
    uint64_t count;
    uint32_t rgb;
};

// The boxes split the colour list into disjoint runs that are never empty, and each box later
// becomes one palette entry.
struct Box {
    size_t begin, end;   // a run of the colour list
    int widest;          // the channel with the largest spread
    int spread;
    uint64_t count;
};

// Finds each channel's range over the run; on equal ranges the earlier channel stays widest. For
// example, ranges of 190, 10 and 255 give widest 2 (blue) and spread 255.
Box measure(const std::vector<Colour>& colours, size_t begin, size_t end)
{
    Box b{begin, end, 0, 0, 0};
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (size_t i = begin; i < end; i++) {
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], colours[i].c[k]);
            hi[k] = std::max(hi[k], colours[i].c[k]);
        }
        b.count += colours[i].count;
    }
    for (int k = 0; k < 3; k++) {
        if (hi[k] - lo[k] > b.spread) {
            b.spread = hi[k] - lo[k];
            b.widest = k;
        }
    }
    return b;
}

// Takes each channel's pixel-weighted average, rounded to nearest: red 10 on one pixel and red 20
// on three give (70 + 2) / 4 = 18. The box's count is never zero, since only colours with pixels
// are kept.
uint32_t mean_colour(const std::vector<Colour>& colours, const Box& b)
{
    uint64_t sum[3] = {0, 0, 0};
    for (size_t i = b.begin; i < b.end; i++)
        for (int k = 0; k < 3; k++)
            sum[k] += static_cast<uint64_t>(colours[i].c[k]) * colours[i].count;
    uint32_t rgb = 0;
    for (int k = 0; k < 3; k++)
        rgb = rgb << 8 | static_cast<uint32_t>((sum[k] + b.count / 2) / b.count);
    return rgb;
}

// k = 0, 1 and 2 pick red, green and blue; any alpha byte above bit 23 is masked off.
int channel(uint32_t rgb, int k)
{
    return static_cast<int>(rgb >> (16 - 8 * k) & 0xFF);
}

}  // namespace

ClipPalette make_clip_palette(const std::vector<uint32_t>& rgb, const std::vector<uint64_t>& histogram)
{
    std::vector<Colour> colours;
    // Only values inside both tables are read, and values no pixel uses take no part in the cut.
    for (size_t v = 0; v < histogram.size() && v < rgb.size(); v++) {
        if (histogram[v] == 0)
            continue;
        colours.push_back({{channel(rgb[v], 0), channel(rgb[v], 1), channel(rgb[v], 2)}, histogram[v], rgb[v]});
    }
    // Pixel values that look the same share one colour.
    std::sort(colours.begin(), colours.end(), [](const Colour& a, const Colour& b) { return a.rgb < b.rgb; });
    std::vector<Colour> merged;
    for (const Colour& c : colours) {
        if (!merged.empty() && merged.back().rgb == c.rgb)
            merged.back().count += c.count;
        else
            merged.push_back(c);
    }
    colours = std::move(merged);

    // Median cut: split the box whose widest channel spreads furthest, weighted by its pixels, at
    // the pixel-weighted median of that channel, until there are enough boxes.
    std::vector<Box> boxes;
    // With no pixels at all there is no box, so the loop below stops at once and every entry and
    // index stays 0.
    if (!colours.empty())
        boxes.push_back(measure(colours, 0, colours.size()));
    while (boxes.size() < static_cast<size_t>(CLIP_PALETTE_COLOURS)) {
        size_t pick = boxes.size();
        uint64_t best = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            // A box of one colour cannot be split, and among equal scores the earliest box is
            // picked.
            uint64_t score = static_cast<uint64_t>(boxes[i].spread) * boxes[i].count;
            if (boxes[i].end - boxes[i].begin > 1 && score > best) {
                best = score;
                pick = i;
            }
        }
        if (pick == boxes.size())
            break;   // every box holds one colour: the palette is exact
        Box b = boxes[pick];
        const int k = b.widest;
        // Ties on the channel fall back to the packed value, so the order, and with it the
        // palette, comes out the same on every run.
        std::sort(colours.begin() + static_cast<long>(b.begin), colours.begin() + static_cast<long>(b.end),
                  [k](const Colour& x, const Colour& y) { return x.c[k] != y.c[k] ? x.c[k] < y.c[k] : x.rgb < y.rgb; });
        uint64_t seen = 0;
        // The cut falls after the first colour at which half the box's pixels are reached, but
        // never after the last colour. Counts 5,1,1,1 cut after the first colour and 1,1,1,5
        // before the last, so both halves keep at least one colour.
        size_t cut = b.begin + 1;
        for (size_t i = b.begin; i + 1 < b.end; i++) {
            seen += colours[i].count;
            cut = i + 1;
            if (seen * 2 >= b.count)
                break;
        }
        // The picked box becomes the lower half and the upper half is appended, so there are never
        // more than CLIP_PALETTE_COLOURS boxes.
        boxes[pick] = measure(colours, b.begin, cut);
        boxes.push_back(measure(colours, cut, b.end));
    }

    ClipPalette p;
    for (size_t i = 0; i < boxes.size(); i++)
        p.argb[i] = 0xFF000000u | mean_colour(colours, boxes[i]);
    // Entry 255 is never a box, since at most 255 boxes are made, so it is free to be the
    // transparent one.
    p.argb[CLIP_PALETTE_TRANSPARENT] = 0;
    p.index_of.assign(PIXEL_VALUES, 0);
    for (size_t v = 0; v < histogram.size() && v < rgb.size(); v++) {
        if (histogram[v] == 0)
            continue;
        int nearest = 0;
        // Larger than the biggest possible squared distance, 3 × 255², so the first entry always
        // wins the first comparison; later ties keep the lower index.
        int nearest_distance = 1 << 30;
        for (size_t i = 0; i < boxes.size(); i++) {
            int d = 0;
            for (int k = 0; k < 3; k++) {
                // channel() drops the opaque alpha byte, so only red, green and blue are compared.
                int e = channel(rgb[v], k) - channel(p.argb[i], k);
                d += e * e;
            }
            if (d < nearest_distance) {
                nearest_distance = d;
                nearest = static_cast<int>(i);
            }
        }
        p.index_of[v] = static_cast<uint8_t>(nearest);
    }
    return p;
}
