// STUB: to be written.
#include "assets.h"
void make_pictures(const std::string&) {}
