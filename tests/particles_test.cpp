// The particle pools: limits, bursts, walls, erosion, children, debris and plotting.
#include <climits>
#include <utility>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "shell/main_loop.h"
#include "terrain/terrain.h"

namespace {

// Walks the pool's linked list from its head and counts the records. The tests compare this with
// the pool's count field, so a list and a count that disagree are caught.
int live_length(const ParticlePool& pool)
{
    int n = 0;
    for (const Particle* p = first_particle(pool); p != nullptr; p = next_particle(pool, p))
        n++;
    return n;
}

// Reads through picture_row, so the row pitch is taken into account rather than assuming width
// times row.
uint16_t canvas_pixel(int x, int y)
{
    return picture_row(canvas, y)[x];
}

// A canvas position in the 16.16 screen pixels spawn_particle takes.
int32_t screen_fixed(double canvas_pixels)
{
    // A canvas pixel is two screen pixels, so 80 becomes 80 × 2 × 65536; spawn_particle halves it
    // back to 80 << 16.
    return static_cast<int32_t>(canvas_pixels * 2 * 65536);
}

class ParticlesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Zero gravity keeps velocities as spawned. The title screen is a state where particles
        // neither erode nor splash. The fixed seed makes every random draw repeat.
        reset_particle_pools(world);
        world.gameRecord.particleGravityX = 0;
        world.gameRecord.particleGravityY = 0;
        world.screen.screenState = SCREEN_TITLE;
        world.screen.paused = 0;
        game_random_seed(world.random, 2024);
    }

    // A solid slab across canvas rows 40..99, nothing elsewhere.
    void solid_slab()
    {
        // Both sections are cleared first, so the only land is solid 0x7777 over rows 40 to 99 and
        // all 160 columns.
        current_section(world).pixels.fill(0);
        next_section(world).pixels.fill(0);
        for (int y = 40; y < 100; y++)
            for (int x = 0; x < 160; x++)
                terrain_pixel_at(world, x, y) = 0x7777;
    }
};

}  // namespace

TEST_F(ParticlesTest, PoolsHoldTheirLimitsAndRefuseWhenFull)
{
    for (int i = 0; i < SPARK_POOL_SIZE; i++)
        ASSERT_EQ(spawn_particle(world, PARTICLE_FADE, 1, 5, 0, 0, 0, 0), 1) << i;
    // One spawn past the limit returns 0 and leaves the count at the pool size; debris below
    // behaves the same way.
    EXPECT_EQ(spawn_particle(world, PARTICLE_FADE, 1, 5, 0, 0, 0, 0), 0);
    EXPECT_EQ(world.particles.sparks.count, SPARK_POOL_SIZE);
    EXPECT_EQ(live_length(world.particles.sparks), SPARK_POOL_SIZE);

    for (int i = 0; i < DEBRIS_POOL_SIZE; i++)
        ASSERT_EQ(spawn_debris(world, 8, 0, 0, 0, 0), 1) << i;
    EXPECT_EQ(spawn_debris(world, 8, 0, 0, 0, 0), 0);
    EXPECT_EQ(world.particles.debris.count, DEBRIS_POOL_SIZE);
    EXPECT_EQ(live_length(world.particles.debris), DEBRIS_POOL_SIZE);
}

TEST_F(ParticlesTest, ReleasedRecordsCanBeTakenAgain)
{
    for (int round = 0; round < 3; round++) {
        // Each round fills the whole pool again, with three kinds, lives of 1 to 4 and spread
        // velocities. The second and third rounds only succeed if the records freed by dying
        // particles are handed out again.
        for (int i = 0; i < SPARK_POOL_SIZE; i++)
            ASSERT_EQ(spawn_particle(world, i % 3 == 0 ? PARTICLE_FLICKER : PARTICLE_FADE, i % 8, 1 + i % 4, screen_fixed(80),
                                     screen_fixed(60), (i % 7 - 3) * 30000, (i % 5 - 2) * 30000),
                      1);
        int frames = 0;
        // The cap of 100 frames makes a particle that never dies fail the check below instead of
        // hanging. Each frame, plotCount equals the count, so every live particle is queued for
        // plotting once.
        while (world.particles.sparks.count > 0 && frames < 100) {
            update_particles(world);
            ASSERT_EQ(live_length(world.particles.sparks), world.particles.sparks.count);
            ASSERT_EQ(world.particles.plotCount, world.particles.sparks.count);
            frames++;
        }
        EXPECT_EQ(world.particles.sparks.count, 0);
        EXPECT_EQ(first_particle(world.particles.sparks), nullptr);
    }
}

