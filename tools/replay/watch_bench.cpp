// cliffhop-replay bench-watch: times seeking, rewinding and the ghost over replays, headless (in
// processor time of the thread).
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/game_record.h"
#include "core/screen_state.h"
#include "frame/frame.h"
#include "game/new_game.h"
#include "render.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "session.h"
#include "shell/main_loop.h"
#include "shell/replay_watch.h"

namespace {

// The processor time of this thread: on a machine shared with other work, what the work itself
// costs, without the time the scheduler gave to others.
struct Clock {
    using time_point = double;   // ms
    static time_point now()
    {
        struct timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // Whole seconds and nanoseconds become milliseconds. For example, 2 s and 500000 ns give
        // 2000.5 ms.
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    }
};

// The number of random seeks timed per replay.
constexpr int SEEKS = 200;
// The most single-frame steps back from the end that the rewind takes.
constexpr long REWIND_FRAMES = 2000;

double ms_since(Clock::time_point t)
{
    return Clock::now() - t;
}

uint64_t screen_hash()
{
    // Each 16-bit pixel is mixed in whole with an xor then a multiply, row by row. Two pictures
    // get the same value when their pixels match.
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < screen.height; y++) {
        const uint16_t* row = picture_row(screen, y);
        for (int x = 0; x < screen.width; x++)
            h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

struct Times {
    std::vector<double> ms;
    double median()
    {
        if (ms.empty())
            return 0;
        // The copy keeps the recorded order, since nth_element reorders. With an even count this
        // gives the upper middle, so four times give the third smallest.
        std::vector<double> s = ms;
        std::nth_element(s.begin(), s.begin() + static_cast<long>(s.size() / 2), s.end());
        return s[s.size() / 2];
    }
    double slowest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double percentile99()
    {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        // The index is size*99/100: 198 of 200 times, or 49 of 50, which is the slowest.
        const size_t at = s.size() * 99 / 100;
        std::nth_element(s.begin(), s.begin() + static_cast<long>(at), s.end());
        return s[at];
    }
};

bool start(World& w, const std::string& path, uint32_t seed)
{
    // Each replay from the same place: a game-over screen left counting down by the one before
    // would end this one's early.
    w.screen.gameOverCountdown = 750;
    prepare_replay_start(w, seed);
    // Only a result of 1 from start_replay counts as started.
    return start_replay(w, path) == 1;
}

// Every frame's picture, played straight through as render plays it; the headless frames timed.
std::vector<uint64_t> play_straight(const std::string& path, uint32_t seed, Times& frames)
{
    // hashes[0] is the picture before any frame and hashes[i] the picture after i frames, so an
    // index is the frame number that watch_seek takes. A replay that fails to start gives no
    // hashes.
    std::vector<uint64_t> hashes;
    if (!start(world, path, seed))
        return hashes;
    draw_screen();
    hashes.push_back(screen_hash());
    long game_over = 0;
    while (game_over < WATCH_GAME_OVER_FRAMES) {
        const Clock::time_point t = Clock::now();
        world_frame(world, FrameInput{});
        draw_screen();
        frames.ms.push_back(ms_since(t));
        // Play ends when playback stops or the screen leaves playing, ship lost and game over. The
        // picture of that frame is not kept.
        if (world.gameRecord.playMode != PLAY_MODE_PLAYBACK ||
            !(world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST || world.screen.screenState == SCREEN_GAME_OVER))
            break;
        if (world.screen.screenState == SCREEN_GAME_OVER)
            game_over++;
        hashes.push_back(screen_hash());
    }
    if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
        replay_end_playback(world);
    // Record mode comes back whether or not playback was still running, so the next replay starts
    // from the same mode.
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    return hashes;
}

}  // namespace

int command_bench_watch(const std::vector<std::string>& files, long budget_mib)
{
    // Only a positive budget replaces the snapshot budget. The default -1 leaves the game's own.
    if (budget_mib > 0)
        watchSnapshotBudget = static_cast<size_t>(budget_mib) * 1048576u;
    silence_game_output();
    if (!start_game_code())
        return EXIT_UNREADABLE;
    int result = EXIT_MATCH;
    // A fixed seed gives the same seek targets on every run, so results compare between runs.
    std::mt19937 rng(2026);
    for (const std::string& file : files) {
        ReplayHeader header{};
        if (!replay_load_header(file, header) || !replay_header_playable(header)) {
            std::fprintf(out, "%s: UNREADABLE\n", file.c_str());
            result = EXIT_UNREADABLE;
            continue;
        }
        Times plain;
        const std::vector<uint64_t> straight = play_straight(file, header.seed, plain);
        const long last = static_cast<long>(straight.size()) - 1;

        // The ghost's frame: the same replay in a world of its own, a frame at a time, as a live
        // game runs it.
        Times aside;
        {
            // The ghost runs on a copy of the world, so timing it leaves the watched world
            // untouched. It plays as many frames as straight play made pictures after the first.
            World ghostWorld = world;
            const bool started = start(ghostWorld, file, header.seed);
            for (long f = 0; started && f < last; f++) {
                const Clock::time_point t = Clock::now();
                world_visual_step(ghostWorld);
                world_frame(ghostWorld, FrameInput{});
                aside.ms.push_back(ms_since(t));
            }
        }

        // Watching: read ahead to the end, then seeks in any order, then a rewind at 1x.
        start(world, file, header.seed);
        watch_begin(FrameInput{});
        draw_screen();
        // The time covers reading ahead to the end of the replay, which takes the snapshots
        // counted below.
        Clock::time_point t = Clock::now();
        watch_read_ahead_all();
        const double read_ahead = ms_since(t);
        const SnapshotStore& store = replayWatch.store;
        const size_t snapshots = store.taken.size();
        const double megabytes = store.bytes / 1048576.0;
        const long spacing = store.spacing;

        // One snapshot taken, and one put back, on their own.
        Times packs, unpacks;
        // Each round packs the world and then unpacks that same snapshot, so both sides are timed
        // on the state reading ahead left behind.
        for (int i = 0; i < 20; i++) {
            PackedWorld p;
            t = Clock::now();
            pack_world(world, p, nullptr);
            packs.ms.push_back(ms_since(t));
            t = Clock::now();
            unpack_world(world, p);
            unpacks.ms.push_back(ms_since(t));
        }

        Times seeks;
        long wrong = 0;
        // Targets are drawn evenly from 0 to last inclusive.
        std::uniform_int_distribution<long> any(0, std::max(0L, last));
        for (int i = 0; i < SEEKS; i++) {
            const long target = any(rng);
            t = Clock::now();
            watch_seek(target);
            seeks.ms.push_back(ms_since(t));
            // A seek is wrong if it lands on another frame or shows a picture other than straight
            // play's picture for that frame.
            if (replayWatch.frame != target || screen_hash() != straight[static_cast<size_t>(target)])
                wrong++;
        }
        Times rewind;
        watch_seek(last);
        // Seeks to the end, then steps back one frame at a time until stop. With last = 5000 that
        // is 2000 steps, down to frame 3000. A shorter replay is stepped back to frame 0.
        const long stop = std::max(0L, last - REWIND_FRAMES);
        while (replayWatch.frame > stop) {
            const long target = replayWatch.frame - 1;
            t = Clock::now();
            watch_seek(target);
            rewind.ms.push_back(ms_since(t));
            if (screen_hash() != straight[static_cast<size_t>(target)])
                wrong++;
        }
        watch_end();
        if (world.gameRecord.playMode == PLAY_MODE_PLAYBACK)
            replay_end_playback(world);
        world.gameRecord.playMode = PLAY_MODE_RECORD;

        // A count of 2400 frames per minute is 40 frames per second times 60.
        std::fprintf(out, "%s: %ld frames (%.1f min)\n", file.c_str(), last + 1, (last + 1) / 2400.0);
        std::fprintf(out, "  headless frame:   median %.4f ms, 99%% %.4f ms, slowest %.4f ms\n", plain.median(),
                     plain.percentile99(), plain.slowest());
        std::fprintf(out, "  ghost frame:      median %.4f ms, 99%% %.4f ms, slowest %.4f ms (what drawing moves, then the frame)\n",
                     aside.median(), aside.percentile99(), aside.slowest());
        std::fprintf(out, "  reading ahead:    %.1f ms for the whole replay; %zu snapshots, one every %ld frames, %.1f MB\n",
                     read_ahead, snapshots, spacing, megabytes);
        std::fprintf(out, "  a snapshot:       taken %.3f ms, put back %.3f ms (medians)\n", packs.median(),
                     unpacks.median());
        std::fprintf(out, "  seek (%d, any order): median %.3f ms, 99%% %.3f ms, slowest %.3f ms\n", SEEKS,
                     seeks.median(), seeks.percentile99(), seeks.slowest());
        std::fprintf(out, "  rewind at 1x (%zu frames): median %.3f ms, 99%% %.3f ms, slowest %.3f ms\n", rewind.ms.size(),
                     rewind.median(), rewind.percentile99(), rewind.slowest());
        std::fprintf(out, "  pictures unlike straight play: %ld\n", wrong);
        // Each failure sets result as it is found, so the last unreadable or mismatched file
        // decides the exit code.
        if (wrong != 0)
            result = EXIT_MISMATCH;
    }
    std::fflush(out);
    stop_game_code();
    return result;
}
