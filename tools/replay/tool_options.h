// cliffhop-replay's command line: the command, its files and every option, checked before anything runs.
#pragma once
#include <string>
#include <vector>

#include "render.h"
#include "shot.h"
#include "world_commands.h"

// Where scripts/web.sh's page is served by python3 -m http.server in build-web/.
#define DEFAULT_LINK_BASE "http://127.0.0.1:8000/"

struct ToolOptions {
    std::string command;              // info, verify, bench, bench-watch, render, shot, frame, link, submit or fetch;
                                      // empty with --help or --version
    std::vector<std::string> files;   // the command's files (render: the replay, then the video)
    std::string dataDir;              // --data DIR
    bool help = false;                // --help, -h (with bench: bench's own help)
    bool version = false;             // --version
    int passes = 5;                   // bench --passes N, 1..1000
    RenderRequest render;             // render's files and --scale, --from, --to
    ShotRequest shot;                 // shot's (and frame's) files and --at, --scale
    std::string linkBase = DEFAULT_LINK_BASE;   // link --base URL: where the page is served
    WorldOptions world;               // submit's and fetch's --server, --timeout, --wait
    long budgetMiB = -1;              // bench-watch --budget: the snapshots' memory, in MiB (-1: the game's own)
    std::string error;                // not empty: the command line is wrong, and this says how
};

// Options may come anywhere, before or after the command and its files, written "--name VALUE"
// or "--name=VALUE", by their exact names only; "--" ends them, so a file may begin with "-".
ToolOptions parse_tool_options(const std::vector<std::string>& args);
