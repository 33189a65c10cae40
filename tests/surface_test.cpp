// Tests of the surfaces, the doubling copy, the blended blit, images and the font.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

#include <SDL_ttf.h>

#include "fixture.h"
#include "core/tables.h"
#include "render/hud.h"
#include "render/surface.h"

namespace {

// SDL with a dummy 320x240 RGB565 screen and the playfield surfaces, in an empty temp dir.
class SurfaceVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>(false);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        set_world_constants();
        screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->format->Gmask, 0x07E0u);
        create_surfaces();
    }
    void TearDown() override
    {
        free_surfaces();
        SDL_Quit();
        work.reset();
    }
    std::unique_ptr<TempWorkDir> work;
};

SDL_Surface* make_surface(int w, int h)
{
    const SDL_PixelFormat* f = screen->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, f->Rmask, f->Gmask, f->Bmask, 0);
}

uint16_t& px(SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

void fill(SDL_Surface* s, uint16_t value)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            px(s, x, y) = value;
}

void write_bmp(const std::string& path, int w, int h, uint32_t rgb)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(s, nullptr, rgb);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

} // namespace

TEST_F(SurfaceVideo, DoublingCopyMakesEachCanvasPixelATwoByTwoBlock)
{
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            px(canvas, x, y) = static_cast<uint16_t>(x * 409 + y * 7 + 1);
    double_canvas_to_screen(screen, canvas, SDL_Rect{0, 0, 160, 120});
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(px(screen, x, y), px(canvas, x / 2, y / 2)) << x << "," << y;
}

TEST_F(SurfaceVideo, DoublingCopyFollowsTheDestinationPitch)
{
    // A wider destination has a longer row than 320 pixels; the columns past 320 stay untouched.
    SDL_Surface* wide = make_surface(330, 250);
    fill(wide, 0xABCD);
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            px(canvas, x, y) = static_cast<uint16_t>(y * 160 + x);
    double_canvas_to_screen(wide, canvas, SDL_Rect{0, 0, 160, 120});
    for (int y = 0; y < 250; y++)
        for (int x = 0; x < 330; x++) {
            uint16_t expected = (x < 320 && y < 240) ? px(canvas, x / 2, y / 2) : 0xABCD;
            ASSERT_EQ(px(wide, x, y), expected) << x << "," << y;
        }
    SDL_FreeSurface(wide);
}

TEST_F(SurfaceVideo, BlendAtHalfStrengthMeetsHalfway)
{
    struct Case {
        uint16_t src, dst, expected;
    };
    const Case cases[] = {{0xFFFF, 0x0000, 0x7BEF}, {0x0000, 0xFFFF, 0x7BEF}, {0xF800, 0x001F, 0x780F}};
    SDL_Surface* src = make_surface(4, 1);
    SDL_Surface* dst = make_surface(4, 1);
    for (const Case& c : cases) {
        fill(src, c.src);
        fill(dst, c.dst);
        blend_blit(src, 0, 0, dst, 4, 1, 12, SDL_Rect{0, 0, 4, 1}, 4, 128);
        EXPECT_EQ(px(dst, 0, 0), c.expected) << std::hex << c.src << " over " << c.dst;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST_F(SurfaceVideo, BlendFollowsTheChannelFormulaInBothSixteenBitLayouts)
{
    // part(M) = ((d & M) + ((((s & M) - (d & M)) * alpha) >> 8)) & M for each colour mask M of the
    // destination, the pixel their OR; key pixels of the source leave the destination alone.
    struct Layout {
        uint32_t r, g, b;
    };
    const Layout layouts[] = {{0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F}};
    const uint16_t key = 12;
    for (const Layout& l : layouts) {
        for (int alpha : {128, 64, 200, 256}) {
            SCOPED_TRACE("green mask " + std::to_string(l.g) + ", alpha " + std::to_string(alpha));
            SDL_Surface* src = SDL_CreateRGBSurface(SDL_SWSURFACE, 61, 9, 16, l.r, l.g, l.b, 0);
            SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 61, 9, 16, l.r, l.g, l.b, 0);
            uint32_t seed = 12345;
            auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return static_cast<uint16_t>(seed >> 8); };
            for (int y = 0; y < 9; y++)
                for (int x = 0; x < 61; x++) {
                    px(src, x, y) = (x + y) % 7 == 0 ? key : next();
                    px(dst, x, y) = next();
                }
            SDL_Surface* before = SDL_ConvertSurface(dst, dst->format, SDL_SWSURFACE);
            blend_blit(src, 0, 0, dst, 61, 9, key, SDL_Rect{0, 0, 61, 9}, 61, alpha);
            for (int y = 0; y < 8; y++)   // the clipping keeps the destination's last row and column
                for (int x = 0; x < 60; x++) {
                    const int32_t sv = px(src, x, y), dv = px(before, x, y);
                    int32_t want = dv;
                    if (sv != key) {
                        want = 0;
                        for (int32_t m : {static_cast<int32_t>(l.r), static_cast<int32_t>(l.g), static_cast<int32_t>(l.b)})
                            want |= ((dv & m) + ((((sv & m) - (dv & m)) * alpha) >> 8)) & m;
                    }
                    ASSERT_EQ(px(dst, x, y), want) << x << "," << y << ": " << sv << " over " << dv;
                }
            SDL_FreeSurface(before);
            SDL_FreeSurface(src);
            SDL_FreeSurface(dst);
        }
    }
}

