// The program's command line: what the player asked for when starting the game.
#pragma once
#include <string>

struct CommandLine {
    std::string dataDir;   // --data DIR: the game data folder to use instead of the one found
    bool help = false;     // --help: print the usage and stop
    bool version = false;  // --version: print the version and stop
    std::string error;     // not empty: the command line is wrong and this says how
};

CommandLine parse_command_line(int argc, char** argv);

extern const char* const PROGRAM_VERSION;
extern const char* const COMMAND_LINE_USAGE;
