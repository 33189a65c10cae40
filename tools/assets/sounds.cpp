// STUB: to be written.
#include "assets.h"
void make_sounds(const std::string&) {}
