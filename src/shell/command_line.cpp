// The program's command line: what the player asked for when starting the game.
#include "shell/command_line.h"

#include <cstring>

#ifndef CLIFFHOP_VERSION
#define CLIFFHOP_VERSION "unknown"
#endif

const char* const PROGRAM_VERSION = CLIFFHOP_VERSION;

const char* const COMMAND_LINE_USAGE =
    "usage: cliffhop [--data DIR]\n"
    "Fly up through the rock; your engine's exhaust is the only way through.\n"
    "\n"
    "  --data DIR   read the game data (Images/, font/, sounds/ ...) from DIR\n"
    "  --help       this text\n"
    "  --version    the version of the game\n"
    "\n"
    "Settings, replays and high scores live in ${XDG_DATA_HOME:-~/.local/share}/cliffhop.\n";

CommandLine parse_command_line(int argc, char** argv)
{
    CommandLine c;
    for (int i = 1; i < argc && c.error.empty(); i++) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            c.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            c.version = true;
        } else if (std::strcmp(arg, "--data") == 0 || std::strncmp(arg, "--data=", 7) == 0) {
            const char* value = arg[6] == '=' ? arg + 7 : (i + 1 < argc ? argv[++i] : "");
            c.dataDir = value;
            if (c.dataDir.empty())
                c.error = "--data needs a folder";
        } else {
            c.error = std::string("unknown option \"") + arg + "\"";
        }
    }
    return c;
}
