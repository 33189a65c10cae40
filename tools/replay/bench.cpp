// cliffhop-replay bench: times the frames of recorded games, and of the screens around them, headless.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


#include "alloc_count.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/new_game.h"
#include "game/watch_keys.h"
#include "render/hud.h"
#include "render/playfield.h"
#include "platform/display.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "session.h"
#include "shell/main_loop.h"

// Printed by main for "bench --help". The menu, pause and game-over frame counts it states are
// MENU_FRAMES, PAUSE_AFTER, PAUSE_FRAMES and GAME_OVER_FRAMES below, so a change to one of those
// constants needs the same change here.
const char* const BENCH_HELP =
    "usage: cliffhop-replay [--data DIR] bench FILE... [--passes N]\n"
    "\n"
    "Times, headless, what a frame of the live game does: run_frame, that is the game step (or the\n"
    "pause menu's step), the engine hum and the drawing of the whole picture: background and\n"
    "ripples, terrain, particles, the doubling copy, the HUD, the ship, the pause menu, menu pages.\n"
    "The frame also presents the screen, which headless puts nothing on a display: the presenter's\n"
    "own cost is what scripts/bench_present.sh measures. Each pass shows the title (126 frames)\n"
    "and the main menu (200 frames), then plays every FILE through to its game over, with the\n"
    "pause menu up for 60 frames once it has flown 300 frames, and stays 100 frames on the\n"
    "game-over screen.\n"
    "\n"
    "A playback also draws the replay overlay (its notice and the game's mode and skill), which a\n"
    "live game never draws: the overlay is timed on its own right after each frame (drawn a second\n"
    "time) and that time is taken out of the frame's, so frame times are those of a live game; the\n"
    "overlay's own time is shown apart.\n"
    "\n"
    "Every pass plays the same frames, so each frame's least time over the passes (5 by default) is\n"
    "its cost without what the other processes on the machine took from it in some pass. Shown:\n"
    "the median and slowest game frame (playing and ship lost), the same by screen state with each\n"
    "state's share of the time, the heap allocations made in frames that stay on their screen (the\n"
    "first frame of a playback opens its file, which a live game does in the menu frame that starts\n"
    "it; frames that go to another screen are counted apart), and the slowest frames.\n"
    "\n"
    "Every 100 frames of play, outside the frames' times, the world is copied (a snapshot, as\n"
    "seeking takes) and put back: the world's size and the median and slowest time of each.\n";

namespace {

using Clock = std::chrono::steady_clock;

// The screen a frame started on. LABELS counts the labels and sizes LABEL_NAMES and the byLabel
// buckets in command_bench, so a new label needs its name at the same position in LABEL_NAMES.
enum Label { TITLE, MAIN_MENU, PLAYING, SHIP_LOST, PAUSED, GAME_OVER, OTHER, LABELS };
const char* const LABEL_NAMES[LABELS] = {"title", "main menu", "playing", "ship lost", "paused", "game over", "other"};

constexpr int MENU_FRAMES = 200;
constexpr long PAUSE_AFTER = 300;
constexpr int PAUSE_FRAMES = 60;
constexpr int GAME_OVER_FRAMES = 100;
// Caps the title loop and each replay's frame index, so a title that never ends or a replay that
// never leaves play still ends its pass.
constexpr long FRAME_LIMIT = 2000000;

// One record for each run_frame call. command_bench pairs the records of different passes by their
// position, so every pass must push them in the same order.
struct Frame {
    Label label;
    int file;        // -1 outside a replay
    long index;      // frame number within its replay
    double ms;       // the frame, overlay left out
    double overlayMs;
    long allocs;
    bool changesScreen;   // the frame went to another screen state or menu page
};

// Paused is checked before screenState, so a pause menu over any screen is labelled PAUSED
// whatever screen lies under it.
Label label_now()
{
    if (world.screen.paused)
        return PAUSED;
    switch (world.screen.screenState) {
    case SCREEN_TITLE: return TITLE;
    case SCREEN_MAIN_MENU: return MAIN_MENU;
    case SCREEN_PLAYING: return PLAYING;
    case SCREEN_SHIP_LOST: return SHIP_LOST;
    case SCREEN_GAME_OVER: return GAME_OVER;
    default: return OTHER;
    }
}

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The label and the state before the frame are taken first, because run_frame may move to another
// screen. Allocations are counted only around run_frame, so the second overlay drawing below adds
// none to the count.
void timed_frame(std::vector<Frame>& frames, int file, long index)
{
    Frame f{label_now(), file, index, 0, 0, 0, false};
    const int32_t stateBefore = world.screen.screenState, pageBefore = world.screen.menuPage;
    const Clock::time_point t0 = Clock::now();
    alloc_count_start();
    run_frame();
    f.allocs = alloc_count_stop();
    const Clock::time_point t1 = Clock::now();
    f.ms = ms_between(t0, t1);
    f.changesScreen = world.screen.screenState != stateBefore || world.screen.menuPage != pageBefore;
    // Only a playback in play or ship lost draws the overlay. Every other frame keeps overlayMs at
    // 0, and command_bench relies on that to pick out overlay times with overlayMs > 0.
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK &&
        (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST)) {
        const Clock::time_point t2 = Clock::now();
        char notice[96];
        replay_leave_notice(notice, sizeof notice, screen.width - 2);
        draw_replay_overlay(world, screen, notice);
        f.overlayMs = ms_between(t2, Clock::now());
        // The overlay is timed apart and subtracted. For example, a frame of 0.30 ms with an
        // overlay of 0.05 ms is kept as 0.25 ms. The clamp at 0 covers a second drawing measured
        // slower than the whole frame.
        f.ms = std::max(0.0, f.ms - f.overlayMs);
    }
    frames.push_back(f);
}

