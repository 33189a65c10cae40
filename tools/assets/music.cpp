// STUB: to be written.
#include "assets.h"
void make_music(const std::string&) {}
