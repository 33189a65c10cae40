// cliffhop-replay render: a replay played headless, frame by frame, into a video file with its sound.
#pragma once
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/world.h"
#include "game/step.h"

constexpr int RENDER_DONE = 0;
constexpr int RENDER_FAILED = 2;      // the tool's code for anything that cannot be read or written
constexpr int RENDER_STOPPED = 130;   // interrupted; nothing was left under OUT's name
constexpr int RENDER_SCALE_MAX = 8;

// The game-over screen stays in the clip this long after a game ends (3 s): the game-over sound
// gets to play, and the clip does not stop on the very frame the game ends.
constexpr long RENDER_GAME_OVER_FRAMES = PLAYBACK_GAME_OVER_FRAMES;

struct RenderRequest {
    std::string replay;
    std::string out;
    int scale = 3;
    long from = 0;     // frame 0 is the picture the replay starts with
    long to = -1;      // the last frame, inclusive; -1 for the end of the game
    bool progress = true;
    bool captions = false;   // --captions: the captions a shipped climb shows in the game
};

// The signal that interrupted a render (SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE), or 0.
extern volatile std::sig_atomic_t renderStopSignal;

// "FILE OUT [--scale N] [--from F] [--to F] [--captions]"; false with the reason when they make no request.
bool parse_render_args(const std::vector<std::string>& args, RenderRequest& request, std::string& problem);
// What can be known before the game starts: the format and its encoders, the replay's header, OUT's
// place. Prints the reason on standard error; false when the render cannot be made.
bool render_can_start(const RenderRequest& request);
// Renders; the game code must be started. Writes a temporary file beside OUT and renames it into
// place on success. A summary line goes to out; errors and the progress bar to standard error.
int render_replay(const RenderRequest& request, FILE* out);

// Everything a render does before it starts the replay (start_replay comes next): the streams
// seeded from the replay, the default volumes, the menu as the place a replay starts from.
void prepare_replay_start(World& world, uint32_t seed);
// The picture of one frame of the replay (frame 0 is the one it starts with), as a 24-bit BMP:
// what any other build of the game must show for that frame. The game code must be started.
int render_frame_picture(const std::string& replay, long frame, const std::string& out_path);
