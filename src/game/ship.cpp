// The ship's flight: turning, thrust, gravity, the screen edges, the brake and the exhaust.
#include "game/ship.h"

#include <cstdlib>

#include "audio/audio.h"
#include "core/world.h"
#include "core/random.h"
#include "core/screen_state.h"
#include "core/tables.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "render/playfield.h"

namespace {

// Angles run over 1024 units per full turn (every sum is masked with 1023), so the slow turn takes
// 64 frames to go right round and the fast one 32.
constexpr int32_t TURN_SLOW = 16;
constexpr int32_t TURN_FAST = 32;
constexpr int32_t THRUST_DIVISOR = 6;
constexpr int32_t FIELD_WIDTH = 320;
constexpr int32_t FIELD_HEIGHT = 240;
constexpr int32_t TOP_BAND = 100;
// One pixel in fixed point: a position times ONE gives back that pixel from fixed_int.
constexpr int32_t ONE = 65536;

// Multiplies through a double and truncates toward zero, so negative velocities shrink by the same
// amount as positive ones: -10 at 0.75 gives -7, not -8.
int32_t scale_trunc(int32_t v, double factor)
{
    return static_cast<int32_t>(static_cast<double>(v) * factor);
}

void emit_exhaust(World& world)
{
    const int32_t px = to_fixed(world.playfield.exhaustPointX);
    const int32_t py = to_fixed(world.playfield.exhaustPointY);
    // Adding 512, half a turn, points straight back from the nose. Each r value lies within about
    // 32 units either side of that.
    const int32_t back = (world.ship.angle + 512) & 1023;
    // These three draws come from the game stream, not the effect one. Drawing more or fewer here
    // shifts every later draw of the game.
    const int32_t r1 = (game_random_range(world.random, 480, 544) + world.ship.angle) & 1023;
    const int32_t r2 = (game_random_range(world.random, 480, 544) + world.ship.angle) & 1023;
    const int32_t r3 = (game_random_range(world.random, 480, 544) + world.ship.angle) & 1023;

    struct Puff {
        int32_t life;
        int32_t dx, dy;
        int32_t dir;
        bool side;
    };
    // Ten puffs: the even ones live 8 frames at full speed, the odd ones 10 frames at three
    // quarters of it. The one-pixel offsets keep them from starting on the same spot.
    const Puff puffs[10] = {
        {8, 0, 0, back, false},  {10, 1, 0, back, true}, {8, 0, 1, r1, false},  {10, -1, 0, r1, true},
        {8, 0, -1, r2, false},   {10, 0, 0, r2, true},   {8, 1, 0, r3, false},  {10, 0, 1, r3, true},
        {8, -1, 0, back, false}, {10, 0, -1, back, true},
    };
    const int32_t group = world.gameRecord.exhaustColourGroup;
    for (const Puff& p : puffs) {
        int32_t vx = 2 * cos1024[p.dir];
        int32_t vy = 2 * sin1024[p.dir];
        if (p.side) {
            vx = scale_trunc(vx, 0.75);
            vy = scale_trunc(vy, 0.75);
        }
        spawn_particle(world, PARTICLE_FADE, group, p.life, fixed_add(px, p.dx * ONE), fixed_add(py, p.dy * ONE), vx, vy);
    }
}

}  // namespace

// Estimates the length as the larger component plus 3/8 of the smaller, with no square root.
// Working in 64 bits lets llabs take INT32_MIN without overflow. For example, (30000, 40000) gives
// 70000 - 15000 - 7500 + 3750 = 51250, against a true 50000.
int32_t vector_length_estimate(int32_t vx, int32_t vy)
{
    int64_t a = std::llabs(static_cast<int64_t>(vx));
    int64_t b = std::llabs(static_cast<int64_t>(vy));
    int64_t m = a < b ? a : b;
    // Two huge components give an estimate past the 32-bit range: it wraps like the rest.
    return static_cast<int32_t>(static_cast<uint32_t>(a + b - m / 2 - m / 4 + m / 8));
}

