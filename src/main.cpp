// Cliffhop: fly up, burn through the landscape with your exhaust.
#include <csignal>
#include <cstdio>
#include <string>

#include "core/folder_lock.h"
#include "platform/platform.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"
#include "replay/replay.h"
#include "shell/paths.h"
#include "shell/refusal.h"
#include "shell/replay_watch.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "shell/world_link.h"

int main(int argc, char** argv)
{
    // A launcher or a pipe that stops reading the game's lines is no reason to end a game in play:
    // such a write fails and is let go.
    std::signal(SIGPIPE, SIG_IGN);
    CommandLine options = parse_command_line(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "cliffhop: %s\n%s", options.error.c_str(), COMMAND_LINE_USAGE);
        return 2;
    }
    if (options.help) {
        std::fputs(COMMAND_LINE_USAGE, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("cliffhop %s\nruns on %s\n", PROGRAM_VERSION, sdl_runtime_name().c_str());
        return 0;
    }
    std::string replay;
    if (!options.replayFile.empty()) {
        // Named from where the program was started, before the game moves to its own folder; a
        // file that is no replay is turned away before anything of the player's is touched.
        std::string why;
        replay = absolute_path(options.replayFile, why);
        const std::string problem = replay.empty() ? why : replay_file_problem(replay);
        if (!problem.empty()) {
            tell_refusal(options.replayFile + ": " + problem, options.dataDir);
            return 2;
        }
    }
    std::string why;
    if (enter_game_folder(options.dataDir, why) != 1) {
        tell_refusal(why, options.dataDir);
        return 1;
    }
    // Two games on one folder would overwrite each other's recordings and tables.
    const int lock = take_folder_lock(&why);
    if (lock == FOLDER_LOCK_TAKEN) {
        tell_refusal("another Cliffhop is running in " + game_folder_name() + " and keeps its files there; close it first",
                     options.dataDir);
        return 1;
    }
    if (lock == FOLDER_LOCK_BROKEN) {
        tell_refusal("cannot lock " + game_folder_name() + " against a second game: " + why, options.dataDir);
        return 1;
    }
    if (startup_game(options) != 0)
        return 1;
    if (!replay.empty())
        watch_file(replay, options.quitAtEnd);
    // The world table's thread starts only when world.cfg names a server; queued games go first.
    world_link_start(".");
    main_loop();
    world_link_stop();
    shutdown_game();
    return 0;
}
