// Painting helpers for the asset tool's pictures: gradients, noise, shapes, glows and pixel lettering.
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Colour rgb(float r, float g, float b)
{
    return Colour{r, g, b};
}

// t is not clamped, so values outside 0..1 extrapolate past a or b instead of stopping at them.
Colour mix(Colour a, Colour b, float t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Channels are not capped, so k above 1 can push them past 255.
Colour scale(Colour c, float k)
{
    return Colour{c.r * k, c.g * k, c.b * k};
}

void blend(Picture& p, int x, int y, Colour c, float alpha)
{
    // Alpha at or below zero leaves the pixel alone. Alpha above one is capped at 1, so the result
    // never overshoots c.
    if (!p.inside(x, y) || alpha <= 0)
        return;
    Colour& d = p.at(x, y);
    d = mix(d, c, std::min(alpha, 1.0f));
}

void add_light(Picture& p, int x, int y, Colour c, float amount)
{
    if (!p.inside(x, y) || amount <= 0)
        return;
    Colour& d = p.at(x, y);
    // Each channel is capped on its own, so strong light drifts toward white rather than keeping
    // its hue.
    d.r = std::min(255.0f, d.r + c.r * amount);
    d.g = std::min(255.0f, d.g + c.g * amount);
    d.b = std::min(255.0f, d.b + c.b * amount);
}

// Needs a non-empty list sorted by at. For example, with stops at 0, 0.5 and 1 and t = 0.75, the
// loop stops at i = 2, span is 0.5, u is 0.5, and the result lies halfway between the last two
// colours.
Colour gradient_at(const std::vector<GradientStop>& stops, float t)
{
    if (t <= stops.front().at)
        return stops.front().colour;
    for (size_t i = 1; i < stops.size(); i++)
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            // Two stops at the same position give a zero span; taking the later colour makes a
            // hard step there.
            float u = span > 0 ? (t - stops[i - 1].at) / span : 1.0f;
            return mix(stops[i - 1].colour, stops[i].colour, u);
        }
    return stops.back().colour;
}

void vertical_gradient(Picture& p, int y0, int y1, const std::vector<GradientStop>& stops)
{
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); y++) {
        // t runs from 0 at row y0 to 1 at row y1-1, so 0..120 puts t = 1 on row 119. It is
        // measured against the unclipped range, so a band partly off the picture keeps its
        // colours. A single-row band gets t = 0.
        float t = y1 - 1 > y0 ? float(y - y0) / float(y1 - 1 - y0) : 0.0f;
        Colour c = gradient_at(stops, t);
        for (int x = 0; x < p.width; x++)
            p.at(x, y) = c;
    }
}

float hash01(int x, int y, uint32_t seed)
{
    // Equal inputs always give the same value, which makes noise and scatter repeatable for a
    // given seed.
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The low 24 bits divided by 2^24 give a value in [0, 1) that never reaches 1.
    return float(h & 0xFFFFFF) / float(0x1000000);
}

float value_noise(float x, float y, uint32_t seed)
{
    int xi = int(std::floor(x));
    int yi = int(std::floor(y));
    float fx = x - xi;
    float fy = y - yi;
    // The smoothstep curve 3f² - 2f³ has zero slope at lattice points, so cell borders show no
    // creases.
    float sx = fx * fx * (3 - 2 * fx);
    float sy = fy * fy * (3 - 2 * fy);
    float a = hash01(xi, yi, seed);
    float b = hash01(xi + 1, yi, seed);
    float c = hash01(xi, yi + 1, seed);
    float d = hash01(xi + 1, yi + 1, seed);
    // This is bilinear interpolation of the four corner hashes in expanded form. It gives a
    // exactly at the lattice point and always stays between the smallest and largest corner, hence
    // within 0..1.
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

float fractal_noise(float x, float y, uint32_t seed, int octaves)
{
    float sum = 0;
    float weight = 0;
    float amplitude = 1;
    for (int i = 0; i < octaves; i++) {
        // Each octave uses its own seed offset so the octaves do not share a lattice. Each octave
        // also doubles the frequency and halves the amplitude.
        sum += value_noise(x, y, seed + uint32_t(i) * 101u) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1; four octaves give a weight of
    // 1.875. Octaves must be at least one so the weight is not zero.
    return sum / weight;
}

void fill_rect(Picture& p, int x, int y, int w, int h, Colour c, float alpha)
{
    // Clipping is left to blend. A w or h of zero or less draws nothing.
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            blend(p, i, j, c, alpha);
}

void fill_disc(Picture& p, float cx, float cy, float r, Colour c, float alpha)
{
    // The scan box has a one-pixel margin so the soft rim is never cut off.
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); y++)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); x++) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Coverage ramps from 1 to 0 across one pixel around the radius. With r = 3, a pixel
            // centre exactly 3 away gets cover 0.5.
            float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            blend(p, x, y, c, cover * alpha);
        }
}

void glow(Picture& p, float cx, float cy, float r, Colour c, float strength)
{
    for (int y = int(cy - r); y <= int(cy + r); y++)
        for (int x = int(cx - r); x <= int(cx + r); x++) {
            // d is the distance as a fraction of r, so r must be positive.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            if (d < 1) {
                // The squared falloff gives 0.25 of the strength at half the radius. Because the
                // light is added, overlapping glows accumulate.
                float fall = (1 - d) * (1 - d);
                add_light(p, x, y, c, fall * strength);
            }
        }
}

