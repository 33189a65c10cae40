// The ship's flight: turning, thrust, gravity, the edges, the top band, the brake and destruction.
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>

#include "fixture.h"
#include "render/surface.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "game/ship.h"
#include "render/playfield.h"
#include "shell/main_loop.h"

namespace {

// Positions and speeds are 16.16 fixed point: ONE is a whole pixel, and 0x8000 below is half of
// one.
constexpr int32_t ONE = 65536;

// Each test starts from the ship's start place with a downward gravity of 3276 per frame, a speed
// limit of 98304 (one and a half pixels), three lives and a live recorded game in play; the
// numbers in the tests below are worked from these.
class ShipTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        place_ship_for_start(world);
        world.gameRecord.shipGravityX = 0;
        world.gameRecord.shipGravityY = 3276;
        world.gameRecord.speedLimit = 98304;
        world.gameRecord.lives = 3;
        world.gameRecord.playMode = PLAY_MODE_RECORD;
        world.screen.screenState = SCREEN_PLAYING;
        world.counters.scrollRequest = 0;
        world.counters.inputByte = 0;
    }
    // ship_step reads its controls from world.counters.inputByte, so the byte has to be stored
    // before the call; one call is one frame.
    static void step(uint8_t byte)
    {
        world.counters.inputByte = byte;
        ship_step(world);
    }
};

