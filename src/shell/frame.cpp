// The main loop, the frame function and the draw dispatch: one frame, start to end.
//
//   main_loop:   poll one event -> wait for the frame time -> run_frame
//   run_frame:   present -> (paused ? pause_menu_step : game_step) -> engine hum -> draw_screen
//   draw_screen: background, terrain, debris, particles -> doubling copy -> HUD, ship, overlays, menus
#include "shell/frame.h"

#include <ctime>
#include <signal.h>

#include "audio/audio.h"
#include "core/world.h"
#include "core/screen_state.h"
#include "fx/particles.h"
#include "game/controls.h"
#include "game/line_hint.h"
#include "game/new_game.h"
#include "game/step.h"
#include "menu/menus.h"
#include "menu/pause_menu.h"
#include "render/hud.h"
#include "render/playfield.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "render/surface.h"
#include "shell/ghost.h"
#include "shell/replay_watch.h"
#include "shell/window_events.h"

int32_t framePeriodMs = 25;
uint32_t lastFrameTick = 0;
volatile std::sig_atomic_t hangUpReceived = 0;

static void on_hang_up(int)
{
    hangUpReceived = 1;
}

void quit_on_hang_up()
{
    hangUpReceived = 0;
    struct sigaction action {};
    action.sa_handler = on_hang_up;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

namespace {

// Where in each millisecond of the monotonic clock SDL's tick count steps (nanoseconds past the
// whole millisecond), or -1 while no step has been seen.
int64_t tickStepPhaseNs = -1;

int64_t monotonic_ns()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

void wait_for_frame_time()
{
    // The frame starts on the very tick it is due, and every wake-up on the way costs an idle game
    // CPU. SDL's count steps once a millisecond at the same point of the monotonic clock's
    // millisecond, so once a step has been seen the whole wait is one sleep, to just past the step
    // that is due. Until then (and should the step ever come later than foreseen) the whole
    // milliseconds are slept through and the last one is polled in short naps.
    const uint32_t due = lastFrameTick + static_cast<uint32_t>(framePeriodMs);
    for (;;) {
        const uint32_t ticks = ticks_ms();
        const int32_t left = static_cast<int32_t>(due - ticks);
        if (left <= 0)
            return;
        if (tickStepPhaseNs >= 0) {
            const int64_t now = monotonic_ns();
            const int64_t intoStep = ((now - tickStepPhaseNs) % 1000000 + 1000000) % 1000000;
            const int64_t wake = now - intoStep + static_cast<int64_t>(left) * 1000000 + 20000;
            const struct timespec at = {static_cast<time_t>(wake / 1000000000), static_cast<long>(wake % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            if (static_cast<int32_t>(due - ticks_ms()) > 0)
                tickStepPhaseNs = -1;
            continue;
        }
        if (left > 1) {
            sleep_ms(static_cast<uint32_t>(left - 1));
            continue;
        }
        // A step seen straight after a short nap happened just before: that is where steps come.
        const int64_t before = monotonic_ns();
        struct timespec nap = {0, 100000};
        nanosleep(&nap, nullptr);
        const int64_t after = monotonic_ns();
        if (ticks_ms() != ticks && after - before < 300000)
            tickStepPhaseNs = after % 1000000;
    }
}

bool main_loop_pass(bool paced)
{
    if (quitRequested)
        return false;
    if (hangUpReceived) {
        // The recording of a game in play is finished by the shutdown, as for any quit.
        quitRequested = 1;
        return false;
    }
    Event event;
    // One event per frame: input is read from the current key state, so a burst of
    // events never stalls the loop.
    if (poll_event(event)) {
        if (event.kind == EVENT_QUIT) {
            quitRequested = 1;
            return false;
        }
        handle_window_event(event);
    }
    settle_window_focus();
    update_pad();
    if (paced)
        wait_for_frame_time();
    lastFrameTick = ticks_ms();
    run_frame();
    if (pad_action_held(ACTION_PAUSE) && paused == 0 && screenState == SCREEN_PLAYING &&
        take_pause_key_press() == 1) {
        set_paused(1);
        pauseInputLatch = 1;
    }
    return quitRequested == 0;
}

void main_loop()
{
    while (main_loop_pass(true)) {
    }
}

void step_frame()
{
    // Whether the game stands still is decided by the step that runs, not by `paused` at drawing
    // time: a pause taken during this frame's game step, or after it, still lets this frame's
    // debris move, exactly as in the replay of the game.
    frameRanPauseMenu = paused == 1 ? 1 : 0;
    if (paused == 1)
        pause_menu_step();
    else
        game_step();
    // A pause menu that opens waits for the controls to be let go: the thrust held while pausing
    // must not choose "Resume" at once.
    if (paused == 1 && frameRanPauseMenu == 0)
        pauseInputLatch = 1;
    // The ship thrusts in a frame that flew it with the thrust bit, live or replayed.
    const bool flew = frameRanPauseMenu == 0 && paused == 0 && screenState == SCREEN_PLAYING;
    engine_hum_update(flew && (inputByte & INPUT_THRUST) != 0);
    if (screenState == SCREEN_TITLE || is_menu_screen(screenState))
        keep_music_in_menus();
    line_hint_step();
}

void run_frame()
{
    present_frame(screen);
    if (watch_frame())
        return;
    const int32_t stateBefore = screenState;
    const int32_t playModeBefore = gameRecord.playMode;
    step_frame();
    // A game or replay that the menus (or the attract mode) started in this step has its first
    // picture drawn now: the replay is watched from it, and a live game gets its ghost.
    const bool started = is_menu_screen(stateBefore) && screenState == SCREEN_PLAYING;
    if (started && gameRecord.playMode == PLAY_MODE_PLAYBACK && playModeBefore != PLAY_MODE_PLAYBACK)
        watch_begin();
    if (started && gameRecord.playMode == PLAY_MODE_RECORD)
        ghost_begin();
    else if (frameRanPauseMenu == 0)
        ghost_step();
    if (screenState != SCREEN_STARTING)
        draw_screen();
}

bool start_replay_from_menu(const std::string& path)
{
    screenState = SCREEN_MAIN_MENU;
    menuPage = SCREEN_MAIN_MENU;
    world.menus.pageAfterReplay = SCREEN_MAIN_MENU;
    world.menus.cursorAfterReplay = 0;
    paused = 0;
    gameRecord.playMode = PLAY_MODE_RECORD;
    present_frame(screen);
    if (start_replay(path) != 1)
        return false;
    draw_screen();
    return true;
}

bool start_live_game_from_header(const ReplayHeader& h)
{
    // The recording file stays open behind its header, as replay_begin_recording leaves it, and
    // the finished game is moved over the slot as any live game's is.
    const std::string file = replay_recording_name(gameRecord.recordSlot);
    if (replay_out != nullptr)
        std::fclose(replay_out);
    replay_out = std::fopen(file.c_str(), "w+b");
    if (replay_out == nullptr || !replay_header_write(replay_out, h))
        return false;
    std::fflush(replay_out);
    screenState = SCREEN_MAIN_MENU;
    menuPage = SCREEN_MAIN_MENU;
    paused = 0;
    gameRecord.playMode = PLAY_MODE_RECORD;
    present_frame(screen);
    if (start_replay(file) != 1)
        return false;
    // From here the recorder appends to that file, as in any live game.
    gameRecord.playMode = PLAY_MODE_RECORD;
    draw_screen();
    return true;
}

void show_first_picture()
{
    // Drawing the title moves nothing: no particle is alive yet and the ripple field is flat.
    draw_screen();
    present_frame(screen);
}

static void draw_playfield(bool with_terrain)
{
    draw_background();
    if (with_terrain)
        draw_terrain_layer();
    update_and_draw_debris();
    plot_particles();
    const Rect whole = {0, 0, screen_width / 2, screen_height / 2};
    double_canvas_to_screen(screen, canvas, whole);
}

void draw_screen()
{
    switch (screenState) {
    case SCREEN_PLAYING:
    case SCREEN_SHIP_LOST:
        draw_playfield(true);
        draw_hud();
        draw_line_marker();
        // The best game flies on while the player's ship is lost.
        draw_ghost();
        if (screenState == SCREEN_PLAYING)
            draw_ship();
        draw_line_hint();
        draw_demo_captions();
        if (gameRecord.playMode == PLAY_MODE_PLAYBACK)
            draw_replay_overlay();
        if (paused == 1)
            draw_pause_menu();
        break;
    case SCREEN_GAME_OVER:
        draw_playfield(true);
        draw_hud();
        draw_game_over();
        break;
    case SCREEN_TITLE:
        draw_playfield(false);
        break;
    default:
        if (is_menu_screen(screenState)) {
            draw_playfield(false);
            draw_menu_page();
        }
        break;
    }
}