TEST_F(ParticlesTest, SpawnTakesScreenCoordinatesAndStartsAtTheFirstShade)
{
    // x of -3 halves toward zero to -1, where a right shift would give -2. Colour group 4 starts
    // at shade 24 and spans six shades, up to 29. The newest record heads the list, so prev is
    // NO_PARTICLE.
    ASSERT_EQ(spawn_particle(world, PARTICLE_SPARK, 4, 7, -3, 101 << 16, 123, -456), 1);
    const Particle* p = first_particle(world.particles.sparks);
    EXPECT_EQ(p->x, -1);   // halved toward zero
    EXPECT_EQ(p->y, (101 << 16) / 2);
    EXPECT_EQ(p->vx, 123);
    EXPECT_EQ(p->vy, -456);
    EXPECT_EQ(p->colour, 24);
    EXPECT_EQ(p->colourMin, 24);
    EXPECT_EQ(p->colourMax, 29);
    EXPECT_EQ(p->age, 0);
    EXPECT_EQ(p->life, 7);
    EXPECT_EQ(p->prev, NO_PARTICLE);
}

TEST_F(ParticlesTest, BurstsStopAtTheFirstRefusal)
{
    spawn_burst(world, PARTICLE_FADE, 0, 4, 80, 60, 0, 0, 1);
    EXPECT_EQ(world.particles.sparks.count, 1);

    reset_particle_pools(world);
    // With two places left, a burst of five makes two particles, and the third is refused.
    for (int i = 0; i < SPARK_POOL_SIZE - 2; i++)
        spawn_particle(world, PARTICLE_FADE, 0, 4, 0, 0, 0, 0);
    game_random_seed(world.random, 55);
    spawn_burst(world, PARTICLE_FADE, 0, 4, 80, 60, 0, 0, 5);
    EXPECT_EQ(world.particles.sparks.count, SPARK_POOL_SIZE);
    uint32_t after_burst = game_random_next(world.random);
    // Two particles made, the third drew its four numbers and was refused, then nothing more.
    game_random_seed(world.random, 55);
    // Replays the draws the burst should have made: four per particle (direction, speed, then two
    // jitters) for three particles. The streams only match if the third particle drew before being
    // refused and the burst then stopped.
    for (int i = 0; i < 3; i++) {
        game_random_range(world.random, 0, 360);
        game_random_range(world.random, 2, 6);
        game_random_range(world.random, -4, 4);
        game_random_range(world.random, -4, 4);
    }
    EXPECT_EQ(after_burst, game_random_next(world.random));
}

TEST_F(ParticlesTest, BurstDrawsDirectionSpeedThenJitter)
{
    game_random_seed(world.random, 9);
    // The order of draws is direction, speed, y jitter, then x jitter. The test reduces the
    // direction modulo 360 before indexing the tables.
    int32_t a = game_random_range(world.random, 0, 360) % 360;
    int32_t s = game_random_range(world.random, 2, 6);
    int32_t jy = game_random_range(world.random, -4, 4);
    int32_t jx = game_random_range(world.random, -4, 4);
    game_random_seed(world.random, 9);
    spawn_burst(world, PARTICLE_FADE, 2, 4, 100, 50, 1000, -2000, 1);
    const Particle* p = first_particle(world.particles.sparks);
    // Velocity is the table entry times the speed plus the given base. Position is the jittered
    // screen pixel in 16.16, halved to canvas pixels.
    EXPECT_EQ(p->vx, cos360[a] * s + 1000);
    EXPECT_EQ(p->vy, sin360[a] * s - 2000);
    EXPECT_EQ(p->x, ((100 + jx) * 65536) / 2);
    EXPECT_EQ(p->y, ((50 + jy) * 65536) / 2);
}

