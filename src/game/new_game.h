// Setting up a new game, live or replayed.
#pragma once
#include <cstdint>
#include <string>

void start_new_game(int32_t mode);
void start_replayed_game();
// Returns 1 when the replay started (the caller ends its game step), else 0.
int start_replay(const std::string& path);
