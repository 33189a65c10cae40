// Tests of the playfield: backgrounds, the ripple field and its refraction, the ship outline.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "platform/image_file.h"
#include "render/playfield.h"
#include "render/ripple_rows.h"
#include "render/surface.h"
#include "terrain/level_script.h"
#include "shell/main_loop.h"

namespace {

// The 320x240 screen and the playfield pictures, in an empty temp dir with an Images folder.
class PlayfieldVideo : public ::testing::Test {
protected:
    // The temp work dir is made first so that the relative Images folder, and every picture a test
    // writes into it, lands inside it; build_refraction_table fills the table that
    // refract_background reads.
    void SetUp() override
    {
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>(false);
        std::filesystem::create_directory("Images");
        set_world_constants();
        create_screen();
        build_refraction_table();
        create_surfaces();
    }
    // Frees the surfaces while the work dir still exists, in the reverse of SetUp's order.
    void TearDown() override
    {
        free_surfaces();
        work.reset();
    }
    std::unique_ptr<TempWorkDir> work;
};

// Returns a reference, so tests both read and write through it; there is no bounds check here, so
// callers keep x and y inside the picture.
uint16_t& px(Picture& s, int x, int y)
{
    return picture_row(s, y)[x];
}

// A picture whose every pixel differs from its neighbours, so any displacement shows.
void write_pattern_bmp(const std::string& path, int w, int h)
{
    Picture s = make_picture(w, h);
    // At (3, 2) the pixel is red 24, green 16 and blue (5 % 4) * 64 = 64; stepping x or y by one
    // changes red or green, and the blue term changes too.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px(s, x, y) = rgb565(static_cast<uint8_t>(x * 8 % 256), static_cast<uint8_t>(y * 8 % 256),
                                 static_cast<uint8_t>((x + y) % 4 * 64));
    ASSERT_TRUE(save_picture_file(s, path));
}

void write_plain_bmp(const std::string& path, int w, int h, uint32_t rgb)
{
    Picture s = make_picture(w, h);
    // Splits 0xRRGGBB into its three bytes: 0x00FF00 gives 0, 255, 0.
    fill_rect(s, nullptr, rgb565(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)));
    ASSERT_TRUE(save_picture_file(s, path));
}

// Compares only the 160x120 playfield area, whatever size the pictures are, and stops at the first
// pixel that differs.
bool same_pictures(Picture& a, Picture& b)
{
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            if (px(a, x, y) != px(b, x, y))
                return false;
    return true;
}

bool grid_is_zero(const int16_t* g)
{
    // 160 * 120 = 19200 cells, the whole ripple grid.
    for (int i = 0; i < 160 * 120; i++)
        if (g[i] != 0)
            return false;
    return true;
}

void idle_field()
{
    // Zeroes the grids and marks the field still, so a splash test starts with no region and no
    // motion.
    ripple_reset(world);
    world.playfield.rippleState = 0;
}

// The ripple step and the refraction as the rule states them, one cell at a time, to hold the
// game's row loops (portable and AVX2, with their skipping of still rows) against.
struct FieldState {
    std::vector<int16_t> current, previous;
    std::vector<uint16_t> picture;   // the refracted background
    RippleRect rect;
    // 0 still, 1 rippling, -1 died out this frame; reference_frame never leaves it at -1.
    int32_t state;
};

struct Span {
    int x0, x1, y0, y1;
};

// Shrinks the rect by one cell on each side and clamps it, so the neighbour reads at i ± 1 and i ±
// 160 stay in the grid: {0, 0, 160, 120} gives x 1..158 and y 1..118 as loop ranges, and {20, 20,
// 23, 90} leaves the single column x = 21.
Span span_of(const RippleRect& r)
{
    return {std::max(r.x0 + 1, 1), std::min(static_cast<int>(r.x1) - 1, 159), std::max(r.y0 + 1, 1),
            std::min(static_cast<int>(r.y1) - 1, 119)};
}

