// The ripple field's inner loops, a row at a time: built for any x86-64, and again for AVX2.
#pragma once
#include <cstdint>

#include "core/world.h"   // RIPPLE_FIELD_W and RIPPLE_FIELD_H, the field's size

// 1 (the default): the AVX2 loops run when the processor has AVX2. 0: the portable loops always
// run. Both give the same numbers; the tests hold one against the other.
extern int32_t rippleVectorUnits;

// One row of the ripple step over `cells` cells: `row` points at the row's first cell in the current
// grid, `up` and `down` at the cells above and below it, `prev` at the same cells of the previous
// grid, which take the new values. True when any new value is not 0.
bool ripple_step_row(const int16_t* up, const int16_t* row, const int16_t* down, int16_t* prev, int cells);

// The refraction table (512 bytes, indexed by a difference + 256) in 32-bit entries, as the row
// loops read it; made once a frame.
struct WideRefractionTable {
    int32_t entries[512];
};
void widen_refraction_table(const uint8_t* table, WideRefractionTable& wide);

// Where pixel x of row y of the refracted picture comes from, as an index into a picture of the
// field's size taken as one long line of pixels (a shift past the right edge runs on into the next
// row), or -1 where the pixel keeps what it last received: flat, with a falling right-hand slope, or
// steeper than the table's differences of -256..255. `here` and `below` are rows y and y + 1 of the
// field.
inline int refraction_source(const int16_t* here, const int16_t* below, int y, int x, const WideRefractionTable& t)
{
    const int dx = here[x + 1] - here[x];
    if (dx < 0 || dx > 255)
        return -1;
    const int dy = below[x] - here[x];
    if ((dx == 0 && dy == 0) || dy < -256 || dy > 255)
        return -1;
    const int tx = t.entries[dx + 256];
    const int ty = t.entries[dy + 256];
    const int from = (dy >= 0 ? y + ty : y - ty) * RIPPLE_FIELD_W + x + tx;
    return from >= 0 && from < RIPPLE_FIELD_W * RIPPLE_FIELD_H ? from : -1;
}

// One row y of the refraction, columns x0 .. x1 - 1, for a picture packed as the field is (160 x 120,
// rows of 320 bytes): `here` and `below` are rows y and y + 1 of the field, `out` row y of the
// refracted picture, `source` the undistorted picture's first pixel.
void refract_packed_row(const int16_t* here, const int16_t* below, uint16_t* out, const uint16_t* source, int y,
                        int x0, int x1, const WideRefractionTable& table);
