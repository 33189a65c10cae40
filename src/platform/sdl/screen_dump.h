// For the session tests: the picture a desktop build presents, written on request, the game then stood still for a screenshot.
#pragma once
#include "core/picture.h"

// Right after a picture is on the display: when SIGUSR1 asked for it (install_screen_dump_hook),
// writes the picture and what the game was doing, then stops the process until SIGCONT.
void screen_dump_if_asked(const Picture& picture);