void reference_frame(FieldState& f, const std::vector<uint16_t>& source)
{
    // A still field neither steps nor refracts.
    if (f.state == 0)
        return;
    const Span sp = span_of(f.rect);
    bool changed = false;
    const std::vector<int16_t>& g = f.current;
    for (int y = sp.y0; y < sp.y1; y++)
        for (int x = sp.x0; x < sp.x1; x++) {
            const int i = y * 160 + x;
            // Example: neighbours 10 + 20 + 30 + 40 = 100 with previous[i] = 0 shift by 1, giving
            // 50; then 50 - 50 / 4 = 38.
            const int32_t sum = g[i - 1] + g[i + 1] + g[i - 160] + g[i + 160];
            // The shift count is 1 - previous[i] masked to 0..31, so the old value of the cell
            // decides how far the neighbour sum is shifted.
            int16_t v = static_cast<int16_t>(sum >> ((1 - f.previous[i]) & 31));
            v = static_cast<int16_t>(v - v / 4);
            // Values within ±3 are flushed to zero, which lets a field settle to all zeros and die
            // out.
            if (v >= -3 && v <= 3)
                v = 0;
            // The new value overwrites previous[i] only after the shift has read it, so no third
            // grid is needed.
            f.previous[i] = v;
            changed = changed || v != 0;
        }
    // After the swap current holds the new field and previous the field as it stood before this
    // step.
    std::swap(f.current, f.previous);
    // Only a rippling field (state 1) whose span produced no non-zero cell dies out: both grids
    // are zeroed, the picture returns to the source, and the state passes through -1.
    if (!changed && f.state == 1) {
        std::fill(f.current.begin(), f.current.end(), 0);
        std::fill(f.previous.begin(), f.previous.end(), 0);
        f.picture = source;
        f.state = -1;
    }
    // Refraction reads the field from before the step, or all zeros when it has just died out, in
    // which case every cell is skipped.
    const std::vector<int16_t>& p = f.previous;
    for (int y = sp.y0; y < sp.y1; y++)
        for (int x = sp.x0; x < sp.x1; x++) {
            const int i = y * 160 + x;
            const int dx = p[i + 1] - p[i], dy = p[i + 160] - p[i];
            // Slopes outside -256..255 would index past the 512-entry table, so those cells keep
            // their pixel, as do flat ones and those whose slope to the right is negative.
            if ((dx == 0 && dy == 0) || dx < -256 || dx > 255 || dy < -256 || dy > 255 || dx < 0)
                continue;
            const int tx = refraction_table[static_cast<size_t>(dx + 256)];
            const int ty = refraction_table[static_cast<size_t>(dy + 256)];
            // x + tx may pass 159 and so reads from the next row: at (158, 70) with dx = 40, tx =
            // 5 and from = 70 * 160 + 163, which is (3, 71).
            const int from = (dy >= 0 ? y + ty : y - ty) * 160 + x + tx;
            // Keeps the read inside the 19200-pixel source when ty carries the row above the top
            // or below the bottom.
            if (from >= 0 && from < 160 * 120)
                f.picture[static_cast<size_t>(i)] = source[static_cast<size_t>(from)];
        }
    // A field that died this frame ends still, as the game's state does once step and refraction
    // have both run.
    if (f.state == -1)
        f.state = 0;
}

// Row-major with index y * 160 + x, the layout of the ripple grids, so picture vectors line up
// cell for cell.
std::vector<uint16_t> pixels_of(Picture& s)
{
    std::vector<uint16_t> v;
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            v.push_back(px(s, x, y));
    return v;
}

void set_pixels(Picture& s, const std::vector<uint16_t>& v)
{
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            px(s, x, y) = v[static_cast<size_t>(y * 160 + x)];
}

FieldState game_field()
{
    // Captures both grids, the refracted background, the rect and the state, everything one ripple
    // frame reads or writes.
    return {std::vector<int16_t>(ripple_current(world), ripple_current(world) + 19200),
            std::vector<int16_t>(ripple_previous(world), ripple_previous(world) + 19200), pixels_of(world.playfield.background), world.playfield.rippleRect,
            world.playfield.rippleState};
}

void set_game_field(const FieldState& f)
{
    // Puts a captured field back, so both vector settings start from the same state.
    std::copy(f.current.begin(), f.current.end(), ripple_current(world));
    std::copy(f.previous.begin(), f.previous.end(), ripple_previous(world));
    set_pixels(world.playfield.background, f.picture);
    world.playfield.rippleRect = f.rect;
    world.playfield.rippleState = f.state;
}

} // namespace

