// The fixed-point conversions and the trigonometric tables.
#include <gtest/gtest.h>

#include "core/tables.h"
#include "trig/formula.h"

TEST(FixedPoint, ToFixedTruncatesTowardZero)
{
    EXPECT_EQ(to_fixed(1.5f), 98304);
    EXPECT_EQ(to_fixed(2.25f), 147456);
    EXPECT_EQ(to_fixed(-0.3f), -19660);
    EXPECT_EQ(from_fixed(98304), 1.5);
    EXPECT_EQ(fixed_int(-1), -1);   // arithmetic shift rounds toward minus infinity
}

TEST(TrigTables, ExactValues)
{
    struct Case { const int32_t* table; int index; int32_t value; } cases[] = {
        {cos360, 0, 65536}, {sin360, 90, 65536}, {cos360, 90, 0}, {cos360, 180, -65536},
        {sin360, 180, 0}, {sin360, 270, -65536}, {cos360, 60, 32767}, {sin360, 30, 32768},
        {cos360, 45, 46340}, {sin360, 45, 46340},
        {cos1024, 256, 0}, {sin1024, 256, 65536}, {cos1024, 512, -65536}, {sin1024, 768, -65536},
        {cos1024, 128, 46340}, {sin1024, 1023, -402},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table[c.index], c.value) << "index " << c.index;
}

// The tables are kept in the source; this machine's C library, through the formula they were made
// from, must give every entry again. A table written by a tool with a miscompiled or different
// formula, or edited by hand, fails here.
TEST(TrigTables, KeptValuesMatchTheFormula)
{
    struct Table { const int32_t* cos; const int32_t* sin; int steps; } tables[] = {
        {cos360, sin360, 360}, {cos1024, sin1024, 1024},
    };
    for (const Table& t : tables) {
        int wrong = 0;
        for (int i = 0; i < t.steps; i++) {
            const TrigEntry e = trig_formula(t.steps, i);
            if (e.cos != t.cos[i] || e.sin != t.sin[i]) {
                ADD_FAILURE() << t.steps << "-step table, entry " << i << ": kept " << t.cos[i] << ", " << t.sin[i]
                              << ", formula " << e.cos << ", " << e.sin;
                if (++wrong == 10)
                    break;
            }
        }
    }
}
