// A refusal before the game starts: told on standard error, and in a window of the game's own where nobody reads that.
#pragma once
#include <string>

// Prints "cliffhop: MESSAGE" on standard error. When standard error is not a terminal (the game
// started from the desktop: a double-click on a file, a menu entry) the message is shown in a
// small window too, until the player closes it. `data_option` is --data's folder, or empty: the
// window's font is looked for there, then where the game data is installed.
void tell_refusal(const std::string& message, const std::string& data_option);
// Whether a refusal would be shown in a window: standard error is no terminal.
bool refusal_needs_window();
