// The program's command line: what the player asked for when starting the game.
#pragma once
#include <cstdint>
#include <string>

// A plain record: each option sets its own field; later options override earlier ones.
struct CommandLine {
    std::string dataDir;       // --data DIR: the game data folder to use instead of the one found
    bool help = false;         // --help: print the usage and stop
    bool version = false;      // --version: print the version and stop
    int32_t fullscreen = -1;   // --fullscreen 1, --window 0; -1 as display.cfg says
    bool scaleGiven = false;   // --scale N
    int32_t scale = 0;         // a whole number, SCALE_AUTO or SCALE_FILL (platform/display.h)
    std::string replayFile;    // FILE: a replay to play at once, then the main menu
    bool quitAtEnd = false;    // --quit-at-end: leave when that replay ends instead
    std::string error;         // not empty: the command line is wrong and this says how
};

CommandLine parse_command_line(int argc, const char* const* argv);

extern const char* const PROGRAM_VERSION;
extern const char* const COMMAND_LINE_USAGE;
