// display.cfg: full screen or window and the picture's scale, kept between runs as key=value lines.
#pragma once
#include <cstdint>
#include <string>

#include "platform/display.h"
#include "shell/command_line.h"

extern const char* const DISPLAY_CONFIG_FILE_NAME;   // "display.cfg", in the game's folder
// What display.cfg held when the game started (the defaults without one): the file is only written
// when the choice has changed since.
extern DisplayChoice displayChoiceOnFile;

// "auto", "fill" or a whole number 1..SCALE_MAX into *scale; returns 1 when the value is good.
int parse_scale(const std::string& value, int32_t* scale);
std::string scale_text(int32_t scale);

// The choice in a display.cfg text, on top of `start`. Blank lines and lines starting with "#" are
// skipped; an unknown key, a bad value or a line that is no key=value is skipped with one line on
// standard error that names the file and the line.
DisplayChoice parse_display_config(const std::string& text, const std::string& file_name,
                                   DisplayChoice start = DisplayChoice());
// Reads the file (a missing one gives the defaults) into displayChoiceOnFile and returns it.
DisplayChoice load_display_config(const std::string& path);
// The text of a display.cfg holding the choice: known keys take the new values, comments and every
// other line stay as they were, a key the text lacks is added at its end.
std::string display_config_text(const std::string& old_text, const DisplayChoice& choice);
// Writes the choice through a temporary file beside it, so a crash never leaves half a file.
// Returns 1 on success.
int save_display_config(const std::string& path, const DisplayChoice& choice);

// display.cfg, then the command line's choices over it.
DisplayChoice display_choice_at_start(const CommandLine& command_line);
// At shutdown: writes display.cfg if the player changed the display during the run.
void save_display_choice_if_changed();