TEST_F(ParticlesTest, FountainAimsUpward)
{
    // Fifty particles leave screen point (100, 200), which is canvas (50, 100). Every one has a
    // negative vy, since y grows downward.
    spawn_fountain(world, PARTICLE_FADE, 3, 4, 100, 200, 0, 0, 50);
    ASSERT_EQ(world.particles.sparks.count, 50);
    for (const Particle* p = first_particle(world.particles.sparks); p != nullptr; p = next_particle(world.particles.sparks, p)) {
        EXPECT_LT(p->vy, 0);
        EXPECT_EQ(p->x, 50 << 16);
        EXPECT_EQ(p->y, 100 << 16);
    }
}

TEST_F(ParticlesTest, WallsBounceWithSeventyPercent)
{
    struct Case {
        double x, y;
        int32_t vx, vy;
        int32_t x_after, y_after, vx_after, vy_after;
    };
    // A bounce keeps 70% of the speed, truncated: 65536 × 0.7 gives 45875, and 32768 × 0.7 gives
    // 22937. At the right and bottom the particle stays at 159 or 119. At the left and top it is
    // set to 0. Away from the walls it simply moves by its velocity.
    const Case cases[] = {
        {159, 50, 65536, 0, 159 << 16, 50 << 16, -45875, 0},   // right
        {0.5, 50, -65536, 0, 0, 50 << 16, 45875, 0},           // left
        {80, 119, 0, 65536, 80 << 16, 119 << 16, 0, -45875},   // bottom
        {80, 0.25, 0, -32768, 80 << 16, 0, 0, 22937},          // top
        {80, 60, 7, -7, (80 << 16) + 7, (60 << 16) - 7, 7, -7},  // no wall
    };
    for (const Case& c : cases) {
        reset_particle_pools(world);
        ASSERT_EQ(spawn_particle(world, PARTICLE_FADE, 0, 100, screen_fixed(c.x), screen_fixed(c.y), c.vx, c.vy), 1);
        update_particles(world);
        const Particle* p = first_particle(world.particles.sparks);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->x, c.x_after) << c.x << "," << c.y;
        EXPECT_EQ(p->y, c.y_after) << c.x << "," << c.y;
        EXPECT_EQ(p->vx, c.vx_after) << c.x << "," << c.y;
        EXPECT_EQ(p->vy, c.vy_after) << c.x << "," << c.y;
    }
}

// The gravities come from the settings file or a replay header. Sums past the 32-bit range wrap
// (the same on every compiler, and nothing the sanitizers object to); every sum that fits is the
// plain sum, so every replay stays exact.
TEST_F(ParticlesTest, GravityFromAFileWrapsPastTheRangeAndLeavesFittingSumsAlone)
{
    struct Case {
        int32_t gx, gy;
        int32_t vx, vy;
        int32_t vx_after, vy_after;
    };
    // Gravity is added to the velocity once per update. For example, INT32_MAX - 5 plus 10 wraps
    // to INT32_MIN + 4, and INT32_MIN + 1 minus 1000 wraps to INT32_MAX - 998. The first case
    // fits, giving -300 + 2621 = 2321.
    const Case cases[] = {
        {0, 2621, 300, -300, 300, 2321},
        {-5, INT32_MAX - 5, 0, 10, -5, INT32_MIN + 4},
        {INT32_MIN, INT32_MIN, -1, -2, INT32_MAX, INT32_MAX - 1},
        {INT32_MAX, INT32_MIN + 1, 1000, -1000, INT32_MIN + 999, INT32_MAX - 998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gy);
        reset_particle_pools(world);
        world.gameRecord.particleGravityX = c.gx;
        world.gameRecord.particleGravityY = c.gy;
        ASSERT_EQ(spawn_particle(world, PARTICLE_FADE, 0, 100, screen_fixed(80), screen_fixed(60), c.vx, c.vy), 1);
        update_particles(world);
        const Particle* p = first_particle(world.particles.sparks);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->vx, c.vx_after);
        EXPECT_EQ(p->vy, c.vy_after);
        // Frames of the menus, sparkles and debris with such a gravity: nothing may overflow.
        spawn_ring(world, PARTICLE_FADE, 1, 10, 100, 100, 0, 0, 50);
        spawn_debris(world, 8, 80 << 16, 60 << 16, INT32_MAX, INT32_MIN);
        world.screen.screenState = SCREEN_MAIN_MENU;
        for (int i = 0; i < 20; i++) {
            update_particles(world);
            move_debris(world);
            draw_debris(world);
        }
        world.screen.screenState = SCREEN_TITLE;
    }
}

