// The demo pilot: flies a game through the game's own keys, climbing and burning through lines.
#include "pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/game_record.h"
#include "core/world.h"
#include "platform/input.h"
#include "terrain/terrain.h"
#include "shell/main_loop.h"

namespace {

constexpr double TURN = 1024.0 / (2.0 * M_PI);

int centre_x()
{
    return ((world.ship.x >> 16) + world.ship.width / 2) / 2;
}

int centre_y()
{
    return ((world.ship.y >> 16) + world.ship.height / 2) / 2;
}

// The column offset, within reach, with the longest clear way up (its neighbours counted too).
int open_column_offset(int& way)
{
    const int cx = centre_x(), cy = centre_y();
    int best = 0;
    double best_score = -1e9;
    way = 0;
    for (int dx = -30; dx <= 30; dx++) {
        const int x = cx + dx;
        if (x < 6 || x > 153)
            continue;
        const int w = std::min({clear_rows_above(x - 1, cy, 40), clear_rows_above(x, cy, 40),
                                clear_rows_above(x + 1, cy, 40)});
        const double score = w - 0.25 * std::abs(dx);
        if (score > best_score) {
            best_score = score;
            best = dx;
            way = w;
        }
    }
    return best;
}

// The least clear way up over the columns the ship may drift into soon.
int rock_ahead()
{
    const int cx = centre_x(), cy = centre_y();
    const int drift = static_cast<int>(world.ship.vx * 2 / 65536);
    int rock = 99;
    for (int x = cx + std::min(drift, 0); x <= cx + std::max(drift, 0); x++)
        if (x >= 0 && x < 160)
            rock = std::min(rock, clear_rows_above(x, cy, 99));
    return rock;
}

void steer_to(int heading)
{
    const int d = ((heading - world.ship.angle + 512) & 1023) - 512;
    set_key_held(KEY_RIGHT, d > 8);
    set_key_held(KEY_LEFT, d < -8);
    // Close to the heading, the fine turn keeps it from swinging past.
    set_key_held(KEY_Z, std::abs(d) < 40);
}

}  // namespace

int clear_rows_above(int x, int y, int reach)
{
    if (x < 0 || x > 159)
        return 0;
    for (int r = y - 1; r >= 0 && r > y - reach; r--)
        if (r < 120 && terrain_pixel_at(world, x, r) != 0)
            return y - r;
    return reach;
}

void DemoPilot::keys()
{
    const double gravity = world.gameRecord.shipGravityY / 65536.0;
    const double vx = world.ship.vx / 65536.0, vy = world.ship.vy / 65536.0;
    const int cx = centre_x(), cy = centre_y();
    const int rock = clear_rows_above(cx, cy, 99);
    int way = 0;
    const int column = open_column_offset(way);
    // Walled in (a line, or rock all round): nose down and let the exhaust eat into the rock
    // above until the ship has sunk well clear; then climb to see whether the way is open.
    if (way < 40 && rock <= 10)
        digging = true;
    else if (way >= 40 || rock > 22)
        digging = false;
    const double want_vx = std::clamp(column * 0.1, -0.8, 0.8);
    // The ship is pinned at the top of its band while it climbs, so any climb scrolls the rock
    // onto it: climb only as fast as it can stop below the rock.
    const int ahead = rock_ahead();
    const double want_vy = std::clamp(-0.04 * (ahead - 7), -0.45, 0.4);
    const double ax = (want_vx - vx) * 0.3, ay = (want_vy - vy) * 0.3 - gravity;
    const double thrust_accel = 1.0 / 6.0;
    const bool adrenaline = world.gameRecord.gameMode == GAME_MODE_ADRENALINE;
    bool thrust = adrenaline || ay < -0.02 || std::abs(ax) > 0.06;
    int heading;
    if (adrenaline) {
        // The engine never stops: take the upward push wanted from it, spend the rest sideways.
        const double uy = std::clamp(ay / thrust_accel, -1.0, 1.0);
        const double side = ax != 0 ? (ax > 0 ? 1.0 : -1.0) : (vx > 0 ? -1.0 : 1.0);
        heading = static_cast<int>(std::lround(std::atan2(uy, side * std::sqrt(1.0 - uy * uy)) * TURN)) & 1023;
    } else {
        heading = static_cast<int>(std::lround(std::atan2(ay, ax) * TURN)) & 1023;
        if (!thrust)
            heading = 768;
    }
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!adrenaline && speed > 0.9) {
        // Too fast: thrust only against the way the ship is going.
        heading = static_cast<int>(std::lround(std::atan2(-vy, -vx) * TURN)) & 1023;
        const int off = ((world.ship.angle - heading + 512) & 1023) - 512;
        thrust = std::abs(off) < 100;
    }
    if (!adrenaline && ahead <= 5 && vy < 0.2)
        thrust = false;   // right under rock: let it fall away first
    if (digging && !adrenaline) {
        heading = 256;
        const int off = ((world.ship.angle - 256 + 512) & 1023) - 512;
        thrust = std::abs(off) < 64 && vy < 0.8;
    }
    release_all_keys();
    set_key_held(KEY_X, thrust);
    steer_to(heading);
}
