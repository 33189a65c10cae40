// Tests of the playfield: backgrounds, the ripple field and its refraction, the ship outline.
#include <filesystem>
#include <memory>
#include <string>

#include "fixture.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "terrain/level_script.h"

namespace {

// SDL with a dummy 320x240 screen and the playfield surfaces, in an empty temp dir with an Images folder.
class PlayfieldVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_dummy_drivers();
        work = std::make_unique<TempWorkDir>(false);
        std::filesystem::create_directory("Images");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        set_world_constants();
        screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr);
        build_trig_tables();
        build_refraction_table();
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

uint16_t& px(SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// A picture whose every pixel differs from its neighbours, so any displacement shows.
void write_pattern_bmp(const std::string& path, int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                (static_cast<uint32_t>(x * 8 % 256) << 16) | (static_cast<uint32_t>(y * 8 % 256) << 8) |
                static_cast<uint32_t>((x + y) % 4 * 64);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

void write_plain_bmp(const std::string& path, int w, int h, uint32_t rgb)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(s, nullptr, rgb);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

bool same_pictures(SDL_Surface* a, SDL_Surface* b)
{
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++)
            if (px(a, x, y) != px(b, x, y))
                return false;
    return true;
}

bool grid_is_zero(const int16_t* g)
{
    for (int i = 0; i < 160 * 120; i++)
        if (g[i] != 0)
            return false;
    return true;
}

void idle_field()
{
    ripple_reset();
    ripple_state = 0;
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
    ripple_splash(50, 40, -100);
    EXPECT_EQ(ripple_state, 1);
    EXPECT_EQ(ripple_current[40 * 160 + 50], -100);
    EXPECT_EQ(ripple_rect.x0, 40);
    EXPECT_EQ(ripple_rect.y0, 30);
    EXPECT_EQ(ripple_rect.x1, 70);
    EXPECT_EQ(ripple_rect.y1, 60);

    // A second splash widens the region; near the border it stops at the grid.
    ripple_splash(155, 5, -100);
    EXPECT_EQ(ripple_rect.x0, 40);
    EXPECT_EQ(ripple_rect.y0, 0);
    EXPECT_EQ(ripple_rect.x1, 160);
    EXPECT_EQ(ripple_rect.y1, 60);
}

TEST(Ripples, SplashesOnTheBorderAreIgnored)
{
    const int points[][2] = {{0, 50}, {50, 0}, {160, 50}, {50, 120}, {-5, 50}, {50, 500}};
    for (const auto& p : points) {
        idle_field();
        ripple_rect = {10, 10, 20, 20};
        ripple_splash(p[0], p[1], -100);
        EXPECT_EQ(ripple_state, 0) << p[0] << "," << p[1];
        EXPECT_EQ(ripple_rect.x1, 20);
        EXPECT_TRUE(grid_is_zero(ripple_current));
    }
}

TEST_F(PlayfieldVideo, IdleFieldShowsThePictureUnchanged)
{
    write_pattern_bmp("Images/Title.bmp", 160, 120);
    load_background(0);
    EXPECT_EQ(background_mode, 0);
    ASSERT_NE(background, nullptr);
    ripple_state = 0;
    draw_background();
    EXPECT_TRUE(same_pictures(canvas, background_source));
}

TEST_F(PlayfieldVideo, RipplesDistortThePictureThenDieOutAndRestoreIt)
{
    write_pattern_bmp("Images/back0.bmp", 160, 120);
    load_background(1);
    EXPECT_EQ(background_mode, 1);
    EXPECT_EQ(ripple_state, 1);
    ripple_splash(50, 40, -100);

    bool distorted = false;
    int frames = 0;
    while (ripple_state == 1 && frames < 1000) {
        ripple_step();
        if (ripple_state == -1)
            break;
        draw_background();
        distorted = distorted || !same_pictures(background, background_source);
        frames++;
    }
    EXPECT_TRUE(distorted);
    ASSERT_EQ(ripple_state, -1) << "still rippling after " << frames << " frames";
    EXPECT_TRUE(grid_is_zero(ripple_current));
    EXPECT_TRUE(grid_is_zero(ripple_previous));
    EXPECT_TRUE(same_pictures(background, background_source));
    draw_background();
    EXPECT_EQ(ripple_state, 0);
    EXPECT_TRUE(same_pictures(canvas, background_source));
}

TEST_F(PlayfieldVideo, RefractionShiftsAlongTheSlopeAndLeavesSteepSlopesAlone)
{
    write_pattern_bmp("Images/Title.bmp", 160, 120);
    load_background(0);
    int16_t* p = ripple_previous;
    p[20 * 160 + 21] = 40;     // slope of 40 to the right of (20, 20): shifted by 5 columns
    p[70 * 160 + 159] = 40;    // the same at (158, 70): runs on into the next row
    p[90 * 160 + 31] = 1000;   // far steeper than the table covers
    p[91 * 160 + 30] = -700;
    refract_background();
    EXPECT_EQ(px(background, 20, 20), px(background_source, 25, 20));
    EXPECT_EQ(px(background, 158, 70), px(background_source, 3, 71));
    EXPECT_EQ(px(background, 30, 90), px(background_source, 30, 90));
    EXPECT_EQ(px(background, 10, 10), px(background_source, 10, 10));
}

TEST_F(PlayfieldVideo, WrongSizedBackgroundsStayInsideTheirSurfaces)
{
    // Too small, and too big: neither may make the refraction or the blits leave a surface.
    write_pattern_bmp("Images/Title.bmp", 100, 50);
    write_pattern_bmp("Images/back0.bmp", 250, 190);
    for (int mode : {0, 1}) {
        load_background(mode);
        ASSERT_NE(background, nullptr);
        SDL_FillRect(canvas, nullptr, 0x1234);
        for (int frame = 0; frame < 60; frame++) {
            for (int x = 5; x < 160; x += 17)
                ripple_splash(x, (frame * 7 + x) % 119 + 1, -100 - frame);
            ripple_step();
            draw_background();
            double_canvas_to_screen(screen, canvas, SDL_Rect{0, 0, 160, 120});
        }
        if (mode == 0) {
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
    effect_random_seed(11, 22, 33);
    load_background(5);
    uint32_t next = effect_random_next();
    effect_random_seed(11, 22, 33);
    EXPECT_EQ(next, effect_random_next());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(px(background, 80, 60), map_rgb(0, 255, 0));
    EXPECT_EQ(background_mode, 5);
}

TEST_F(PlayfieldVideo, LevelBackgroundLoadsTheNamedPictureEvenWhenTheScriptFails)
{
    write_plain_bmp("Images/mine.bmp", 160, 120, 0x0000FF);
    level_files = {"bscript/missing.lev"};
    level_file_count = 1;
    level_background_name = "mine.bmp";
    effect_random_seed(1, 2, 3);
    load_background(3);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(px(background_source, 0, 0), map_rgb(0, 0, 255));
    EXPECT_EQ(ripple_state, 1);
}

TEST_F(PlayfieldVideo, ShipPointingUpIsCentredOnItsBoxWithARedPlus)
{
    particle_palette[0] = map_rgb(255, 0, 0);
    const uint16_t red = particle_palette[0];
    const uint16_t green = map_rgb(0, 255, 0);
    gameRecord.shipColour = green;
    init_ship_shape();
    ship.x = 80 << 16;
    ship.y = 200 << 16;
    ship.width = ship.height = 16;
    ship.angle = 768;
    SDL_FillRect(screen, nullptr, 0);
    draw_ship();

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
    EXPECT_EQ(top, 202);
    EXPECT_GE(bottom, 213);
    EXPECT_LE(bottom, 214);
    EXPECT_NEAR((left + right) / 2.0, 88.0, 1.0);
    EXPECT_EQ(px(screen, 88, 202), green);
    // The exhaust leaves from the tail, two pixels below the centre.
    EXPECT_NEAR(exhaust_point_x, 88.0f, 0.01f);
    EXPECT_NEAR(exhaust_point_y, 210.0f, 0.01f);
    // The template itself is never turned.
    EXPECT_EQ(ship_vertices[0], 6.0f);
    EXPECT_EQ(ship_vertices[1], 0.0f);
}

TEST_F(PlayfieldVideo, ShipAtTheScreenEdgeKeepsItsMarkOnTheScreen)
{
    init_ship_shape();
    ship.width = ship.height = 16;
    ship.angle = 0;
    const int corners[][2] = {{-8, -8}, {312, 232}, {-100, 100}};
    for (const auto& c : corners) {
        ship.x = c[0] * 65536;
        ship.y = c[1] * 65536;
        draw_ship();
    }
    SUCCEED();
}

TEST_F(PlayfieldVideo, TerrainLayerCoversTheBackgroundExceptWhereItIsEmpty)
{
    write_pattern_bmp("Images/Title.bmp", 160, 120);
    load_background(0);
    ripple_state = 0;
    SDL_FillRect(terrain_layer, nullptr, 0);
    SDL_Rect rock = {40, 60, 50, 30};
    SDL_FillRect(terrain_layer, &rock, 0x1234);
    draw_background();
    draw_terrain_layer();
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++) {
            bool in_rock = x >= 40 && x < 90 && y >= 60 && y < 90;
            ASSERT_EQ(px(canvas, x, y), in_rock ? 0x1234 : px(background_source, x, y)) << x << "," << y;
        }
}
