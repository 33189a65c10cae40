// The game's own part of a frame: the clock, the ship's flight, lives, respawn and game over.
#include "game/step.h"

#include "audio/audio.h"
#include "core/world.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "game/ship.h"
#include "render/playfield.h"
#include "replay/high_scores.h"
#include "replay/replay.h"
#include "terrain/generate.h"
#include "terrain/terrain.h"

namespace {

constexpr int32_t FRAMES_PER_TIME_UNIT = 60;
constexpr int32_t FULL_TIME = 99;
constexpr int32_t GAME_OVER_FRAMES = 750;

// Returns 0 when the frame must not fly the ship: the playback ended in it (Start, or no input
// left). The menus are on screen by then, and a ship flown into a side there would put the game
// back into the ship-lost state and on to a game over of a game that is no longer running.
int play_controls(World& world)
{
    if (world.gameRecord.playMode != PLAY_MODE_PLAYBACK) {
        form_input_byte(world);
        return 1;
    }
    if (next_replay_input(world) == 0 || world.counters.controls.start || world.counters.controls.escape) {
        end_playback_to_main_menu(world);
        return 0;
    }
    return 1;
}

// The replay's sparks and chips stay in it: the menus it returns to start with a clear backdrop.
void leave_replay_picture(World& world)
{
    reset_particle_pools(world);
}

}  // namespace

void playing_step(World& world)
{
    world.counters.secondTimer--;
    if (world.counters.secondTimer <= 0) {
        world.gameRecord.timeLeft--;
        world.counters.secondTimer = FRAMES_PER_TIME_UNIT;
    }
    if (ship_touches_terrain(world) || world.gameRecord.timeLeft < 1)
        ship_destroyed(world);
    // The ship flies on in the frame of its destruction.
    if (play_controls(world))
        ship_step(world);
}

namespace {

// Returns true when the game just recorded earned a place in its table: its name is asked for next.
bool game_over(World& world)
{
    bool earned = false;
    world.screen.inputLatch = true;
    stop_music(world);
    world.screen.screenState = SCREEN_GAME_OVER;
    // Counted from here whatever became of an earlier game over (a world put back, a game left in it).
    world.screen.gameOverCountdown = GAME_OVER_FRAMES;
    if (world.gameRecord.playMode == PLAY_MODE_RECORD) {
        // Without its finished recording the slot still holds an older game, which must not
        // enter a table in this game's name.
        const int recorded = replay_finish(world, world.counters.inputByte);
        // A game that earns a place asks for the player's name first; the page makes the entry.
        earned = recorded == 1 && high_score_place_for_game(world) != 0;
        if (earned) {
            world.screen.inputLatch = true;
            load_background(world, 1);
        }
    } else if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback(world);
    }
    world_sound(world, SOUND_GAME_OVER);
    return earned;
}

}  // namespace

bool ship_lost_check(World& world)
{
    if (world.screen.screenState != SCREEN_SHIP_LOST || world.particles.sparks.count != 0)
        return false;
    if (world.gameRecord.lives >= 1) {
        respawn_ship(world);
        world.gameRecord.timeLeft = FULL_TIME;
        world.counters.secondTimer = FRAMES_PER_TIME_UNIT;
        return false;
    }
    return game_over(world);
}

void title_step(World& world)
{
    if (world.screen.titleFrameCount == 125) {
        load_background(world, 1);
        world.screen.screenState = SCREEN_MAIN_MENU;
    }
    world.screen.titleFrameCount++;
}

void game_over_step(World& world)
{
    world.screen.gameOverCountdown--;
    // A replay's game over leaves on its own after its few seconds, whatever is held.
    const bool replay_shown = world.gameRecord.playMode == PLAY_MODE_PLAYBACK &&
                              world.screen.gameOverCountdown <= GAME_OVER_FRAMES - PLAYBACK_GAME_OVER_FRAMES;
    const bool asked = world.counters.controls.select || world.counters.controls.escape || world.screen.gameOverCountdown == 0;
    if ((asked && !world.screen.inputLatch) || replay_shown) {
        world.screen.inputLatch = true;
        world.screen.screenState = SCREEN_START_MENU;
        world.screen.menuPage = SCREEN_START_MENU;
        world.screen.menuCursor = 0;
        world.screen.gameOverCountdown = GAME_OVER_FRAMES;
        load_background(world, 1);
        if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
            leave_replay_picture(world);
            world.gameRecord.playMode = PLAY_MODE_RECORD;
            world.screen.screenState = world.menus.pageAfterReplay;
            world.screen.menuPage = world.menus.pageAfterReplay;
            world.screen.menuCursor = world.menus.cursorAfterReplay;
        }
    } else if (!world.counters.controls.select && !world.counters.controls.up && !world.counters.controls.down && !world.counters.controls.escape) {
        world.screen.inputLatch = false;
    }
}

void end_playback_to_main_menu(World& world)
{
    replay_end_playback(world);
    leave_replay_picture(world);
    stop_music(world);
    world.screen.screenState = world.menus.pageAfterReplay;
    world.screen.menuPage = world.menus.pageAfterReplay;
    world.screen.menuCursor = world.menus.cursorAfterReplay;
    load_background(world, 1);
    world.screen.inputLatch = true;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
}

void respawn_ship(World& world)
{
    place_ship_for_start(world);
    terrain_start(world, world.gameRecord.level);
    ripple_reset(world);
    reset_particle_pools(world);
    clear_start_band(current_section(world));
}