TEST_F(ParticlesTest, FadingParticlesDarkenAndDie)
{
    // Group 2 spans shades 12 to 17, and a life of 3 moves one shade every three frames. After 18
    // updates the shade would pass 17, and the particle is gone.
    ASSERT_EQ(spawn_particle(world, PARTICLE_FADE, 2, 3, screen_fixed(10), screen_fixed(10), 0, 0), 1);
    int frames = 0;
    while (world.particles.sparks.count > 0) {
        update_particles(world);
        frames++;
        if (world.particles.sparks.count > 0) {
            EXPECT_EQ(first_particle(world.particles.sparks)->colour, 12 + frames / 3);
            ASSERT_EQ(world.particles.plotCount, 1);
            // The plot list holds the palette colour itself, not the shade index.
            EXPECT_EQ(world.particles.plotList[0].colour, particle_palette[12 + frames / 3]);
        }
    }
    EXPECT_EQ(frames, 18);
}

TEST_F(ParticlesTest, ErosionOnHardLosesTheParticleOnEasyItDigsOn)
{
    world.screen.screenState = SCREEN_PLAYING;
    // These arrays are indexed by the skill constants themselves, so the test counts on SKILL_EASY
    // and SKILL_HARD being 0 and 1.
    int eroded[2] = {0, 0};
    int alive_after_one_frame[2] = {0, 0};
    for (int32_t skill : {SKILL_EASY, SKILL_HARD}) {
        solid_slab();
        reset_particle_pools(world);
        world.gameRecord.skill = skill;
        game_random_seed(world.random, 31);
        for (int i = 0; i < 100; i++)
            spawn_particle(world, PARTICLE_FADE, 0, 50, screen_fixed(20 + i), screen_fixed(39.5), 0, 65536);
        update_particles(world);
        alive_after_one_frame[skill] = world.particles.sparks.count;
        int chips = world.particles.debris.count;
        for (int i = 0; i < 10; i++)
            update_particles(world);
        for (int y = 40; y < 100; y++)
            for (int x = 0; x < 160; x++)
                eroded[skill] += terrain_pixel_at(world, x, y) == 0;
        EXPECT_GT(chips, 0);
        // On hard, every particle that chipped the land turned into debris and was lost, so
        // survivors plus chips make 100. On easy, all 100 survive and keep digging for ten more
        // frames, which is why they clear more than twice as much.
        EXPECT_EQ(alive_after_one_frame[skill] + (skill == SKILL_HARD ? chips : 0), 100);
    }
    EXPECT_EQ(alive_after_one_frame[SKILL_EASY], 100);
    EXPECT_LT(alive_after_one_frame[SKILL_HARD], 60);
    EXPECT_GT(eroded[SKILL_EASY], 2 * eroded[SKILL_HARD]);
}

