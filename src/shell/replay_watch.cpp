// Watching a replay: pause, single frames, speeds, skips and seeks over snapshots, the progress bar.
#include "shell/replay_watch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "audio/audio.h"
#include "core/screen_state.h"
#include "frame/frame.h"
#include "game/new_game.h"
#include "game/step.h"
#include "game/watch_keys.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "render/surface.h"
#include "shell/main_loop.h"

ReplayWatch replayWatch;
size_t watchSnapshotBudget = SNAPSHOT_BUDGET_BYTES;

namespace {

// Set by watch_file with quit_at_end: the program ends with the watching.
bool quitWhenWatched = false;

// Reading ahead takes at most this much of a frame's 25 ms.
constexpr auto SCOUT_BUDGET = std::chrono::microseconds(3000);
// No replay comes near this; it only bounds what reading ahead may take on.
constexpr long FRAME_LIMIT = 20000000;
// A held step or skip repeats after this many frames: every frame for a step (rewinding or playing
// at 1×), every eighth for a skip.
constexpr int REPEAT_AFTER = 12;
constexpr int SKIP_REPEAT = 8;

bool playing_back(const World& w)
{
    return w.gameRecord.playMode == PLAY_MODE_PLAYBACK;
}

// The turns, Up and Down, pause and back as the player has them (keys, pad buttons, d-pad and
// stick); the rest are keys and pad buttons of their own that no replay uses.
uint32_t read_watch_controls(const FrameInput& input)
{
    uint32_t k = 0;
    for (int c = 0; c < W_COUNT; c++)
        if (watch_control_held(input, static_cast<WatchControl>(c)))
            k |= 1u << c;
    return k;
}

// One more frame of the replay on the screen: its frame (heard, with the player's input, or unheard
// with none), a snapshot when one is due, and what drawing moves; its picture when shown. False
// when the frame ended the playback (its input ran out, or it was left).
bool advance(const FrameInput& input, bool heard, bool shown)
{
    ReplayWatch& w = replayWatch;
    world_frame(world, heard ? input : FrameInput{});
    if (heard)
        take_world_events(world);
    w.frame++;
    const bool still = playing_back(world);
    if (still && snapshot_due(w.store, w.frame))
        snapshot_take(world, w.store, w.frame);
    if (still && world.screen.screenState == SCREEN_GAME_OVER && w.endFrame < 0) {
        w.endFrame = w.frame;
        w.lastFrame = w.frame + WATCH_GAME_OVER_FRAMES - 1;
    }
    if (shown || !still)
        draw_screen();
    else
        world_visual_step(world);
    return still;
}

void stop_scouting()
{
    ReplayWatch& w = replayWatch;
    w.scoutFrame = -1;
    w.scout = World{};
}

// Reads the replay ahead in the scout's world, from where it stopped, for at most `budget`.
void scout_ahead(std::chrono::microseconds budget)
{
    ReplayWatch& w = replayWatch;
    if (w.scoutFrame < 0)
        return;
    const auto until = std::chrono::steady_clock::now() + budget;
    World& scout = w.scout;
    bool done = false;
    int n = 0;
    while (!done && (n++ % 16 != 0 || std::chrono::steady_clock::now() < until)) {
        // The picture the last frame made, then the next frame: the scout is kept between a frame
        // and its drawing, where the replay on the screen takes its snapshots too.
        world_visual_step(scout);
        world_frame(scout, FrameInput{});
        if (!playing_back(scout)) {
            // The input ran out in play: the last frame of the replay is the one before.
            if (w.endFrame < 0)
                w.endFrame = w.lastFrame = w.scoutFrame;
            done = true;
            break;
        }
        w.scoutFrame++;
        if (snapshot_due(w.store, w.scoutFrame))
            snapshot_take(scout, w.store, w.scoutFrame);
        if (scout.screen.screenState == SCREEN_GAME_OVER || w.scoutFrame >= FRAME_LIMIT) {
            if (w.endFrame < 0) {
                w.endFrame = w.scoutFrame;
                w.lastFrame = w.scoutFrame + (scout.screen.screenState == SCREEN_GAME_OVER ? WATCH_GAME_OVER_FRAMES - 1 : 0);
            }
            done = true;
        }
    }
    if (done)
        stop_scouting();
}

long last_frame_allowed()
{
    const ReplayWatch& w = replayWatch;
    // On the game-over screen, played on past the end, the frame shown is the last one there is.
    return w.lastFrame >= 0 ? std::max(w.lastFrame, w.frame) : FRAME_LIMIT;
}

std::string clock_text(long frame)
{
    char text[32];
    const long tenths = frame / 4;
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

std::string speed_text(int speed)
{
    static const char* const NAMES[WATCH_SPEED_COUNT] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x"};
    return NAMES[std::clamp(speed, 0, WATCH_SPEED_COUNT - 1)];
}

Picture bar_picture;

// The bar, its frame and time, over the top of the picture; alpha out of 256.
void draw_bar(int alpha)
{
    const ReplayWatch& w = replayWatch;
    constexpr int HEIGHT = 24;
    constexpr uint16_t KEY = rgb565(255, 0, 255);
    if (bar_picture.width != screen.width)
        bar_picture = make_picture(screen.width, HEIGHT);
    fill_rect(bar_picture, nullptr, rgb565(16, 20, 28));
    const long end = w.endFrame >= 0 ? std::max(w.endFrame, w.frame) : -1;
    const int inner = screen.width - 16;
    const Rect track = {8, 19, inner, 3};
    fill_rect(bar_picture, &track, rgb565(70, 76, 90));
    const long known = end > 0 ? end : std::max(w.frame, std::max(w.scoutFrame, 1L));
    const int done = static_cast<int>(std::min<long>(inner, inner * w.frame / std::max(known, 1L)));
    const Rect filled = {8, 19, done, 3};
    fill_rect(bar_picture, &filled, rgb565(250, 210, 90));
    std::string text = "Frame " + std::to_string(w.frame) + "  " + clock_text(w.frame);
    if (end >= 0)
        text += " / " + clock_text(end);
    text += "  " + (w.held ? std::string("paused") : speed_text(w.speed));
    draw_text(bar_picture, text, 8, -1, 235, 235, 240);
    const Rect whole = {0, 0, bar_picture.width, bar_picture.height};
    // Below the replay notice, which keeps the top line.
    blend_picture(bar_picture, 0, 18, screen, screen.width, screen.height, KEY, whole, bar_picture.pitch, alpha);
}

void note_use()
{
    replayWatch.barFrames = WATCH_BAR_FRAMES;
}

// Leaving the replay from its controls: as the pause key does in a running one.
void leave_replay()
{
    end_playback_to_main_menu(world);
    watch_end();
    follow_world_sound(world);
    draw_screen();
}

}  // namespace

void watch_begin(const FrameInput& input)
{
    ReplayWatch& w = replayWatch;
    w.active = true;
    w.frame = 0;
    w.endFrame = -1;
    w.lastFrame = -1;
    w.speed = WATCH_SPEED_NORMAL;
    w.held = false;
    w.quarters = 0;
    w.barFrames = 0;
    w.keysHeld = read_watch_controls(input);   // a control still held from the menu is not a press
    std::fill(std::begin(w.holdFrames), std::end(w.holdFrames), 0);
    snapshots_clear(w.store);
    w.store.budgetBytes = watchSnapshotBudget;
    snapshot_take(world, w.store, 0);
    w.scout = world;
    w.scoutFrame = 0;
}

void watch_end()
{
    ReplayWatch& w = replayWatch;
    if (quitWhenWatched)
        quitRequested = 1;
    quitWhenWatched = false;
    w.active = false;
    w.held = false;
    hold_engine_hum(false);
    snapshots_clear(w.store);
    stop_scouting();
}

void watch_seek(long target)
{
    ReplayWatch& w = replayWatch;
    if (!w.active)
        return;
    target = std::clamp(target, 0L, last_frame_allowed());
    if (target == w.frame)
        return;
    // Every frame on the way is run unseen and unheard: only what drawing moves, and one picture
    // at the end.
    const FrameInput none;
    const Snapshot* s = snapshot_at_or_before(w.store, target);
    if (s != nullptr && (target < w.frame || s->frame > w.frame)) {
        unpack_world(world, s->world);
        w.frame = s->frame;
        world_visual_step(world);
    }
    bool ended = false;
    while (w.frame < target && !ended)
        ended = !advance(none, false, false);
    if (ended) {
        // Played past the input's end: the replay ends a frame before.
        w.endFrame = w.lastFrame = w.frame - 1;
        const Snapshot* back = snapshot_at_or_before(w.store, w.endFrame);
        unpack_world(world, back->world);
        w.frame = back->frame;
        world_visual_step(world);
        while (w.frame < w.endFrame && advance(none, false, false)) {
        }
    }
    render_world(world, screen, nullptr);
    follow_world_sound(world);
}

bool watch_file(const std::string& path, bool quit_at_end)
{
    // Started as from the main menu: its end leads there, whatever replay was watched before it
    // (one from How To Play goes back to its page).
    world.screen.menuCursor = 0;
    world.screen.inputLatch = true;
    if (!start_replay_from_menu(world, path)) {
        if (quit_at_end)
            quitRequested = 1;
        return false;
    }
    take_world_events(world);
    watch_begin(sample_frame_input(ticks_ms()));
    quitWhenWatched = quit_at_end;
    draw_screen();
    return true;
}

void watch_read_ahead_all()
{
    while (replayWatch.scoutFrame >= 0)
        scout_ahead(std::chrono::microseconds(1000000));
}

bool watch_frame(const FrameInput& input)
{
    ReplayWatch& w = replayWatch;
    if (!w.active)
        return false;
    if (!playing_back(world)) {
        watch_end();
        return false;
    }
    if (world.screen.paused) {
        // The pause menu over the replay runs as it always has.
        world_frame(world, input);
        take_world_events(world);
        draw_screen();
        if (!playing_back(world))
            watch_end();
        return true;
    }
    scout_ahead(SCOUT_BUDGET);

    // Presses, and the repeats of a held step or skip.
    const uint32_t now = read_watch_controls(input);
    uint32_t pressed = now & ~w.keysHeld;
    for (int i = 0; i < W_COUNT; i++) {
        if ((now & (1u << i)) == 0) {
            w.holdFrames[i] = 0;
            continue;
        }
        const int held = ++w.holdFrames[i];
        const bool step = i == W_BACK || i == W_FORWARD;
        const bool skip = i == W_SKIP_BACK || i == W_SKIP_FORWARD;
        if ((step && held > REPEAT_AFTER) || (skip && held > REPEAT_AFTER && held % SKIP_REPEAT == 0))
            pressed |= 1u << i;
    }
    w.keysHeld = now;
    auto press = [pressed](WatchControl c) { return (pressed & (1u << c)) != 0; };

    // Running, the replay's own frame would end it on the player's pause or back key; the
    // documented key that still works beside them ends it here, before the frame.
    if (press(W_LEAVE)) {
        leave_replay();
        return true;
    }
    bool seek = false;
    long target = 0;
    if (press(W_PAUSE)) {
        w.held = !w.held;
        w.quarters = 0;
        note_use();
    }
    if (press(W_SLOWER) || press(W_FASTER)) {
        w.speed = std::clamp(w.speed + (press(W_FASTER) ? 1 : -1), 0, WATCH_SPEED_COUNT - 1);
        w.quarters = 0;
        note_use();
    }
    if (press(W_BACK) || press(W_FORWARD)) {
        w.held = true;
        seek = true;
        target = w.frame + (press(W_FORWARD) ? 1 : -1);
        note_use();
    }
    if (press(W_SKIP_BACK) || press(W_SKIP_FORWARD)) {
        seek = true;
        target = w.frame + (press(W_SKIP_FORWARD) ? WATCH_SKIP_FRAMES : -WATCH_SKIP_FRAMES);
        note_use();
    }
    if (press(W_START)) {
        seek = true;
        target = 0;
        note_use();
    }
    if (press(W_END)) {
        if (w.endFrame < 0)
            watch_read_ahead_all();
        seek = true;
        target = w.endFrame >= 0 ? w.endFrame : w.frame;
        note_use();
    }

    bool drew = false;
    if (seek) {
        const long before = w.frame;
        watch_seek(target);
        drew = w.frame != before;
    } else if (!w.held) {
        // Frames this frame shows: several at the fast speeds, one every few at the slow ones.
        w.quarters += WATCH_SPEED_QUARTERS[w.speed];
        const int frames = w.quarters / 4;
        w.quarters %= 4;
        for (int i = 0; i < frames; i++) {
            drew = true;
            if (!advance(input, i == 0, i == frames - 1)) {
                watch_end();
                follow_world_sound(world);
                return true;
            }
        }
        // The frames run unheard at the fast speeds changed what the replay asks of the hum and
        // the music.
        if (frames > 1)
            follow_world_sound(world);
    }

    // A replay standing still hums no more; played on, it hums again if it thrusts.
    hold_engine_hum(w.held);
    const bool bar = w.held || w.barFrames > 0;
    if (drew) {
        if (w.clean.width != screen.width || w.clean.height != screen.height)
            w.clean = make_picture(screen.width, screen.height);
        w.clean.pixels = screen.pixels;
    } else if (!w.clean.pixels.empty()) {
        screen.pixels = w.clean.pixels;
    }
    if (bar) {
        const int left = w.held ? WATCH_BAR_FRAMES : w.barFrames;
        const int fade = std::min(left, WATCH_BAR_FRAMES / 3);
        draw_bar(200 * fade / (WATCH_BAR_FRAMES / 3));
        if (!w.held)
            w.barFrames--;
    }
    return true;
}
