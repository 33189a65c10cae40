// A scripted pilot that plays whole games through the keys, and the frame helpers it uses.
#include "pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_record.h"
#include "frame/frame.h"
#include "core/screen_state.h"
#include "game/new_game.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "terrain/terrain.h"

void (*before_each_frame)() = nullptr;
void (*after_each_frame)() = nullptr;

void run_watched_frame(const FrameInput& input)
{
    if (before_each_frame != nullptr)
        before_each_frame();
    run_frame(input);
    if (after_each_frame != nullptr)
        after_each_frame();
}

void run_watched_frame()
{
    run_watched_frame(sample_frame_input(ticks_ms()));
}

bool in_game()
{
    return world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
}

void frame(Outcome& o)
{
    const bool playing = world.screen.screenState == SCREEN_PLAYING && world.screen.paused == 0;
    if (playing)
        o.frames++;
    const int32_t timeBefore = world.gameRecord.timeLeft;
    const bool touching = playing && ship_touches_terrain(world);
    run_watched_frame();
    if (playing && world.screen.screenState == SCREEN_SHIP_LOST) {
        if (world.gameRecord.timeLeft < 1 && timeBefore >= 1)
            o.byTime++;
        else if (touching)
            o.byLandscape++;
        else
            o.bySide++;
    }
}

void tap(Key key)
{
    set_key(key, true);
    run_watched_frame();
    set_key(key, false);
    run_watched_frame();
}

void start_game_through_menus(int32_t mode, Key with)
{
    release_all_keys();
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.menuCursor = 0;
    world.screen.inputLatch = 1;
    run_watched_frame();
    tap(KEY_X);
    ASSERT_EQ(world.screen.screenState, SCREEN_START_MENU);
    for (int i = 1; i < mode; i++)
        tap(KEY_DOWN);
    set_key(KEY_X, true);
    if (with != KEY_UNKNOWN)
        set_key(with, true);
    run_watched_frame();
    release_all_keys();
    ASSERT_EQ(world.screen.screenState, SCREEN_PLAYING);
    ASSERT_EQ(world.gameRecord.gameMode, mode);
}

void start_seeded_live_game(uint32_t seed, int32_t mode, int32_t skill)
{
    world.gameRecord.gameMode = mode;
    world.gameRecord.skill = skill;
    ASSERT_TRUE(start_live_game_from_header(world, recording_header(world, seed)));
    draw_screen();
}

int Pilot::clearest_offset()
{
    const int cx = ((world.ship.x >> 16) + world.ship.width / 2) / 2;
    const int cy = ((world.ship.y >> 16) + world.ship.height / 2) / 2;
    int best = 0, bestSolid = 1 << 30;
    for (int dx = -40; dx <= 40; dx += 4) {
        int x = cx + dx;
        if (x < 4 || x > 155)
            continue;
        int solid = 0;
        for (int y = cy - 30; y < cy; y++)
            if (y >= 0 && y < 120 && terrain_pixel_at(world, x, y) != 0)
                solid++;
        if (solid < bestSolid || (solid == bestSolid && std::abs(dx) < std::abs(best))) {
            best = dx;
            bestSolid = solid;
        }
    }
    return best;
}

namespace {

// Canvas rows from (x, y) up to the first rock in column x, at most `reach`.
int clear_rows_above(int x, int y, int reach)
{
    if (x < 0 || x > 159)
        return 0;
    for (int r = y - 1; r >= 0 && r > y - reach; r--)
        if (r < 120 && terrain_pixel_at(world, x, r) != 0)
            return y - r;
    return reach;
}

}  // namespace

int Pilot::rock_above()
{
    const int cx = ((world.ship.x >> 16) + world.ship.width / 2) / 2;
    const int cy = ((world.ship.y >> 16) + world.ship.height / 2) / 2;
    return clear_rows_above(cx, cy, 99);
}

int Pilot::rock_ahead()
{
    // The columns the ship may drift into over the next frames count as well as its own.
    const int cx = ((world.ship.x >> 16) + world.ship.width / 2) / 2;
    const int cy = ((world.ship.y >> 16) + world.ship.height / 2) / 2;
    const int drift = static_cast<int>(world.ship.vx * 2 / 65536);
    int rock = 99;
    for (int x = cx + std::min(drift, 0); x <= cx + std::max(drift, 0); x++)
        if (x >= 0 && x < 160)
            rock = std::min(rock, clear_rows_above(x, cy, 99));
    return rock;
}

int Pilot::open_column_offset(int* way)
{
    const int cx = ((world.ship.x >> 16) + world.ship.width / 2) / 2;
    const int cy = ((world.ship.y >> 16) + world.ship.height / 2) / 2;
    int best = 0, bestWay = 0;
    double bestScore = -1e9;
    for (int dx = -30; dx <= 30; dx++) {
        int x = cx + dx;
        if (x < 6 || x > 153)
            continue;
        // A column is as good as the clear way up it and its neighbours leave.
        int w = std::min({clear_rows_above(x - 1, cy, 40), clear_rows_above(x, cy, 40), clear_rows_above(x + 1, cy, 40)});
        double score = w - 0.25 * std::abs(dx);
        if (score > bestScore) {
            bestScore = score;
            best = dx;
            bestWay = w;
        }
    }
    if (way != nullptr)
        *way = bestWay;
    return best;
}

void Pilot::choose()
{
    if (pick(100) < 25)
        target = (768 + pick(301) - 150) & 1023;
    else
        target = 768 + std::max(-120, std::min(120, clearest_offset() * 4));
    thrust = pick(100) < 85;
    fine = pick(100) < 30;
    bomb = pick(100) < 3;
    hold = 1 + pick(12);
}

