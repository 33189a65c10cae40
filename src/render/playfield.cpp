// The playfield picture: backgrounds, the ripple field that refracts them, the terrain layer and the ship.
#include "render/playfield.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/random.h"
#include "core/tables.h"
#include "core/world.h"
#include "render/ripple_rows.h"
#include "render/surface.h"
#include "terrain/level_script.h"

namespace {

constexpr int FIELD_W = 160;
constexpr int FIELD_H = 120;
static_assert(FIELD_W == RIPPLE_FIELD_W && FIELD_H == RIPPLE_FIELD_H, "one field, one size");

const float SHIP_TEMPLATE[18] = {
    6, 0, -6, 6, -2, 1, -2, 0, 0, 0, -6, 0, -2, 0, -2, -1, -6, -6,
};
// The tail vertex (-2, 0): the exhaust leaves the ship here.
constexpr int SHIP_TAIL_VERTEX = 3;

// The cells the field may move in, kept one cell inside the grid so neighbours stay in it.
struct FieldSpan {
    int x_begin, x_end, y_begin, y_end;
};

FieldSpan field_span(World& world)
{
    FieldSpan s;
    s.x_begin = std::max(world.playfield.rippleRect.x0 + 1, 1);
    s.y_begin = std::max(world.playfield.rippleRect.y0 + 1, 1);
    s.x_end = std::min(static_cast<int>(world.playfield.rippleRect.x1) - 1, FIELD_W - 1);
    s.y_end = std::min(static_cast<int>(world.playfield.rippleRect.y1) - 1, FIELD_H - 1);
    return s;
}

void zero_grids(World& world)
{
    for (std::vector<int16_t>& grid : world.playfield.grids)
        std::fill(grid.begin(), grid.end(), 0);
}

bool colours_in_force(World& world)
{
    return world.level.pairCount >= 1 && world.level.shipColourCount >= 1 && !world.level.edgeColours.empty() &&
           !world.level.fillColours.empty() && !world.level.shipColours.empty();
}

// The count and the list are kept apart; never pick past what the list holds.
int32_t listed_scripts()
{
    return std::min(level_file_count, static_cast<int32_t>(level_files.size()));
}

// For each row of a grid, whether its cells x0 .. x1 - 1 are all 0.
using RowsStill = std::array<bool, FIELD_H>;

RowsStill rows_still(const int16_t* grid, int x0, int x1)
{
    RowsStill still{};
    for (int y = 0; y < FIELD_H; y++) {
        const int16_t* row = grid + y * FIELD_W;
        int16_t any = 0;
        for (int x = x0; x < x1; x++)
            any = static_cast<int16_t>(any | row[x]);
        still[static_cast<size_t>(y)] = any == 0;
    }
    return still;
}

} // namespace

std::array<uint8_t, 512> refraction_table;
float ship_vertices[18];
VectorShape ship_shape;

namespace {

// The ship's outline turned to its heading and placed at its centre, on fresh vertices every
// frame: the rotation is absolute, not accumulated.
VectorShape placed_ship(const Ship& s, float (&work_vertices)[18])
{
    std::memcpy(work_vertices, SHIP_TEMPLATE, sizeof work_vertices);
    VectorShape work = ship_shape;
    work.vertices = work_vertices;
    move_shape(&work, (s.x >> 16) + s.width / 2, (s.y >> 16) + s.height / 2);
    rotate_shape(&work, s.angle);
    return work;
}

}  // namespace
void init_ship_shape()
{
    std::memcpy(ship_vertices, SHIP_TEMPLATE, sizeof ship_vertices);
    ship_shape.visible = 1;
    ship_shape.vertexCount = 9;
    ship_shape.x = 0;
    ship_shape.y = 0;
    ship_shape.colour = 0;
    ship_shape.vertices = ship_vertices;
}

void build_refraction_table()
{
    refraction_table.fill(0);
    // The offset for a ripple slope q is the light bent at half the slope's angle,
    // tan(asin(sin(atan q) / 2)) * q, which is q^2 / sqrt(3 q^2 + 4). Taken in whole numbers, with
    // the exact quotients (q = 2 gives 1) one lower as the floating-point form always left them,
    // it is the same table on every machine and C library, the browser's included.
    for (int d = -256; d <= 254; d++) {
        const int64_t q = d / 4;
        const int64_t q2 = q * q;
        int64_t n = 0;
        while ((n + 1) * (n + 1) * (3 * q2 + 4) < q2 * q2)
            n++;
        refraction_table[d + 256] = static_cast<uint8_t>(n & 0xFF);
    }
}

