// Terrain sections from random rectangles: layout from the game stream, colours from the effect stream.
#include <gtest/gtest.h>

#include <memory>

#include "fixture.h"
#include "core/game_record.h"
#include "core/random.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "terrain/generate.h"
#include "terrain/level_script.h"
#include "shell/main_loop.h"

namespace {

// The two colours are distinct and non-zero, so every pixel can be classed as empty (0), outline
// or fill.
constexpr uint16_t EDGE = 0x7BEF;
constexpr uint16_t FILL = 0x39E7;

// Pixels are stored row by row, TERRAIN_WIDTH to a row; r is the row and x the column.
uint16_t at(const TerrainSection& s, int x, int r)
{
    return s.pixels[static_cast<size_t>(r * TERRAIN_WIDTH + x)];
}

// A fresh section with the colours in force set by hand, as before any level script.
std::unique_ptr<TerrainSection> empty_section()
{
    // A section starts all 0, the value that counts as empty space.
    auto s = std::make_unique<TerrainSection>();
    s->pixels.fill(0);
    return s;
}

// With backgroundMode 0 the tests expect the generator to draw with these two colours as set here,
// not with colours from a level script.
void plain_colours()
{
    world.playfield.backgroundMode = 0;
    world.terrain.edgeColour = EDGE;
    world.terrain.fillColour = FILL;
}

// The next game-stream number after the draws a generator made: equal numbers mean equal draws.
uint32_t stream_after(uint32_t seed, int rectangles_per_pass, int32_t n)
{
    // This rebuilds the game-stream draws a generator should make. There are two passes of
    // rectangles_per_pass rectangles each, and each rectangle takes four draws in order. The third
    // and fourth draws swap their upper limits between passes; for n = 1 the first pass uses 32
    // then 8, and the second 8 then 32. The test compares the next number in the stream
    // afterwards, which matches only if the generator made the same draws in the same order.
    game_random_seed(world.random, seed);
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < rectangles_per_pass; i++) {
            game_random_range(world.random, 0, 160);
            game_random_range(world.random, 0, 240);
            game_random_range(world.random, 2, pass == 0 ? 2 * n + 30 : 2 * n + 6);
            game_random_range(world.random, 2, pass == 0 ? 2 * n + 6 : 2 * n + 30);
        }
    return game_random_next(world.random);
}

}  // namespace

TEST(GenerateTest, FirstDenseSectionHasEdgesAndAnOpenStartBand)
{
    plain_colours();
    auto s = empty_section();
    // The section is pre-filled with 0x5555 so the test shows that rows 190 to 238 are cleared to
    // 0 by the generator and not just left untouched.
    s->pixels.fill(0x5555);
    game_random_seed(world.random, 4242);
    generate_dense_section(world, 1, *s);
    uint32_t next = game_random_next(world.random);
    EXPECT_EQ(next, stream_after(4242, 10, 1)) << "20 rectangles, four draws each, in order";
    for (int x = 0; x < TERRAIN_WIDTH; x++) {
        // The top row and the bottom row are outline colour across the full width.
        ASSERT_EQ(at(*s, x, 0), EDGE);
        ASSERT_EQ(at(*s, x, 239), EDGE);
        for (int r = 190; r <= 238; r++)
            ASSERT_EQ(at(*s, x, r), 0) << x << "," << r;
    }
    int solid = 0;
    // Rows 1 to 189 must contain at least one non-empty pixel.
    for (int r = 1; r < 190; r++)
        for (int x = 0; x < TERRAIN_WIDTH; x++)
            solid += at(*s, x, r) != 0;
    EXPECT_GT(solid, 0);
}

TEST(GenerateTest, PassSizesFollowTheModeAndSectionNumber)
{
    plain_colours();
    auto s = empty_section();
    struct Case {
        int32_t mode, n, per_pass;
    };
    // The cases give the number of rectangles per pass for each mode and section number. The cases
    // shown fit 10n for Classic and Arcade (1 gives 10, 5 gives 50, 30 gives 300) and 4n for
    // Adrenaline (1 gives 4, 20 gives 80).
    const Case cases[] = {
        {GAME_MODE_CLASSIC, 1, 10}, {GAME_MODE_ARCADE, 5, 50}, {GAME_MODE_ADRENALINE, 1, 4}, {GAME_MODE_ADRENALINE, 20, 80},
        {GAME_MODE_CLASSIC, 30, 300},
    };
    for (const Case& c : cases) {
        world.gameRecord.gameMode = c.mode;
        game_random_seed(world.random, 77);
        generate_section_for_mode(world, c.n, *s);
        uint32_t next = game_random_next(world.random);
        EXPECT_EQ(next, stream_after(77, c.per_pass, c.n)) << "mode " << c.mode << " section " << c.n;
        // Whatever the mode, the bottom row is outline.
        EXPECT_EQ(at(*s, 5, 239), EDGE);
    }
}

