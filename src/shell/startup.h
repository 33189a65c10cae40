// The start-up sequence that brings the platform and every process-wide resource up in order.
#pragma once
#include "shell/command_line.h"

// Returns 0 when the game can run, non-zero when it cannot (no video mode; the platform is then
// stopped again).
// The display comes from display.cfg, overridden by the command line's choices.
int startup_game(const CommandLine& options = CommandLine());
