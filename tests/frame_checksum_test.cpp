// A deterministic landscape eroded by a few hundred frames of particles, checked against a stored checksum.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "platform/image_file.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "terrain/level_script.h"
#include "terrain/terrain.h"
#include "shell/main_loop.h"

namespace fs = std::filesystem;

namespace {

// FNV-1a over the canvas pixels, row by row through the real pitch.
uint32_t canvas_checksum()
{
    uint32_t h = 2166136261u;
    for (int y = 0; y < canvas.height; y++) {
        const uint16_t* row = picture_row(canvas, y);
        for (int x = 0; x < canvas.width; x++) {
            h = (h ^ (row[x] & 0xFFu)) * 16777619u;
            h = (h ^ (row[x] >> 8)) * 16777619u;
        }
    }
    return h;
}

// The picture behind the landscape is made here, so the checksum follows the code and not the art.
void write_test_picture(const std::string& path)
{
    // The game reads pictures into RGB565, so a picture written from RGB565 reads back the same.
    Picture s = make_picture(160, 120);
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++) {
            const auto r = static_cast<uint8_t>(x * 3 / 2);
            const auto g = static_cast<uint8_t>(y * 2);
            const auto b = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 160 + 40);
            picture_row(s, y)[x] = rgb565(r, g, b);
        }
    ASSERT_TRUE(save_picture_file(s, path));
}

class FrameChecksumTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        fs::remove("bscript");
        fs::remove("Images");
        fs::create_directory("bscript");
        fs::create_directory("Images");
        write_test_picture("Images/checker.bmp");
        write_file("bscript/fixed.lev",
                   "# the one script of this test\n"
                   "checker.bmp\n"
                   "2\n"
                   "255 255 255 90 120 60\n"
                   "200 80 40 120 50 20\n"
                   "1\n"
                   "255 255 0\n");
        level_files_scan();
        ASSERT_EQ(level_file_count, 1);
    }
};

}  // namespace

TEST_F(FrameChecksumTest, ErodedLandscapeFrame)
{
    game_record_defaults(world.gameRecord);
    world.gameRecord.gameMode = GAME_MODE_CLASSIC;
    world.gameRecord.skill = SKILL_EASY;
    world.gameRecord.level = 1;
    world.gameRecord.timeLeft = 99;
    game_random_seed(world.random, 0xC11FF);
    effect_random_seed(world.random, 11, 22, 33);
    load_background(world, 2);
    ASSERT_EQ(world.level.backgroundName, "checker.bmp");
    terrain_start(world, 1);
    reset_particle_pools(world);
    world.screen.paused = 0;

    // An exhaust plume from the start band, aimed up into the rock, while the view climbs a row
    // a frame past the level bonus and a section exchange; a burst now and then throws sparks
    // with children about. Then the ship is lost: fading particles splash ripples and dig on.
    for (int frame = 0; frame < 350; frame++) {
        bool flying = frame < 250;
        world.screen.screenState = flying ? SCREEN_PLAYING : SCREEN_SHIP_LOST;
        if (flying)
            for (int i = 0; i < 10; i++) {
                int32_t vx = game_random_range(world.random, -20000, 20000);
                int32_t vy = -game_random_range(world.random, 60000, 120000);
                spawn_particle(world, PARTICLE_FADE, 7, 4, (150 + frame % 20) << 16, 200 << 16, vx, vy);
            }
        if (frame % 50 == 25)
            spawn_burst(world, PARTICLE_SPARK, 4, 5, 160, 120, 0, 0, 60);
        world.counters.scrollRequest = flying ? 1 : 0;
        ripple_step(world);
        update_particles(world);
        terrain_scroll_step(world);
        refract_background(world);
        draw_background(world);
        draw_terrain_layer(world);
        move_debris(world);
        draw_debris(world);
        plot_particles(world);
    }

    EXPECT_EQ(world.gameRecord.level, 2);
    EXPECT_EQ(world.terrain.sectionCounter, 3);
    EXPECT_EQ(world.terrain.scrollPosition, 10);
    EXPECT_GT(world.particles.sparks.count, 0);
    // A change here means the simulation or the drawing of the playfield changed: look at the
    // frame before taking a new value.
    EXPECT_EQ(canvas_checksum(), 1445058828u);
}