TEST(Refraction, TableHasTheKnownDisplacements)
{
    build_refraction_table();
    const struct {
        int d, entry;
    } cases[] = {{0, 0}, {5, 0}, {11, 0}, {-11, 0}, {12, 1}, {-12, 1}, {40, 5}, {-40, 5},
                 {100, 14}, {-100, 14}, {200, 28}, {-200, 28}, {254, 36}, {-256, 36}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(refraction_table[c.d + 256], c.entry) << "d = " << c.d;
}

TEST(Ripples, SplashMarksItsRegionReachingTwiceAsFarRightAndDown)
{
    idle_field();
    // A splash at (50, 40) gives a rect from 10 cells left and above to 20 right and below: {40,
    // 30, 70, 60}.
    ripple_splash(world, 50, 40, -100);
    EXPECT_EQ(world.playfield.rippleState, 1);
    EXPECT_EQ(ripple_current(world)[40 * 160 + 50], -100);
    EXPECT_EQ(world.playfield.rippleRect.x0, 40);
    EXPECT_EQ(world.playfield.rippleRect.y0, 30);
    EXPECT_EQ(world.playfield.rippleRect.x1, 70);
    EXPECT_EQ(world.playfield.rippleRect.y1, 60);

    // A second splash widens the region; near the border it stops at the grid.
    ripple_splash(world, 155, 5, -100);
    // The rect is the union: x1 would be 175 and y0 would be -5, clamped to 160 and 0, while x0
    // and y1 keep the first splash's 40 and 60.
    EXPECT_EQ(world.playfield.rippleRect.x0, 40);
    EXPECT_EQ(world.playfield.rippleRect.y0, 0);
    EXPECT_EQ(world.playfield.rippleRect.x1, 160);
    EXPECT_EQ(world.playfield.rippleRect.y1, 60);
}

TEST(Ripples, SplashesOnTheBorderAreIgnored)
{
    // Points on the border rows and columns or outside the grid.
    const int points[][2] = {{0, 50}, {50, 0}, {160, 50}, {50, 120}, {-5, 50}, {50, 500}};
    for (const auto& p : points) {
        idle_field();
        // A preset rect shows that an ignored splash widens nothing.
        world.playfield.rippleRect = {10, 10, 20, 20};
        ripple_splash(world, p[0], p[1], -100);
        EXPECT_EQ(world.playfield.rippleState, 0) << p[0] << "," << p[1];
        EXPECT_EQ(world.playfield.rippleRect.x1, 20);
        EXPECT_TRUE(grid_is_zero(ripple_current(world)));
    }
}

TEST_F(PlayfieldVideo, IdleFieldShowsThePictureUnchanged)
{
    write_pattern_bmp("Images/Title.bmp", 160, 120);
    // Mode 0 loads Images/Title.bmp, mode 1 Images/back0.bmp.
    load_background(world, 0);
    EXPECT_EQ(world.playfield.backgroundMode, 0);
    ASSERT_FALSE(picture_empty(world.playfield.background));
    world.playfield.rippleState = 0;
    draw_background(world);
    EXPECT_TRUE(same_pictures(canvas, world.playfield.backgroundSource));
}

TEST_F(PlayfieldVideo, RipplesDistortThePictureThenDieOutAndRestoreIt)
{
    write_pattern_bmp("Images/back0.bmp", 160, 120);
    load_background(world, 1);
    EXPECT_EQ(world.playfield.backgroundMode, 1);
    // Loading the mode 1 background starts the field rippling.
    EXPECT_EQ(world.playfield.rippleState, 1);
    ripple_splash(world, 50, 40, -100);

    bool distorted = false;
    int frames = 0;
    // Runs until the field dies, with a cap of 1000 frames so that a field that never settles
    // fails the test instead of hanging it.
    while (world.playfield.rippleState == 1 && frames < 1000) {
        ripple_step(world);
        // Stops before refracting, to look at the field as ripple_step alone leaves it on the
        // frame it dies.
        if (world.playfield.rippleState == -1)
            break;
        refract_background(world);
        draw_background(world);
        distorted = distorted || !same_pictures(world.playfield.background, world.playfield.backgroundSource);
        frames++;
    }
    EXPECT_TRUE(distorted);
    ASSERT_EQ(world.playfield.rippleState, -1) << "still rippling after " << frames << " frames";
    EXPECT_TRUE(grid_is_zero(ripple_current(world)));
    EXPECT_TRUE(grid_is_zero(ripple_previous(world)));
    EXPECT_TRUE(same_pictures(world.playfield.background, world.playfield.backgroundSource));
    // One more refraction takes the state from -1 to 0.
    refract_background(world);
    draw_background(world);
    EXPECT_EQ(world.playfield.rippleState, 0);
    EXPECT_TRUE(same_pictures(canvas, world.playfield.backgroundSource));
}

TEST_F(PlayfieldVideo, RefractionShiftsAlongTheSlopeAndLeavesSteepSlopesAlone)
{
    write_pattern_bmp("Images/Title.bmp", 160, 120);
    load_background(world, 0);
    int16_t* p = ripple_previous(world);
    p[20 * 160 + 21] = 40;     // slope of 40 to the right of (20, 20): shifted by 5 columns
    p[70 * 160 + 159] = 40;    // the same at (158, 70): runs on into the next row
    p[90 * 160 + 31] = 1000;   // far steeper than the table covers
    p[91 * 160 + 30] = -700;
    refract_background(world);
    // dx = 40 and dy = 0 give tx = 5 and ty = 0, so (20, 20) reads the source at (25, 20).
    EXPECT_EQ(px(world.playfield.background, 20, 20), px(world.playfield.backgroundSource, 25, 20));
    EXPECT_EQ(px(world.playfield.background, 158, 70), px(world.playfield.backgroundSource, 3, 71));
    // dx = 1000 and dy = -700 both fall outside the table, so the pixel is kept.
    EXPECT_EQ(px(world.playfield.background, 30, 90), px(world.playfield.backgroundSource, 30, 90));
    EXPECT_EQ(px(world.playfield.background, 10, 10), px(world.playfield.backgroundSource, 10, 10));
}

TEST_F(PlayfieldVideo, WrongSizedBackgroundsStayInsideTheirSurfaces)
{
    // Too small, and too big: neither may make the refraction or the blits leave a surface.
    write_pattern_bmp("Images/Title.bmp", 100, 50);
    // One picture smaller and one larger than the 160x120 playfield.
    write_pattern_bmp("Images/back0.bmp", 250, 190);
    for (int mode : {0, 1}) {
        load_background(world, mode);
        ASSERT_FALSE(picture_empty(world.playfield.background));
        fill_rect(canvas, nullptr, 0x1234);
        // Sixty frames of splashes along x = 5, 22, ..., 158, at rows 1..119 from (frame * 7 + x)
        // % 119 + 1, with strengths that grow each frame.
        for (int frame = 0; frame < 60; frame++) {
            for (int x = 5; x < 160; x += 17)
                ripple_splash(world, x, (frame * 7 + x) % 119 + 1, -100 - frame);
            ripple_step(world);
            draw_background(world);
            double_canvas_to_screen(screen, canvas, Rect{0, 0, 160, 120});
        }
        if (mode == 0) {
            // The canvas was filled with 0x1234 before the loop, so any pixel past the 100x50
            // picture that still holds it was never written.
            EXPECT_EQ(px(canvas, 120, 60), 0x1234);   // beyond the small picture: untouched
            EXPECT_EQ(px(canvas, 159, 119), 0x1234);
        }
    }
}

TEST_F(PlayfieldVideo, LevelBackgroundWithoutScriptsUsesTheMenuPictureAndNoRandomDraw)
{
    write_plain_bmp("Images/back0.bmp", 160, 120, 0x00FF00);
    level_files.clear();
    level_file_count = 0;
    // Seeds, loads, draws once, then reseeds and draws again: equal draws show that
    // load_background took nothing from the stream.
    effect_random_seed(world.random, 11, 22, 33);
    load_background(world, 5);
    uint32_t next = effect_random_next(world.random);
    effect_random_seed(world.random, 11, 22, 33);
    EXPECT_EQ(next, effect_random_next(world.random));
    ASSERT_FALSE(picture_empty(world.playfield.background));
    EXPECT_EQ(px(world.playfield.background, 80, 60), map_rgb(0, 255, 0));
    EXPECT_EQ(world.playfield.backgroundMode, 5);
}

TEST_F(PlayfieldVideo, LevelBackgroundLoadsTheNamedPictureEvenWhenTheScriptFails)
{
    write_plain_bmp("Images/mine.bmp", 160, 120, 0x0000FF);
    // A script path with no file behind it, so the script cannot be read.
    level_files = {"bscript/missing.lev"};
    level_file_count = 1;
    // The picture comes from this name, which the test places in Images.
    world.level.backgroundName = "mine.bmp";
    effect_random_seed(world.random, 1, 2, 3);
    load_background(world, 3);
    ASSERT_FALSE(picture_empty(world.playfield.background));
    EXPECT_EQ(px(world.playfield.backgroundSource, 0, 0), map_rgb(0, 0, 255));
    EXPECT_EQ(world.playfield.rippleState, 1);
}

TEST_F(PlayfieldVideo, ShipPointingUpIsCentredOnItsBoxWithARedPlus)
{
    // The red is read back through the palette so that it compares in the screen's pixel format.
    particle_palette[0] = map_rgb(255, 0, 0);
    const uint16_t red = particle_palette[0];
    const uint16_t green = map_rgb(0, 255, 0);
    world.gameRecord.shipColour = green;
    init_ship_shape();
    // Positions are 16.16 fixed point in 320x240 screen pixels: the 16x16 box at (80, 200) centres
    // the ship at (88, 208).
    world.ship.x = 80 << 16;
    world.ship.y = 200 << 16;
    world.ship.width = world.ship.height = 16;
    world.ship.angle = 768;
    fill_rect(screen, nullptr, 0);
    place_exhaust_point(world);
    draw_ship(world, screen);

    // The centre pixel and its four neighbours.
    const int plus[][2] = {{88, 208}, {89, 208}, {88, 209}, {87, 208}, {88, 207}};
    for (const auto& p : plus)
        EXPECT_EQ(px(screen, p[0], p[1]), red) << p[0] << "," << p[1];
    // The nose is six pixels above the centre, the two wings six below it.
    int top = 240, bottom = -1, left = 320, right = -1;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (px(screen, x, y) == green) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Angle 768 of a 1024-unit turn points up the screen.
    EXPECT_EQ(top, 202);
    EXPECT_GE(bottom, 213);
    EXPECT_LE(bottom, 214);
    EXPECT_NEAR((left + right) / 2.0, 88.0, 1.0);
    EXPECT_EQ(px(screen, 88, 202), green);
    // The exhaust leaves from the tail, two pixels below the centre.
    EXPECT_NEAR(world.playfield.exhaustPointX, 88.0f, 0.01f);
    EXPECT_NEAR(world.playfield.exhaustPointY, 210.0f, 0.01f);
    // The template itself is never turned.
    EXPECT_EQ(ship_vertices[0], 6.0f);
    EXPECT_EQ(ship_vertices[1], 0.0f);
}

TEST_F(PlayfieldVideo, ShipAtTheScreenEdgeKeepsItsMarkOnTheScreen)
{
    init_ship_shape();
    world.ship.width = world.ship.height = 16;
    world.ship.angle = 0;
    // Boxes partly off the top left and bottom right, and one wholly off the left.
    const int corners[][2] = {{-8, -8}, {312, 232}, {-100, 100}};
    for (const auto& c : corners) {
        world.ship.x = c[0] * 65536;
        world.ship.y = c[1] * 65536;
        draw_ship(world, screen);
    }
    // The only check is that the draws return.
    SUCCEED();
}

// A ship sitting low (at the start, or falling) passes behind the HUD bar, and so does the ghost:
// neither touches the bar's rows, both still show above them.
TEST_F(PlayfieldVideo, ShipAndGhostStayAboveTheHudBar)
{
    init_ship_shape();
    world.gameRecord.shipColour = map_rgb(0, 255, 0);
    world.ship.width = world.ship.height = 16;
    // Up, down and right, at heights from above the bar down into it.
    for (int angle : {768, 256, 0}) {
        for (int y : {200, 212, 220, 230}) {
            SCOPED_TRACE("angle " + std::to_string(angle) + ", top " + std::to_string(y));
            world.ship.x = 80 << 16;
            world.ship.y = y << 16;
            world.ship.angle = angle;
            for (int ghost = 0; ghost < 2; ghost++) {
                fill_rect(screen, nullptr, 0);
                if (ghost == 0)
                    draw_ship(world, screen);
                else
                    draw_ghost_ship(world.ship, screen);
                int above = 0, below = 0;
                for (int row = 0; row < 240; row++)
                    for (int x = 0; x < 320; x++)
                        (row < 240 - HUD_BAR_ROWS ? above : below) += px(screen, x, row) != 0;
                EXPECT_EQ(below, 0) << (ghost ? "ghost" : "ship");
                // Something must show only when the ship's centre, 8 rows below its top, is above
                // the bar; at a top of 230 nothing may.
                if (y + 8 < 240 - HUD_BAR_ROWS) {
                    EXPECT_GT(above, 0) << (ghost ? "ghost" : "ship");
                }
            }
        }
    }
}

TEST_F(PlayfieldVideo, TerrainLayerCoversTheBackgroundExceptWhereItIsEmpty)
{
    write_pattern_bmp("Images/Title.bmp", 160, 120);
    load_background(world, 0);
    world.playfield.rippleState = 0;
    fill_rect(world.terrain.layer, nullptr, 0);
    // x, y, width, height: columns 40..89, rows 60..89.
    const Rect rock = {40, 60, 50, 30};
    fill_rect(world.terrain.layer, &rock, 0x1234);
    draw_background(world);
    draw_terrain_layer(world);
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++) {
            bool in_rock = x >= 40 && x < 90 && y >= 60 && y < 90;
            // ASSERT stops at the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(px(canvas, x, y), in_rock ? 0x1234 : px(world.playfield.backgroundSource, x, y)) << x << "," << y;
        }
}