// The cost of taking a snapshot of the world and of putting it back, measured now and then in
// play (outside the frames' times): what seeking and rewinding pay per snapshot.
std::vector<double> snapshotMs, restoreMs;
// The largest size reported over all snapshots taken in the run.
size_t worldBytes = 0;

// Takes a full copy of the world and at once puts that copy back. The two times go into snapshotMs
// and restoreMs, outside any Frame's time.
void time_snapshot()
{
    const Clock::time_point t0 = Clock::now();
    const World snapshot = world;
    const Clock::time_point t1 = Clock::now();
    world_put_back(world, snapshot);
    const Clock::time_point t2 = Clock::now();
    snapshotMs.push_back(ms_between(t0, t1));
    restoreMs.push_back(ms_between(t1, t2));
    worldBytes = std::max(worldBytes, world_size_bytes(snapshot));
}

// Ends any playback and puts the world on the main menu with a fresh input latch and a full
// game-over countdown. Each replay and each pass then starts from the same menu state.
void go_to_main_menu()
{
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK) {
        replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;
    }
    world.screen.paused = false;
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.menuCursor = 0;
    world.screen.inputLatch = true;
    // What leaving the game-over screen leaves behind: every pass sees the whole wait.
    world.screen.gameOverCountdown = 750;
    // Background 1 for the menu, where one_pass loads background 0 for the title.
    load_background(world, 1);
}

// One pass: the title, the main menu, then every replay with a pause and its game-over screen.
bool one_pass(const std::vector<std::string>& files, std::vector<Frame>& frames)
{
    // Resets the title, including its frame count, so every pass shows the same title frames and
    // the per-position pairing across passes still holds.
    world.screen.screenState = SCREEN_TITLE;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.screen.titleFrameCount = 0;
    world.screen.paused = false;
    load_background(world, 0);
    // The title runs until it leaves on its own. FRAME_LIMIT only guards against a title that
    // never moves on.
    for (long i = 0; world.screen.screenState == SCREEN_TITLE && i < FRAME_LIMIT; i++)
        timed_frame(frames, -1, i);
    for (int i = 0; i < MENU_FRAMES; i++)
        timed_frame(frames, -1, i);
    for (size_t n = 0; n < files.size(); n++) {
        const int file = static_cast<int>(n);
        // The screen is presented and the replay started outside timed_frame. Opening the file is
        // part of neither of these untimed steps, and per the help it lands in the playback's
        // first timed frame.
        go_to_main_menu();
        present_frame(screen);
        // A result other than 1 ends the whole pass as failed, and command_bench then exits with
        // EXIT_UNREADABLE.
        if (start_replay(world, files[n]) != 1) {
            std::fprintf(out, "%s: the replay did not start\n", files[n].c_str());
            return false;
        }
        draw_screen();
        long index = 0, played = 0;
        bool pausedOnce = false;
        // The loop ends when playback stops, when play moves to a screen other than playing or
        // ship lost (usually game over), or at FRAME_LIMIT.
        while (world.gameRecord.playMode == PLAY_MODE_PLAYBACK &&
               (world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST) && index < FRAME_LIMIT) {
            const bool playing = world.screen.screenState == SCREEN_PLAYING;
            timed_frame(frames, file, index++);
            played += playing ? 1 : 0;
            // Snapshots fall on the 50th, 150th, 250th and later frames actually played. Ship-lost
            // frames do not advance played.
            if (playing && played % 100 == 50)
                time_snapshot();
            // Pauses once per replay, after 300 played frames, and only while still playing. index
            // keeps rising through the pause frames, so every frame of a replay has its own
            // number.
            if (!pausedOnce && played >= PAUSE_AFTER && world.screen.screenState == SCREEN_PLAYING) {
                pausedOnce = true;
                set_paused(world, true);
                for (int i = 0; i < PAUSE_FRAMES; i++)
                    timed_frame(frames, file, index++);
                set_paused(world, false);
            }
        }
        // Only a replay that reached game over gets the game-over frames. One cut off by
        // FRAME_LIMIT goes straight to the next file.
        if (world.screen.screenState == SCREEN_GAME_OVER)
            for (int i = 0; i < GAME_OVER_FRAMES; i++)
                timed_frame(frames, file, index++);
    }
    // Ends the last playback, so the next pass and stop_game_code start from the menu.
    go_to_main_menu();
    return true;
}

