// Vector shapes and the line primitives they are drawn with.
#include "render/shapes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/tables.h"
#include "render/surface.h"

namespace {

// The largest shape is the ship (9 vertices) and the cursor star has 8; one more point closes the outline.
constexpr int SHAPE_POINTS_MAX = 16;
std::array<int16_t, 2 * (SHAPE_POINTS_MAX + 1)> shape_points;

enum : int { CLIP_LEFT = 1, CLIP_RIGHT = 2, CLIP_BELOW = 4, CLIP_ABOVE = 8 };

int outcode(int x, int y, int xmax, int ymax)
{
    int code = 0;
    if (y < 0)
        code = CLIP_ABOVE;
    else if (y > ymax)
        code = CLIP_BELOW;
    if (x < 0)
        code |= CLIP_LEFT;
    else if (x > xmax)
        code |= CLIP_RIGHT;
    return code;
}

// Where the segment from (a_this, b_this) to (a_other, b_other) meets the line a = edge, along b.
// The division truncates; half a pixel is added before the final truncation.
int edge_crossing(int edge, int a_this, int b_this, int a_other, int b_other)
{
    int64_t q = (static_cast<int64_t>(edge - a_this) * (b_other - b_this)) / (a_other - a_this);
    return static_cast<int>(static_cast<double>(b_this) + 0.5 + static_cast<double>(q));
}

// Moves one end point onto the screen's border; the other end point is left as it was.
void clip_end(int code, int& x, int& y, int ox, int oy, int xmax, int ymax)
{
    int nx = x, ny = y;
    if (code & (CLIP_ABOVE | CLIP_BELOW)) {
        int edge = (code & CLIP_ABOVE) ? 0 : ymax;
        nx = edge_crossing(edge, y, x, oy, ox);
        ny = edge;
        if ((code & (CLIP_LEFT | CLIP_RIGHT)) && (nx < 0 || nx > xmax)) {
            edge = (code & CLIP_LEFT) ? 0 : xmax;
            ny = edge_crossing(edge, x, y, ox, oy);
            nx = edge;
        }
    } else {
        int edge = (code & CLIP_LEFT) ? 0 : xmax;
        ny = edge_crossing(edge, x, y, ox, oy);
        nx = edge;
    }
    x = nx;
    y = ny;
}

int16_t to_point(int32_t base, float offset)
{
    float v = static_cast<float>(base) + offset;
    // Far beyond the screen is as good as anywhere off it; the clipper rejects it.
    if (!(v > -32768.0f))
        return -32768;
    if (!(v < 32767.0f))
        return 32767;
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

} // namespace

PixelTarget pixel_target(Picture& picture)
{
    if (picture_empty(picture) || picture.pixels.empty())
        return {nullptr, 0, 0, 0};
    return {picture.pixels.data(), picture.pitch, picture.width, picture.height};
}

int move_shape(VectorShape* shape, int32_t dx, int32_t dy)
{
    if (shape == nullptr)
        return 0;
    shape->x += dx;
    shape->y += dy;
    return 1;
}

int rotate_shape(VectorShape* shape, int32_t angle)
{
    if (shape == nullptr)
        return 0;
    if (angle < 0)
        angle += 1024;
    angle &= 1023;   // a table index, whatever the caller passes
    const float c = static_cast<float>(cos1024[angle]) / 65536.0f;
    const float s = static_cast<float>(sin1024[angle]) / 65536.0f;
    // A float product is exact in double: each product joins the running sum exactly and
    // only the sum is rounded to single precision.
    const double cd = c, sd = s;
    for (int i = 0; i < shape->vertexCount; i++) {
        const double vx = shape->vertices[2 * i];
        const double vy = shape->vertices[2 * i + 1];
        float nx = static_cast<float>(vx * cd);
        nx = static_cast<float>(static_cast<double>(nx) - vy * sd);
        float ny = static_cast<float>(vx * sd);
        ny = static_cast<float>(static_cast<double>(ny) + vy * cd);
        shape->vertices[2 * i] = nx + 0.0f;
        shape->vertices[2 * i + 1] = ny + 0.0f;
    }
    return 1;
}

int draw_shape(Picture& target, const VectorShape* shape)
{
    return draw_shape_above(target, shape, target.height);
}

int draw_shape_above(Picture& target, const VectorShape* shape, int rows)
{
    if (shape == nullptr || shape->visible == 0)
        return 0;
    int n = shape->vertexCount;
    if (n > SHAPE_POINTS_MAX)
        n = SHAPE_POINTS_MAX;
    if (n < 1)
        return 1;
    for (int i = 0; i < n; i++) {
        shape_points[2 * i] = to_point(shape->x, shape->vertices[2 * i]);
        shape_points[2 * i + 1] = to_point(shape->y, shape->vertices[2 * i + 1]);
    }
    shape_points[2 * n] = shape_points[0];
    shape_points[2 * n + 1] = shape_points[1];
    PixelTarget pixels = pixel_target(target);
    pixels.height = std::clamp(rows, 0, pixels.height);
    for (int i = 0; i < n; i++)
        draw_clipped_line(shape_points[2 * i], shape_points[2 * i + 1], shape_points[2 * i + 2], shape_points[2 * i + 3],
                          shape->colour, pixels);
    return 1;
}

void draw_polyline(Picture& picture, const int16_t* points, int count, uint16_t colour)
{
    if (points == nullptr)
        return;
    PixelTarget target = pixel_target(picture);
    for (int i = 0; i + 1 < count; i++)
        draw_clipped_line(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3], colour, target);
}

void draw_line(int x0, int y0, int x1, int y1, uint16_t colour, const PixelTarget& target)
{
    if (target.pixels == nullptr)
        return;
    // Lines are not clipped here, so every write is checked against the target instead.
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < target.width && y < target.height)
            target.pixels[static_cast<size_t>(y) * target.pitch + x] = colour;
    };
    int dx = x1 - x0, dy = y1 - y0;
    int step_x = 1, step_y = 1;
    if (dx < 0) {
        step_x = -1;
        dx = -dx;
    }
    if (dy < 0) {
        step_y = -1;
        dy = -dy;
    }
    int x = x0, y = y0;
    if (dx > dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i <= dx; i++) {
            plot(x, y);
            if (err >= 0) {
                err -= 2 * dx;
                y += step_y;
            }
            err += 2 * dy;
            x += step_x;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i <= dy; i++) {
            plot(x, y);
            if (err >= 0) {
                err -= 2 * dy;
                x += step_x;
            }
            err += 2 * dx;
            y += step_y;
        }
    }
}

void draw_clipped_line(int x0, int y0, int x1, int y1, uint16_t colour, const PixelTarget& target)
{
    if (clip_line(x0, y0, x1, y1))
        draw_line(x0, y0, x1, y1, colour, target);
}

bool clip_line(int& x0, int& y0, int& x1, int& y1)
{
    const int xmax = screen_width - 1;
    const int ymax = screen_height - 1;
    int c0 = outcode(x0, y0, xmax, ymax);
    int c1 = outcode(x1, y1, xmax, ymax);
    if (c0 & c1)
        return false;
    if (c0 == 0 && c1 == 0)
        return true;
    // Both ends are moved from the unclipped segment.
    int nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
    if (c0 != 0)
        clip_end(c0, nx0, ny0, x1, y1, xmax, ymax);
    if (c1 != 0)
        clip_end(c1, nx1, ny1, x0, y0, xmax, ymax);
    if (outcode(nx0, ny0, xmax, ymax) != 0 || outcode(nx1, ny1, xmax, ymax) != 0)
        return false;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}
