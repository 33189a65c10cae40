// cliffhop-demos DATA OUT: flies one climb per mode with the demo pilot and keeps each as a replay.
//
// A climb is kept only when it shows the climb: it passes at least two section lines (level 3 or
// more) with all its lives, each line cleanly (from coming into view to passed within a few
// seconds: no hovering under it), flies on a few seconds past the second, and its replay, played
// back, ends the same way. Seeds are tried in a fixed order, so the same build makes the same climbs.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "game/line_hint.h"
#include "game/new_game.h"
#include "core/game_modes.h"
#include "frame/frame.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "audio/audio.h"
#include "render/surface.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/play_to_end.h"
#include "shell/startup.h"
#include "pilot.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t LEVEL_WANTED = 3;
// After the second line, the climb goes on this long, so that its passing is seen whole.
constexpr long FRAMES_AFTER = 120;
constexpr long FRAMES_MAX = 6000;
constexpr int SEEDS_PER_MODE = 400;
// From a line coming into view to its bonus: a ship that dawdles longer under it is hovering.
constexpr long LINE_FRAMES_MAX = DEMO_LINE_FRAMES_MAX;
const char* const DATA_ENTRIES[] = {"Images", "font", "bscript", "sounds", "music", "musicdir.cfg"};

bool in_game()
{
    return world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
}

// A live, recorded game whose game stream starts from `seed`: started as its replay will start,
// then recorded as any live game is.
bool start_seeded_game(uint32_t seed, int32_t mode)
{
    world.gameRecord.gameMode = mode;
    world.gameRecord.skill = SKILL_EASY;
    ReplayHeader h = recording_header(world, seed);
    // A shipped climb is nobody's: no player's name in it.
    std::fill(std::begin(h.name), std::end(h.name), '\0');
    if (!start_live_game_from_header(world, h))
        return false;
    draw_screen();
    return true;
}

// How each line of a climb went: the longest any took from coming into view to passed.
struct LineWatch {
    int32_t level = 0;
    long inView = -1;
    long longest = 0;
    void frame(long at)
    {
        if (world.gameRecord.level != level) {
            if (inView >= 0)
                longest = std::max(longest, at - inView);
            level = world.gameRecord.level;
            inView = -1;
        }
        if (inView < 0 && world.screen.screenState == SCREEN_PLAYING && line_in_sight(world))
            inView = at;
    }
};

// Flies one game; true when the slot now holds a finished recording that shows the climb.
bool fly(uint32_t seed, int32_t mode)
{
    release_all_keys();
    if (!start_seeded_game(seed, mode))
        return false;
    const int32_t lives = world.gameRecord.lives;
    DemoPilot pilot;
    LineWatch lines;
    long frames = 0, after = 0;
    while (in_game() && frames < FRAMES_MAX && after < FRAMES_AFTER && world.gameRecord.lives == lives) {
        if (world.screen.screenState == SCREEN_PLAYING)
            pilot.keys();
        else
            release_all_keys();
        run_frame();
        frames++;
        lines.frame(frames);
        if (world.gameRecord.level >= LEVEL_WANTED)
            after++;
        // Dawdling under a line already rules the climb out.
        if (lines.inView >= 0 && frames - lines.inView > LINE_FRAMES_MAX)
            break;
    }
    release_all_keys();
    const int32_t level = world.gameRecord.level;
    // A climb to show keeps all its ships, passes its lines cleanly and ends in flight.
    bool kept = after >= FRAMES_AFTER && in_game() && world.gameRecord.lives == lives &&
                world.screen.screenState == SCREEN_PLAYING && lines.longest <= LINE_FRAMES_MAX;
    if (in_game()) {
        // Ended in flight, as a game closed in play ends: its replay runs out of input there.
        kept = replay_finish(world, world.counters.inputByte) == 1 && kept;
    }
    if (replay_out != nullptr) {
        std::fclose(replay_out);
        replay_out = nullptr;
    }
    silence_world_sound(world);
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    return kept && level >= LEVEL_WANTED;
}

// Plays the replay as the menus do, to the end of its input or its game over.
PlayedReplay play_back(const std::string& path)
{
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    const PlayedReplay e = play_replay_to_end(path);
    silence_world_sound(world);
    return e;
}

bool link_data(const fs::path& data, const fs::path& work)
{
    for (const char* entry : DATA_ENTRIES) {
        std::error_code ec;
        if (!fs::exists(data / entry, ec))
            continue;
        fs::create_symlink(data / entry, work / entry, ec);
        if (ec) {
            std::fprintf(stderr, "cliffhop-demos: cannot link %s: %s\n", entry, ec.message().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cliffhop-demos DATA_DIR OUT_DIR\n");
        return 2;
    }
    std::error_code ec, data_ec, out_ec;
    const fs::path data = fs::absolute(argv[1], data_ec);
    const fs::path out = fs::absolute(argv[2], out_ec);
    if (data_ec || out_ec) {
        std::fprintf(stderr, "cliffhop-demos: cannot name %s and %s from here: %s\n", argv[1], argv[2],
                     (data_ec ? data_ec : out_ec).message().c_str());
        return 2;
    }
    fs::create_directories(out, ec);
    char work_name[] = "/tmp/cliffhop-demos.XXXXXX";
    if (ec || mkdtemp(work_name) == nullptr) {
        std::fprintf(stderr, "cliffhop-demos: cannot make %s or a work folder\n", out.c_str());
        return 2;
    }
    const fs::path work = work_name;
    int status = 0;
    if (!link_data(data, work) || chdir(work.c_str()) != 0) {
        status = 2;
    } else {
        // The game's own chatter stays out of the build's output.
        std::fflush(stdout);
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            std::fprintf(stderr, "cliffhop-demos: the game's output stays on\n");
        platform_headless(true);
        if (startup_game() != 0) {
            std::fprintf(stderr, "cliffhop-demos: the game could not start\n");
            status = 2;
        }
        for (int32_t mode = GAME_MODE_CLASSIC; status == 0 && mode <= GAME_MODE_ADRENALINE; mode++) {
            const fs::path target = out / fs::path(game_mode_info(mode)->demoFile).filename();
            bool made = false;
            int flown = 0;
            for (int i = 0; i < SEEDS_PER_MODE && !made; i++) {
                flown++;
                const uint32_t seed = static_cast<uint32_t>(1000 * mode + i);
                world.gameRecord.recordSlot = 0;
                if (!fly(seed, mode))
                    continue;
                const std::string slot = replay_slot_name(0);
                ReplayHeader h{};
                const PlayedReplay e = play_back(slot);
                if (!replay_load_header(slot, h) || !e.started || e.level < LEVEL_WANTED ||
                    e.score != static_cast<int32_t>(h.score) || e.height != h.height)
                    continue;
                fs::copy_file(slot, target, fs::copy_options::overwrite_existing, ec);
                if (ec)
                    break;
                made = true;
                std::fprintf(stderr, "cliffhop-demos: %s: seed %u (candidate %d), level %d, height %d\n",
                             target.filename().c_str(), seed, flown, e.level, e.height);
            }
            if (!made) {
                std::fprintf(stderr, "cliffhop-demos: no climb of mode %d reached level %d\n", mode, LEVEL_WANTED);
                status = 1;
            }
        }
        stop_audio();
        close_game_font();
        free_surfaces();
        platform_stop();
    }
    if (chdir("/") != 0)
        status = status == 0 ? 2 : status;
    fs::remove_all(work, ec);
    return status;
}
