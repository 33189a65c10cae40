// The landscape window, scrolling with its height, score and level bonus, and the collision query.
#include <utility>
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "render/surface.h"
#include "terrain/terrain.h"
#include "shell/main_loop.h"

namespace {

// Reads through picture_row, so the layer's own pitch is respected.
uint16_t layer_pixel(int x, int y)
{
    return picture_row(world.terrain.layer, y)[x];
}

// Collects the 120 rows of one layer column, top first, for comparing the picture before and after
// a scroll.
std::vector<uint16_t> layer_column(int x)
{
    std::vector<uint16_t> column;
    for (int y = 0; y < 120; y++)
        column.push_back(layer_pixel(x, y));
    return column;
}

// Every pixel names its section and row, so the window shows exactly which rows it took.
constexpr uint16_t CURRENT_TAG = 0x1000;
constexpr uint16_t NEXT_TAG = 0x2000;

void tag_sections()
{
    for (int r = 0; r < TERRAIN_ROWS; r++)
        for (int x = 0; x < TERRAIN_WIDTH; x++) {
            // With fewer than 0x1000 rows per section, the two tag ranges cannot overlap. For
            // example, the current section's row 239 holds 0x10EF.
            current_section(world).pixels[r * TERRAIN_WIDTH + x] = static_cast<uint16_t>(CURRENT_TAG + r);
            next_section(world).pixels[r * TERRAIN_WIDTH + x] = static_cast<uint16_t>(NEXT_TAG + r);
        }
}

class TerrainTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The layer must exist before anything is scrolled into it.
        ASSERT_FALSE(picture_empty(world.terrain.layer));
        // No generator for this mode: the tagged sections stay as they are, even across an exchange.
        world.gameRecord.gameMode = 0;
        terrain_start(world, 1);
        world.screen.screenState = SCREEN_TITLE;
        // With the request cleared, a step leaves the position where it is.
        world.counters.scrollRequest = 0;
        // The tags are written after terrain_start, so the start cannot overwrite them.
        tag_sections();
    }

    void scroll_rows(int n)
    {
        // Each step clears the request, as ScrollingCountsHeightAndScore checks, so it is set
        // again before every step to move exactly n rows.
        for (int i = 0; i < n; i++) {
            world.counters.scrollRequest = 1;
            terrain_scroll_step(world);
        }
    }
};

}  // namespace

TEST_F(TerrainTest, LayerIsEmptyRightAfterTheStart)
{
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            ASSERT_EQ(layer_pixel(x, y), 0) << x << "," << y;
    // Nothing is copied into the layer until a step runs. This step has no request, so it fills
    // the window without moving and shows current rows 120 to 239.
    terrain_scroll_step(world);
    EXPECT_EQ(layer_pixel(0, 0), CURRENT_TAG + 120);
    EXPECT_EQ(layer_pixel(159, 119), CURRENT_TAG + 239);
    EXPECT_EQ(world.terrain.scrollPosition, 0);
}

TEST_F(TerrainTest, WindowShowsTheRowsOfItsScrollPosition)
{
    struct Case {
        int rows_to_scroll;   // from the previous case
        int position;
        int layer_row;
        uint16_t shows;
    };
    // At position p, layer row r shows section row 120 - p + r, taken from the next section's row
    // 240 plus that value when it is negative. At p = 239, row 0 shows next row 121 and row 119
    // shows current row 0.
    const Case cases[] = {
        {0, 0, 0, CURRENT_TAG + 120},
        {0, 0, 119, CURRENT_TAG + 239},
        {120, 120, 0, CURRENT_TAG + 0},
        {0, 120, 119, CURRENT_TAG + 119},
        {119, 239, 0, NEXT_TAG + 121},
        {0, 239, 118, NEXT_TAG + 239},
        {0, 239, 119, CURRENT_TAG + 0},
        // The exchange: the old next section is now the current one.
        {1, 0, 0, NEXT_TAG + 120},
        {0, 0, 119, NEXT_TAG + 239},
    };
    // A step without a request fills the window before the first case.
    terrain_scroll_step(world);
    for (const Case& c : cases) {
        scroll_rows(c.rows_to_scroll);
        ASSERT_EQ(world.terrain.scrollPosition, c.position);
        for (int x : {0, 1, 80, 159}) {
            EXPECT_EQ(layer_pixel(x, c.layer_row), c.shows) << "position " << c.position << " row " << c.layer_row;
            // terrain_pixel_at must name the same section pixel that the window shows.
            EXPECT_EQ(terrain_pixel_at(world, x, c.layer_row), c.shows) << "position " << c.position << " row " << c.layer_row;
        }
    }
}

TEST_F(TerrainTest, ExchangeMovesThePictureByExactlyOneRow)
{
    // 239 rows leaves the position one short of the exchange.
    scroll_rows(239);
    std::vector<uint16_t> before = layer_column(37);
    const TerrainSection* old_next = &next_section(world);
    const int32_t counter = world.terrain.sectionCounter;
    scroll_rows(1);
    std::vector<uint16_t> after = layer_column(37);
    EXPECT_EQ(world.terrain.scrollPosition, 0);
    EXPECT_EQ(&current_section(world), old_next);
    EXPECT_EQ(world.terrain.sectionCounter, counter + 1);
    // After the exchange, each layer row holds what the row above held before, so the picture
    // moves down by one row with no jump at the section boundary.
    for (int y = 0; y + 1 < 120; y++)
        ASSERT_EQ(after[y + 1], before[y]) << "layer row " << y;
}

