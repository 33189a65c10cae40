// The asset tool: every picture, level script, sound and music file the game ships, made by our own code.
#pragma once
#include <string>

// Each writes its files under the game data folder `dir` (which exists). Output is deterministic.
void make_pictures(const std::string& dir);
void make_level_scripts(const std::string& dir);
void make_sounds(const std::string& dir);
void make_music(const std::string& dir);
// The desktop icons under `dir` in the layout of an icon theme: NxN/apps/cliffhop.png for each size
// and scalable/apps/cliffhop.svg.
void make_icons(const std::string& dir);
