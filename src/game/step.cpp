// The game step: one frame of game and menu logic, with lives, respawn and game over.
#include "game/step.h"

#include "audio/audio.h"
#include "core/world.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "game/ship.h"
#include "menu/menus.h"   // up a floor: the game step runs the menu page of the menu screens
#include "menu/name_entry.h"   // up a floor too: a game that earns a table place asks for a name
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
int play_controls()
{
    if (gameRecord.playMode != PLAY_MODE_PLAYBACK) {
        form_input_byte();
        return 1;
    }
    if (next_replay_input() == 0 || controls.start || controls.escape) {
        end_playback_to_main_menu();
        return 0;
    }
    return 1;
}

void playing_step()
{
    secondTimer--;
    if (secondTimer <= 0) {
        gameRecord.timeLeft--;
        secondTimer = FRAMES_PER_TIME_UNIT;
    }
    if (ship_touches_terrain() || gameRecord.timeLeft < 1)
        ship_destroyed();
    // The ship flies on in the frame of its destruction.
    if (play_controls())
        ship_step();
}

void game_over()
{
    inputLatch = 1;
    stop_music();
    screenState = SCREEN_GAME_OVER;
    if (gameRecord.playMode == PLAY_MODE_RECORD) {
        // Without its finished recording the slot still holds an older game, which must not
        // enter a table in this game's name.
        const int recorded = replay_finish(inputByte);
        // A game that earns a place asks for the player's name first; the page makes the entry.
        if (recorded == 1 && high_score_place_for_game() != 0) {
            inputLatch = 1;
            load_background(1);
            enter_name_entry_for_table();
        }
    } else if (gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback();
    }
    play_sound(3);
}

void ship_lost_check()
{
    if (screenState != SCREEN_SHIP_LOST || spark_pool.count != 0)
        return;
    if (gameRecord.lives >= 1) {
        respawn_ship();
        gameRecord.timeLeft = FULL_TIME;
        secondTimer = FRAMES_PER_TIME_UNIT;
    } else {
        game_over();
    }
}

}  // namespace

void title_step()
{
    if (titleFrameCount == 125) {
        load_background(1);
        screenState = SCREEN_MAIN_MENU;
    }
    titleFrameCount++;
}

void game_over_step()
{
    gameOverCountdown--;
    if ((controls.select || controls.escape || gameOverCountdown == 0) && inputLatch == 0) {
        inputLatch = 1;
        screenState = SCREEN_START_MENU;
        menuPage = SCREEN_START_MENU;
        menuCursor = 0;
        gameOverCountdown = GAME_OVER_FRAMES;
        load_background(1);
        if (gameRecord.playMode == PLAY_MODE_PLAYBACK) {
            gameRecord.playMode = PLAY_MODE_RECORD;
            screenState = world.menus.pageAfterReplay;
            menuPage = world.menus.pageAfterReplay;
            menuCursor = world.menus.cursorAfterReplay;
        }
    } else if (!controls.select && !controls.up && !controls.down && !controls.escape) {
        inputLatch = 0;
    }
}

void end_playback_to_main_menu()
{
    replay_end_playback();
    stop_music();
    screenState = world.menus.pageAfterReplay;
    menuPage = world.menus.pageAfterReplay;
    menuCursor = world.menus.cursorAfterReplay;
    load_background(1);
    inputLatch = 1;
    gameRecord.playMode = PLAY_MODE_RECORD;
}

void respawn_ship()
{
    place_ship_for_start();
    terrain_start(gameRecord.level);
    ripple_reset();
    reset_particle_pools();
    clear_start_band(current_section());
}

void game_step()
{
    sample_controls();

    const int32_t state = screenState;
    if (state == SCREEN_GAME_OVER) {
        game_over_step();
    } else if (state == SCREEN_TITLE) {
        title_step();
    } else if (is_menu_screen(state)) {
        // A game or replay started by the menu has its first frame drawn now; running the
        // common work too would draw from the freshly seeded game stream in a frame the
        // replay does not repeat.
        if (menu_step() == 1)
            return;
    } else if (state == SCREEN_PLAYING) {
        playing_step();
    }

    ripple_step();
    update_particles();
    terrain_scroll_step();
    ship_lost_check();
}