TEST_F(ParticlesTest, LastShadeBouncesOffTheLandscape)
{
    world.screen.screenState = SCREEN_PLAYING;
    solid_slab();
    ASSERT_EQ(spawn_particle(world, PARTICLE_FADE, 0, 1000, screen_fixed(50), screen_fixed(49), 0, 65536), 1);
    // Shade 5 is the last of group 0, whose shades run 0 to 5. Instead of eroding, it bounces with
    // vy reversed at 70% and leaves no debris.
    first_particle(world.particles.sparks)->colour = 5;
    update_particles(world);
    EXPECT_NE(terrain_pixel_at(world, 50, 50), 0);
    EXPECT_EQ(first_particle(world.particles.sparks)->vy, -45875);
    EXPECT_EQ(world.particles.debris.count, 0);
}

TEST_F(ParticlesTest, OnlyFadingParticlesErodeAfterTheShipIsLost)
{
    world.screen.screenState = SCREEN_SHIP_LOST;
    world.gameRecord.skill = SKILL_HARD;
    solid_slab();
    // With lives of 1000 none die. Sparks on row 50 must leave the land whole, while fades on row
    // 60 must clear more than ten of their forty pixels.
    for (int i = 0; i < 40; i++) {
        spawn_particle(world, PARTICLE_SPARK, 0, 1000, screen_fixed(10 + i), screen_fixed(50), 0, 0);
        spawn_particle(world, PARTICLE_FADE, 0, 1000, screen_fixed(10 + i), screen_fixed(60), 0, 0);
    }
    update_particles(world);
    int eroded_sparks = 0, eroded_fades = 0;
    for (int i = 0; i < 40; i++) {
        eroded_sparks += terrain_pixel_at(world, 10 + i, 50) == 0;
        eroded_fades += terrain_pixel_at(world, 10 + i, 60) == 0;
    }
    EXPECT_EQ(eroded_sparks, 0);
    EXPECT_GT(eroded_fades, 10);
}

TEST_F(ParticlesTest, NoErosionInTheMenus)
{
    world.screen.screenState = SCREEN_MAIN_MENU;
    solid_slab();
    spawn_particle(world, PARTICLE_SPARK, 0, 1000, screen_fixed(50), screen_fixed(50), 0, 0);
    spawn_particle(world, PARTICLE_FADE, 0, 1000, screen_fixed(60), screen_fixed(50), 0, 0);
    for (int i = 0; i < 5; i++)
        update_particles(world);
    EXPECT_NE(terrain_pixel_at(world, 50, 50), 0);
    EXPECT_NE(terrain_pixel_at(world, 60, 50), 0);
    EXPECT_EQ(world.particles.debris.count, 0);
}

TEST_F(ParticlesTest, FadingParticlesStirTheWaterInMenusAndAfterALoss)
{
    struct Case {
        int32_t state;
        int32_t kind;
        bool splashes;
    };
    // Only fading particles splash, and only in the menus, the options, after a ship is lost and
    // on game over. Neither sparks, flicker, play, the title nor the credits splash.
    const Case cases[] = {
        {SCREEN_MAIN_MENU, PARTICLE_FADE, true},   {SCREEN_START_MENU, PARTICLE_FADE, true},
        {SCREEN_OPTIONS, PARTICLE_FADE, true},     {SCREEN_SHIP_LOST, PARTICLE_FADE, true},
        {SCREEN_GAME_OVER, PARTICLE_FADE, true},   {SCREEN_MAIN_MENU, PARTICLE_SPARK, false},
        {SCREEN_PLAYING, PARTICLE_FADE, false},    {SCREEN_TITLE, PARTICLE_FADE, false},
        {SCREEN_CREDITS, PARTICLE_FADE, false},    {SCREEN_SHIP_LOST, PARTICLE_FLICKER, false},
    };
    current_section(world).pixels.fill(0);
    next_section(world).pixels.fill(0);
    for (const Case& c : cases) {
        ripple_reset(world);
        reset_particle_pools(world);
        world.screen.screenState = c.state;
        spawn_particle(world, c.kind, 0, 100, screen_fixed(50.5), screen_fixed(40.25), 0, 0);
        update_particles(world);
        // The particle at canvas (50.5, 40.25) lands on cell 40 × 160 + 50, and the splash writes
        // -100 there.
        EXPECT_EQ(ripple_current(world)[40 * 160 + 50], c.splashes ? -100 : 0) << "state " << c.state << " kind " << c.kind;
    }
    // Nothing splashes on the top row.
    ripple_reset(world);
    reset_particle_pools(world);
    world.screen.screenState = SCREEN_MAIN_MENU;
    // Canvas y 0.5 is row 0; the whole of row 0 must stay flat.
    spawn_particle(world, PARTICLE_FADE, 0, 100, screen_fixed(50), screen_fixed(0.5), 0, 0);
    update_particles(world);
    for (int x = 0; x < 160; x++)
        ASSERT_EQ(ripple_current(world)[x], 0);
}

