// The start-up sequence that brings the platform and every process-wide resource up in order.
#pragma once
#include <string>
#include "shell/command_line.h"

// The notice the player was shown at start-up when an effect could not be loaded (the audio is
// then off for the run); empty when every effect loaded.
extern std::string audio_notice;
// What the player reads on standard error when no display can be opened: which one (from the
// values of DISPLAY and SDL_VIDEODRIVER, either may be null), what went wrong, and what to try.
std::string no_display_message(const char* display, const char* driver, const std::string& error);
// Returns 0 when the game can run, non-zero when it cannot (no video mode; the platform is then
// stopped again).
// The display comes from display.cfg, overridden by the command line's choices.
int startup_game(const CommandLine& options = CommandLine());