TEST_F(SurfaceVideo, BarBlendTouchesOnlyTheBottomRowsAndSkipsKeyPixels)
{
    SDL_Surface* bar = make_surface(320, 22);
    fill(bar, 0xFFFF);
    for (int y = 0; y < 22; y++)
        for (int x = 0; x < 320; x += 3)
            px(bar, x, y) = 12;
    fill(screen, 0);
    blend_blit(bar, 0, static_cast<int16_t>(screen_height - 15), screen, 320, 240, 12, SDL_Rect{0, 0, 320, 22},
               320, 128);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            uint16_t expected = (y >= 225 && x % 3 != 0) ? 0x7BEF : 0;
            ASSERT_EQ(px(screen, x, y), expected) << x << "," << y;
        }
    SDL_FreeSurface(bar);
}

TEST_F(SurfaceVideo, BlendLeftOfTheDestinationStartsFurtherIntoTheSource)
{
    SDL_Surface* src = make_surface(40, 2);
    for (int x = 0; x < 40; x++)
        px(src, x, 0) = px(src, x, 1) = static_cast<uint16_t>(x + 100);
    SDL_Surface* dst = make_surface(50, 2);
    fill(dst, 0);
    // Full weight copies the source exactly.
    blend_blit(src, -10, 0, dst, 50, 2, 12, SDL_Rect{0, 0, 40, 2}, 40, 256);
    for (int x = 0; x < 50; x++)
        EXPECT_EQ(px(dst, x, 0), x < 30 ? x + 110 : 0) << x;
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST_F(SurfaceVideo, WrongSizedInterfaceImagesStayInsideTheirSurfaces)
{
    std::filesystem::create_directory("Images");
    write_bmp("Images/BottomBar.bmp", 100, 10, 0xFFFFFF);
    write_bmp("Images/keyback.bmp", 5, 5, 0xFFFFFF);
    write_bmp("Images/keyok.bmp", 40, 3, 0x00FF00);
    load_interface_images();
    ASSERT_NE(bottom_bar, nullptr);
    ASSERT_NE(key_back_image, nullptr);
    ASSERT_NE(key_ok_image, nullptr);
    EXPECT_TRUE(key_back_image->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(key_ok_image->format->colorkey, map_rgb(255, 255, 255));

    // The bar asks for 320 x 22 but only has 100 x 10: only that much is blended in.
    fill(screen, 0);
    draw_hud();
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            uint16_t expected = (y >= 225 && y < 235 && x < 100) ? 0x7BEF : 0;
            ASSERT_EQ(px(screen, x, y), expected) << x << "," << y;
        }

    // The key images are drawn with ordinary blits, which never leave the screen either.
    SDL_Rect at = {315, 238, 0, 0};
    SDL_BlitSurface(key_ok_image, nullptr, screen, &at);
    EXPECT_EQ(px(screen, 319, 239), map_rgb(0, 255, 0));
}

TEST_F(SurfaceVideo, PausePanelIsWhite)
{
    ASSERT_NE(pause_panel, nullptr);
    EXPECT_EQ(pause_panel->w, 200);
    EXPECT_EQ(pause_panel->h, 100);
    EXPECT_EQ(canvas->w, 160);
    EXPECT_EQ(terrain_layer->h, 120);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 200; x++)
            ASSERT_EQ(px(pause_panel, x, y), 0xFFFF);
}