// The length is an estimate, not the true one: (65536, 65536) gives 90112 rather than about 92682,
// and (3, 4) gives 6; the last case checks that a length at the top of the 32-bit range comes back
// unchanged.
TEST(VectorLength, OctagonalEstimate)
{
    const struct {
        int32_t vx, vy, expected;
    } cases[] = {
        {0, 0, 0},           {65536, 0, 65536},     {0, -65536, 65536}, {3, 4, 6},
        {-8, 8, 11},         {65536, 65536, 90112}, {-100, -1, 101},    {98304, 0, 98304},
        {2147483647, 0, 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vector_length_estimate(c.vx, c.vy), c.expected) << c.vx << ", " << c.vy;
}

// The first frame leaves y where it was and the second moves it by 3276, the speed gravity gave in
// the first: the position moves by the velocity held before the frame's gravity is added. Angle
// 768 is the start heading, straight up in a 1024-step turn.
TEST_F(ShipTest, RestingShipFallsAndGravityShowsOneFrameLater)
{
    step(0);
    EXPECT_EQ(world.ship.vy, 3276);
    EXPECT_EQ(world.ship.y, 200 * ONE);
    step(0);
    EXPECT_EQ(world.ship.vy, 6552);
    EXPECT_EQ(world.ship.y, 200 * ONE + 3276);
    EXPECT_EQ(world.ship.angle, 768);
    EXPECT_EQ(world.gameRecord.lives, 3);
}

TEST_F(ShipTest, ThrustStraightUp)
{
    // Thrust, unlike gravity, moves the ship in the same frame: y drops by the full 10922 while vy
    // ends at -10922 + 3276 once gravity is added.
    step(INPUT_THRUST);
    EXPECT_EQ(world.ship.y, 200 * ONE - 10922);
    EXPECT_EQ(world.ship.vy, -10922 + 3276);
    EXPECT_EQ(world.ship.vx, 0);
}

// Angles run 0 to 1023 and wrap: a turn is 16 steps, 32 with the fast key, so 10 - 32 wraps to
// 1002 and 1000 + 32 to 8. With both keys held the right turn wins, and the fast key alone turns
// nothing.
TEST_F(ShipTest, Turning)
{
    const struct {
        uint8_t byte;
        int32_t from, to;
    } cases[] = {
        {INPUT_RIGHT, 768, 784},
        {INPUT_RIGHT | INPUT_FAST_TURN, 768, 800},
        {INPUT_LEFT, 768, 752},
        {INPUT_LEFT | INPUT_FAST_TURN, 10, 1002},
        {INPUT_RIGHT | INPUT_FAST_TURN, 1000, 8},
        {INPUT_LEFT | INPUT_RIGHT, 768, 784},
        {INPUT_FAST_TURN, 768, 768},
    };
    for (const auto& c : cases) {
        place_ship_for_start(world);
        world.ship.angle = c.from;
        step(c.byte);
        EXPECT_EQ(world.ship.angle, c.to) << int(c.byte) << " from " << c.from;
    }
}

// The ship half a pixel below row 224 is put back on it, and vy = ONE first gains gravity and then
// flips, giving -(ONE + 3276).
TEST_F(ShipTest, BottomBouncesWithoutHarm)
{
    world.ship.y = 224 * ONE + 0x8000;
    world.ship.vy = ONE;
    step(0);
    EXPECT_EQ(world.ship.y, 224 * ONE);
    EXPECT_EQ(world.ship.vy, -(ONE + 3276));
    EXPECT_EQ(world.gameRecord.lives, 3);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
}

// Moving one pixel past x = 312 or below x = 0 loses a life, and the ship is put back on the limit
// with its horizontal speed reversed; the particle pools are emptied each case to make room for
// the explosion.
TEST_F(ShipTest, SidesDestroyTheShip)
{
    const struct {
        int32_t x, vx, put_at;
    } cases[] = {
        {312 * ONE, ONE, 312 * ONE},
        {-8 * ONE, -ONE, 0},
    };
    for (const auto& c : cases) {
        place_ship_for_start(world);
        world.gameRecord.lives = 3;
        world.screen.screenState = SCREEN_PLAYING;
        reset_particle_pools(world);
        world.ship.x = c.x;
        world.ship.vx = c.vx;
        step(0);
        EXPECT_EQ(world.ship.x, c.put_at);
        EXPECT_EQ(world.ship.vx, -c.vx);
        EXPECT_EQ(world.gameRecord.lives, 2);
        EXPECT_EQ(world.screen.screenState, SCREEN_SHIP_LOST);
    }
    // Exactly on the limits is still inside.
    place_ship_for_start(world);
    // x = 312 exactly is not past the limit, so the game stays in play.
    world.screen.screenState = SCREEN_PLAYING;
    world.ship.x = 312 * ONE;
    step(0);
    EXPECT_EQ(world.screen.screenState, SCREEN_PLAYING);
}

// A climb that would take the ship above y = 100 holds it on that row, keeps its upward speed plus
// gravity and sets scrollRequest; in the second case y ends at 100 * ONE + 1, still below the
// limit, so no scroll is asked for.
TEST_F(ShipTest, TopBandHoldsTheShipAndAsksForAScroll)
{
    world.ship.y = 100 * ONE;
    world.ship.vy = -ONE;
    step(0);
    EXPECT_EQ(world.ship.y, 100 * ONE);
    EXPECT_EQ(world.ship.vy, -ONE + 3276);   // the climb goes on
    EXPECT_EQ(world.counters.scrollRequest, 1);

    world.counters.scrollRequest = 0;
    world.ship.y = 101 * ONE;
    world.ship.vy = -ONE + 1;
    step(0);
    EXPECT_EQ(world.counters.scrollRequest, 0);
}

// The brake starts at a length equal to the speed limit: 98304 is cut to 83558 and -98304 to
// -83558, truncated toward zero, while -98303, one unit under, is left alone. Gravity is off, so
// vy stays 0 and the length is just |vx|.
TEST_F(ShipTest, BrakeAtExactlyTheSpeedLimit)
{
    world.gameRecord.shipGravityY = 0;
    world.ship.vx = 98304;
    step(0);
    EXPECT_EQ(world.ship.vx, 83558);   // 98304 * 0.85, truncated
    world.ship.vx = -98303;
    world.ship.vy = 0;
    step(0);
    EXPECT_EQ(world.ship.vx, -98303);
    world.ship.vx = -98304;
    step(0);
    EXPECT_EQ(world.ship.vx, -83558);
}

// A gravity from a settings file or replay header near the end of the 32-bit range flings the ship
// far below the screen in one frame; if it leaves at a side in that frame, its explosion is centred
// there. Positions and sums wrap: nothing overflows (the sanitizer build checks), and the ship is
// put back on the screen as usual.
TEST_F(ShipTest, AShipFlungFarByAFileGravityIsLostWithoutOverflow)
{
    const struct {
        int32_t gx, gy;
        int32_t x, y, vy;
    } cases[] = {
        {0, INT32_MAX, 330 * ONE, INT32_MAX - 20 * ONE, 10 * ONE},
        {INT32_MIN, INT32_MIN, -20 * ONE, INT32_MIN + 5 * ONE, -10 * ONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gy);
        reset_particle_pools(world);
        world.gameRecord.shipGravityX = c.gx;
        world.gameRecord.shipGravityY = c.gy;
        world.ship.x = c.x;
        world.ship.y = c.y;
        world.ship.vx = 0;
        world.ship.vy = c.vy;
        // Read each time round, since each case takes one life from what the case before left.
        const int32_t lives = world.gameRecord.lives;
        step(0);
        EXPECT_EQ(world.gameRecord.lives, lives - 1);
        // 250 sparks are the two explosion bursts of 125 each.
        EXPECT_EQ(world.particles.sparks.count, 250);
        EXPECT_GE(fixed_int(world.ship.y), 100);
        EXPECT_LE(fixed_int(world.ship.y), 224);
        // The loss leaves SCREEN_SHIP_LOST; the next case needs a game in play again.
        world.screen.screenState = SCREEN_PLAYING;
    }
}

// Each call takes one life: two calls bring 3 down to 1.
TEST_F(ShipTest, DestructionCostsALifeAndBlowsTheShipUp)
{
    reset_particle_pools(world);
    ship_destroyed(world);
    ship_destroyed(world);
    EXPECT_EQ(world.gameRecord.lives, 1);
    EXPECT_EQ(world.screen.screenState, SCREEN_SHIP_LOST);
}

// A bomb fires 100 sparks. In a live game it needs bombs enabled and a count above zero, and uses
// one up; in playback it fires from the recorded byte alone and leaves the count as it was.
TEST_F(ShipTest, BombFountain)
{
    const struct {
        const char* name;
        int32_t playMode, enabled, count;
        bool fires;
        int32_t countAfter;
    } cases[] = {
        {"live, armed", PLAY_MODE_RECORD, 1, 2, true, 1},
        {"live, bombs off", PLAY_MODE_RECORD, 0, 2, false, 2},
        {"live, none left", PLAY_MODE_RECORD, 1, 0, false, 0},
        // A recorded bomb goes off in the replay whatever the watcher's own bombs are.
        {"replay, watcher has none", PLAY_MODE_PLAYBACK, 0, 0, true, 0},
        {"replay, watcher armed", PLAY_MODE_PLAYBACK, 1, 4, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        place_ship_for_start(world);
        reset_particle_pools(world);
        world.gameRecord.playMode = c.playMode;
        world.gameRecord.bombEnabled = c.enabled;
        world.gameRecord.bombCount = c.count;
        step(INPUT_BOMB);
        EXPECT_EQ(world.particles.sparks.count, c.fires ? 100 : 0);
        EXPECT_EQ(world.gameRecord.bombCount, c.countAfter);
    }
}

TEST_F(ShipTest, ThrustBlowsTenExhaustParticlesFromTheTail)
{
    reset_particle_pools(world);
    draw_ship(world, screen);   // places the tail the exhaust leaves from
    // Particles keep positions at half the screen's fixed-point scale, so the tail point draw_ship
    // leaves is turned to fixed point and halved to compare.
    const int32_t tailX = to_fixed(world.playfield.exhaustPointX) / 2;
    const int32_t tailY = to_fixed(world.playfield.exhaustPointY) / 2;
    step(INPUT_THRUST);
    ASSERT_EQ(world.particles.sparks.count, 10);
    int near = 0;
    for (const Particle* p = first_particle(world.particles.sparks); p != nullptr; p = next_particle(world.particles.sparks, p)) {
        EXPECT_EQ(p->kind, PARTICLE_FADE);
        EXPECT_TRUE(p->life == 8 || p->life == 10);
        // Within a screen pixel of the tail, blown downwards, away from a ship heading up.
        if (std::abs(p->x - tailX) <= 65536 && std::abs(p->y - tailY) <= 65536)
            near++;
        EXPECT_GT(p->vy, 0);
    }
    EXPECT_EQ(near, 10);
    // The ten puffs are still alive a frame later, so a count holding at 10 shows that no new
    // exhaust came.
    step(0);
    EXPECT_EQ(world.particles.sparks.count, 10);   // no thrust, no exhaust
}

}  // namespace