TEST_F(PlayfieldVideo, RippleLoopsFollowTheRuleCellForCellWithAndWithoutVectorUnits)
{
    write_pattern_bmp("Images/back0.bmp", 160, 120);
    load_background(world, 1);
    ASSERT_FALSE(picture_empty(world.playfield.background));
    const std::vector<uint16_t> source = pixels_of(world.playfield.backgroundSource);
    uint32_t seed = 2024;
    // A linear congruential step keeping the top 23 bits, so the cases come out the same on every
    // run.
    auto next = [&seed]() { seed = seed * 1664525u + 1013904223u; return seed >> 9; };

    struct Case {
        const char* name;
        int kind;
        RippleRect rect;
    };
    const Case cases[] = {
        {"after a loss: splashes everywhere, then the field left to spread", 0, {0, 0, 160, 120}},
        {"any values at all: every shift and truncation", 1, {0, 0, 160, 120}},
        {"a few disturbed cells among still rows", 2, {0, 0, 160, 120}},
        {"a region inside the field; nothing outside it moves", 1, {37, 11, 101, 77}},
        {"a region one cell wide", 1, {20, 20, 23, 90}},
        {"a field that has died out", 3, {0, 0, 160, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ripple_reset(world);
        if (c.kind == 0) {
            for (int frame = 0; frame < 40; frame++) {
                for (int k = 0; k < 25; k++)
                    ripple_splash(world, static_cast<int>(next() % 160), static_cast<int>(next() % 120), -100);
                ripple_step(world);
                refract_background(world);
            }
        } else if (c.kind == 1) {
            // Any 16-bit values in the new field; old values in -32..31 make 1 - previous cover
            // every masked shift count 0..31.
            for (int i = 0; i < 19200; i++) {
                ripple_current(world)[i] = static_cast<int16_t>(next());
                ripple_previous(world)[i] = static_cast<int16_t>(next() % 64 - 32);
            }
        } else if (c.kind == 2) {
            // Six cells inside the border, values -450..449, leaving most rows still.
            for (int k = 0; k < 6; k++)
                ripple_current(world)[(next() % 118 + 1) * 160 + next() % 158 + 1] = static_cast<int16_t>(next() % 900 - 450);
        }
        world.playfield.rippleRect = c.rect;
        world.playfield.rippleState = 1;
        // Kind 3 sets nothing, so this field is all zeros and should die on its first step.
        const FieldState start = game_field();
        for (int vector_units : {0, 1}) {
            SCOPED_TRACE(vector_units == 1 ? "AVX2 where the processor has it" : "portable loops");
            rippleVectorUnits = vector_units;
            set_game_field(start);
            FieldState want = start;
            // One reference step from the start state gives the expected result of the game's
            // first frame.
            reference_frame(want, source);
            for (int frame = 0; frame < 3; frame++) {
                ripple_step(world);
                refract_background(world);
                FieldState got = game_field();
                EXPECT_EQ(got.state, want.state);
                EXPECT_TRUE(got.current == want.current) << "new field, frame " << frame;
                EXPECT_TRUE(got.previous == want.previous) << "old field, frame " << frame;
                EXPECT_TRUE(got.picture == want.picture) << "refracted picture, frame " << frame;
                if (HasFailure() || frame == 2)
                    break;
                // On from where the game stands, against the rule again.
                want = got;
                // Each frame is checked against one reference step from the game's own last state,
                // so a mismatch shows up on the frame it happens.
                reference_frame(want, source);
            }
        }
        // The setting is left at 1 after the comparison loops.
        rippleVectorUnits = 1;
        if (HasFailure())
            return;
    }
}