TEST(GenerateTest, UnknownModeLeavesTheSectionAlone)
{
    plain_colours();
    auto s = empty_section();
    s->pixels.fill(0x4321);
    // Mode 7 is none of the three modes. Zero rectangles per pass in stream_after means no draws,
    // so the next number must be the first one after seeding.
    world.gameRecord.gameMode = 7;
    game_random_seed(world.random, 5);
    generate_section_for_mode(world, 3, *s);
    uint32_t next = game_random_next(world.random);
    EXPECT_EQ(next, stream_after(5, 0, 3));
    for (uint16_t v : s->pixels)
        ASSERT_EQ(v, 0x4321);
}

TEST(GenerateTest, RectanglesAreClippedNeverWrapped)
{
    plain_colours();
    struct Case {
        int x, y, w, h;
    };
    const Case cases[] = {
        {150, 10, 30, 5},    // right edge: open on the right
        {20, 236, 6, 10},    // bottom edge: open at the bottom, nothing past the last row
        {159, 239, 40, 40},  // one pixel, the corner
        {160, 240, 9, 9},    // wholly outside
        {40, 50, 2, 7},      // two wide: outline only
        {40, 50, 9, 2},      // two high: outline only
    };
    // Each rectangle is drawn on a fresh empty section. The outline is worked out from the
    // unclipped rectangle, so a side cut off at the right or bottom edge gets no outline there.
    // For example, {150,10,30,5} would reach x 179, so column 159 holds fill, not outline.
    // {159,239,40,40} leaves only its top-left corner pixel, which is outline. With a width or
    // height of 2, every pixel lies on the outline.
    for (const Case& c : cases) {
        auto s = empty_section();
        draw_terrain_rectangle(world, *s, c.x, c.y, c.w, c.h);
        for (int r = 0; r < TERRAIN_ROWS; r++)
            for (int x = 0; x < TERRAIN_WIDTH; x++) {
                bool inside = x >= c.x && x < c.x + c.w && r >= c.y && r < c.y + c.h;
                bool outline = x == c.x || x == c.x + c.w - 1 || r == c.y || r == c.y + c.h - 1;
                uint16_t want = !inside ? 0 : outline ? EDGE : FILL;
                ASSERT_EQ(at(*s, x, r), want) << "rect " << c.x << "," << c.y << " " << c.w << "x" << c.h << " at "
                                              << x << "," << r;
            }
    }
}

TEST(GenerateTest, RightEdgeRectangleHasNoRightOutline)
{
    plain_colours();
    auto s = empty_section();
    draw_terrain_rectangle(world, *s, 150, 10, 30, 5);
    EXPECT_EQ(at(*s, 150, 12), EDGE);
    for (int x = 151; x < 160; x++)
        EXPECT_EQ(at(*s, x, 12), FILL) << x;
    // Row 12 of the rectangle would run 20 pixels past x 159. Written straight through the flat
    // array, those pixels would land on columns 0 to 19 of row 13.
    for (int x = 0; x < 20; x++)
        EXPECT_EQ(at(*s, x, 13), 0) << "wrapped into the next row at " << x;
}

TEST(GenerateTest, LaterRectanglesOverwriteEarlierOnes)
{
    plain_colours();
    auto s = empty_section();
    draw_terrain_rectangle(world, *s, 10, 10, 20, 20);
    draw_terrain_rectangle(world, *s, 15, 15, 5, 5);
    // The later 5×5 rectangle covers x 15 to 19. Its outline at x 15 and x 19 replaces the earlier
    // fill, while x 17 stays fill.
    EXPECT_EQ(at(*s, 15, 17), EDGE);   // the outline of the later one cuts through the fill
    EXPECT_EQ(at(*s, 17, 17), FILL);
    EXPECT_EQ(at(*s, 19, 17), EDGE);
}

class GenerateScriptTest : public GameTest {};

