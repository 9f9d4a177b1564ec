/// @file Particle pools and colour lists: a full pool refuses without touching live
/// particles, dead ones are taken back only on request, and colours are picked by age
/// with empty lists and zero scales guarded.
#include "core/mxassert.h"
#include "display/ColorSort.h"
#include "display/particleColors.h"
#include "display/particlePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// For these values the integer test agrees with life > 0, with zero as the border. The smallest
// denormal has the bit pattern 1 and still lives, while -0.0f has only its sign bit set, reads as
// a negative integer and is dead like 0.0f.
TEST(ParticleRecord, LivesWhileItsLifeWordReadAsAnIntegerIsPositive)
{
    const struct
    {
        float life;
        bool alive;
    } cases[] = {
        {1.0f, true},
        {std::numeric_limits<float>::denorm_min(), true},
        {0.0f, false},
        {-0.0f, false},
        {-0.5f, false},
        {-std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases)
    {
        ParticleRecord p;
        p.life = c.life;
        EXPECT_EQ(isAlive(p), c.alive) << c.life;
    }
}

TEST(ParticlePool, AddHandsOutEachRecordOnceAndRefusesWhenFull)
{
    // add only moves forward through the records. After three calls the pool is full although each
    // record is dead, so the fourth call gives null and totalParticles stays at 3.
    ParticlePool pool;
    pool.allocate(3);
    std::vector<ParticleRecord*> got;
    for (int i = 0; i < 3; ++i)
    {
        ParticleRecord* p = pool.add();
        ASSERT_EQ(p, pool.at(i));
        p->life = 0; // dead at once: add still never hands it out again
        got.push_back(p);
    }
    EXPECT_EQ(pool.add(), nullptr);
    EXPECT_EQ(pool.totalParticles, 3);
    EXPECT_TRUE(pool.isConsistent());

    // A negative size counts as 0. Both ways of asking must then refuse, since there is neither
    // room for a new record nor a dead one to take back.
    pool.allocate(-5);
    EXPECT_EQ(pool.maxParticles, 0);
    EXPECT_EQ(pool.add(), nullptr);
    EXPECT_EQ(pool.addOrReuse(), nullptr);
}

TEST(ParticlePool, AFullPoolGivesBackTheFirstDeadRecordAndNeverALiveOne)
{
    ParticlePool pool;
    pool.allocate(4);
    // While there is room addOrReuse appends just as add does, so record i gets x = i and a life
    // of 5. The distinct x values show below whether a refused call wrote anything.
    for (int i = 0; i < 4; ++i)
        *pool.addOrReuse() = ParticleRecord{float(i), 0, 0, 0, 5.0f, i};
    EXPECT_EQ(pool.addOrReuse(), nullptr) << "every record lives";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pool.at(i)->x, float(i)) << "a refused request overwrote record " << i;

    // Record 3 dies before record 1, so the answer below shows that the search goes by index and
    // not by the order of death.
    pool.at(3)->life = -1;
    pool.at(1)->life = -0.0f;
    EXPECT_EQ(pool.addOrReuse(), pool.at(1)) << "the lowest dead record first";
    // The record handed out stays dead until the caller gives it a life. Without this line record
    // 1 would still be the lowest dead one and would come back in place of record 3.
    pool.at(1)->life = 2;
    EXPECT_EQ(pool.addOrReuse(), pool.at(3));
    EXPECT_EQ(pool.totalParticles, 4);

    // clear ends the particles but keeps the storage: at still answers for indices 0 to 3, and
    // only indices outside the allocated four give null.
    pool.clear();
    EXPECT_EQ(pool.totalParticles, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(isAlive(*pool.at(i)));
    EXPECT_EQ(pool.at(4), nullptr);
    EXPECT_EQ(pool.at(-1), nullptr);
}

TEST(ParticleColors, PickGivesTheFirstColourForTheOldestAndTheLastForTheNewest)
{
    // The colour index is the share of life left times the list length, cut to a whole number and
    // held inside the list. With the five colours 10 to 14, a value of 2 of 10 gives 1 and so
    // colour 11, 9.99 gives 4.995 and so colour 14, and 25 is held at the last.
    ParticleColors c;
    c.setRange(10, 14);
    const struct
    {
        float value, max;
        int colour;
    } cases[] = {
        {10, 10, 14},   {25, 10, 14},  {0, 10, 10},  {-1, 10, 10}, {1.9f, 10, 10},
        {2.0f, 10, 11}, {5, 10, 12},   {9.99f, 10, 14},
        // No scale: a particle without a maximum counts as new, and nothing divides by 0.
        {3, 0, 14},     {3, -2, 14},
        {std::nanf(""), 10, 10},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.pick(k.value, k.max), k.colour) << k.value << " of " << k.max;

    ParticleColors empty;
    EXPECT_EQ(empty.pick(5, 10), 0);
    EXPECT_EQ(empty.pick(5, 0), 0);
}

TEST(ParticleColors, RangesRunEitherWay)
{
    ParticleColors up, down, one;
    up.setRange(3, 6);
    down.setRange(88, 85);
    one.setRange(7, 7);
    auto list = [](const ParticleColors& c) {
        std::vector<int> v;
        for (int i = 0; i < c.totalColors(); ++i)
            v.push_back(c.color(i));
        return v;
    };
    EXPECT_EQ(list(up), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(list(down), (std::vector<int>{88, 87, 86, 85}));
    EXPECT_EQ(list(one), (std::vector<int>{7}));
}

TEST(ParticleColors, BuildJoinsRampsInOrderOnlyWhileTheEarlierOnesAreGiven)
{
    // Saturated colours far from the grey line, and seven greys on it.
    uint8_t entries[1024] = {};
    // Every entry starts with a first byte of 255 and a second of 0, so none is a grey until the
    // next loop overwrites seven of them.
    for (int i = 0; i < 256; ++i)
        entries[4 * i] = 255, entries[4 * i + 2] = uint8_t(i);
    const int greys[] = {20, 21, 22, 30, 31, 32, 33};
    const int levels[] = {0, 51, 102, 153, 187, 221, 255};
    // The levels meet the ends of the ramps exactly: 102 / 255 is 0.4, where the dark ramp stops,
    // and 153 / 255 is 0.6, where the light one starts.
    for (int k = 0; k < 7; ++k)
        for (int c = 0; c < 3; ++c)
            entries[4 * greys[k] + c] = uint8_t(levels[k]);
    initColorSort(entries);
    const ColorRamp dark(0, 0, 0, 0.4, 0.4, 0.4, 3, 2.4), light(0.6, 0.6, 0.6, 1, 1, 1, 4, 2.4);
    ASSERT_GE(dark.count, 2);
    ASSERT_GE(light.count, 2);

    ParticleColors both;
    both.build(&dark, &light);
    ASSERT_EQ(both.totalColors(), dark.count + light.count);
    for (int i = 0; i < dark.count; ++i)
        EXPECT_EQ(both.color(i), dark.index(i));
    for (int i = 0; i < light.count; ++i)
        EXPECT_EQ(both.color(dark.count + i), light.index(i));
    EXPECT_EQ(both.color(0), 20) << "black first";
    EXPECT_EQ(both.color(both.totalColors() - 1), 33) << "white last";

    // The counter runs on through the whole program, so only its growth from here counts.
    const int before = assertReportCount;
    ParticleColors gap;
    gap.build(nullptr, &light);
    EXPECT_EQ(gap.totalColors(), 0) << "a ramp after a missing one is not copied";
    EXPECT_GT(assertReportCount, before) << "the count it promised is reported";
    EXPECT_EQ(gap.pick(3, 4), 0);
}

} // namespace
