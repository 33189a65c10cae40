// STUB: to be written.
#include "assets.h"
void make_level_scripts(const std::string&) {}
