// STUB: to be written.
#include "terrain/level_script.h"

std::vector<std::string> level_files;
int32_t level_file_count;
std::string level_background_name;
int32_t level_pair_count;
std::vector<uint16_t> level_edge_colours;
std::vector<uint16_t> level_fill_colours;
int32_t level_ship_colour_count;
std::vector<uint16_t> level_ship_colours;
void level_files_scan() {}
bool next_meaningful_line(std::string& line, int size, FILE* file) { return {}; }
int level_script_read(const std::string& path) { return {}; }
void level_use_builtin_colours() {}
