// The two random streams: the game stream (MT19937) steers games, the effect stream (taus88) only looks.
#pragma once
#include <array>
#include <cstdint>

constexpr int MT_STATE_WORDS = 624;

// Where both streams stand; part of the world (core/world.h), so a snapshot holds them.
struct RandomStreams {
    std::array<uint32_t, MT_STATE_WORDS> mt = {};
    int32_t mti = MT_STATE_WORDS + 1;   // never seeded
    uint32_t s1 = 0x1745D12Du;
    uint32_t s2 = 0x249248EDu;
    uint32_t s3 = 0x333332F9u;
};

void game_random_seed(RandomStreams& r, uint32_t seed);
uint32_t game_random_next(RandomStreams& r);
int32_t game_random_below(RandomStreams& r, int32_t n);
int32_t game_random_range(RandomStreams& r, int32_t lo, int32_t hi);

void effect_random_seed(RandomStreams& r, uint32_t a, uint32_t b, uint32_t c);
uint32_t effect_random_next(RandomStreams& r);
int32_t effect_random_below(RandomStreams& r, int32_t n);
int32_t effect_random_range(RandomStreams& r, int32_t lo, int32_t hi);

// The looks of a game (landscapes, colours, music, the chips' sizes) follow from the game's own
// seed: the effect stream starts afresh from it, so a game and every playback of it look alike.
void seed_looks(RandomStreams& r, uint32_t seed);

// Both streams as a fresh process has them (unseeded).
void reset_random_streams(RandomStreams& r);
// Both streams seeded from a replay's own seed: the replay tool and the browser play a replay with
// the same landscape pictures, colours and music track wherever it is played.
void seed_streams_for_replay(RandomStreams& r, uint32_t seed);
