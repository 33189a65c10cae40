// Tests of the surfaces, the doubling copy, the blended blit, images and the font.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "fixture.h"
#include "core/tables.h"
#include "core/world.h"
#include "platform/image_file.h"
#include "platform/text.h"
#include "render/hud.h"
#include "render/surface.h"
#include "shell/main_loop.h"

namespace {

// The 320x240 RGB565 screen and the playfield pictures, in an empty temp dir.
class SurfaceVideo : public ::testing::Test {
protected:
    // Each test starts from dummy drivers, a fresh temporary working directory and the world
    // constants, then creates the screen and playfield surfaces, so no picture or file carries
    // over from an earlier test.
    void SetUp() override
    {
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>(false);
        set_world_constants();
        create_screen();
        create_surfaces();
    }
    void TearDown() override
    {
        // The surfaces and the font are released before work.reset() removes the temporary
        // directory; the font is closed even in tests that never open it.
        free_surfaces();
        close_font();
        work.reset();
    }
    std::unique_ptr<TempWorkDir> work;
};

Picture make_surface(int w, int h)
{
    return make_picture(w, h);
}

// Returns a reference into row y, so the tests read and write pixels through it. There is no
// bounds check, so x and y must lie inside the picture.
uint16_t& px(Picture& s, int x, int y)
{
    return picture_row(s, y)[x];
}

void fill(Picture& s, uint16_t value)
{
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++)
            px(s, x, y) = value;
}

// rgb packs the colour as 0xRRGGBB, and each byte is cut out by shifting and passed to rgb565; for
// example, 0x00FF00 gives pure green. The assertion returns only from this helper, so the calling
// test goes on after a failed save.
void write_bmp(const std::string& path, int w, int h, uint32_t rgb)
{
    Picture s = make_picture(w, h);
    fill_rect(s, nullptr, rgb565(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)));
    ASSERT_TRUE(save_picture_file(s, path));
}

} // namespace

TEST_F(SurfaceVideo, DoublingCopyMakesEachCanvasPixelATwoByTwoBlock)
{
    // The value changes along both axes, so a pixel taken from the wrong canvas column or row
    // shows up.
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            px(canvas, x, y) = static_cast<uint16_t>(x * 409 + y * 7 + 1);
    double_canvas_to_screen(screen, canvas, Rect{0, 0, 160, 120});
    // Each canvas pixel fills a 2x2 block, so screen pixel (5,3) must equal canvas pixel (2,1),
    // and the 160x120 canvas covers the whole 320x240 screen.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(px(screen, x, y), px(canvas, x / 2, y / 2)) << x << "," << y;
}

TEST_F(SurfaceVideo, DoublingCopyFollowsTheDestinationPitch)
{
    // A wider destination has a longer row than 320 pixels; the columns past 320 stay untouched.
    Picture wide = make_surface(330, 250);
    fill(wide, 0xABCD);
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            px(canvas, x, y) = static_cast<uint16_t>(y * 160 + x);
    double_canvas_to_screen(wide, canvas, Rect{0, 0, 160, 120});
    for (int y = 0; y < 250; y++)
        for (int x = 0; x < 330; x++) {
            // Only the top-left 320x240 part is doubled. Columns 320 to 329 and rows 240 to 249
            // must keep the fill.
            uint16_t expected = (x < 320 && y < 240) ? px(canvas, x / 2, y / 2) : 0xABCD;
            ASSERT_EQ(px(wide, x, y), expected) << x << "," << y;
        }
}

TEST_F(SurfaceVideo, BlendAtHalfStrengthMeetsHalfway)
{
    struct Case {
        uint16_t src, dst, expected;
    };
    // White over black: red gives (0xF800 * 128) >> 8 = 0x7C00, masked to 0x7800; green gives
    // 0x3E0 and blue 0xF, ORed to 0x7BEF. Black over white meets at the same value because the
    // negative difference shifts arithmetically: blue is 0x1F + (-3968 >> 8) = 0x1F - 16 = 0xF.
    const Case cases[] = {{0xFFFF, 0x0000, 0x7BEF}, {0x0000, 0xFFFF, 0x7BEF}, {0xF800, 0x001F, 0x780F}};
    Picture src = make_surface(4, 1);
    Picture dst = make_surface(4, 1);
    for (const Case& c : cases) {
        fill(src, c.src);
        fill(dst, c.dst);
        // Colour 12 is the key. No case uses it as a source pixel, so every pixel is blended.
        blend_picture(src, 0, 0, dst, 4, 1, 12, Rect{0, 0, 4, 1}, 4, 128);
        EXPECT_EQ(px(dst, 0, 0), c.expected) << std::hex << c.src << " over " << c.dst;
    }
}

