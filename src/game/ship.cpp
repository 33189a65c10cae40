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

constexpr int32_t TURN_SLOW = 16;
constexpr int32_t TURN_FAST = 32;
constexpr int32_t THRUST_DIVISOR = 6;
constexpr int32_t FIELD_WIDTH = 320;
constexpr int32_t FIELD_HEIGHT = 240;
constexpr int32_t TOP_BAND = 100;
constexpr int32_t ONE = 65536;

int32_t scale_trunc(int32_t v, double factor)
{
    return static_cast<int32_t>(static_cast<double>(v) * factor);
}

void emit_exhaust()
{
    const int32_t px = to_fixed(exhaust_point_x);
    const int32_t py = to_fixed(exhaust_point_y);
    const int32_t back = (ship.angle + 512) & 1023;
    const int32_t r1 = (game_random_range(480, 544) + ship.angle) & 1023;
    const int32_t r2 = (game_random_range(480, 544) + ship.angle) & 1023;
    const int32_t r3 = (game_random_range(480, 544) + ship.angle) & 1023;

    struct Puff {
        int32_t life;
        int32_t dx, dy;
        int32_t dir;
        bool side;
    };
    const Puff puffs[10] = {
        {8, 0, 0, back, false},  {10, 1, 0, back, true}, {8, 0, 1, r1, false},  {10, -1, 0, r1, true},
        {8, 0, -1, r2, false},   {10, 0, 0, r2, true},   {8, 1, 0, r3, false},  {10, 0, 1, r3, true},
        {8, -1, 0, back, false}, {10, 0, -1, back, true},
    };
    const int32_t group = gameRecord.exhaustColourGroup;
    for (const Puff& p : puffs) {
        int32_t vx = 2 * cos1024[p.dir];
        int32_t vy = 2 * sin1024[p.dir];
        if (p.side) {
            vx = scale_trunc(vx, 0.75);
            vy = scale_trunc(vy, 0.75);
        }
        spawn_particle(PARTICLE_FADE, group, p.life, fixed_add(px, p.dx * ONE), fixed_add(py, p.dy * ONE), vx, vy);
    }
}

}  // namespace

int32_t vector_length_estimate(int32_t vx, int32_t vy)
{
    int64_t a = std::llabs(static_cast<int64_t>(vx));
    int64_t b = std::llabs(static_cast<int64_t>(vy));
    int64_t m = a < b ? a : b;
    // Two huge components give an estimate past the 32-bit range: it wraps like the rest.
    return static_cast<int32_t>(static_cast<uint32_t>(a + b - m / 2 - m / 4 + m / 8));
}

void ship_step()
{
    const int32_t turn = (inputByte & INPUT_FAST_TURN) ? TURN_FAST : TURN_SLOW;
    if (inputByte & INPUT_RIGHT)
        ship.angle = (ship.angle + turn) & 1023;
    else if (inputByte & INPUT_LEFT)
        ship.angle = (ship.angle + 1024 - turn) & 1023;

    const bool thrust = (inputByte & INPUT_THRUST) != 0;
    int32_t ax = 0;
    int32_t ay = 0;
    if (thrust) {
        ax = cos1024[ship.angle] / THRUST_DIVISOR;
        ay = sin1024[ship.angle] / THRUST_DIVISOR;
    }

    // A recorded bomb bit was only set while bombs could be fired, so a replay fires it as
    // recorded whatever this player's own bomb settings are, and spends none of their bombs.
    if (inputByte & INPUT_BOMB) {
        const bool replaying = gameRecord.playMode == PLAY_MODE_PLAYBACK;
        if (replaying || (gameRecord.bombEnabled == 1 && gameRecord.bombCount > 0)) {
            int32_t g = game_random_range(0, 7);
            spawn_fountain(PARTICLE_SPARK, g, 30, fixed_int(ship.x), fixed_int(ship.y), 0, 0, 100);
            if (!replaying)
                gameRecord.bombCount--;
        }
    }

    ship.vx = fixed_add(ship.vx, ax);
    ship.vy = fixed_add(ship.vy, ay);
    ship.x = fixed_add(ship.x, ship.vx);
    ship.y = fixed_add(ship.y, ship.vy);
    ship.vx = fixed_add(ship.vx, gameRecord.shipGravityX);
    ship.vy = fixed_add(ship.vy, gameRecord.shipGravityY);

    const int32_t w2 = ship.width / 2;
    if (fixed_int(ship.x) > FIELD_WIDTH - w2) {
        ship.vx = fixed_neg(ship.vx);
        ship.x = (FIELD_WIDTH - w2) * ONE;
        ship_destroyed();
    } else if (fixed_int(ship.x) < -w2) {
        ship.vx = fixed_neg(ship.vx);
        ship.x = 0;
        ship_destroyed();
    }

    if (fixed_int(ship.y) > FIELD_HEIGHT - ship.height) {
        ship.vy = fixed_neg(ship.vy);
        ship.y = (FIELD_HEIGHT - ship.height) * ONE;
    } else if (fixed_int(ship.y) <= TOP_BAND - 1) {
        ship.y = TOP_BAND * ONE;
        scrollRequest = 1;
    }

    if (vector_length_estimate(ship.vx, ship.vy) >= gameRecord.speedLimit) {
        ship.vx = scale_trunc(ship.vx, 0.85);
        ship.vy = scale_trunc(ship.vy, 0.85);
    }

    if (thrust)
        emit_exhaust();
}

void ship_destroyed()
{
    gameRecord.lives--;
    play_sound(2);
    screenState = SCREEN_SHIP_LOST;
    const int32_t cx = fixed_int(ship.x) + ship.width / 2;
    const int32_t cy = fixed_int(ship.y) + ship.height / 2;
    int32_t g = game_random_range(0, 7);
    spawn_burst(PARTICLE_SPARK, g, 10, cx, cy, 2, 2, 125);
    g = game_random_range(0, 7);
    spawn_burst(PARTICLE_SPARK, g, 10, cx, cy, 1, 1, 125);
}
