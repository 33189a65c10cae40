// Tests of the vector shapes, the line drawing and the line clipper.
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "fixture.h"
#include "core/tables.h"
#include "render/shapes.h"
#include "render/surface.h"

namespace {

// A pixel buffer with a longer row than its width, so a line that ignored the pitch shows.
struct Canvas16 {
    static constexpr int W = 320, H = 240, PITCH = 333;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(PITCH * H, 0);
    PixelTarget target() { return {pixels.data(), PITCH, W, H}; }
    std::set<std::pair<int, int>> lit() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < PITCH; x++)
                if (pixels[y * PITCH + x] != 0)
                    out.insert({x, y});
        return out;
    }
};

using Points = std::set<std::pair<int, int>>;

class Shapes : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_world_constants();
    }
};

} // namespace

TEST_F(Shapes, LinesSetExactlyTheirBresenhamPixels)
{
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    };
    const Case cases[] = {
        {10, 10, 13, 11, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
        {13, 11, 10, 10, {{13, 11}, {12, 11}, {11, 10}, {10, 10}}},
        {10, 10, 10, 10, {{10, 10}}},
        {5, 5, 6, 9, {{5, 5}, {5, 6}, {6, 7}, {6, 8}, {6, 9}}},
        {0, 239, 2, 237, {{0, 239}, {1, 238}, {2, 237}}},
    };
    for (const Case& c : cases) {
        Canvas16 canvas;
        draw_line(c.x0, c.y0, c.x1, c.y1, 0xF800, canvas.target());
        EXPECT_EQ(canvas.lit(), c.expected) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

TEST_F(Shapes, UnclippedLineNeverWritesOutsideItsTarget)
{
    Canvas16 canvas;
    draw_line(-50, 120, 400, 120, 1, canvas.target());
    draw_line(100, -5, 100, 300, 1, canvas.target());
    Points lit = canvas.lit();
    EXPECT_EQ(lit.size(), 320u + 240u - 1u);
    for (const auto& p : lit)
        EXPECT_LT(p.first, Canvas16::W);
}

TEST_F(Shapes, ClipperKeepsMovesOrRejectsSegments)
{
    struct Case {
        int x0, y0, x1, y1;
        bool accepted;
        int cx0, cy0, cx1, cy1;
    };
    const Case cases[] = {
        {10, 20, 300, 200, true, 10, 20, 300, 200},      // inside: unchanged
        {-10, 50, 10, 50, true, 0, 50, 10, 50},          // across the left edge
        {-10, -10, -1, 300, false, 0, 0, 0, 0},          // wholly left of the screen
        {400, 10, 330, 200, false, 0, 0, 0, 0},          // wholly right of it
        {-10, -10, 330, 250, true, 3, 0, 316, 239},      // corner to corner: top and bottom edges
        {-100, -1, 100, 100, true, 0, 49, 100, 100},     // corner code that has to use the left edge
        {-10, 5, 5, -10, false, 0, 0, 0, 0},             // passes by the corner outside
        {160, -100, 160, 500, true, 160, 0, 160, 239},   // vertical, through the whole screen
    };
    for (const Case& c : cases) {
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        bool accepted = clip_line(x0, y0, x1, y1);
        EXPECT_EQ(accepted, c.accepted) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
        if (accepted && c.accepted) {
            EXPECT_EQ(x0, c.cx0);
            EXPECT_EQ(y0, c.cy0);
            EXPECT_EQ(x1, c.cx1);
            EXPECT_EQ(y1, c.cy1);
        }
    }
}

TEST_F(Shapes, ClippedLineFromFarAwayDrawsOnlyOnScreen)
{
    Canvas16 canvas;
    draw_clipped_line(-10, 50, 10, 50, 7, canvas.target());
    Points expected;
    for (int x = 0; x <= 10; x++)
        expected.insert({x, 50});
    EXPECT_EQ(canvas.lit(), expected);

    Canvas16 far;
    draw_clipped_line(-32768, -32768, 32767, 32767, 7, far.target());
    draw_clipped_line(-10, -10, -1, 300, 7, far.target());
    for (const auto& p : far.lit())
        EXPECT_LT(p.first, Canvas16::W);
}

TEST_F(Shapes, RotationTurnsClockwiseOnScreenAndSpinsBackAfterAFullTurn)
{
    // An outline with no symmetry, so a half turn cannot pass for a full one.
    float outline[8] = {8, 0, -3, 5, -2, -1, 1, -6};
    float start[8];
    std::copy(outline, outline + 8, start);
    VectorShape cursor = {1, 4, 100, 100, 0xFFFF, outline};

    for (int i = 0; i < 64; i++)
        ASSERT_EQ(rotate_shape(&cursor, 8), 1);
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(outline[i], -start[i], 0.05f) << i;
    for (int i = 0; i < 64; i++)
        rotate_shape(&cursor, 8);
    // The truncated tables lose a little length each step: a hundredth of a pixel per turn.
    for (int i = 0; i < 8; i++)
        EXPECT_NEAR(outline[i], start[i], 0.05f) << i;

    float nose[2] = {6, 0};
    VectorShape arrow = {1, 1, 0, 0, 0, nose};
    rotate_shape(&arrow, 256);   // a quarter turn: +x turns to +y, down the screen
    EXPECT_NEAR(nose[0], 0.0f, 1e-3f);
    EXPECT_NEAR(nose[1], 6.0f, 1e-3f);
    rotate_shape(&arrow, -256);  // a negative angle counts from a full turn
    EXPECT_NEAR(nose[0], 6.0f, 1e-3f);
    EXPECT_NEAR(nose[1], 0.0f, 1e-3f);

    EXPECT_EQ(move_shape(&arrow, 5, -7), 1);
    EXPECT_EQ(arrow.x, 5);
    EXPECT_EQ(arrow.y, -7);
    EXPECT_EQ(move_shape(nullptr, 1, 1), 0);
    EXPECT_EQ(rotate_shape(nullptr, 8), 0);
}

TEST_F(Shapes, ShapesAreDrawnClosedOnTheScreenUnlessInvisible)
{
    screen = make_picture(320, 240);

    float square[8] = {-5, -5, 5, -5, 5, 5, -5, 5};
    VectorShape shape = {0, 4, 50, 60, 0xFFFF, square};
    EXPECT_EQ(draw_shape(screen, &shape), 0);
    PixelTarget t = pixel_target(screen);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(t.pixels[y * t.pitch + x], 0);

    shape.visible = 1;
    EXPECT_EQ(draw_shape(screen, &shape), 1);
    t = pixel_target(screen);
    int lit = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (t.pixels[y * t.pitch + x] != 0) {
                lit++;
                bool on_edge = (x == 45 || x == 55 || y == 55 || y == 65) && x >= 45 && x <= 55 && y >= 55 &&
                               y <= 65;
                EXPECT_TRUE(on_edge) << x << "," << y;
            }
    EXPECT_EQ(lit, 40);   // all four sides, the closing one included

    // Half off the screen: clipped, not wrapped onto the other side.
    shape.x = 2;
    EXPECT_EQ(draw_shape(screen, &shape), 1);
    t = pixel_target(screen);
    EXPECT_EQ(t.pixels[60 * t.pitch + 319], 0);
    EXPECT_EQ(t.pixels[59 * t.pitch + 7], 0xFFFF);
    screen = Picture{};
}