TEST_F(SurfaceVideo, BlendFollowsTheChannelFormula)
{
    // part(M) = ((d & M) + ((((s & M) - (d & M)) * alpha) >> 8)) & M for each colour mask M of the
    // picture, the pixel their OR; key pixels of the source leave the destination alone.
    struct Layout {
        uint32_t r, g, b;
    };
    const Layout layouts[] = {{0xF800, 0x07E0, 0x001F}};
    const uint16_t key = 12;
    for (const Layout& l : layouts) {
        // At 256 the formula yields the source exactly. 128, 64 and 200 exercise the rounding of
        // the shift.
        for (int alpha : {128, 64, 200, 256}) {
            SCOPED_TRACE("green mask " + std::to_string(l.g) + ", alpha " + std::to_string(alpha));
            Picture src = make_picture(61, 9);
            Picture dst = make_picture(61, 9);
            // A fixed seed makes the linear congruential sequence the same on every run, so a
            // failing pixel can be reproduced.
            uint32_t seed = 12345;
            auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return static_cast<uint16_t>(seed >> 8); };
            for (int y = 0; y < 9; y++)
                for (int x = 0; x < 61; x++) {
                    // Every seventh diagonal is the key, which spreads key pixels over all rows
                    // and columns.
                    px(src, x, y) = (x + y) % 7 == 0 ? key : next();
                    px(dst, x, y) = next();
                }
            // The destination is copied before blending, because the formula needs the old pixel.
            Picture before = dst;
            blend_picture(src, 0, 0, dst, 61, 9, key, Rect{0, 0, 61, 9}, 61, alpha);
            for (int y = 0; y < 8; y++)   // the clipping keeps the destination's last row and column
                for (int x = 0; x < 60; x++) {
                    const int32_t sv = px(src, x, y), dv = px(before, x, y);
                    int32_t want = dv;
                    // A source pixel equal to the key leaves want at the old destination value,
                    // with no arithmetic.
                    if (sv != key) {
                        want = 0;
                        for (int32_t m : {static_cast<int32_t>(l.r), static_cast<int32_t>(l.g), static_cast<int32_t>(l.b)})
                            want |= ((dv & m) + ((((sv & m) - (dv & m)) * alpha) >> 8)) & m;
                    }
                    ASSERT_EQ(px(dst, x, y), want) << x << "," << y << ": " << sv << " over " << dv;
                }
        }
    }
}

TEST_F(SurfaceVideo, BarBlendTouchesOnlyTheBottomRowsAndSkipsKeyPixels)
{
    Picture bar = make_surface(320, 22);
    fill(bar, 0xFFFF);
    for (int y = 0; y < 22; y++)
        for (int x = 0; x < 320; x += 3)
            px(bar, x, y) = 12;
    fill(screen, 0);
    // The expectation below puts this at row 225, so only 15 of the bar's 22 rows fall on the
    // 240-row screen.
    blend_picture(bar, 0, static_cast<int16_t>(screen_height - 15), screen, 320, 240, 12, Rect{0, 0, 320, 22},
               320, 128);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            // Columns divisible by 3 hold the key 12 and stay black. The rest are white blended
            // over black at half weight, which gives 0x7BEF.
            uint16_t expected = (y >= 225 && x % 3 != 0) ? 0x7BEF : 0;
            ASSERT_EQ(px(screen, x, y), expected) << x << "," << y;
        }
}

TEST_F(SurfaceVideo, BlendLeftOfTheDestinationStartsFurtherIntoTheSource)
{
    Picture src = make_surface(40, 2);
    for (int x = 0; x < 40; x++)
        px(src, x, 0) = px(src, x, 1) = static_cast<uint16_t>(x + 100);
    Picture dst = make_surface(50, 2);
    fill(dst, 0);
    // Full weight copies the source exactly.
    blend_picture(src, -10, 0, dst, 50, 2, 12, Rect{0, 0, 40, 2}, 40, 256);
    for (int x = 0; x < 50; x++)
        EXPECT_EQ(px(dst, x, 0), x < 30 ? x + 110 : 0) << x;
}