TEST_F(ParticlesTest, SparksShedFadingChildren)
{
    ASSERT_EQ(spawn_particle(world, PARTICLE_SPARK, 5, 30, screen_fixed(80), screen_fixed(60), 40000, -20000), 1);
    Particle* spark = first_particle(world.particles.sparks);
    int frames = 0;
    // The cap of 200 frames ends the wait if the spark never sheds.
    while (world.particles.sparks.count == 1 && frames < 200) {
        update_particles(world);
        frames++;
    }
    ASSERT_EQ(world.particles.sparks.count, 2);
    // The child is newest, so it heads the list with the spark next. It has half the spark's
    // velocity by arithmetic shift, the spark's current shade, and the shade range 30 to 35 of the
    // spark's group 5.
    const Particle* child = first_particle(world.particles.sparks);
    ASSERT_NE(child, spark);
    EXPECT_EQ(next_particle(world.particles.sparks, child), spark);
    EXPECT_EQ(child->kind, PARTICLE_FADE);
    EXPECT_EQ(child->life, 10);
    EXPECT_EQ(child->age, 0);
    EXPECT_EQ(child->x, spark->x);
    EXPECT_EQ(child->y, spark->y);
    EXPECT_EQ(child->vx, spark->vx >> 1);
    EXPECT_EQ(child->vy, spark->vy >> 1);
    EXPECT_EQ(child->colour, spark->colour);
    EXPECT_EQ(child->colourMin, 30);
    EXPECT_EQ(child->colourMax, 35);
    EXPECT_EQ(world.particles.plotCount, 1) << "the child is plotted from the next frame on";
}

TEST_F(ParticlesTest, DebrisLivesSixDrawnFrames)
{
    fill_rect(canvas, nullptr, 0);
    ASSERT_EQ(spawn_debris(world, 8, 30 << 16, 40 << 16, 0, 0), 1);
    int drawn = 0;
    // Only frames after which the debris is still alive are counted, with a cap of 20. The chip
    // lasts exactly six of them.
    while (world.particles.debris.count > 0 && drawn < 20) {
        move_debris(world);
        draw_debris(world);
        if (world.particles.debris.count > 0)
            drawn++;
    }
    EXPECT_EQ(drawn, 6);
}

