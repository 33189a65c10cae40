// The small text files of key=value lines that a player may edit by hand (display.cfg, keys.cfg,
// ghost.cfg, hints.cfg): reading them a line at a time, and quoting them safely in messages.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Far more than such a file ever needs; a bigger one is not the game's, and is neither read nor
// rewritten.
constexpr size_t SETTING_FILE_LIMIT = 1024 * 1024;

// Without the spaces, tabs and carriage returns at either end.
std::string trimmed(const std::string& s);
// The text's lines, without their newlines; a last line without one counts too.
std::vector<std::string> lines_of(const std::string& text);
// A piece of the file as it may be shown on a terminal: printable, and at most 40 characters.
std::string terminal_excerpt(const std::string& s);
// Neither empty nor a # comment (of a line already trimmed).
bool is_setting_line(const std::string& line);
