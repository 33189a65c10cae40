// The simulation's exact numbers, worked out by hand from the game's rules: exhaust puffs and the draws of a particle frame.
#include <vector>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "game/ship.h"
#include "render/playfield.h"
#include "terrain/generate.h"
#include "terrain/terrain.h"
#include "shell/main_loop.h"

namespace {

// Particle gravity is zero here, so a particle moves only by its own velocity; the rest matches
// the ship tests, with easy skill and the game unpaused.
class SimExactTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        reset_particle_pools(world);
        world.gameRecord.shipGravityX = 0;
        world.gameRecord.shipGravityY = 3276;
        world.gameRecord.particleGravityX = 0;
        world.gameRecord.particleGravityY = 0;
        world.gameRecord.speedLimit = 98304;
        world.gameRecord.lives = 3;
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        world.gameRecord.skill = SKILL_EASY;
        world.screen.screenState = SCREEN_PLAYING;
        world.screen.paused = 0;
    }
};

// The pool is walked newest first; putting each particle at the front gives them back in the order
// they were spawned.
std::vector<const Particle*> oldest_first(const ParticlePool& pool)
{
    std::vector<const Particle*> v;
    for (const Particle* p = first_particle(pool); p != nullptr; p = next_particle(pool, p))
        v.insert(v.begin(), p);
    return v;
}

// Each of the ten puffs: its life, its offset from the tail in screen pixels, its direction and
// whether it is a slower side puff; every position and speed checked to the last bit.
TEST_F(SimExactTest, ExhaustPuffsLeaveTheTailInTheirFixedOrder)
{
    place_ship_for_start(world);
    world.ship.angle = 700;   // turned by the byte below to 732
    world.playfield.exhaustPointX = 87.25f;
    world.playfield.exhaustPointY = 201.5f;
    world.gameRecord.exhaustColourGroup = 4;

    // The seed is set, the three draws ship_step should make are taken in the same order, then the
    // seed is set again: the value after them, compared after the step, shows exactly those three
    // draws were made.
    game_random_seed(world.random, 77);
    const int32_t heading = 732;
    // Straight behind the ship: (732 + 512) & 1023 = 220.
    const int32_t back = (heading + 512) & 1023;
    // Each random direction is an offset drawn from 480 to 544 added to the heading, so it lies
    // around the back direction, 512 steps from the heading.
    const int32_t r1 = (game_random_range(world.random, 480, 544) + heading) & 1023;
    const int32_t r2 = (game_random_range(world.random, 480, 544) + heading) & 1023;
    const int32_t r3 = (game_random_range(world.random, 480, 544) + heading) & 1023;
    const uint32_t after = game_random_next(world.random);

    game_random_seed(world.random, 77);
    world.counters.inputByte = INPUT_THRUST | INPUT_RIGHT | INPUT_FAST_TURN;
    ship_step(world);
    EXPECT_EQ(game_random_next(world.random), after) << "three direction draws and nothing else";

    // The puffs come in pairs sharing a direction, back, r1, r2, r3, back: a life-8 puff at full
    // speed, then a life-10 side puff at three quarters speed; the offsets step round the tail one
    // pixel at a time.
    const struct {
        int32_t life, dx, dy, dir;
        bool side;
    } puffs[10] = {
        {8, 0, 0, back, false},  {10, 1, 0, back, true}, {8, 0, 1, r1, false},  {10, -1, 0, r1, true},
        {8, 0, -1, r2, false},   {10, 0, 0, r2, true},   {8, 1, 0, r3, false},  {10, 0, 1, r3, true},
        {8, -1, 0, back, false}, {10, 0, -1, back, true},
    };
    const int32_t px = to_fixed(87.25f), py = to_fixed(201.5f);
    std::vector<const Particle*> got = oldest_first(world.particles.sparks);
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE("puff " + std::to_string(i + 1));
        const auto& e = puffs[i];
        // Speed is twice the table entry; a side puff's is scaled by 0.75 in double and truncated
        // toward zero.
        int32_t vx = 2 * cos1024[e.dir], vy = 2 * sin1024[e.dir];
        if (e.side) {
            vx = static_cast<int32_t>(vx * 0.75);
            vy = static_cast<int32_t>(vy * 0.75);
        }
        EXPECT_EQ(got[i]->kind, PARTICLE_FADE);
        EXPECT_EQ(got[i]->life, e.life);
        // The position is the tail in fixed point plus the offset in whole pixels, halved like
        // every particle position.
        EXPECT_EQ(got[i]->x, (px + e.dx * 65536) / 2);
        EXPECT_EQ(got[i]->y, (py + e.dy * 65536) / 2);
        EXPECT_EQ(got[i]->vx, vx);
        EXPECT_EQ(got[i]->vy, vy);
        // Colour group 4 starts at shade 24, six shades a group, as in the explosion's colourMin.
        EXPECT_EQ(got[i]->colour, 24);
    }
}