// Takes its argument by value so the sort leaves the caller's order alone. An empty list gives 0,
// and an even count averages the middle two: {1, 2, 3, 4} gives 2.5.
double median_of(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

// Every file is read and checked before the game code starts, so a bad file fails the command
// before any pass runs.
int command_bench(const std::vector<std::string>& files, int passes)
{
    for (const std::string& f : files) {
        RecordedReplay r;
        if (!read_recorded(f, r))
            return EXIT_UNREADABLE;
        if (!replay_header_playable(r.header)) {
            std::fprintf(stderr, "cliffhop-replay: %s: not a game this program plays\n", f.c_str());
            return EXIT_UNREADABLE;
        }
    }
    silence_game_output();
    if (!start_game_code())
        return EXIT_UNREADABLE;

    // After the first pass, least holds each frame's record with its ms and overlayMs lowered to
    // the minimum seen over all passes.
    std::vector<Frame> least;
    // The first pass's allocations go to firstPassAllocs and never into warmAllocs, because they
    // include everything done for the first time.
    std::vector<long> warmAllocs;   // per frame, summed over the passes after the first
    long firstPassAllocs = 0;
    for (int pass = 0; pass < passes; pass++) {
        std::vector<Frame> frames;
        // Later passes reserve exactly the first pass's frame count.
        frames.reserve(least.empty() ? 100000 : least.size());
        if (!one_pass(files, frames)) {
            stop_game_code();
            return EXIT_UNREADABLE;
        }
        if (pass == 0) {
            least = frames;
            warmAllocs.assign(frames.size(), 0);
            for (const Frame& f : frames)
                firstPassAllocs += f.allocs;
            continue;
        }
        // Frames are compared by position, so a pass of a different length means the replays did
        // not play the same way twice, and the command ends with EXIT_MISMATCH.
        if (frames.size() != least.size()) {
            stop_game_code();
            std::fprintf(out, "cliffhop-replay: pass %d ran %zu frames, the first %zu: the replays are not exact\n",
                         pass + 1, frames.size(), least.size());
            return EXIT_MISMATCH;
        }
        for (size_t i = 0; i < frames.size(); i++) {
            least[i].ms = std::min(least[i].ms, frames[i].ms);
            least[i].overlayMs = std::min(least[i].overlayMs, frames[i].overlayMs);
            warmAllocs[i] += frames[i].allocs;
        }
    }
    stop_game_code();

    // The per-state buckets, the game-frame list and the total are all built from the least times.
    std::vector<double> game, overlay;
    std::vector<double> byLabel[LABELS];
    double total = 0;
    for (const Frame& f : least) {
        byLabel[f.label].push_back(f.ms);
        total += f.ms;
        if (f.label == PLAYING || f.label == SHIP_LOST)
            game.push_back(f.ms);
        if (f.overlayMs > 0)
            overlay.push_back(f.overlayMs);
    }
    std::fprintf(out, "%zu replay%s, %zu frames a pass, each frame's least time over %d pass%s "
                      "(replay overlay left out; see bench --help)\n",
                 files.size(), files.size() == 1 ? "" : "s", least.size(), passes, passes == 1 ? "" : "es");
    std::fprintf(out, "game frames (playing and ship lost): median %.4f ms, slowest %.4f ms\n", median_of(game),
                 game.empty() ? 0.0 : *std::max_element(game.begin(), game.end()));
    // Allocations are shown for the frames that stay on their screen; a frame that moves to another
    // screen (loading its picture, starting or ending a game) is counted apart. The first frame of
    // a playback opens its file: live games open theirs in the menu frame that starts them.
    const bool counted = alloc_counting_available();
    // With more than one pass, allocations are the warm sum divided by the warm passes. With one
    // pass the first pass's counts are used, divided by 1.
    const int warmPasses = passes > 1 ? passes - 1 : 1;
    auto allocs_of = [&](size_t i) { return passes > 1 ? warmAllocs[i] : least[i].allocs; };
    std::fprintf(out, "\n  %-10s %7s %11s %11s %7s %s\n", "state", "frames", "median ms", "slowest ms", "share",
                 counted ? "heap allocations a pass" : "");
    for (int l = 0; l < LABELS; l++) {
        const std::vector<double>& v = byLabel[l];
        if (v.empty())
            continue;
        double sum = 0;
        // staying counts the frames of this label that kept their screen; only their allocations
        // are shown in the state's column.
        long allocs = 0, staying = 0;
        for (size_t i = 0; i < least.size(); i++) {
            if (least[i].label != l)
                continue;
            sum += least[i].ms;
            if (!least[i].changesScreen) {
                allocs += allocs_of(i);
                staying++;
            }
        }
        // share is this state's summed least time over the total. For example, 30 ms out of 120 ms
        // prints 25.0%.
        std::fprintf(out, "  %-10s %7zu %11.4f %11.4f %6.1f%%", LABEL_NAMES[l], v.size(), median_of(v),
                     *std::max_element(v.begin(), v.end()), total > 0 ? 100.0 * sum / total : 0.0);
        if (counted && staying > 0)
            std::fprintf(out, " %ld", allocs / warmPasses);
        std::fprintf(out, "\n");
    }
    if (counted) {
        long changing = 0, changingAllocs = 0;
        for (size_t i = 0; i < least.size(); i++)
            if (least[i].changesScreen) {
                changing++;
                changingAllocs += allocs_of(i);
            }
        std::fprintf(out, "heap allocations%s: %ld in the %ld frames that go to another screen; "
                          "%ld in the first pass's frames (what is met for the first time)\n",
                     passes > 1 ? " after the first pass" : "", changingAllocs / warmPasses, changing, firstPassAllocs);
    }
    if (!overlay.empty())
        std::fprintf(out, "replay overlay (playback only, not in the times above): median %.4f ms, slowest %.4f ms\n",
                     median_of(overlay), *std::max_element(overlay.begin(), overlay.end()));
    if (!snapshotMs.empty())
        std::fprintf(out, "world snapshot (%zu bytes): copy median %.4f ms, slowest %.4f ms; put back median %.4f ms, "
                          "slowest %.4f ms\n",
                     worldBytes, median_of(snapshotMs), *std::max_element(snapshotMs.begin(), snapshotMs.end()),
                     median_of(restoreMs), *std::max_element(restoreMs.begin(), restoreMs.end()));
    // Frame indices sorted by least time, slowest first. Only the first five are printed, with
    // frame numbers shown from 1.
    std::vector<size_t> order(least.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return least[a].ms > least[b].ms; });
    std::fprintf(out, "slowest frames:\n");
    for (size_t k = 0; k < order.size() && k < 5; k++) {
        const Frame& f = least[order[k]];
        if (f.file >= 0)
            std::fprintf(out, "  %.4f ms  %s, %s, frame %ld\n", f.ms, LABEL_NAMES[f.label], files[static_cast<size_t>(f.file)].c_str(),
                         f.index + 1);
        else
            std::fprintf(out, "  %.4f ms  %s, frame %ld\n", f.ms, LABEL_NAMES[f.label], f.index + 1);
    }
    std::fflush(out);
    return EXIT_MATCH;
}
