// Watching a replay: pause, single frames, speeds, skips and seeks over snapshots, the progress bar.
#pragma once
#include <cstdint>

#include "game/controls.h"
#include "game/step.h"
#include "replay/snapshots.h"

// ¼×, ½×, 1×, 2×, 4×, 8× and 16×, as quarters of a frame per frame shown.
constexpr int WATCH_SPEED_COUNT = 7;
constexpr int WATCH_SPEED_QUARTERS[WATCH_SPEED_COUNT] = {1, 2, 4, 8, 16, 32, 64};
constexpr int WATCH_SPEED_NORMAL = 2;
constexpr long WATCH_SKIP_FRAMES = 200;   // 5 s
// The game-over screen's first frames belong to the replay, as a rendered video keeps them (3 s).
constexpr long WATCH_GAME_OVER_FRAMES = PLAYBACK_GAME_OVER_FRAMES;
// The bar shows this long after the last use of a control; it fades over the last third.
constexpr int WATCH_BAR_FRAMES = 120;

// The replay being watched: not part of any world (a seek puts a world back, never the watching).
struct ReplayWatch {
    bool active = false;
    long frame = 0;         // the frame on the screen: 0 is the replay's first picture, as `render` counts
    long endFrame = -1;     // the frame the game ends in (its game-over screen), once known
    long lastFrame = -1;    // the last frame of the replay, once known: a while into the game over
    int speed = WATCH_SPEED_NORMAL;
    bool held = false;      // paused by the replay controls
    int quarters = 0;       // toward the next frame at the slow speeds
    int barFrames = 0;
    SnapshotStore store;
    // A copy of the replay read ahead of the picture, a little every frame, to take its snapshots
    // and find its end: seeking anywhere is then quick. A world of its own, stepped through the
    // same frame with no input; nothing of it is heard or shown.
    World scout;
    long scoutFrame = -1;   // -1 when not reading ahead
    // Held controls as last seen, and how long each has been held, for presses and repeats.
    uint32_t keysHeld = 0;
    int holdFrames[16] = {};
    Picture clean;          // the last picture drawn, without the bar
};

extern ReplayWatch replayWatch;
// The memory a replay's snapshots may take (SNAPSHOT_BUDGET_BYTES; benchmarks try others).
extern size_t watchSnapshotBudget;

// Called with the replay just started (its first picture not drawn yet): watching begins at frame 0.
void watch_begin(const FrameInput& input);
void watch_end();
// run_frame's work while a replay is watched, with the frame's input; false when none is.
bool watch_frame(const FrameInput& input);
// Shows the frame (kept within the replay), exactly as playing straight to it would: the nearest
// snapshot before it is put back and the frames after it are played unheard.
void watch_seek(long frame);
// Plays the replay file at once, the title skipped, as "Replay Game" plays a slot; its end leads to
// the main menu, or with quit_at_end ends the program. False when it does not start.
bool watch_file(const std::string& path, bool quit_at_end);
// Reads ahead until the scout has found the end of the replay (or the frame limit), for tools
// and tests that want every snapshot at once.
void watch_read_ahead_all();
