// The main loop: the world on the screen, its input sampled and its frame run, its sounds played and its picture shown.
//
//   main_loop: poll one event -> wait for the frame time -> sample the input -> run_frame
//   run_frame: present -> world_frame (or the replay controls' frames) -> play its events -> the
//              ghost's frame -> world_visual_step -> render_world
#include "shell/main_loop.h"

#include <ctime>
#include <signal.h>

#include "audio/audio.h"
#include "core/screen_state.h"
#include "frame/frame.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "render/surface.h"
#include "shell/ghost.h"
#include "shell/replay_watch.h"
#include "shell/window_events.h"

World world;
int32_t quitRequested = 0;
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
    // What the desktop's one event of this pass brings the frame: a key typed, the focus lost.
    FrameInput arrived;
    Event event;
    // One event per frame: input is read from the current key state, so a burst of
    // events never stalls the loop.
    if (poll_event(event)) {
        if (event.kind == EVENT_QUIT) {
            quitRequested = 1;
            return false;
        }
        handle_window_event(event, arrived);
    }
    settle_window_focus(arrived);
    update_pad();
    if (paced)
        wait_for_frame_time();
    lastFrameTick = ticks_ms();
    FrameInput input = sample_frame_input(lastFrameTick);
    input.presses = arrived.presses;
    input.pressCount = arrived.pressCount;
    input.focusLost = arrived.focusLost;
    run_frame(input);
    return quitRequested == 0;
}

void main_loop()
{
    while (main_loop_pass(true)) {
    }
}

void take_world_events(const World& shown)
{
    play_world_events(shown);
    for (int32_t i = 0; i < shown.events.count; i++)
        if (shown.events.list[static_cast<size_t>(i)].kind == WORLD_EVENT_QUIT)
            quitRequested = 1;
}

void draw_screen()
{
    world_visual_step(world);
    render_world(world, screen, flying_ghost());
}

void run_frame(const FrameInput& input)
{
    present_frame(screen);
    if (watch_frame(input))
        return;
    const int32_t stateBefore = world.screen.screenState;
    const int32_t playModeBefore = world.gameRecord.playMode;
    world_frame(world, input);
    take_world_events(world);
    // A game or replay that the menus (or the attract mode) started in this frame has its first
    // picture drawn now: the replay is watched from it, and a live game gets its ghost.
    const bool started = is_menu_screen(stateBefore) && world.screen.screenState == SCREEN_PLAYING;
    if (started && world.gameRecord.playMode == PLAY_MODE_PLAYBACK && playModeBefore != PLAY_MODE_PLAYBACK)
        watch_begin(input);
    if (started && world.gameRecord.playMode == PLAY_MODE_RECORD)
        ghost_begin(world);
    else if (!world.screen.frameRanPauseMenu)
        ghost_step(world);
    if (world.screen.screenState != SCREEN_STARTING)
        draw_screen();
}

void run_frame()
{
    run_frame(sample_frame_input(ticks_ms()));
}

void show_first_picture()
{
    // Drawing the title moves nothing: no particle is alive yet and the ripple field is flat.
    draw_screen();
    present_frame(screen);
}
