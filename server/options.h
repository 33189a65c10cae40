// The command line of cliffhop-server: its commands, options and help.
#pragma once
#include <string>
#include <vector>

struct ServerOptions {
    std::string command;                    // "" (serve), "reverify" or "worker"
    std::string listen = "127.0.0.1:8080";
    std::string database;                   // "": the SQLite file in the server's data folder
    std::string web;                        // "": the browser build found beside the program
    std::string data;                       // "": the game data found as the game finds it
    int workers = 0;                        // 0: one a processor (set by the parser)
    bool workersGiven = false;
    int seconds = 60;                       // a game's time limit in a worker
    int submitLimit = 60;                   // games a client may send a minute (0: no limit)
    int requestLimit = 1200;                // requests a client may make a minute (0: no limit)
    std::vector<std::string> trustedProxies;
    bool help = false;
    bool version = false;
    std::string error;
};

ServerOptions parse_server_options(const std::vector<std::string>& args);
extern const char* const SERVER_USAGE;
// The SQLite file of the world table when none is named: $XDG_DATA_HOME/cliffhop-server/world.sqlite,
// else ~/.local/share/cliffhop-server/world.sqlite. "" when neither can be found.
std::string default_database_path(const char* xdgDataHome, const char* home);
