/// @file The generators' sequences, bit for bit.
#include "core/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Pins the generators to exact number sequences, first through generators with their own seed,
// then through the shared program-wide state.
struct SequenceCase
{
    uint32_t seed;
    std::vector<int> expected;
};

TEST(RandomGenerator, SequencesAreBitExact)
{
    const SequenceCase cases[] = {
        {55, {55, 333, 1506, 6042, 22701}},  // the program-wide start state
        {0, {11956, 44838, 30356}},           // zero behaves as 0x0BAD0BAD
        {0x0BAD0BAD, {11956, 44838, 30356}},
        {12345, {12345, 8538, 5661, 22657}},
    };
    for (const auto& c : cases)
    {
        RandomGenerator g(static_cast<int32_t>(c.seed));
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(g.next(), c.expected[k]) << "seed " << c.seed << " draw " << k;
    }
}

TEST(RandomGenerator, ProgramWideGeneratorStartsAt55)
{
    // Set by hand, as earlier draws in this process would have moved the shared state.
    randomState = 55;
    EXPECT_EQ(randomInt(65536), 55);
    EXPECT_EQ(randomInt(100), 333 % 100);
    // The third draw, 1506, gives 10 + 6 = 16; the upper bound 20 is never returned.
    EXPECT_EQ(randomRange(10, 20), 10 + 1506 % 10);
    float f = randomFloat(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(f, 2.0f + 6042.0f / 65536.0f * 2.0f);
}

TEST(RandomGenerator, BelowAndRangeWithEmptyIntervalsDrawNothing)
{
    RandomGenerator g(777);
    EXPECT_EQ(g.below(0), 0);
    EXPECT_EQ(g.below(-3), 0);
    EXPECT_EQ(g.range(5, 5), 5);
    // An unchanged seed proves that empty intervals use up no draw, which would shift all later
    // numbers.
    EXPECT_EQ(g.seed, 777);
    RandomGenerator fresh(777);
    EXPECT_EQ(g.below(1000), fresh.next() % 1000);
}
} // namespace