TEST_F(GenerateScriptTest, SameSeedGivesTheSameLayoutWhateverTheColours)
{
    world.playfield.backgroundMode = 2;
    // The lambda turns a section into a pattern of 0, 1 and 2, so two sections can be compared by
    // layout alone. The game seed is always 31337, and only the effect seeds and the colours
    // change between calls.
    auto shape_of = [](uint32_t effect_seed, uint16_t edge, uint16_t fill) {
        world.level.pairCount = 1;
        world.level.edgeColours.assign(1, edge);
        world.level.fillColours.assign(1, fill);
        world.level.shipColourCount = 1;
        world.level.shipColours.assign(1, 0xFFE0);
        effect_random_seed(world.random, effect_seed, 2 * effect_seed, 3 * effect_seed);
        game_random_seed(world.random, 31337);
        auto s = empty_section();
        generate_dense_section(world, 6, *s);
        std::vector<int> shape;
        for (uint16_t v : s->pixels)
            shape.push_back(v == 0 ? 0 : v == edge ? 1 : 2);
        // With a single pair, whatever the effect stream draws can only pick index 0, so the
        // colours in force become the given ones.
        EXPECT_EQ(world.terrain.edgeColour, edge);
        EXPECT_EQ(world.terrain.fillColour, fill);
        return shape;
    };
    std::vector<int> a = shape_of(1000, 0x1111, 0x2222);
    std::vector<int> b = shape_of(777777, 0xF800, 0x07E0);
    EXPECT_EQ(a, b);
}

TEST_F(GenerateScriptTest, ColoursComeFromTheScriptThroughTheEffectStream)
{
    world.playfield.backgroundMode = 2;
    world.level.pairCount = 3;
    world.level.edgeColours = {0x0101, 0x0202, 0x0303};
    world.level.fillColours = {0x1010, 0x2020, 0x3030};
    world.level.shipColourCount = 2;
    world.level.shipColours = {0xAAAA, 0xBBBB};
    effect_random_seed(world.random, 12345, 24690, 37035);
    // These are the same three effect draws the generator is expected to make, in this order: the
    // pair index from 0 to 2, the exhaust group from 0 to 7, and the ship colour index from 0 to
    // 1. Reseeding then hands the generator the same sequence.
    int32_t p = effect_random_range(world.random, 0, 2);
    int32_t group = effect_random_range(world.random, 0, 7);
    int32_t c = effect_random_range(world.random, 0, 1);
    effect_random_seed(world.random, 12345, 24690, 37035);
    auto s = empty_section();
    generate_dense_section(world, 2, *s);
    EXPECT_EQ(world.terrain.edgeColour, world.level.edgeColours[p]);
    EXPECT_EQ(world.terrain.fillColour, world.level.fillColours[p]);
    EXPECT_EQ(world.gameRecord.exhaustColourGroup, group);
    EXPECT_EQ(world.gameRecord.shipColour, world.level.shipColours[c]);
    EXPECT_EQ(at(*s, 0, 0), world.level.edgeColours[p]);
}

TEST_F(GenerateScriptTest, NoColourListsKeepTheColoursInForce)
{
    world.playfield.backgroundMode = 2;
    world.level.pairCount = 0;
    world.level.edgeColours.clear();
    world.level.fillColours.clear();
    world.level.shipColourCount = 0;
    world.level.shipColours.clear();
    world.terrain.edgeColour = EDGE;
    world.terrain.fillColour = FILL;
    effect_random_seed(world.random, 99, 198, 297);
    // With every list empty, the next effect number after generating must equal the first after
    // seeding. That shows the generator made no effect draw at all.
    uint32_t effect_next = effect_random_next(world.random);
    effect_random_seed(world.random, 99, 198, 297);
    auto s = empty_section();
    generate_dense_section(world, 2, *s);
    EXPECT_EQ(effect_random_next(world.random), effect_next) << "no draw from an empty list";
    EXPECT_EQ(world.terrain.edgeColour, EDGE);
    EXPECT_EQ(at(*s, 3, 239), EDGE);
}

TEST_F(GenerateScriptTest, BlackOutlinesAreEmptySpace)
{
    world.playfield.backgroundMode = 2;
    world.level.pairCount = 1;
    world.level.edgeColours.assign(1, map_rgb(0, 0, 0));
    world.level.fillColours.assign(1, map_rgb(255, 255, 255));
    world.level.shipColourCount = 1;
    world.level.shipColours.assign(1, map_rgb(255, 255, 0));
    auto s = empty_section();
    game_random_seed(world.random, 8);
    generate_dense_section(world, 3, *s);
    // Black maps to 0, the empty value, so even the top row, which is drawn as outline, reads as
    // empty.
    EXPECT_EQ(world.terrain.edgeColour, 0);
    EXPECT_EQ(at(*s, 10, 0), 0);
}