// One frame of a flicker and a spark, both inside solid landscape: per particle, newest first,
// the contact draw, then the flicker's colour, then the spark's child draw.
TEST_F(SimExactTest, ParticleFrameDrawsContactThenFlickerThenChild)
{
    // Both sections filled with the same non-zero value make the whole landscape solid under the
    // particles.
    current_section(world).pixels.fill(0x1234);
    next_section(world).pixels.fill(0x1234);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        reset_particle_pools(world);
        spawn_particle(world, PARTICLE_FLICKER, 1, 5, 20 << 17, 30 << 17, 0, 0);
        spawn_particle(world, PARTICLE_SPARK, 2, 4, 40 << 17, 50 << 17, 0, 0);   // newest: walked first
        terrain_pixel_at(world, 20, 30) = 0x1234;
        terrain_pixel_at(world, 40, 50) = 0x1234;
        // The flicker's spawn shade decides whether it may erode: not in its group's last shade.
        const bool flickerMayErode = next_particle(world.particles.sparks, first_particle(world.particles.sparks))->colour < 11;

        // The expected draws, in the order update_particles should use them: the spark's contact
        // and child draws, then the flicker's contact and colour.
        game_random_seed(world.random, seed);
        const int32_t sparkContact = game_random_range(world.random, 1, 3);
        const int32_t child = game_random_range(world.random, 0, 5);
        const int32_t flickerContact = game_random_range(world.random, 1, 3);
        const int32_t flickerColour = game_random_range(world.random, 6, 11);
        const uint32_t after = game_random_next(world.random);

        game_random_seed(world.random, seed);
        update_particles(world);
        EXPECT_EQ(game_random_next(world.random), after);
        // A contact draw other than 1 erodes the pixel under the particle to 0; the flicker erodes
        // only when its shade allows it.
        EXPECT_EQ(terrain_pixel_at(world, 40, 50) == 0, sparkContact != 1);
        EXPECT_EQ(terrain_pixel_at(world, 20, 30) == 0, flickerContact != 1 && flickerMayErode);
        // A child draw of 1 spawns one more particle.
        EXPECT_EQ(world.particles.sparks.count, child == 1 ? 3 : 2);
        const Particle* flicker = nullptr;
        for (const Particle* p = first_particle(world.particles.sparks); p != nullptr; p = next_particle(world.particles.sparks, p))
            if (p->kind == PARTICLE_FLICKER)
                flicker = p;
        ASSERT_NE(flicker, nullptr);
        EXPECT_EQ(flicker->colour, flickerColour);
    }
}

