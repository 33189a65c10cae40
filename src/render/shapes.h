// Vector shapes and the line primitives they are drawn with.
#pragma once
#include <cstdint>

#include "core/picture.h"

struct VectorShape {
    int32_t visible;
    int32_t vertexCount;
    int32_t x;
    int32_t y;
    uint16_t colour;
    float* vertices;   // vertexCount (x, y) pairs, rotated in place
};

// Pixel memory of a picture with its real row length.
struct PixelTarget {
    uint16_t* pixels;
    int pitch;    // in pixels
    int width;
    int height;
};

PixelTarget pixel_target(Picture& picture);

int move_shape(VectorShape* shape, int32_t dx, int32_t dy);
int rotate_shape(VectorShape* shape, int32_t angle);
int draw_shape(Picture& target, const VectorShape* shape);
// The same, on the target's rows above `rows` only.
int draw_shape_above(Picture& target, const VectorShape* shape, int rows);
void draw_polyline(Picture& target, const int16_t* points, int count, uint16_t colour);
void draw_line(int x0, int y0, int x1, int y1, uint16_t colour, const PixelTarget& target);
void draw_clipped_line(int x0, int y0, int x1, int y1, uint16_t colour, const PixelTarget& target);
// Clips a segment to the screen rectangle; returns false when nothing of it is left.
bool clip_line(int& x0, int& y0, int& x1, int& y1);