void load_background(World& world, int32_t mode)
{
    std::string path;
    if (mode == 0) {
        path = "Images/Title.bmp";
    } else if (mode == 1) {
        path = "Images/back0.bmp";
    } else if (listed_scripts() < 1) {
        // No script to choose from: the built-in colours over the menu picture.
        level_use_builtin_colours(world);
        path = "Images/back0.bmp";
    } else {
        const std::string& script = level_files[effect_random_range(world.random, 0, listed_scripts() - 1)];
        if (level_script_read(world, script) == 0 && !colours_in_force(world))
            level_use_builtin_colours(world);
        path = "Images/" + world.level.backgroundName;
    }

    world.playfield.backgroundSource = load_image(path);
    world.playfield.background = world.playfield.backgroundSource;
    world.playfield.backgroundMode = mode;
    ripple_reset(world);
}

void ripple_reset(World& world)
{
    world.playfield.currentGrid = 0;
    zero_grids(world);
    world.playfield.rippleRect = {0, 0, 160, 120};
    world.playfield.rippleState = 1;
}

void ripple_splash(World& world, int x, int y, int value)
{
    if (x < 1 || x > FIELD_W - 1 || y < 1 || y > FIELD_H - 1)
        return;
    ripple_current(world)[y * FIELD_W + x] = static_cast<int16_t>(value);
    int r = std::min(std::abs(value) / 10, 160);
    int nx0 = std::max(x - r, 0);
    int ny0 = std::max(y - r, 0);
    int nx1 = std::min(x + 2 * r, FIELD_W);
    int ny1 = std::min(y + 2 * r, FIELD_H);
    if (world.playfield.rippleState == 0) {
        world.playfield.rippleRect = {static_cast<int16_t>(nx0), static_cast<int16_t>(ny0), static_cast<uint16_t>(nx1),
                       static_cast<uint16_t>(ny1)};
    } else {
        world.playfield.rippleRect.x0 = static_cast<int16_t>(std::min<int>(world.playfield.rippleRect.x0, nx0));
        world.playfield.rippleRect.y0 = static_cast<int16_t>(std::min<int>(world.playfield.rippleRect.y0, ny0));
        world.playfield.rippleRect.x1 = static_cast<uint16_t>(std::max<unsigned>(world.playfield.rippleRect.x1, static_cast<unsigned>(nx1)));
        world.playfield.rippleRect.y1 = static_cast<uint16_t>(std::max<unsigned>(world.playfield.rippleRect.y1, static_cast<unsigned>(ny1)));
    }
    world.playfield.rippleState = 1;
}

void ripple_step(World& world)
{
    if (world.playfield.rippleState == 0)
        return;
    bool changed = false;
    const int16_t* g = ripple_current(world);
    int16_t* p = ripple_previous(world);
    const FieldSpan span = field_span(world);
    if (span.x_begin < span.x_end) {
        // A cell whose four neighbours are all still comes out still, whatever it was: a row with
        // nothing moving in or next to it is cleared without working through its cells.
        const int cells = span.x_end - span.x_begin;
        RowsStill still = rows_still(g, span.x_begin - 1, span.x_end + 1);
        for (int y = span.y_begin; y < span.y_end; y++) {
            int16_t* out = p + y * FIELD_W + span.x_begin;
            if (still[static_cast<size_t>(y - 1)] && still[static_cast<size_t>(y)] && still[static_cast<size_t>(y + 1)]) {
                std::memset(out, 0, static_cast<size_t>(cells) * sizeof *out);
                continue;
            }
            const int16_t* row = g + y * FIELD_W + span.x_begin;
            changed = ripple_step_row(row - FIELD_W, row, row + FIELD_W, out, cells) || changed;
        }
    }
    world.playfield.currentGrid = 1 - world.playfield.currentGrid;
    if (!changed && world.playfield.rippleState == 1) {
        zero_grids(world);
        copy_picture(world.playfield.backgroundSource, nullptr, world.playfield.background, 0, 0);
        world.playfield.rippleState = -1;
    }
}

void refract_background(World& world)
{
    Picture& dst = world.playfield.background;
    const Picture& src = world.playfield.backgroundSource;
    if (!picture_empty(dst) && !picture_empty(src) && world.playfield.rippleState != 0) {
        const int16_t* p = ripple_previous(world);
        const FieldSpan span = field_span(world);
        // A picture of exactly the field's size and rows is one line of pixels, as the field is.
        const bool packed = src.width == FIELD_W && src.height == FIELD_H && src.pitch == FIELD_W && dst.width == FIELD_W;
        const uint16_t* source = src.pixels.data();
        WideRefractionTable wide;
        widen_refraction_table(refraction_table.data(), wide);
        // Where a row and the one below it are flat, no pixel of the row moves.
        const RowsStill still = rows_still(p, span.x_begin, std::max(span.x_begin, span.x_end + 1));
        for (int y = span.y_begin; y < span.y_end; y++) {
            if (y >= dst.height)
                break;
            if (still[static_cast<size_t>(y)] && still[static_cast<size_t>(y + 1)])
                continue;
            uint16_t* out = picture_row(dst, y);
            const int16_t* here = p + y * FIELD_W;
            const int16_t* below = here + FIELD_W;
            if (packed) {
                refract_packed_row(here, below, out, source, y, span.x_begin, span.x_end, wide);
                continue;
            }
            for (int x = span.x_begin; x < span.x_end && x < dst.width; x++) {
                const int from = refraction_source(here, below, y, x, wide);
                if (from < 0)
                    continue;
                const int from_y = from / FIELD_W, from_x = from % FIELD_W;
                if (from_y >= src.height || from_x >= src.width)
                    continue;
                out[x] = picture_row(src, from_y)[from_x];
            }
        }
    }
    if (world.playfield.rippleState == -1)
        world.playfield.rippleState = 0;
}

