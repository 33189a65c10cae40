// The game's icon: the ship climbing on its exhaust between two cliffs of blocks at dawn, as on the
// title picture. One description gives the PNG of every size the desktop asks for and the SVG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets.h"
#include "png.h"

namespace {

// Channels are taken as 0..255: colour_at interpolates them and hex prints each with two hex
// digits.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// One stop gives a flat colour; more give a vertical gradient, `at` in icon units (0 top, 1 bottom).
struct Stop {
    // Stops must rise in `at`: colour_at and the SVG gradient offsets both assume that order.
    float at;
    Rgb colour;
};

// The kind chooses both the hit test in inside() and the element svg() writes.
enum class Kind { Rect, Polygon, Disc, Outline, Line };

// Everything is in icon units: the icon is the square 0..1, y down.
struct Shape {
    Kind kind;
    std::vector<float> xy;   // Rect: x0 y0 x1 y1; Disc: the centre; the others: their points
    float radius = 0;        // Rect: its corners; Disc: itself
    float width = 0;         // Outline (closed) and Line (open): the stroke, round at joins and ends
    std::vector<Stop> fill;
    // In render a shape is blended over what lies beneath by this factor; in svg it becomes an
    // opacity attribute below 1.
    float alpha = 1;
};

// The gradient depends on y alone, so the crater that reuses it matches the tile's sky at the same
// height.
const std::vector<Stop> dawn_sky = {
    {0.04f, {18, 12, 52}}, {0.45f, {74, 36, 112}}, {0.75f, {186, 78, 106}}, {0.96f, {255, 166, 96}}};

// The first shape is the tile: it clips all the others.
std::vector<Shape> icon_scene()
{
    // Order is paint order: in both render and svg, later shapes cover earlier ones.
    std::vector<Shape> s;
    s.push_back({Kind::Rect, {0.04f, 0.04f, 0.96f, 0.96f}, 0.16f, 0, dawn_sky});
    for (auto [x, y] : {std::pair{0.20f, 0.17f}, {0.78f, 0.13f}, {0.66f, 0.27f}, {0.15f, 0.40f}, {0.87f, 0.36f},
                        {0.34f, 0.10f}})
        s.push_back({Kind::Disc, {x, y}, 0.013f, 0, {{0, {255, 250, 230}}}, 0.9f});

    // Stone built of outlined blocks, lit on top by the dawn, as the game's landscape is built.
    auto block = [&](float x0, float y0, float x1, float y1) {
        // Each block is three shapes: the full rect in the edge colour, a darker rect inset by
        // `edge`, and a lit stroke along the top inside the edge.
        const float edge = 0.016f;
        s.push_back({Kind::Rect, {x0, y0, x1, y1}, 0, 0, {{0, {104, 54, 100}}}});
        s.push_back({Kind::Rect, {x0 + edge, y0 + edge, x1 - edge, y1 - edge}, 0, 0, {{0, {52, 28, 66}}}});
        s.push_back({Kind::Line, {x0 + edge, y0 + edge / 2, x1 - edge, y0 + edge / 2}, 0, edge, {{0, {255, 150, 100}}}});
    };
    // Blocks reaching past 0..1 are cut off by the tile, and each overlaps the next by 0.01 so the
    // stacks show no gaps.
    block(-0.1f, 0.58f, 0.17f, 0.67f);
    block(-0.1f, 0.66f, 0.23f, 0.76f);
    block(-0.1f, 0.75f, 0.30f, 0.87f);
    block(-0.1f, 0.86f, 0.37f, 1.1f);
    block(0.85f, 0.52f, 1.1f, 0.62f);
    block(0.80f, 0.61f, 1.1f, 0.72f);
    block(0.74f, 0.71f, 1.1f, 0.83f);
    block(0.66f, 0.82f, 1.1f, 1.1f);
    block(0.30f, 0.93f, 0.72f, 1.1f);
    // the crater the exhaust cut into the ledge: sky again
    s.push_back({Kind::Disc, {0.5f, 0.93f}, 0.085f, 0, dawn_sky});

    // The exhaust: a cone of sparks cooling from yellow to red, thrown off in bits at its sides.
    for (float r : {0.17f, 0.13f, 0.09f})   // its glow, brightest at the heart
        s.push_back({Kind::Disc, {0.5f, 0.68f}, r, 0, {{0, {255, 190, 90}}}, 0.1f});
    // The gradient's first stop is at the apex (y 0.47) and its last at the base (0.90), so the
    // cone runs from pale yellow at the ship down to red.
    s.push_back({Kind::Polygon, {0.5f, 0.47f, 0.405f, 0.90f, 0.595f, 0.90f}, 0, 0,
                 {{0.47f, {255, 255, 170}}, {0.62f, {255, 214, 40}}, {0.78f, {255, 130, 0}}, {0.90f, {210, 20, 0}}}});
    const Rgb sparks[] = {{255, 255, 153}, {255, 204, 0}, {255, 102, 0}, {204, 0, 0}};
    // Each row gives x, y, radius and, stored as a float, an index into sparks.
    const float spark_at[][4] = {{0.42f, 0.72f, 0.018f, 1}, {0.59f, 0.69f, 0.016f, 0}, {0.37f, 0.83f, 0.020f, 2},
                                 {0.64f, 0.85f, 0.020f, 2}, {0.45f, 0.96f, 0.018f, 3}, {0.57f, 0.95f, 0.016f, 3},
                                 {0.33f, 0.91f, 0.016f, 3}, {0.68f, 0.92f, 0.018f, 3}, {0.62f, 0.77f, 0.014f, 1}};
    for (const auto& sp : spark_at)
        s.push_back({Kind::Disc, {sp[0], sp[1]}, sp[2], 0, {{0, sparks[int(sp[3])]}}});

    // The ship: the game's arrow, pointing up, with its spine and the red point it feels the rock with.
    const float cx = 0.5f, cy = 0.35f, u = 0.036f;
    // Five points: the nose, right wingtip, right notch, left notch and left wingtip. With u =
    // 0.036 the nose sits at y 0.134 and the wingtips at 0.566.
    std::vector<float> hull = {cx, cy - 6 * u, cx + 6 * u, cy + 6 * u, cx + u, cy + 2 * u,
                               cx - u, cy + 2 * u, cx - 6 * u, cy + 6 * u};
    s.push_back({Kind::Polygon, hull, 0, 0, {{0, {255, 248, 220}}}});
    s.push_back({Kind::Outline, hull, 0, 0.026f, {{0, {40, 16, 48}}}});
    s.push_back({Kind::Line, {cx, cy, cx, cy + 5.2f * u}, 0, 0.02f, {{0, {40, 16, 48}}}});
    s.push_back({Kind::Disc, {cx, cy}, 0.022f, 0, {{0, {230, 30, 30}}}});
    return s;
}

// Above the first stop gives the first colour, past the last gives the last, and between two stops
// the colour is interpolated and rounded. For dawn_sky at y 0.6 (t 0.5 between 0.45 and 0.75):
// (130, 57, 109).
Rgb colour_at(const std::vector<Stop>& stops, float y)
{
    if (stops.size() == 1 || y <= stops.front().at)
        return stops.front().colour;
    for (size_t i = 1; i < stops.size(); i++) {
        if (y <= stops[i].at) {
            float t = (y - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            const Rgb& a = stops[i - 1].colour;
            const Rgb& b = stops[i].colour;
            return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
                    int(std::lround(a.b + (b.b - a.b) * t))};
        }
    }
    return stops.back().colour;
}

float segment_distance(float px, float py, float ax, float ay, float bx, float by)
{
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // The projection is clamped to the segment, so past an end the distance is to that endpoint; a
    // zero-length segment measures to a.
    float t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool inside(const Shape& s, float x, float y)
{
    const std::vector<float>& p = s.xy;
    switch (s.kind) {
    case Kind::Rect: {
        float r = s.radius;
        // The rounded rect holds the points within radius of the rect shrunk by radius on every
        // side; with radius 0, nx and ny equal x and y. Bounds are half-open.
        float nx = std::clamp(x, p[0] + r, p[2] - r), ny = std::clamp(y, p[1] + r, p[3] - r);
        return x >= p[0] && x < p[2] && y >= p[1] && y < p[3] && std::hypot(x - nx, y - ny) <= r;
    }
    case Kind::Disc:
        return std::hypot(x - p[0], y - p[1]) <= s.radius;
    case Kind::Polygon: {
        bool in = false;
        size_t n = p.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
            // Even-odd test counting edges that cross the ray to the right of the point; edges
            // whose ends are both on one side of y are skipped, which also keeps the division away
            // from zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    }
    case Kind::Outline:
    case Kind::Line: {
        size_t n = p.size() / 2;
        // Outline closes back to the first point through the modulo below, while Line stops one
        // segment short; a point within half the width of any segment counts, giving the round
        // joins and ends.
        size_t segments = s.kind == Kind::Outline ? n : n - 1;
        for (size_t i = 0; i < segments; i++) {
            size_t j = (i + 1) % n;
            if (segment_distance(x, y, p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1]) <= s.width / 2)
                return true;
        }
        return false;
    }
    }
    return false;
}

// Each pixel is the average of a grid of samples, so every edge is smoothed the same way at every size.
std::vector<uint8_t> render(const std::vector<Shape>& scene, int size)
{
    // 6 x 6 = 36 samples per pixel.
    const int grid = 6;
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    for (int py = 0; py < size; py++)
        for (int px = 0; px < size; px++) {
            float sum[4] = {0, 0, 0, 0};   // premultiplied
            for (int sy = 0; sy < grid; sy++)
                for (int sx = 0; sx < grid; sx++) {
                    float x = (px + (sx + 0.5f) / grid) / float(size);
                    float y = (py + (sy + 0.5f) / grid) / float(size);
                    // Samples outside the tile add nothing, so the pixel's alpha is the share of
                    // samples inside it.
                    if (!inside(scene[0], x, y))
                        continue;
                    float c[3] = {0, 0, 0}, a = 0;
                    for (const Shape& s : scene) {
                        if (!inside(s, x, y))
                            continue;
                        Rgb k = colour_at(s.fill, y);
                        // "Over" compositing with premultiplied colour; the tile's alpha of 1
                        // makes the background opaque at its first hit.
                        c[0] = k.r * s.alpha + c[0] * (1 - s.alpha);
                        c[1] = k.g * s.alpha + c[1] * (1 - s.alpha);
                        c[2] = k.b * s.alpha + c[2] * (1 - s.alpha);
                        a = s.alpha + a * (1 - s.alpha);
                    }
                    sum[0] += c[0];
                    sum[1] += c[1];
                    sum[2] += c[2];
                    sum[3] += a;
                }
            uint8_t* out = &rgba[(size_t(py) * size_t(size) + size_t(px)) * 4];
            for (int i = 0; i < 3; i++)
                out[i] = uint8_t(sum[3] > 0 ? std::clamp(std::lround(sum[i] / sum[3]), 0L, 255L) : 0);
            // Alpha is the covered share: 18 of 36 samples gives lround(127.5) = 128.
            out[3] = uint8_t(std::lround(255.0f * sum[3] / float(grid * grid)));
        }
    return rgba;
}

// Scales icon units to the 256-unit viewBox with two decimals, then drops trailing zeros and the
// point: 0.04 gives "10.24", 0.5 gives "128".
std::string number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(v) * 256.0);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

std::string hex(const Rgb& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string svg(const std::vector<Shape>& scene)
{
    std::string defs, body;
    int gradients = 0;
    for (size_t i = 0; i < scene.size(); i++) {
        const Shape& s = scene[i];
        const std::vector<float>& p = s.xy;
        std::string paint;
        if (s.fill.size() == 1) {
            paint = hex(s.fill[0].colour);
        } else {
            std::string id = "g" + std::to_string(gradients++);
            float top = s.fill.front().at, bottom = s.fill.back().at;
            // userSpaceOnUse with y running from the first to the last stop makes the gradient
            // follow y across the icon, as colour_at does, rather than the shape's box.
            defs += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" +
                    number(top) + "\" x2=\"0\" y2=\"" + number(bottom) + "\">\n";
            for (const Stop& stop : s.fill)
                defs += "      <stop offset=\"" + std::to_string((stop.at - top) / (bottom - top)).substr(0, 5) +
                        "\" stop-color=\"" + hex(stop.colour) + "\"/>\n";
            defs += "    </linearGradient>\n";
            paint = "url(#" + id + ")";
        }
        bool stroked = s.kind == Kind::Outline || s.kind == Kind::Line;
        // Round joins and caps match the round strokes of the hit test in inside().
        std::string style = stroked ? "fill=\"none\" stroke=\"" + paint + "\" stroke-width=\"" + number(s.width) +
                                          "\" stroke-linejoin=\"round\" stroke-linecap=\"round\""
                                    : "fill=\"" + paint + "\"";
        if (s.alpha < 1) {
            char opacity[16];
            std::snprintf(opacity, sizeof opacity, "%.2f", double(s.alpha));
            style += std::string(" opacity=\"") + opacity + "\"";
        }
        std::string points;
        for (size_t k = 0; k + 1 < p.size(); k += 2)
            points += (k ? " " : "") + number(p[k]) + "," + number(p[k + 1]);
        std::string element;
        switch (s.kind) {
        case Kind::Rect:
            element = "<rect x=\"" + number(p[0]) + "\" y=\"" + number(p[1]) + "\" width=\"" + number(p[2] - p[0]) +
                      "\" height=\"" + number(p[3] - p[1]) + "\"" +
                      (s.radius > 0 ? " rx=\"" + number(s.radius) + "\"" : "");
            break;
        case Kind::Disc:
            element = "<circle cx=\"" + number(p[0]) + "\" cy=\"" + number(p[1]) + "\" r=\"" + number(s.radius) + "\"";
            break;
        case Kind::Polygon:
        case Kind::Outline:
            // Outline is written as a polygon with no fill so its stroke closes; Line becomes an
            // open polyline.
            element = "<polygon points=\"" + points + "\"";
            break;
        case Kind::Line:
            element = "<polyline points=\"" + points + "\"";
            break;
        }
        // The first shape also becomes the "tile" clip path around the whole body, as the tile
        // clips every sample in render.
        if (i == 0)
            defs += "    <clipPath id=\"tile\">" + element + "/></clipPath>\n";
        body += "    " + element + " " + style + "/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <title>Cliffhop</title>\n"
           "  <defs>\n" +
           defs + "  </defs>\n  <g clip-path=\"url(#tile)\">\n" + body + "  </g>\n</svg>\n";
}

} // namespace

void make_icons(const std::string& dir)
{
    std::vector<Shape> scene = icon_scene();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        // Creates the size folder and any missing parents before writing the PNG.
        std::filesystem::create_directories(folder);
        write_png_rgba(folder + "/cliffhop.png", size, size, render(scene, size));
    }
    std::filesystem::create_directories(dir + "/scalable/apps");
    std::ofstream file(dir + "/scalable/apps/cliffhop.svg", std::ios::binary);
    file << svg(scene);
    // The stream state is checked after writing, so a failed open or write both throw.
    if (!file)
        throw std::runtime_error("cannot write " + dir + "/scalable/apps/cliffhop.svg");
}
