// The presenter: where the picture lands, the window's size, and sharp pixels in the display's colours.
#include <cstdint>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/random.h"
#include "platform/display.h"
#include "render/surface.h"
#include "shell/main_loop.h"

namespace {

uint32_t pixel_at(const PixelBuffer& s, int x, int y)
{
    const uint8_t* p = s.pixels + y * s.pitch + x * s.layout.bytesPerPixel;
    switch (s.layout.bytesPerPixel) {
    case 2:
        return *reinterpret_cast<const uint16_t*>(p);
    case 3:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    default:
        return *reinterpret_cast<const uint32_t*>(p);
    }
}

uint16_t pixel_at(const Picture& s, int x, int y)
{
    return picture_row(s, y)[x];
}

// Display pixels of a layout, held by the test.
struct Pixels {
    std::vector<uint8_t> bytes;
    PixelBuffer buffer;
};

Pixels make_pixels(int w, int h, int bits, uint32_t r, uint32_t g, uint32_t b)
{
    Pixels p;
    const int bytes = (bits + 7) / 8;
    const int pitch = (w * bytes + 3) / 4 * 4;
    p.bytes.assign(static_cast<size_t>(pitch) * h, 0);
    p.buffer = PixelBuffer{p.bytes.data(), w, h, pitch, PixelLayout{bytes, r, g, b}};
    return p;
}

const PixelLayout GAME_LAYOUT = {2, 0xF800, 0x07E0, 0x001F};

// A 320 x 240 picture in the game's format with every pixel different from its neighbours and
// values spread over all of 0..65535.
Picture test_picture()
{
    Picture s = make_picture(320, 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            picture_row(s, y)[x] = static_cast<uint16_t>((x * 40503u + y * 7919u) ^ (y << 9));
    return s;
}

TEST(Rect, LargestWholeMultipleCentredOrTheHeightFilled)
{
    struct Case {
        int w, h;
        int32_t scale;
        Rect expected;
    };
    const Case cases[] = {
        {1920, 1080, SCALE_AUTO, {320, 60, 1280, 960}},   // 4x on 1080p
        {1920, 1080, 3, {320, 60, 1280, 960}},            // a number only sizes the window
        {1920, 1080, SCALE_FILL, {240, 0, 1440, 1080}},
        {2560, 1440, SCALE_AUTO, {320, 0, 1920, 1440}},   // 6x fills the height exactly
        {1280, 1024, SCALE_AUTO, {0, 32, 1280, 960}},
        {960, 720, SCALE_AUTO, {0, 0, 960, 720}},         // the 3x window
        {1000, 800, SCALE_AUTO, {20, 40, 960, 720}},      // a window resized by hand
        {320, 240, SCALE_AUTO, {0, 0, 320, 240}},
        {639, 479, SCALE_AUTO, {159, 119, 320, 240}},
        {200, 150, SCALE_AUTO, {0, 0, 200, 150}},         // smaller than the picture: fitted, aspect kept
        {1000, 1000, SCALE_FILL, {0, 125, 1000, 750}},    // narrow: the width decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " scale " + std::to_string(c.scale));
        const Rect r = picture_rect(c.w, c.h, c.scale);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST(WindowScale, RoomForTheFrameUnlessANumberIsAsked)
{
    struct Case {
        int32_t scale;
        int desktop_w, desktop_h;
        int32_t expected;
    };
    const Case cases[] = {
        {SCALE_AUTO, 1920, 1080, 3}, {SCALE_FILL, 1920, 1080, 3}, {SCALE_AUTO, 2560, 1440, 5},
        {SCALE_AUTO, 1366, 768, 2},  {SCALE_AUTO, 3840, 2160, 7}, {SCALE_AUTO, 640, 480, 1},
        {SCALE_AUTO, 320, 240, 1},   {3, 1920, 1080, 3},          {4, 1920, 1080, 4},
        {9, 1920, 1080, 4},          // never larger than the desktop
        {SCALE_AUTO, 0, 0, 1},       {5, 0, 0, 5},                // a driver that cannot tell the desktop's size
    };
    for (const Case& c : cases)
        EXPECT_EQ(window_scale(c.scale, c.desktop_w, c.desktop_h), c.expected)
            << "scale " << c.scale << " on " << c.desktop_w << "x" << c.desktop_h;
}

TEST(DisplayPixel, DisplayColoursAreTheGamesRgbWhiteStaysWhite)
{
    const PixelLayout xrgb = {4, 0xFF0000, 0xFF00, 0xFF};
    EXPECT_EQ(display_pixel(0xFFFF, xrgb), 0xFFFFFFu);
    EXPECT_EQ(display_pixel(0x0000, xrgb), 0u);
    EXPECT_EQ(display_pixel(0xF800, xrgb), 0xFF0000u);
    EXPECT_EQ(display_pixel(0x0821, xrgb), 0x080408u);   // one step of each: 5, 6 and 5 bits widened
    // The game's own layout on the display changes nothing, for every value.
    for (uint32_t p = 0; p < 65536; p++)
        ASSERT_EQ(display_pixel(static_cast<uint16_t>(p), GAME_LAYOUT), p);
}

TEST(Scaler, EveryGamePixelBecomesABlockOfItsOwnColour)
{
    struct Case {
        const char* name;
        int bits;
        uint32_t r, g, b;
        int w, h;
        Rect rect;
    };
    const Case cases[] = {
        {"4x on 1080p, 32-bit", 32, 0xFF0000, 0xFF00, 0xFF, 1920, 1080, {320, 60, 1280, 960}},
        {"3x window, 16-bit", 16, 0xF800, 0x07E0, 0x001F, 960, 720, {0, 0, 960, 720}},
        {"2x, 24-bit", 24, 0xFF0000, 0xFF00, 0xFF, 700, 500, {30, 10, 640, 480}},
        {"1x, 15-bit", 15, 0x7C00, 0x03E0, 0x001F, 320, 240, {0, 0, 320, 240}},
        {"fill, 32-bit BGR", 32, 0xFF, 0xFF00, 0xFF0000, 1920, 1080, {240, 0, 1440, 1080}},
        {"shrunk window", 32, 0xFF0000, 0xFF00, 0xFF, 200, 150, {0, 0, 200, 150}},
    };
    const Picture game = test_picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels pixels = make_pixels(c.w, c.h, c.bits, c.r, c.g, c.b);
        const PixelBuffer& d = pixels.buffer;
        const uint32_t untouched = display_pixel(rgb565(8, 4, 24), d.layout);
        fill_pixels(d, untouched);
        scale_picture(game, d, c.rect);
        int wrong = 0, outside = 0;
        for (int y = 0; y < c.h; y++) {
            for (int x = 0; x < c.w; x++) {
                const uint32_t got = pixel_at(d, x, y);
                const int px = x - c.rect.x, py = y - c.rect.y;
                if (px < 0 || py < 0 || px >= c.rect.w || py >= c.rect.h) {
                    outside += got != untouched;
                    continue;
                }
                // The source pixel under the display pixel's centre.
                const int sx = (2 * px + 1) * 320 / (2 * c.rect.w), sy = (2 * py + 1) * 240 / (2 * c.rect.h);
                wrong += got != display_pixel(pixel_at(game, sx, sy), d.layout);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(outside, 0) << "the borders are not the scaler's to paint";
    }
}

// The game pixels a line of display pixels shows, in order, each with how many display pixels it got.
std::vector<std::pair<int, int>> runs(const PixelBuffer& d, bool across)
{
    std::vector<std::pair<int, int>> r;
    const int n = across ? d.width : d.height;
    for (int i = 0; i < n; i++) {
        const int v = static_cast<int>(across ? pixel_at(d, i, 0) : pixel_at(d, 0, i));
        if (!r.empty() && r.back().first == v)
            r.back().second++;
        else
            r.push_back({v, 1});
    }
    return r;
}

TEST(Scaler, FillShowsEveryGameColumnAndRowInFourOrFiveDisplayPixels)
{
    // 1440 / 320 = 1080 / 240 = 4.5: a sharp picture gives each game pixel 4 or 5 display pixels, in order.
    for (bool across : {true, false}) {
        SCOPED_TRACE(across ? "columns" : "rows");
        Picture game = make_picture(320, 240);
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                picture_row(game, y)[x] = static_cast<uint16_t>(across ? x : y);
        Pixels pixels = make_pixels(1440, 1080, 16, 0xF800, 0x07E0, 0x001F);
        const PixelBuffer& d = pixels.buffer;
        scale_picture(game, d, picture_rect(1440, 1080, SCALE_FILL));
        const std::vector<std::pair<int, int>> r = runs(d, across);
        ASSERT_EQ(r.size(), across ? 320u : 240u);
        for (size_t i = 0; i < r.size(); i++) {
            EXPECT_EQ(r[i].first, static_cast<int>(i));
            EXPECT_TRUE(r[i].second == 4 || r[i].second == 5) << "game pixel " << i << " shown " << r[i].second << " times";
        }
    }
}

TEST(Scaler, APictureReachingPastTheDisplayIsClippedToIt)
{
    const Picture game = test_picture();
    Pixels pixels = make_pixels(300, 200, 32, 0xFF0000, 0xFF00, 0xFF);
    const PixelBuffer& d = pixels.buffer;
    // 2x, shifted up and left by 50: game pixel (25 + i / 2, 25 + j / 2) lands on display pixel (i, j).
    scale_picture(game, d, Rect{-50, -50, 640, 480});
    int wrong = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 300; x++)
            wrong += pixel_at(d, x, y) != display_pixel(pixel_at(game, 25 + x / 2, 25 + y / 2), d.layout);
    EXPECT_EQ(wrong, 0);
}

// The real start-up, with the presenter switched on as it is on a desktop.
class Presenter : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        desktopWidth = 1920;
        desktopHeight = 1080;
        presentToDisplay = 1;
        ASSERT_EQ(open_display(DisplayChoice{1, SCALE_AUTO}), 0);
    }
    // Every display pixel against the game's picture: 4x4 blocks in the middle, black around.
    int mismatches()
    {
        int wrong = 0;
        const Rect r = displayPicture;
        const PixelBuffer display = display_pixels();
        for (int y = 0; y < display.height; y++) {
            for (int x = 0; x < display.width; x++) {
                const bool inside = x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
                const int sx = (2 * (x - r.x) + 1) * 320 / (2 * r.w), sy = (2 * (y - r.y) + 1) * 240 / (2 * r.h);
                const uint32_t expected = inside ? display_pixel(pixel_at(screen, sx, sy), display.layout) : 0;
                wrong += pixel_at(display, x, y) != expected;
            }
        }
        return wrong;
    }
};

TEST_F(Presenter, FullScreenShowsTheFrameAtFourTimesCentredOnBlack)
{
    ASSERT_EQ(display_pixels().width, 1920);
    ASSERT_EQ(display_pixels().height, 1080);
    fill_pixels(display_pixels(), display_pixel(rgb565(200, 100, 50), display_pixels().layout));   // whatever was there before
    run_frames(3);
    present_frame(screen);
    EXPECT_EQ(displayPicture.x, 320);
    EXPECT_EQ(displayPicture.w, 1280);
    EXPECT_EQ(mismatches(), 0);
}

TEST_F(Presenter, SwitchingAndResizingRescaleAndKeepTheGameAsItIs)
{
    run_frames(2);
    game_random_seed(world.random, 99);
    const uint32_t stream_next = game_random_next(world.random);
    game_random_seed(world.random, 99);

    toggle_fullscreen();
    EXPECT_EQ(displayChoice.fullscreen, 0);
    EXPECT_EQ(display_pixels().width, 960);   // 3x: room left for the window's frame
    EXPECT_EQ(display_pixels().height, 720);
    present_frame(screen);
    EXPECT_EQ(mismatches(), 0);

    display_resized(1000, 800);
    EXPECT_EQ(display_pixels().width, 1000);
    EXPECT_EQ(displayChoice.scale, 3);
    EXPECT_EQ(displayPicture.x, 20);
    EXPECT_EQ(displayPicture.y, 40);
    present_frame(screen);
    EXPECT_EQ(mismatches(), 0);

    display_resized(700, 500);
    EXPECT_EQ(displayChoice.scale, 2);   // the window's new size is the one it opens at next time
    present_frame(screen);
    EXPECT_EQ(mismatches(), 0);

    toggle_fullscreen();
    EXPECT_EQ(displayChoice.fullscreen, 1);
    EXPECT_EQ(display_pixels().width, 1920);
    present_frame(screen);
    EXPECT_EQ(mismatches(), 0);

    display_resized(800, 600);   // a full screen is not resized by the window system
    EXPECT_EQ(display_pixels().width, 1920);

    // None of it touched the game.
    EXPECT_EQ(game_random_next(world.random), stream_next);
}

TEST_F(Presenter, FillTakesTheWholeHeight)
{
    ASSERT_EQ(open_display(DisplayChoice{1, SCALE_FILL}), 0);
    run_frames(1);
    present_frame(screen);
    EXPECT_EQ(displayPicture.x, 240);
    EXPECT_EQ(displayPicture.h, 1080);
    EXPECT_EQ(mismatches(), 0);
}

}  // namespace