TEST_F(SurfaceVideo, MissingImageLeavesNoSurface)
{
    EXPECT_EQ(load_image("Images/nothing.bmp"), nullptr);
    write_file("notabmp.bmp", "BM this is not a picture");
    EXPECT_EQ(load_image("notabmp.bmp"), nullptr);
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
    const Case cases[] = {
        {"the screen's size", 320, 240, true},
        {"a million pixels", 1024, 1024, true},
        {"one row more", 1024, 1025, false},
        {"a wide picture", 2000, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An 8-bit picture: a byte a pixel keeps the files small.
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, c.w, c.h, 8, 0, 0, 0, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SDL_SaveBMP(s, "big.bmp"), 0);
        SDL_FreeSurface(s);
        SDL_Surface* loaded = load_image("big.bmp");
        EXPECT_EQ(loaded != nullptr, c.loads);
        if (loaded != nullptr) {
            EXPECT_EQ(loaded->w * loaded->h, c.w * c.h);
            SDL_FreeSurface(loaded);
        }
    }
    // A header of 54 bytes claiming 4096 x -4096 (stored top row first), and nothing after it.
    write_bmp("small.bmp", 4, 4, 0x123456);
    std::string head = read_file("small.bmp").substr(0, 54);
    for (int i = 0; i < 4; i++) {
        head[18 + i] = static_cast<char>((4096 >> (8 * i)) & 0xFF);
        head[22 + i] = static_cast<char>((-4096 >> (8 * i)) & 0xFF);
    }
    write_file("claims.bmp", head);
    EXPECT_EQ(load_image("claims.bmp"), nullptr);
    // A 5 x 4 picture of 6149 bits a pixel.
    const std::string odd_depth("BMv\0i\2\0\0\0\0\0\0\0\0(\0\0\0\5\0\0\0\4\0\0\0@\0\5\30\0\0\0\0\0@\0\0", 38);
    write_file("depth.bmp", odd_depth);
    EXPECT_EQ(load_image("depth.bmp"), nullptr);
    ASSERT_EQ(mkfifo("fifo.bmp", 0644), 0);
    EXPECT_EQ(load_image("fifo.bmp"), nullptr);
}

TEST_F(SurfaceVideo, MissingFontIsReportedOnceAndDrawsNothing)
{
    ASSERT_EQ(TTF_Init(), 0);
    testing::internal::CaptureStdout();
    open_game_font();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(game_font, nullptr);
    EXPECT_NE(out.find("font/Digirtu_.ttf"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    int w = -1, h = -1;
    text_size("GAME OVER", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(centred_x("GAME OVER"), 160);

    fill(screen, 0xFFFF);
    draw_text(screen, "Hello", 10, 10, 0, 0, 0);
    draw_game_over();
    draw_replay_overlay();
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(px(screen, x, y), 0xFFFF);
    TTF_Quit();
}

TEST_F(SurfaceVideo, TextColourIsBlack)
{
    SDL_Color c = text_colour();
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
}

// Text over the playfield keeps its ink pixel for pixel and gets a one-pixel ring that stands
// against the ink: light around the game's black, dark around the audio notice's white.
TEST_F(SurfaceVideo, OutlinedTextKeepsItsInkAndRingsEveryGlyphPixel)
{
    ASSERT_EQ(TTF_Init(), 0);
    game_font = TTF_OpenFont((std::string(CLIFFHOP_GAME_DATA) + "/font/Digirtu_.ttf").c_str(), 14);
    ASSERT_NE(game_font, nullptr);
    struct Case {
        const char* what;
        SDL_Color ink, ground, ring;
    };
    const Case cases[] = {
        {"black ink over a night sky", {0, 0, 0, 0}, {16, 24, 72, 0}, {255, 255, 255, 0}},
        {"white ink over snow", {255, 255, 255, 0}, {220, 236, 248, 0}, {0, 0, 0, 0}},
    };
    const std::string text = "Replay - gjy GAME OVER";
    const int x = 20, y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* glyphs = TTF_RenderText_Blended(game_font, text.c_str(), c.ink);
        ASSERT_NE(glyphs, nullptr);
        SDL_LockSurface(glyphs);
        auto alpha = [&](int i, int j) -> Uint32 {
            if (i < 0 || j < 0 || i >= glyphs->w || j >= glyphs->h)
                return 0;
            Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(glyphs->pixels) + j * glyphs->pitch)[i];
            return (p & glyphs->format->Amask) >> glyphs->format->Ashift;
        };
        const uint16_t ground = map_rgb(c.ground.r, c.ground.g, c.ground.b);
        const uint16_t ink = map_rgb(c.ink.r, c.ink.g, c.ink.b);
        const uint16_t ring = map_rgb(c.ring.r, c.ring.g, c.ring.b);
        fill(screen, ground);
        draw_outlined_text(screen, text, x, y, c.ink.r, c.ink.g, c.ink.b);

        int inked = 0, ringed = 0;
        for (int sy = 0; sy < 240; sy++)
            for (int sx = 0; sx < 320; sx++) {
                const int i = sx - x, j = sy - y;
                Uint32 near = 0;
                for (int dj = -1; dj <= 1; dj++)
                    for (int di = -1; di <= 1; di++)
                        near = std::max(near, alpha(i + di, j + dj));
                const uint16_t p = px(screen, sx, sy);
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
        EXPECT_GT(inked, 100);
        EXPECT_GT(ringed, 40);
        SDL_UnlockSurface(glyphs);
        SDL_FreeSurface(glyphs);
    }
    TTF_CloseFont(game_font);
    game_font = nullptr;
    TTF_Quit();
}
