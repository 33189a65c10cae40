// The two random streams, bit for bit.
#include <gtest/gtest.h>

#include "core/random.h"
#include "shell/main_loop.h"

TEST(GameRandom, UnseededBehavesAsSeed5489)
{
    reset_random_streams(world.random);
    EXPECT_EQ(game_random_next(world.random), 3499211612u);
    for (int i = 2; i < 10000; i++)
        game_random_next(world.random);
    EXPECT_EQ(game_random_next(world.random), 4123659995u);
}

TEST(GameRandom, SeedingRestartsTheSequence)
{
    game_random_seed(world.random, 1234);
    // The first value after seeding is kept. After 1000 more draws, seeding with the same number
    // again must give that value back.
    uint32_t a = game_random_next(world.random);
    for (int i = 0; i < 1000; i++)
        game_random_next(world.random);
    game_random_seed(world.random, 1234);
    EXPECT_EQ(game_random_next(world.random), a);
}

TEST(GameRandom, RangesIncludeBothEnds)
{
    game_random_seed(world.random, 99);
    bool seen_lo = false, seen_hi = false;
    for (int i = 0; i < 20000; i++) {
        // With 20000 draws over 161 possible values, both ends should turn up, and this shows the
        // upper bound is included.
        int32_t v = game_random_range(world.random, 0, 160);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 160);
        seen_lo |= v == 0;
        seen_hi |= v == 160;
        // Ranges with one value left in them must return that value: below 1 gives 0, and 5 to 5
        // gives 5.
        EXPECT_EQ(game_random_below(world.random, 1), 0);
        EXPECT_EQ(game_random_range(world.random, 5, 5), 5);
    }
    EXPECT_TRUE(seen_lo && seen_hi);
}

TEST(EffectRandom, SeedThresholds)
{
    // Components seeded at or below their thresholds keep their values, but the seeding still draws one.
    reset_random_streams(world.random);
    effect_random_next(world.random);
    // The second draw after a reset is kept. Seeding with values at or below the thresholds uses
    // up one draw, so the first draw after that seeding should match it.
    uint32_t expected = effect_random_next(world.random);
    reset_random_streams(world.random);
    effect_random_seed(world.random, 1, 2, 3);
    EXPECT_EQ(effect_random_next(world.random), expected);

    // Just above each threshold the component is replaced: each one changes the sequence.
    auto first_after_seed = [](uint32_t a, uint32_t b, uint32_t c) {
        reset_random_streams(world.random);
        effect_random_seed(world.random, a, b, c);
        return effect_random_next(world.random);
    };
    // The thresholds themselves (2, 8, 16) still keep the values.
    EXPECT_EQ(first_after_seed(2, 8, 16), expected);
    uint32_t all = first_after_seed(3, 9, 17);
    EXPECT_NE(all, expected);
    // Putting each component back to its threshold, one at a time, must move the result away from
    // the all-replaced case. This shows that each of the three components feeds the sequence.
    EXPECT_NE(first_after_seed(2, 9, 17), all);
    EXPECT_NE(first_after_seed(3, 8, 17), all);
    EXPECT_NE(first_after_seed(3, 9, 16), all);
}