TEST_F(ParticlesTest, PausedDebrisStandsStillAndDrawsNoGameNumber)
{
    world.gameRecord.particleGravityY = 2621;
    fill_rect(canvas, nullptr, 0);
    ASSERT_EQ(spawn_debris(world, 8, 30 << 16, 40 << 16, 65536, 0), 1);
    ASSERT_EQ(spawn_debris(world, 8, 100 << 16, 80 << 16, 0, -65536), 1);
    world.screen.frameRanPauseMenu = 1;
    game_random_seed(world.random, 404);
    uint32_t expected = game_random_next(world.random);
    game_random_seed(world.random, 404);
    // While the pause menu runs, the debris neither moves nor draws random numbers. The stream's
    // next value after 20 frames must equal the first value after seeding.
    for (int i = 0; i < 20; i++) {
        move_debris(world);
        draw_debris(world);
    }
    EXPECT_EQ(game_random_next(world.random), expected);
    EXPECT_EQ(world.particles.debris.count, 2);
    // first_particle is the newest record, the chip spawned second at (100, 80); its age stays at
    // 1 throughout the pause.
    const Particle* second = first_particle(world.particles.debris);
    EXPECT_EQ(second->x, 100 << 16);
    EXPECT_EQ(second->y, 80 << 16);
    EXPECT_EQ(second->age, 1);
    uint16_t chip = map_rgb(255, 153, 51);
    EXPECT_EQ(canvas_pixel(30, 40), chip);
    EXPECT_EQ(canvas_pixel(101, 81), chip);

    world.screen.frameRanPauseMenu = 0;
    // Unpaused, one step moves it up by its vy of -65536 and raises its age to 2.
    move_debris(world);
        draw_debris(world);
    EXPECT_EQ(second->y, (80 << 16) - 65536);
    EXPECT_EQ(second->age, 2);
    world.screen.frameRanPauseMenu = 0;
}

TEST_F(ParticlesTest, PlotWritesTheListInOrderThroughThePitch)
{
    fill_rect(canvas, nullptr, 0);
    spawn_particle(world, PARTICLE_FADE, 0, 100, screen_fixed(5), screen_fixed(7), 0, 0);
    spawn_particle(world, PARTICLE_FADE, 2, 100, screen_fixed(159), screen_fixed(119), 0, 0);
    // The list runs from newest to oldest, and each record is plotted in that order. The oldest
    // particle is written last at the shared pixel (5, 7), so palette[0] shows rather than group
    // 3's palette[18].
    spawn_particle(world, PARTICLE_FADE, 3, 100, screen_fixed(5), screen_fixed(7), 0, 0);   // newest: plotted first
    update_particles(world);
    ASSERT_EQ(world.particles.plotCount, 3);
    plot_particles(world);
    EXPECT_EQ(canvas_pixel(5, 7), particle_palette[0]);   // the older particle is plotted last
    EXPECT_EQ(canvas_pixel(159, 119), particle_palette[12]);
    // Each particle sets a single pixel; its neighbour at (6, 7) stays 0.
    EXPECT_EQ(canvas_pixel(6, 7), 0);
}

TEST_F(ParticlesTest, PlotFollowsTheCanvasOwnPitch)
{
    Picture wide = make_picture(171, 120);
    ASSERT_GT(wide.pitch, canvas.pitch);
    // The canvas is swapped for a picture whose pitch is wider than its width. Row 90 is found
    // only if plotting uses that pitch, and the swap back restores the fixture's canvas.
    std::swap(canvas, wide);
    spawn_particle(world, PARTICLE_FADE, 3, 100, screen_fixed(7), screen_fixed(90), 0, 0);
    update_particles(world);
    plot_particles(world);
    EXPECT_EQ(canvas_pixel(7, 90), particle_palette[18]);
    std::swap(canvas, wide);
}

TEST_F(ParticlesTest, PaletteIsMappedInTheScreenFormat)
{
    auto rgb = [](int r, int g, int b) {
        return rgb565(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    };
    EXPECT_EQ(particle_palette[0], rgb(255, 0, 0));
    EXPECT_EQ(particle_palette[11], rgb(0, 0, 151));
    EXPECT_EQ(particle_palette[18], rgb(255, 255, 255));
    EXPECT_EQ(particle_palette[47], rgb(255, 204, 102));
}

TEST_F(ParticlesTest, ColourGroupFromASettingsFileStaysInThePalette)
{
    // Colour group 1000 is far past the palette, yet the particle's shades must fall within
    // entries 0 to 47.
    ASSERT_EQ(spawn_particle(world, PARTICLE_FADE, 1000, 5, 0, 0, 0, 0), 1);
    EXPECT_GE(first_particle(world.particles.sparks)->colourMin, 0);
    EXPECT_LE(first_particle(world.particles.sparks)->colourMax, 47);
}