TEST_F(SurfaceVideo, WrongSizedInterfaceImagesStayInsideTheirSurfaces)
{
    // This relative path resolves inside the temporary working directory made by SetUp.
    std::filesystem::create_directory("Images");
    write_bmp("Images/BottomBar.bmp", 100, 10, 0xFFFFFF);
    write_bmp("Images/keyback.bmp", 5, 5, 0xFFFFFF);
    write_bmp("Images/keyok.bmp", 40, 3, 0x00FF00);
    load_interface_images();
    ASSERT_FALSE(picture_empty(bottom_bar));
    ASSERT_FALSE(picture_empty(key_back_image));
    ASSERT_FALSE(picture_empty(key_ok_image));

    // The bar asks for 320 x 22 but only has 100 x 10: only that much is blended in.
    fill(screen, 0);
    draw_hud(world, screen);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            // The 100 x 10 white image is blended at half weight, so only rows 225 to 234 and
            // columns 0 to 99 change.
            uint16_t expected = (y >= 225 && y < 235 && x < 100) ? 0x7BEF : 0;
            ASSERT_EQ(px(screen, x, y), expected) << x << "," << y;
        }

    // The key images are drawn keyed on white, which never leaves the screen either.
    copy_keyed(key_ok_image, nullptr, screen, 315, 238, map_rgb(255, 255, 255));
    EXPECT_EQ(px(screen, 319, 239), map_rgb(0, 255, 0));
}

TEST_F(SurfaceVideo, PausePanelIsWhite)
{
    ASSERT_FALSE(picture_empty(pause_panel));
    EXPECT_EQ(pause_panel.width, 200);
    EXPECT_EQ(pause_panel.height, 100);
    EXPECT_EQ(canvas.width, 160);
    // The canvas and the terrain layer are 160 x 120, half the screen each way, which the doubling
    // copy turns into 320 x 240.
    EXPECT_EQ(world.terrain.layer.height, 120);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 200; x++)
            ASSERT_EQ(px(pause_panel, x, y), 0xFFFF);
}

TEST_F(SurfaceVideo, MissingImageLeavesNoSurface)
{
    // A missing file and a file that starts with BM but has no valid header both yield an empty
    // picture.
    EXPECT_TRUE(picture_empty(load_image("Images/nothing.bmp")));
    write_file("notabmp.bmp", "BM this is not a picture");
    EXPECT_TRUE(picture_empty(load_image("notabmp.bmp")));
}

