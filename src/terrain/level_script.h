// Level scripts: the background picture and the colour sets of a landscape.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/world.h"

constexpr int LEVEL_FILES_MAX = 64;
constexpr int LEVEL_COUNT_MAX = 4096;

// The scripts found at start-up; the picture and colours read from one are the world's
// (level_background_name, level_pair_count, level_edge_colours ... in core/world.h).
extern std::vector<std::string> level_files;     // "bscript/" + entry name, at most 64
extern int32_t level_file_count;

void level_files_scan();
// The next line that is neither blank nor a comment, from its first non-blank character.
// Returns false at the end of the file. A line keeps at most size - 1 characters (its line end
// included when it fits); the rest of a longer line is skipped.
bool next_meaningful_line(std::string& line, int size, FILE* file);
int level_script_read(World& world, const std::string& path);
// The built-in colours a landscape uses when no script could be read.
void level_use_builtin_colours(World& world);
