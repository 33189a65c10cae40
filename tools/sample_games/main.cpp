// cliffhop-sample-games DATA OUT COUNT [FIRST]: flies COUNT short games with the game's own code and
// keeps each as a replay in OUT (game-N.replay, N from FIRST): distinct, valid games of every mode
// and skill under fifty names, for the world table server's tests and its load test. The same
// numbers give the same files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "audio/audio.h"
#include "core/game_record.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "frame/frame.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "shell/main_loop.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "../demos/pilot.h"

namespace fs = std::filesystem;

namespace {

bool in_game()
{
    return world.screen.screenState == SCREEN_PLAYING || world.screen.screenState == SCREEN_SHIP_LOST;
}

void steer_to(int heading)
{
    const int d = ((heading - world.ship.angle + 512) & 1023) - 512;
    set_key_held(KEY_RIGHT, d > 8);
    set_key_held(KEY_LEFT, d < -8);
}

// One game: a while of flying (every fifth game climbing as the demo pilot does, the others
// wandering at random), then out at the right-hand side, life after life, to its game over.
bool fly(uint32_t n, const fs::path& target)
{
    std::mt19937 rng(n * 7919u + 17u);
    const int32_t variant = static_cast<int32_t>(n % 6);
    world.gameRecord.gameMode = GAME_MODE_CLASSIC + variant / 2;
    world.gameRecord.skill = variant % 2 == 0 ? SKILL_EASY : SKILL_HARD;
    world.gameRecord.recordSlot = 0;
    ReplayHeader h = recording_header(world, 100000u + n);
    const std::string name = "PILOT" + std::to_string(10 + n % 50);
    for (size_t i = 0; i < sizeof h.name; i++)
        h.name[i] = i < name.size() ? name[i] : '\0';
    release_all_keys();
    if (!start_live_game_from_header(world, h))
        return false;
    draw_screen();
    DemoPilot climber;
    const bool climbs = n % 5 == 0;
    int wander_heading = 768, hold = 0;
    long frames = 0, in_life = 0;
    int32_t lives = world.gameRecord.lives;
    const long fly_for = climbs ? 300 + static_cast<long>(rng() % 400) : 40 + static_cast<long>(rng() % 200);
    while (in_game() && frames < 20000) {
        if (world.gameRecord.lives != lives) {
            lives = world.gameRecord.lives;
            in_life = 0;
        }
        release_all_keys();
        if (world.screen.screenState == SCREEN_PLAYING) {
            if (in_life > fly_for) {
                set_key_held(KEY_X, true);
                steer_to(0);
            } else if (climbs) {
                climber.keys();
            } else {
                if (--hold <= 0) {
                    wander_heading = 640 + static_cast<int>(rng() % 256);
                    hold = 5 + static_cast<int>(rng() % 40);
                }
                set_key_held(KEY_X, rng() % 8 != 0);
                steer_to(wander_heading);
            }
            in_life++;
        }
        run_frame();
        frames++;
    }
    release_all_keys();
    if (in_game())
        replay_finish(world, world.counters.inputByte);
    // What the game over left (the table's name page, the game-over screen) is left for the menus.
    silence_world_sound(world);
    world.screen.screenState = SCREEN_MAIN_MENU;
    world.screen.menuPage = SCREEN_MAIN_MENU;
    world.gameRecord.playMode = PLAY_MODE_RECORD;
    std::error_code ec;
    fs::copy_file(replay_slot_name(0), target, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: cliffhop-sample-games DATA_DIR OUT_DIR COUNT [FIRST]\n");
        return 2;
    }
    const fs::path data = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    const long count = std::atol(argv[3]);
    const long first = argc == 5 ? std::atol(argv[4]) : 0;
    std::error_code ec;
    fs::create_directories(out, ec);
    char work_name[] = "/tmp/cliffhop-sample-games.XXXXXX";
    std::string why;
    if (ec || count < 0 || first < 0 || mkdtemp(work_name) == nullptr) {
        std::fprintf(stderr, "cliffhop-sample-games: cannot make %s or a work folder\n", out.c_str());
        return 2;
    }
    const fs::path work = work_name;
    int status = 0;
    if (!prepare_player_folder(work, data, why) || chdir(work.c_str()) != 0) {
        std::fprintf(stderr, "cliffhop-sample-games: %s\n", why.c_str());
        status = 2;
    } else {
        std::fflush(stdout);
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            std::fprintf(stderr, "cliffhop-sample-games: the game's output stays on\n");
        platform_headless(true);
        if (startup_game() != 0) {
            std::fprintf(stderr, "cliffhop-sample-games: the game could not start\n");
            status = 2;
        }
        for (long i = first; status == 0 && i < first + count; i++) {
            char file[48];   // room for any long
            std::snprintf(file, sizeof file, "game-%05ld.replay", i);
            if (!fly(static_cast<uint32_t>(i), out / file)) {
                std::fprintf(stderr, "cliffhop-sample-games: game %ld could not be flown\n", i);
                status = 1;
            }
        }
    }
    fs::remove_all(work, ec);
    return status;
}
