// The program's command line: what the player asked for when starting the game.
#include "shell/command_line.h"

#include <cstring>

#include "shell/display_config.h"

#ifndef CLIFFHOP_VERSION
// When the build does not define CLIFFHOP_VERSION, --version prints "unknown".
#define CLIFFHOP_VERSION "unknown"
#endif

const char* const PROGRAM_VERSION = CLIFFHOP_VERSION;

const char* const COMMAND_LINE_USAGE =
    "usage: cliffhop [--fullscreen | --window] [--scale N] [--data DIR] [FILE [--quit-at-end]]\n"
    "Fly up through the rock; your engine's exhaust is the only way through.\n"
    "\n"
    "  --fullscreen   full screen (the default): the picture as large as the monitor takes it\n"
    "                 in whole multiples, centred on black\n"
    "  --window       in a window\n"
    "  --scale N      the window's size: N times 320 x 240 (1 to 32); \"auto\" takes the largest\n"
    "                 that fits the desktop, \"fill\" fills the height in full screen, aspect kept\n"
    "  --data DIR     read the game data (Images/, font/, sounds/ ...) from DIR\n"
    "  FILE           a replay (a game recorded by Cliffhop, e.g. one a friend sent): it plays\n"
    "                 at once, then the main menu shows\n"
    "  --quit-at-end  with FILE: the game ends when the replay does\n"
    "  --help         this text\n"
    "  --version      the version of the game\n"
    "\n"
    "Alt+Enter or F11 switches between full screen and window at any time; the choice is kept in\n"
    "display.cfg. Settings, replays and high scores live in ${XDG_DATA_HOME:-~/.local/share}/cliffhop.\n";

namespace {

// The value of an option written "--name VALUE" or "--name=VALUE"; empty when there is none.
std::string option_value(const char* arg, size_t name_length, int argc, const char* const* argv, int& i)
{
    // Example: "--scale=3" has '=' at index 7, so "3" is returned. "--scale 3" takes the next
    // argument and advances i so the loop does not read it again. A bare "--scale" as the last
    // argument, or "--scale=", gives "".
    if (arg[name_length] == '=')
        return arg + name_length + 1;
    return i + 1 < argc && argv[i + 1] != nullptr ? argv[++i] : "";
}

bool is_option(const char* arg, const char* name)
{
    const size_t n = std::strlen(name);
    // The name must be followed by the end of the argument or '=', so "--scaled" or "--datadir" is
    // not taken as "--scale" or "--data" and falls through to "unknown option".
    return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv)
{
    CommandLine c;
    // The loop stops at the first error, so only that one is reported and later arguments are not
    // looked at.
    for (int i = 1; i < argc && c.error.empty(); i++) {
        const char* arg = argv[i] != nullptr ? argv[i] : "";
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            c.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            c.version = true;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            c.fullscreen = 1;
        } else if (std::strcmp(arg, "--window") == 0) {
            c.fullscreen = 0;
        } else if (is_option(arg, "--scale")) {
            const std::string value = option_value(arg, 7, argc, argv, i);
            // An empty value, from a missing argument, fails parse_scale, so a bare "--scale"
            // becomes this error.
            if (parse_scale(value, &c.scale) == 0)
                c.error = "--scale takes a whole number from 1 to 32, auto or fill, not \"" + value + "\"";
            c.scaleGiven = true;
        } else if (is_option(arg, "--data")) {
            c.dataDir = option_value(arg, 6, argc, argv, i);
            if (c.dataDir.empty())
                c.error = "--data needs a folder";
        } else if (std::strcmp(arg, "--quit-at-end") == 0) {
            c.quitAtEnd = true;
        } else if (std::strcmp(arg, "--") == 0 && i + 1 < argc && c.replayFile.empty()) {
            c.replayFile = argv[++i] != nullptr ? argv[i] : "";
        } else if (arg[0] != '-' && arg[0] != '\0' && c.replayFile.empty()) {
            c.replayFile = arg;
        } else if (arg[0] != '-' && arg[0] != '\0') {
            c.error = "one replay at a time: \"" + c.replayFile + "\" and \"" + arg + "\"";
        } else {
            c.error = std::string("unknown option \"") + arg + "\"";
        }
    }
    // This is checked after the loop, so "--quit-at-end FILE" and "FILE --quit-at-end" are both
    // accepted.
    if (c.error.empty() && c.quitAtEnd && c.replayFile.empty())
        c.error = "--quit-at-end goes with a replay FILE";
    return c;
}