TEST_F(TerrainTest, ScrollingCountsHeightAndScore)
{
    world.gameRecord.height = 10;
    world.gameRecord.score = 100;
    world.gameRecord.level = 3;
    scroll_rows(5);
    terrain_scroll_step(world);   // no request: nothing moves
    // Five rows add 5 to the height and 5 × level 3 = 15 to the score. The step without a request
    // adds nothing.
    EXPECT_EQ(world.gameRecord.height, 15);
    EXPECT_EQ(world.gameRecord.score, 115);
    EXPECT_EQ(world.terrain.scrollPosition, 5);
    EXPECT_EQ(world.counters.scrollRequest, 0);
}

TEST_F(TerrainTest, LevelBonusOncePerSectionAndOnlyInPlay)
{
    struct Case {
        int32_t state;
        int32_t level, time_left;
        int32_t level_after, score_after, time_after;
    };
    // Level 3 with 50 left pays the row's 3, then level 4 × 50 = 200. The time rises by 60, capped
    // at 99: 20 becomes 80, while 50 and 80 both become 99.
    const Case cases[] = {
        // The score of the row itself (old level), then the new level times the time before the cap.
        {SCREEN_PLAYING, 3, 50, 4, 3 + 200, 99},
        {SCREEN_PLAYING, 1, 20, 2, 1 + 40, 80},
        {SCREEN_PLAYING, 2, 80, 3, 2 + 240, 99},
        {SCREEN_SHIP_LOST, 3, 50, 3, 3, 50},
        {SCREEN_GAME_OVER, 3, 50, 3, 3, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Restarting puts the position back to 0, so every case crosses the same boundary at row
        // 180.
        terrain_start(world, 1);
        world.screen.screenState = c.state;
        world.gameRecord.level = c.level;
        world.gameRecord.timeLeft = c.time_left;
        scroll_rows(179);
        // Clearing the score just before the 180th row leaves only that row's score and the bonus.
        world.gameRecord.score = 0;
        scroll_rows(1);
        EXPECT_EQ(world.gameRecord.level, c.level_after);
        EXPECT_EQ(world.gameRecord.score, c.score_after);
        EXPECT_EQ(world.gameRecord.timeLeft, c.time_after);
        // Hovering at row 180 pays nothing more.
        for (int i = 0; i < 5; i++)
            terrain_scroll_step(world);
        EXPECT_EQ(world.gameRecord.level, c.level_after);
        EXPECT_EQ(world.gameRecord.score, c.score_after);
    }
}

TEST_F(TerrainTest, EachSectionPaysItsBonusOnce)
{
    world.screen.screenState = SCREEN_PLAYING;
    world.gameRecord.level = 1;
    world.gameRecord.timeLeft = 10;
    // Three whole sections of 240 rows pay one bonus each, taking the level from 1 to 4.
    scroll_rows(240 * 3);
    EXPECT_EQ(world.gameRecord.level, 4);
}

TEST_F(TerrainTest, ShipCollidesWithTheCentrePixelUntilItIsEroded)
{
    terrain_scroll_step(world);
    current_section(world).pixels.fill(0);
    // With both sections cleared, only the pixel written below can collide.
    next_section(world).pixels.fill(0);
    world.ship.width = 16;
    world.ship.height = 16;
    world.ship.x = 72 << 16;    // centre 80 on the screen, canvas column 40
    world.ship.y = 112 << 16;   // centre 120, canvas row 60
    EXPECT_EQ(ship_touches_terrain(world), 0);
    terrain_pixel_at(world, 40, 60) = 0x1234;
    // At position 0, layer row 60 is current section row 60 + 120 = 180.
    EXPECT_EQ(current_section(world).pixels[(60 + 120) * TERRAIN_WIDTH + 40], 0x1234);
    EXPECT_EQ(ship_touches_terrain(world), 1);
    terrain_pixel_at(world, 40, 60) = 0;
    EXPECT_EQ(ship_touches_terrain(world), 0);
}

TEST_F(TerrainTest, ShipCentreOffThePlayfieldTouchesNothing)
{
    current_section(world).pixels.fill(0x1111);
    next_section(world).pixels.fill(0x1111);
    world.ship.width = 16;
    world.ship.height = 16;
    struct Case {
        int x, y;
        int touches;
    };
    // The centres are the position plus 8. -32 and 338 lie left and right of the 320-wide screen,
    // and -32 and 268 lie above and below its 240 rows. Only (100,100), centred at 108, is inside
    // and hits the filled terrain.
    const Case cases[] = {{-40, 100, 0}, {330, 100, 0}, {100, -40, 0}, {100, 260, 0}, {100, 100, 1}};
    for (const Case& c : cases) {
        // Positions are 16.16 fixed point, so whole pixels are multiplied by 65536.
        world.ship.x = c.x * 65536;
        world.ship.y = c.y * 65536;
        EXPECT_EQ(ship_touches_terrain(world), c.touches) << c.x << "," << c.y;
    }
}

TEST_F(TerrainTest, WindowCopyFollowsTheLayersOwnPitch)
{
    // A layer whose rows are longer than 160 pixels: each row must start at its pitch, not at 320 bytes.
    Picture wide = make_picture(171, 120);
    ASSERT_GT(wide.pitch, 160);
    fill_rect(wide, nullptr, 0xABCD);
    // The second swap, at the end, gives the fixture its own layer back before TearDown.
    std::swap(world.terrain.layer, wide);
    scroll_rows(200);
    for (int y : {0, 1, 39, 40, 119}) {
        EXPECT_EQ(layer_pixel(0, y), terrain_pixel_at(world, 0, y)) << y;
        EXPECT_EQ(layer_pixel(159, y), terrain_pixel_at(world, 159, y)) << y;
        // Column 160 lies past the window's 160 columns, so it must keep the fill.
        EXPECT_EQ(layer_pixel(160, y), 0xABCD) << "written past the row at " << y;
    }
    std::swap(world.terrain.layer, wide);
}