void draw_background(const World& world)
{
    const Rect from = {0, 0, 160, 120};
    copy_picture(world.playfield.background, &from, canvas, 0, 0);
}

void draw_terrain_layer(const World& world)
{
    // Keyed on empty terrain: the scroll step rewrites the layer every frame.
    const Rect from = {0, 0, screen_width / 2, screen_height / 2};
    copy_keyed(world.terrain.layer, &from, canvas, 0, 0, 0);
}

void place_exhaust_point(World& world)
{
    float work_vertices[18];
    const VectorShape work = placed_ship(world.ship, work_vertices);
    world.playfield.exhaustPointX = static_cast<float>(work.x) + work_vertices[2 * SHIP_TAIL_VERTEX];
    world.playfield.exhaustPointY = static_cast<float>(work.y) + work_vertices[2 * SHIP_TAIL_VERTEX + 1];
}

void draw_ship(const World& world, Picture& screen)
{
    float work_vertices[18];
    VectorShape work = placed_ship(world.ship, work_vertices);
    work.colour = world.gameRecord.shipColour;
    // A ship sitting low (at the start, or falling without thrust) passes behind the HUD bar.
    const int rows = playfield_rows();
    draw_shape_above(screen, &work, rows);
    const int32_t cx = work.x, cy = work.y;

    if (picture_empty(screen))
        return;
    // The centre mark, in the sparks' brightest red: the ship may sit half off the screen, so each
    // pixel is checked.
    const uint16_t red = particle_palette[0];
    const int plus[5][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& d : plus) {
        int x = cx + d[0], y = cy + d[1];
        if (x >= 0 && y >= 0 && x < screen.width && y < std::min(rows, screen.height))
            picture_row(screen, y)[x] = red;
    }
}

namespace {

// The ghost's outline is drawn here first, then laid over the screen half seen through.
Picture ghost_layer;

uint16_t mix565(uint16_t under, uint16_t over, int alpha)
{
    const int r = ((under >> 11) * (256 - alpha) + (over >> 11) * alpha) >> 8;
    const int g = ((under >> 5 & 0x3F) * (256 - alpha) + (over >> 5 & 0x3F) * alpha) >> 8;
    const int b = ((under & 0x1F) * (256 - alpha) + (over & 0x1F) * alpha) >> 8;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

}  // namespace

void draw_ghost_ship(const Ship& ghost, Picture& screen)
{
    if (picture_empty(screen))
        return;
    if (ghost_layer.width != screen.width || ghost_layer.height != screen.height)
        ghost_layer = make_picture(screen.width, screen.height);
    float work_vertices[18];
    VectorShape work = placed_ship(ghost, work_vertices);
    work.colour = 0xFFFF;
    const int32_t cx = work.x, cy = work.y;
    // The outline twice, a pixel apart: thicker than the player's, in a blue that no level gives a
    // ship (pale over dark ground, deep over bright), and half transparent, so it never passes for
    // the ship being flown and shows over any backdrop.
    draw_shape(ghost_layer, &work);
    work.x += 1;
    draw_shape(ghost_layer, &work);
    const uint16_t pale = rgb565(170, 225, 255);
    const uint16_t deep = rgb565(10, 40, 150);
    const int x0 = std::max(0, cx - 24), x1 = std::min(screen.width, cx + 25);
    // Like the ship's, behind the HUD bar; the marks below it are cleared all the same.
    const int y0 = std::max(0, cy - 24), y1 = std::min(screen.height, cy + 25);
    const int rows = playfield_rows();
    for (int y = y0; y < y1; y++) {
        uint16_t* mark = picture_row(ghost_layer, y);
        uint16_t* row = picture_row(screen, y);
        for (int x = x0; x < x1; x++) {
            if (mark[x] == 0)
                continue;
            if (y >= rows) {
                mark[x] = 0;
                continue;
            }
            const Rgb under = rgb_of(row[x]);
            const bool bright = under.r * 3 + under.g * 6 + under.b > 1400;
            row[x] = mix565(row[x], bright ? deep : pale, 150);
            mark[x] = 0;
        }
    }
}