// A section rebuilt pixel by pixel from the same draws: x, y, width, height per rectangle, the wide
// pass before the tall one, outlines over fills, the top and bottom rows in the edge colour.
TEST_F(SimExactTest, SectionIsItsRectanglesDrawnInOrder)
{
    world.playfield.backgroundMode = 0;
    world.terrain.edgeColour = 0x00E0;
    world.terrain.fillColour = 0x0707;
    for (int32_t n : {1, 3}) {
        for (bool dense : {true, false}) {
            SCOPED_TRACE("section " + std::to_string(n) + (dense ? " dense" : " sparse"));
            // A section gets ten rectangles per pass times its number when dense, four times when
            // sparse.
            const int32_t k = (dense ? 10 : 4) * n;
            std::vector<uint16_t> want(160 * 240, 0);
            game_random_seed(world.random, 31 + static_cast<uint32_t>(n));
            // Pass 0 draws wide rectangles (width up to 2n + 30, height up to 2n + 6), pass 1 tall
            // ones with the limits swapped; each rectangle overwrites what came before, outline
            // and fill alike.
            for (int pass = 0; pass < 2; pass++) {
                for (int32_t i = 0; i < k; i++) {
                    // The draws go x, y, width, height; a change of order would shift every
                    // rectangle after it.
                    int32_t x = game_random_range(world.random, 0, 160);
                    int32_t y = game_random_range(world.random, 0, 240);
                    int32_t w = game_random_range(world.random, 2, 2 * n + (pass == 0 ? 30 : 6));
                    int32_t h = game_random_range(world.random, 2, 2 * n + (pass == 0 ? 6 : 30));
                    for (int32_t r = y; r < y + h; r++)
                        for (int32_t c = x; c < x + w; c++) {
                            // Rectangles start inside the section and are cut only on the right
                            // and bottom.
                            if (c > 159 || r > 239)
                                continue;
                            bool edge = c == x || c == x + w - 1 || r == y || r == y + h - 1;
                            want[static_cast<size_t>(r * 160 + c)] = edge ? 0x00E0 : 0x0707;
                        }
                }
            }
            const uint32_t after = game_random_next(world.random);
            // The top and bottom rows are set after all rectangles, so the edge colour wins there.
            for (int c = 0; c < 160; c++)
                want[static_cast<size_t>(c)] = want[static_cast<size_t>(239 * 160 + c)] = 0x00E0;
            // Section 1 alone ends with rows 190 to 238 empty, laid over the rectangles but under
            // the bottom edge row.
            if (n == 1)
                for (int r = 190; r <= 238; r++)
                    for (int c = 0; c < 160; c++)
                        want[static_cast<size_t>(r * 160 + c)] = 0;

            TerrainSection got;
            // 0xFFFF is neither colour nor zero, so a pixel the generator never wrote counts as
            // wrong.
            got.pixels.fill(0xFFFF);
            game_random_seed(world.random, 31 + static_cast<uint32_t>(n));
            if (dense)
                generate_dense_section(world, n, got);
            else
                generate_sparse_section(world, n, got);
            EXPECT_EQ(game_random_next(world.random), after);
            // Mismatches are counted rather than each asserted, so a bad section fails once and
            // not up to 38400 times.
            int wrong = 0;
            for (size_t i = 0; i < want.size(); i++)
                wrong += got.pixels[i] != want[i];
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The explosion: a colour group, 125 sparks of direction, speed and jitter about the ship's centre
// with base velocity (2, 2) raw; then a second group and 125 more with (1, 1).
TEST_F(SimExactTest, ExplosionIsTwoBurstsAboutTheCentre)
{
    // The ship sits at 123.5, 57.25; the centre takes the whole pixel and adds 8, dropping the
    // fractions.
    world.ship.x = (123 << 16) + 0x8000;
    world.ship.y = (57 << 16) + 0x4000;
    const int32_t cx = 123 + 8, cy = 57 + 8;
    struct Spark {
        int32_t group, x, y, vx, vy;
    };
    std::vector<Spark> want;
    game_random_seed(world.random, 4242);
    for (int32_t base : {2, 1}) {
        // One colour group, 0 to 7, is drawn per burst before its sparks.
        int32_t g = game_random_range(world.random, 0, 7);
        for (int i = 0; i < 125; i++) {
            // Per spark: the angle folded into the 360-entry tables, the speed, then y jitter
            // before x jitter; velocity is the table entry times speed plus the burst's base, and
            // position is the jittered centre halved into particle scale.
            int32_t a = game_random_range(world.random, 0, 360) % 360;
            int32_t sp = game_random_range(world.random, 2, 6);
            int32_t jy = game_random_range(world.random, -4, 4);
            int32_t jx = game_random_range(world.random, -4, 4);
            want.push_back({g, ((cx + jx) * 65536) / 2, ((cy + jy) * 65536) / 2, cos360[a] * sp + base,
                            sin360[a] * sp + base});
        }
    }
    const uint32_t after = game_random_next(world.random);

    game_random_seed(world.random, 4242);
    ship_destroyed(world);
    EXPECT_EQ(game_random_next(world.random), after);
    std::vector<const Particle*> got = oldest_first(world.particles.sparks);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE("spark " + std::to_string(i));
        EXPECT_EQ(got[i]->kind, PARTICLE_SPARK);
        EXPECT_EQ(got[i]->life, 10);
        // colourMin marks the group: six shades to a group.
        EXPECT_EQ(got[i]->colourMin, 6 * want[i].group);
        EXPECT_EQ(got[i]->x, want[i].x);
        EXPECT_EQ(got[i]->y, want[i].y);
        EXPECT_EQ(got[i]->vx, want[i].vx);
        EXPECT_EQ(got[i]->vy, want[i].vy);
        // Stop at the first bad spark, since one slip in the draw order would fail every later
        // one.
        if (HasFailure())
            return;
    }
}

}  // namespace