// No game picture is larger than the screen: a header claiming more than a million pixels is
// refused before anything is allocated for it, however small the file, and so is a depth no BMP
// file has (SDL's loader takes it and its conversion crashes); a FIFO is never waited on.
TEST_F(SurfaceVideo, PicturesThatClaimTooMuchOrAreNoFilesAreRefused)
{
    struct Case {
        const char* what;
        int w, h;
        bool loads;
    };
    // 1024 x 1024 is exactly 1,048,576 pixels and still loads. One more row, or 2000 x 600 =
    // 1,200,000 pixels, goes over the limit.
    const Case cases[] = {
        {"the screen's size", 320, 240, true},
        {"a million pixels", 1024, 1024, true},
        {"one row more", 1024, 1025, false},
        {"a wide picture", 2000, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A blank picture of each size is written by the game's own saver and read back through
        // load_image.
        ASSERT_TRUE(save_picture_file(make_picture(c.w, c.h), "big.bmp"));
        const Picture loaded = load_image("big.bmp");
        EXPECT_EQ(!picture_empty(loaded), c.loads);
        if (!picture_empty(loaded)) {
            // A loaded picture must also keep its pixel count.
            EXPECT_EQ(loaded.width * loaded.height, c.w * c.h);
        }
    }
    // A header of 54 bytes claiming 4096 x -4096 (stored top row first), and nothing after it.
    write_bmp("small.bmp", 4, 4, 0x123456);
    // The first 54 bytes are the file and info headers of a real BMP, so only the size fields
    // change.
    std::string head = read_file("small.bmp").substr(0, 54);
    for (int i = 0; i < 4; i++) {
        // BMP stores width and height as little-endian 32-bit fields at offsets 18 and 22. -4096
        // is written byte by byte in two's complement, and a negative height marks a top-down
        // picture.
        head[18 + i] = static_cast<char>((4096 >> (8 * i)) & 0xFF);
        head[22 + i] = static_cast<char>((-4096 >> (8 * i)) & 0xFF);
    }
    write_file("claims.bmp", head);
    EXPECT_TRUE(picture_empty(load_image("claims.bmp")));
    // A 5 x 4 picture of 6149 bits a pixel.
    const std::string odd_depth("BMv\0i\2\0\0\0\0\0\0\0\0(\0\0\0\5\0\0\0\4\0\0\0@\0\5\30\0\0\0\0\0@\0\0", 38);
    write_file("depth.bmp", odd_depth);
    EXPECT_TRUE(picture_empty(load_image("depth.bmp")));
    // Opening a FIFO for reading blocks until a writer appears, so a loader that opened it plainly
    // would hang here.
    ASSERT_EQ(mkfifo("fifo.bmp", 0644), 0);
    EXPECT_TRUE(picture_empty(load_image("fifo.bmp")));
}

TEST_F(SurfaceVideo, MissingFontIsReportedOnceAndDrawsNothing)
{
    // Only the open call is captured, so the newline count measures that call alone.
    testing::internal::CaptureStdout();
    open_game_font();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(font_open());
    EXPECT_NE(out.find("font/Digirtu_.ttf"), std::string::npos) << out;
    // Exactly one newline: the failed open reports itself in a single line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    int w = -1, h = -1;
    text_size("GAME OVER", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // With a zero text width, centring gives (320 - 0) / 2 = 160.
    EXPECT_EQ(centred_x("GAME OVER"), 160);

    // The white background shows any pixel that a drawing call writes while the font is closed.
    fill(screen, 0xFFFF);
    draw_text(screen, "Hello", 10, 10, 0, 0, 0);
    draw_game_over(screen);
    draw_replay_overlay(world, screen, "Replay - space or escape to exit");
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(px(screen, x, y), 0xFFFF);
}

TEST_F(SurfaceVideo, TextColourIsBlack)
{
    const Rgb c = text_colour();
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
}

// Text over the playfield keeps its ink pixel for pixel and gets a one-pixel ring that stands
// against the ink: light around the game's black, dark around the audio notice's white.
TEST_F(SurfaceVideo, OutlinedTextKeepsItsInkAndRingsEveryGlyphPixel)
{
    // This test opens the font straight from the game data, since open_game_font fails in this
    // fixture's directory, as the previous test shows.
    ASSERT_TRUE(open_font(std::string(CLIFFHOP_GAME_DATA) + "/font/Digirtu_.ttf", 14));
    struct Case {
        const char* what;
        Rgb ink, ground, ring;
    };
    const Case cases[] = {
        {"black ink over a night sky", {0, 0, 0}, {16, 24, 72}, {255, 255, 255}},
        {"white ink over snow", {255, 255, 255}, {220, 236, 248}, {0, 0, 0}},
    };
    const std::string text = "Replay - gjy GAME OVER";
    const int x = 20, y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture glyphs = render_text(text, c.ink.r, c.ink.g, c.ink.b);
        ASSERT_FALSE(picture_empty(glyphs));
        // Coverage outside the rendered text reads as 0, so the neighbourhood check at the glyph
        // edges needs no special case.
        auto alpha = [&](int i, int j) -> uint32_t {
            if (i < 0 || j < 0 || i >= glyphs.width || j >= glyphs.height)
                return 0;
            return glyphs.coverage[static_cast<size_t>(j) * glyphs.pitch + i];
        };
        const uint16_t ground = map_rgb(c.ground.r, c.ground.g, c.ground.b);
        const uint16_t ink = map_rgb(c.ink.r, c.ink.g, c.ink.b);
        const uint16_t ring = map_rgb(c.ring.r, c.ring.g, c.ring.b);
        fill(screen, ground);
        draw_outlined_text(screen, text, x, y, c.ink.r, c.ink.g, c.ink.b);

        int inked = 0, ringed = 0;
        for (int sy = 0; sy < 240; sy++)
            for (int sx = 0; sx < 320; sx++) {
                // (i, j) is the screen pixel's position inside the rendered text.
                const int i = sx - x, j = sy - y;
                uint32_t near = 0;
                // near holds the strongest coverage in the 3x3 block around the pixel.
                for (int dj = -1; dj <= 1; dj++)
                    for (int di = -1; di <= 1; di++)
                        near = std::max(near, alpha(i + di, j + dj));
                const uint16_t p = px(screen, sx, sy);
                // Fully covered pixels must be pure ink, and pixels with no coverage nearby must
                // be untouched ground. Uncovered pixels beside full coverage must be ring. Partly
                // covered pixels are not checked.
                if (alpha(i, j) == 255) {
                    ASSERT_EQ(p, ink) << sx << "," << sy;
                    inked++;
                } else if (near == 0) {
                    ASSERT_EQ(p, ground) << sx << "," << sy;
                } else if (alpha(i, j) == 0 && near == 255) {
                    ASSERT_EQ(p, ring) << sx << "," << sy;
                    ringed++;
                }
            }
        // These counts stop a vacuous pass in which the text fell off the screen or nothing was
        // drawn.
        EXPECT_GT(inked, 100);
        EXPECT_GT(ringed, 40);
    }
}
