// The two random streams: the game stream (MT19937) steers games, the effect stream (taus88) only looks.
#pragma once
#include <cstdint>

void game_random_seed(uint32_t seed);
uint32_t game_random_next();
int32_t game_random_below(int32_t n);
int32_t game_random_range(int32_t lo, int32_t hi);

void effect_random_seed(uint32_t a, uint32_t b, uint32_t c);
uint32_t effect_random_next();
int32_t effect_random_below(int32_t n);
int32_t effect_random_range(int32_t lo, int32_t hi);

// Both streams as a fresh process has them (unseeded).
void reset_random_streams();
