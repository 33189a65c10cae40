// The two random streams: the game stream (MT19937) steers games, the effect stream (taus88) only looks.
#include "core/random.h"

#include <cstddef>

namespace {

constexpr int MT_N = MT_STATE_WORDS;
constexpr int MT_M = 397;
constexpr uint32_t MT_MATRIX = 0x9908B0DFu;
constexpr uint32_t MT_UPPER = 0x80000000u;
constexpr uint32_t MT_LOWER = 0x7FFFFFFFu;

void mt_twist(RandomStreams& r)
{
    std::array<uint32_t, MT_N>& mt = r.mt;
    for (int k = 0; k < MT_N; k++) {
        uint32_t y = (mt[k] & MT_UPPER) | (mt[(k + 1) % MT_N] & MT_LOWER);
        mt[k] = mt[(k + MT_M) % MT_N] ^ (y >> 1) ^ ((y & 1u) ? MT_MATRIX : 0u);
    }
}

// Rejection instead of a modulo keeps every value equally likely; a draw can cost more than one number.
template <typename Next>
int32_t below(int32_t n, Next next)
{
    uint32_t limit = 0xFFFFFFFFu / static_cast<uint32_t>(n);
    uint32_t r;
    do {
        r = next() / limit;
    } while (r >= static_cast<uint32_t>(n));
    return static_cast<int32_t>(r);
}

}  // namespace

void game_random_seed(RandomStreams& r, uint32_t seed)
{
    std::array<uint32_t, MT_N>& mt = r.mt;
    mt[0] = seed;
    for (int i = 1; i < MT_N; i++)
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
    r.mti = MT_N;
}

uint32_t game_random_next(RandomStreams& r)
{
    int32_t& mti = r.mti;
    if (mti >= MT_N) {
        if (mti == MT_N + 1)
            game_random_seed(r, 5489u);
        mt_twist(r);
        mti = 0;
    }
    uint32_t y = r.mt[static_cast<size_t>(mti++)];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

int32_t game_random_below(RandomStreams& r, int32_t n)
{
    return below(n, [&r] { return game_random_next(r); });
}

int32_t game_random_range(RandomStreams& r, int32_t lo, int32_t hi)
{
    return lo + game_random_below(r, hi - lo + 1);
}

void effect_random_seed(RandomStreams& r, uint32_t a, uint32_t b, uint32_t c)
{
    // A component seeded below its threshold would degenerate; it keeps its value instead.
    uint32_t &s1 = r.s1, &s2 = r.s2, &s3 = r.s3;
    if (a > 2u)
        s1 = a;
    if (b > 8u)
        s2 = b;
    if (c > 16u)
        s3 = c;
    effect_random_next(r);
}

uint32_t effect_random_next(RandomStreams& r)
{
    uint32_t &s1 = r.s1, &s2 = r.s2, &s3 = r.s3;
    uint32_t b = ((s1 << 13) ^ s1) >> 19;
    s1 = ((s1 & 0xFFFFFFFEu) << 12) ^ b;
    b = ((s2 << 2) ^ s2) >> 25;
    s2 = ((s2 & 0xFFFFFFF8u) << 4) ^ b;
    b = ((s3 << 3) ^ s3) >> 11;
    s3 = ((s3 & 0xFFFFFFF0u) << 17) ^ b;
    return s1 ^ s2 ^ s3;
}

int32_t effect_random_below(RandomStreams& r, int32_t n)
{
    return below(n, [&r] { return effect_random_next(r); });
}

int32_t effect_random_range(RandomStreams& r, int32_t lo, int32_t hi)
{
    return lo + effect_random_below(r, hi - lo + 1);
}

void seed_looks(RandomStreams& r, uint32_t seed)
{
    // From the fresh components: a component whose seed value is too small keeps what it holds,
    // and that must not be whatever the menus or an earlier game left there.
    const RandomStreams fresh{};
    r.s1 = fresh.s1;
    r.s2 = fresh.s2;
    r.s3 = fresh.s3;
    effect_random_seed(r, seed, 2u * seed, 3u * seed);
}

void reset_random_streams(RandomStreams& r)
{
    r = RandomStreams{};
}

void seed_streams_for_replay(RandomStreams& r, uint32_t seed)
{
    // Reset first: the effect stream keeps a component whose seed value is too small, and that
    // component must not come from whatever ran before.
    reset_random_streams(r);
    game_random_seed(r, seed);
    seed_looks(r, seed);
}