void Pilot::steer_to(int heading)
{
    int d = ((heading - world.ship.angle + 512) & 1023) - 512;
    set_key(KEY_RIGHT, d > 8);
    set_key(KEY_LEFT, d < -8);
}

void Pilot::keys()
{
    if (--hold <= 0)
        choose();
    release_all_keys();
    set_key(KEY_X, thrust);
    set_key(KEY_Z, fine);
    set_key(KEY_C, bomb);
    steer_to(target);
}

void Pilot::careful_keys()
{
    // Now and then, in the open, a moment's carelessness: a random heading held for a few frames.
    if (hold > 0) {
        hold--;
    } else if (pick(1000) < 8 && rock_ahead() > 30) {
        target = (768 + pick(401) - 200) & 1023;
        hold = 2 + pick(10);
    }
    if (bombCooldown > 0)
        bombCooldown--;
    const double gravity = world.gameRecord.shipGravityY / 65536.0;
    const double vx = world.ship.vx / 65536.0, vy = world.ship.vy / 65536.0;
    const int rock = rock_above();
    int way = 0;
    const int column = open_column_offset(&way);
    // Walled in: the ship turns its nose down and lets the exhaust eat into the rock above,
    // until it has dropped well clear; then it climbs to see whether the way is open.
    if (way < 40 && rock <= 10)
        digging = true;
    else if (way >= 40 || rock > 22)
        digging = false;
    bool bomb_now = false;
    double want_vx = std::max(-0.8, std::min(0.8, column * 0.1));
    // While the ship is pinned at the top of its band any climb scrolls a row a frame, so it
    // only climbs as fast as it can stop before the rock above.
    const int ahead = rock_ahead();
    double want_vy = std::max(-0.45, std::min(0.4, -0.04 * (ahead - 7)));
    if (way < 40 && rock > 10 && rock < 20)
        bomb_now = bombCooldown == 0 && world.gameRecord.bombCount > 0;
    if (bomb_now)
        bombCooldown = 40;
    const double ax = (want_vx - vx) * 0.3, ay = (want_vy - vy) * 0.3 - gravity;
    const double thrust_accel = 1.0 / 6.0;
    const bool adrenaline = world.gameRecord.gameMode == GAME_MODE_ADRENALINE;
    bool thrust = adrenaline || ay < -0.02 || std::abs(ax) > 0.06;
    int heading;
    if (adrenaline) {
        // The engine never stops: take from it the upward push wanted and spend the rest sideways.
        double uy = std::max(-1.0, std::min(1.0, ay / thrust_accel));
        double side = ax != 0 ? (ax > 0 ? 1.0 : -1.0) : (vx > 0 ? -1.0 : 1.0);
        heading = static_cast<int>(std::lround(std::atan2(uy, side * std::sqrt(1.0 - uy * uy)) * 1024.0 / (2.0 * M_PI))) & 1023;
    } else {
        heading = static_cast<int>(std::lround(std::atan2(ay, ax) * 1024.0 / (2.0 * M_PI))) & 1023;
        if (!thrust)
            heading = 768;
    }
    // Too fast: thrust only against the way the ship is going.
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!adrenaline && speed > 0.9) {
        heading = static_cast<int>(std::lround(std::atan2(-vy, -vx) * 1024.0 / (2.0 * M_PI))) & 1023;
        const int off = ((world.ship.angle - heading + 512) & 1023) - 512;
        thrust = std::abs(off) < 100;
    }
    // Right under rock, the least climb scrolls it onto the ship: let it fall away first.
    if (!adrenaline && ahead <= 5 && vy < 0.2)
        thrust = false;
    if (digging && !adrenaline) {
        heading = 256;
        const int off = ((world.ship.angle - 256 + 512) & 1023) - 512;
        thrust = std::abs(off) < 64 && vy < 0.8;
    }
    if (hold > 0)
        heading = target;
    release_all_keys();
    set_key(KEY_X, thrust);
    set_key(KEY_C, bomb_now);
    const int d = ((heading - world.ship.angle + 512) & 1023) - 512;
    set_key(KEY_Z, std::abs(d) < 40);
    steer_to(heading);
}

void Pilot::pause_and_resume(Outcome& o)
{
    release_all_keys();
    if (pick(2) == 0) {
        set_key(KEY_SPACE, true);
        frame(o);   // the frame that pauses still flies the ship
        set_key(KEY_SPACE, false);
    } else {
        // The joystick's start button pauses after the frame has been drawn, from the main loop.
        frame(o);
        if (world.screen.screenState == SCREEN_PLAYING && world.screen.paused == 0)
            set_paused(world, 1);
    }
    if (world.screen.paused != 1)
        return;
    o.pauses++;
    int wait = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < wait; i++)
        frame(o);
    // Resume is the highlighted item; the pause menu wants a frame with nothing held first.
    frame(o);
    set_key(KEY_X, true);
    frame(o);
    set_key(KEY_X, false);
    ASSERT_EQ(world.screen.paused, 0);
}

void Pilot::play(Outcome& o, int pauseChance)
{
    long played = 0;
    while (in_game() && played < 200000) {
        played++;
        if (world.screen.screenState == SCREEN_PLAYING && pauseChance > 0 && static_cast<int>(rng() % 1000) < pauseChance) {
            pause_and_resume(o);
            continue;
        }
        if (idleAfterFirstLoss && o.byTime == 0 && world.gameRecord.lives == 2) {
            release_all_keys();
        } else if (o.frames > maxFrames) {
            release_all_keys();
            set_key(KEY_X, true);
            steer_to(0);   // face right and fly into the side
        } else if (careful) {
            careful_keys();
        } else {
            keys();
        }
        frame(o);
    }
    release_all_keys();
    o.score = world.gameRecord.score;
    o.height = world.gameRecord.height;
    o.endState = world.screen.screenState;
}
