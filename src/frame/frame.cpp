// One frame of a world: the screen-state dispatch and the step, the part of drawing that moves the world, and its picture.
//
//   world_frame:       pause pending, focus lost, typing -> (paused ? pause_menu_step : the screen's branch)
//                      -> ripple, particles, terrain scroll -> ship-lost check -> hum, menu music, line hint
//   world_visual_step: refraction, debris, exhaust point, cursor star
//   render_world:      background, terrain, debris, sparks -> doubling copy -> HUD, ship, overlays, menus
#include "frame/frame.h"

#include <cstdio>

#include "audio/audio.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/line_hint.h"
#include "game/watch_keys.h"
#include "game/new_game.h"
#include "game/step.h"
#include "menu/menu_common.h"
#include "menu/menus.h"
#include "menu/name_entry.h"
#include "menu/pause_menu.h"
#include "render/hud.h"
#include "render/playfield.h"
#include "render/surface.h"
#include "terrain/terrain.h"

namespace {

// The branch of the screen state, then the work every state shares.
void world_step(World& world, const FrameInput& input)
{
    sample_controls(world, input);

    const int32_t state = world.screen.screenState;
    if (state == SCREEN_GAME_OVER) {
        game_over_step(world);
    } else if (state == SCREEN_TITLE) {
        title_step(world);
    } else if (is_menu_screen(state)) {
        // A game or replay started by the menu has its first frame drawn now; running the
        // common work too would draw from the freshly seeded game stream in a frame the
        // replay does not repeat.
        if (menu_step(world, input))
            return;
    } else if (state == SCREEN_PLAYING) {
        playing_step(world);
    }

    ripple_step(world);
    update_particles(world);
    terrain_scroll_step(world);
    // A game that earns a table place asks for the player's name before its entry is made.
    if (ship_lost_check(world))
        enter_name_entry_for_table(world, input);
}

bool in_play(const World& world)
{
    return world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
}

void draw_playfield(const World& world, Picture& screen, bool with_terrain)
{
    draw_background(world);
    if (with_terrain)
        draw_terrain_layer(world);
    draw_debris(world);
    plot_particles(world);
    const Rect whole = {0, 0, screen_width / 2, screen_height / 2};
    double_canvas_to_screen(screen, canvas, whole);
}

}  // namespace

void world_frame(World& world, const FrameInput& input)
{
    world.events.count = 0;
    if (world.counters.padPauseDue) {
        world.counters.padPauseDue = false;
        set_paused(world, true);
        world.menus.pauseInputLatch = true;
    }
    if (input.focusLost)
        pause_for_lost_focus(world);
    // Typing is taken from the key presses, with the layout's characters; every control the game
    // steers by is read from the keys held.
    if (world.screen.screenState == SCREEN_NAME_ENTRY && !world.screen.paused)
        for (int32_t i = 0; i < input.pressCount; i++)
            name_entry_key(world, input.presses[static_cast<size_t>(i)]);

    // Whether the game stands still is decided by the step that runs, not by `paused` at drawing
    // time: a pause taken during this frame's game step, or after it, still lets this frame's
    // debris move, exactly as in the replay of the game.
    ScreenFlags& screen = world.screen;
    screen.frameRanPauseMenu = screen.paused;
    if (screen.paused)
        pause_menu_step(world, input);
    else
        world_step(world, input);
    // A pause menu that opens waits for the controls to be let go: the thrust held while pausing
    // must not choose "Resume" at once.
    if (screen.paused && !screen.frameRanPauseMenu)
        world.menus.pauseInputLatch = true;
    // The ship thrusts in a frame that flew it with the thrust bit, live or replayed.
    const bool flew = !screen.frameRanPauseMenu && !screen.paused && screen.screenState == SCREEN_PLAYING;
    engine_hum_update(world, flew && (world.counters.inputByte & INPUT_THRUST) != 0);
    if (screen.screenState == SCREEN_TITLE || is_menu_screen(screen.screenState))
        keep_music_in_menus(world);
    line_hint_step(world);
    // The pad's pause button in a frame of play whose step took no press (the frame a game
    // starts in): the game pauses as the next frame begins, after this frame has been drawn.
    if (pad_action_held(input, ACTION_PAUSE) && !screen.paused && screen.screenState == SCREEN_PLAYING &&
        take_pause_key_press(world))
        world.counters.padPauseDue = true;
}

void world_visual_step(World& world)
{
    const int32_t state = world.screen.screenState;
    const bool menu = is_menu_screen(state);
    if (!in_play(world) && state != SCREEN_GAME_OVER && state != SCREEN_TITLE && !menu)
        return;
    refract_background(world);
    move_debris(world);
    if (state == SCREEN_PLAYING)
        place_exhaust_point(world);
    if (state == SCREEN_PLAYING && world.replay.demo)
        demo_caption_step(world);
    if (in_play(world) && world.screen.paused)
        turn_menu_cursor(world, world.screen.menuCursor, false);
    if (menu) {
        const int row = menu_cursor_row(world);
        if (row >= 0)
            turn_menu_cursor(world, row, true);
    }
}

void render_world(const World& world, Picture& screen, const World* ghost)
{
    switch (world.screen.screenState) {
    case SCREEN_PLAYING:
    case SCREEN_SHIP_LOST:
        draw_playfield(world, screen, true);
        draw_hud(world, screen);
        draw_line_marker(world, screen);
        // The best game flies on while the player's ship is lost.
        if (ghost != nullptr && world.gameRecord.playMode == PLAY_MODE_RECORD &&
            ghost->screen.screenState == SCREEN_PLAYING)
            draw_ghost_ship(ghost->ship, screen);
        if (world.screen.screenState == SCREEN_PLAYING)
            draw_ship(world, screen);
        draw_line_hint(world, screen);
        draw_demo_captions(world, screen);
        if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
            char notice[96];
            replay_leave_notice(notice, sizeof notice, screen.width - 2);
            draw_replay_overlay(world, screen, notice);
        }
        if (world.screen.paused)
            draw_pause_menu(world, screen);
        break;
    case SCREEN_GAME_OVER:
        draw_playfield(world, screen, true);
        draw_hud(world, screen);
        draw_game_over(screen);
        break;
    case SCREEN_TITLE:
        draw_playfield(world, screen, false);
        break;
    default:
        if (is_menu_screen(world.screen.screenState)) {
            draw_playfield(world, screen, false);
            draw_menu_page(world, screen);
        }
        break;
    }
}

bool start_replay_from_menu(World& world, const std::string& path)
{
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.menus.pageAfterReplay = SCREEN_MAIN_MENU;
    world.menus.cursorAfterReplay = 0;
    world.screen.paused = false;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.events.count = 0;
    return start_replay(world, path);
}

bool start_live_game_from_header(World& world, const ReplayHeader& h)
{
    // The recording file stays open behind its header, as replay_begin_recording leaves it, and
    // the finished game is moved over the slot as any live game's is.
    const std::string file = replay_recording_name(world.gameRecord.recordSlot);
    if (replay_out != nullptr)
        std::fclose(replay_out);
    replay_out = std::fopen(file.c_str(), "w+b");
    if (replay_out == nullptr || !replay_header_write(replay_out, h))
        return false;
    std::fflush(replay_out);
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.paused = false;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    world.events.count = 0;
    if (!start_replay(world, file))
        return false;
    // From here the recorder appends to that file, as in any live game.
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    return true;
}
