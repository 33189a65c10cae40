// Setting up a new game, live or replayed.
#pragma once
#include <cstdint>
#include <string>

struct World;

// A live game (recorded, its game stream seeded from the clock) or a replayed one (seeded already).
void start_new_game(World& world, int32_t mode, uint32_t clock_ms);
void start_replayed_game(World& world);
// True when the replay started (the caller ends its frame), else false.
bool start_replay(World& world, const std::string& path);