void line(Picture& p, int x0, int y0, int x1, int y1, Colour c, float alpha)
{
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is negative, so err balances both axes. On a diagonal step both branches below fire in
    // the same iteration.
    int err = dx + dy;
    for (;;) {
        // Both endpoints are drawn and each pixel is blended once, so alpha does not stack along
        // the line.
        blend(p, x0, y0, c, alpha);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void fill_polygon(Picture& p, const std::vector<float>& xy, Colour c, float alpha)
{
    // xy holds x,y pairs; a trailing odd value is ignored.
    size_t n = xy.size() / 2;
    for (int y = 0; y < p.height; y++) {
        float py = y + 0.5f;
        std::vector<float> crossings;
        for (size_t i = 0; i < n; i++) {
            float x0 = xy[2 * i], y0 = xy[2 * i + 1];
            float x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
            // The half-open test counts a vertex shared by two edges only once. It also skips
            // horizontal edges, so the division never sees y1 == y0.
            if ((y0 <= py && y1 > py) || (y1 <= py && y0 > py))
                crossings.push_back(x0 + (py - y0) / (y1 - y0) * (x1 - x0));
        }
        // Sorted crossings pair up as enter/leave spans, which gives the even-odd rule.
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = 0; x < p.width; x++) {
                float px = x + 0.5f;
                if (px >= crossings[i] && px < crossings[i + 1])
                    blend(p, x, y, c, alpha);
            }
    }
}

std::vector<int> ridge(Picture& p, float base, float amplitude, float feature, uint32_t seed, Colour c, int octaves)
{
    std::vector<int> top(size_t(p.width));
    for (int x = 0; x < p.width; x++) {
        // Sampling at a fixed y of 0.5 turns the noise into a one-dimensional profile; feature is
        // pixels per noise cell.
        float n = fractal_noise(x / feature, 0.5f, seed, octaves);
        // Higher noise lifts the ridge. For example, n = 0.75 with base 104 and amplitude 7 gives
        // 104 - 3.5 = 100.5, which rounds to row 101.
        int h = int(std::lround(base - (n - 0.5f) * 2 * amplitude));
        // The stored row is unclamped and may lie above or below the picture; only the fill loop
        // clamps it.
        top[size_t(x)] = h;
        for (int y = std::max(h, 0); y < p.height; y++)
            p.at(x, y) = c;
    }
    return top;
}

void stars(Picture& p, int y0, int y1, float density, uint32_t seed, float brightness)
{
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); y++)
        for (int x = 0; x < p.width; x++) {
            float h = hash01(x, y, seed);
            // h is uniform in [0, 1), so a pixel becomes a star with probability density/1000. A
            // density of 14 lights about 1.4% of the pixels.
            if (h * 1000 >= density)
                continue;
            // Offset seeds keep brightness and tint independent of the selection hash; brightness
            // falls in 0.3..1.0.
            float b = hash01(x, y, seed + 7) * 0.7f + 0.3f;
            float tint = hash01(x, y, seed + 13);
            // About 30% of stars are warm, 20% are cool and the rest are white.
            Colour star = tint < 0.3f ? rgb(255, 220, 180) : tint > 0.8f ? rgb(190, 210, 255) : rgb(255, 255, 255);
            blend(p, x, y, star, b * brightness);
            if (b > 0.93f) {   // the brightest few get a small cross
                for (int d = -1; d <= 1; d += 2) {
                    blend(p, x + d, y, star, 0.45f * brightness);
                    blend(p, x, y + d, star, 0.45f * brightness);
                }
            }
        }
}

namespace {

struct SmallGlyph {
    char ch;
    // Each row holds three characters, where '#' marks a lit pixel.
    const char* rows[5];
};

const SmallGlyph small_glyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'-', {"...", "...", "###", "...", "..."}}, {'.', {"...", "...", "...", "...", ".#."}},
    {'!', {".#.", ".#.", ".#.", "...", ".#."}}, {'\'', {".#.", ".#.", "...", "...", "..."}},
};

// This is a linear search. Lowercase, space and unlisted characters return null.
const SmallGlyph* find_small(char ch)
{
    for (const SmallGlyph& g : small_glyphs)
        if (g.ch == ch)
            return &g;
    return nullptr;
}

struct BigGlyph {
    char ch;
    int width;
    // Each row holds width characters, which is 3 or 5 here.
    const char* rows[7];
};

const BigGlyph big_glyphs[] = {
    {'C', 5, {"#####", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'L', 5, {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'I', 3, {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'F', 5, {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'H', 5, {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'O', 5, {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}},
    {'P', 5, {"#####", "#...#", "#...#", "#####", "#....", "#....", "#...."}},
};

} // namespace

int small_text_width(const std::string& text)
{
    // Each glyph is 3 pixels plus a 1-pixel gap, minus the trailing gap, so "ABC" measures 3 × 4 -
    // 1 = 11.
    return text.empty() ? 0 : int(text.size()) * 4 - 1;
}

void small_text(Picture& p, int x, int y, const std::string& text, Colour c, float alpha)
{
    for (char ch : text) {
        if (const SmallGlyph* g = find_small(ch))
            for (int row = 0; row < 5; row++)
                for (int col = 0; col < 3; col++)
                    if (g->rows[row][col] == '#')
                        blend(p, x + col, y + row, c, alpha);
        // The advance also happens for characters without a glyph, so spaces and unknown marks
        // take up room exactly as small_text_width counts them.
        x += 4;
    }
}

// The returned rows point into the static table and stay valid for the whole run. width must be
// non-null; it is set to 0 when the character is missing, and the result is then null.
const char* const* big_glyph(char ch, int* width)
{
    for (const BigGlyph& g : big_glyphs)
        if (g.ch == ch) {
            *width = g.width;
            return g.rows;
        }
    *width = 0;
    return nullptr;
}
