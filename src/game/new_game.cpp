// STUB: to be written.
#include "game/new_game.h"

void start_new_game(int32_t mode) {}
void start_replayed_game() {}
int start_replay(const std::string& path) { return {}; }