void ship_step(World& world)
{
    const int32_t turn = (world.counters.inputByte & INPUT_FAST_TURN) ? TURN_FAST : TURN_SLOW;
    // Right wins when both turns are held. Adding 1024 - turn keeps the sum non-negative before
    // the mask.
    if (world.counters.inputByte & INPUT_RIGHT)
        world.ship.angle = (world.ship.angle + turn) & 1023;
    else if (world.counters.inputByte & INPUT_LEFT)
        world.ship.angle = (world.ship.angle + 1024 - turn) & 1023;

    const bool thrust = (world.counters.inputByte & INPUT_THRUST) != 0;
    int32_t ax = 0;
    int32_t ay = 0;
    if (thrust) {
        ax = cos1024[world.ship.angle] / THRUST_DIVISOR;
        ay = sin1024[world.ship.angle] / THRUST_DIVISOR;
    }

    // A recorded bomb bit was only set while bombs could be fired, so a replay fires it as
    // recorded whatever this player's own bomb settings are, and spends none of their bombs.
    if (world.counters.inputByte & INPUT_BOMB) {
        const bool replaying = world.gameRecord.playMode == PLAY_MODE_PLAYBACK;
        if (replaying || (world.gameRecord.bombEnabled == 1 && world.gameRecord.bombCount > 0)) {
            // Each bomb fired draws one colour group from the game stream, live or replayed.
            int32_t g = game_random_range(world.random, 0, 7);
            spawn_fountain(world, PARTICLE_SPARK, g, 30, fixed_int(world.ship.x), fixed_int(world.ship.y), 0, 0, 100);
            if (!replaying)
                world.gameRecord.bombCount--;
        }
    }

    // Thrust reaches the velocity before the move, but gravity only after it. This frame's gravity
    // therefore first moves the ship in the next frame.
    world.ship.vx = fixed_add(world.ship.vx, ax);
    world.ship.vy = fixed_add(world.ship.vy, ay);
    world.ship.x = fixed_add(world.ship.x, world.ship.vx);
    world.ship.y = fixed_add(world.ship.y, world.ship.vy);
    world.ship.vx = fixed_add(world.ship.vx, world.gameRecord.shipGravityX);
    world.ship.vy = fixed_add(world.ship.vy, world.gameRecord.shipGravityY);

    // The ship may hang half its width past either side before a wall destroys it. The left wall
    // puts it back at 0, not at -w2.
    const int32_t w2 = world.ship.width / 2;
    if (fixed_int(world.ship.x) > FIELD_WIDTH - w2) {
        world.ship.vx = fixed_neg(world.ship.vx);
        world.ship.x = (FIELD_WIDTH - w2) * ONE;
        ship_destroyed(world);
    } else if (fixed_int(world.ship.x) < -w2) {
        world.ship.vx = fixed_neg(world.ship.vx);
        world.ship.x = 0;
        ship_destroyed(world);
    }

    // The floor only bounces the ship. The top band holds it at y 100 and asks for a scroll, with
    // its velocity kept.
    if (fixed_int(world.ship.y) > FIELD_HEIGHT - world.ship.height) {
        world.ship.vy = fixed_neg(world.ship.vy);
        world.ship.y = (FIELD_HEIGHT - world.ship.height) * ONE;
    } else if (fixed_int(world.ship.y) <= TOP_BAND - 1) {
        world.ship.y = TOP_BAND * ONE;
        world.counters.scrollRequest = 1;
    }

    // Each frame at or over the limit cuts both components to 85%: a vx of 100000 becomes 85000.
    if (vector_length_estimate(world.ship.vx, world.ship.vy) >= world.gameRecord.speedLimit) {
        world.ship.vx = scale_trunc(world.ship.vx, 0.85);
        world.ship.vy = scale_trunc(world.ship.vy, 0.85);
    }

    if (thrust)
        emit_exhaust(world);
}

// Lives may reach zero or below here; nothing checks them. The two bursts at the ship's centre
// each draw their colour group from the game stream.
void ship_destroyed(World& world)
{
    world.gameRecord.lives--;
    world_sound(world, SOUND_SHIP_DESTROYED);
    world.screen.screenState = SCREEN_SHIP_LOST;
    const int32_t cx = fixed_int(world.ship.x) + world.ship.width / 2;
    const int32_t cy = fixed_int(world.ship.y) + world.ship.height / 2;
    int32_t g = game_random_range(world.random, 0, 7);
    spawn_burst(world, PARTICLE_SPARK, g, 10, cx, cy, 2, 2, 125);
    g = game_random_range(world.random, 0, 7);
    spawn_burst(world, PARTICLE_SPARK, g, 10, cx, cy, 1, 1, 125);
}
