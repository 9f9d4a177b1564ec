/// @file Colour analysis of a palette and colour ramps between two colours.
#include "display/ColorSort.h"

#include "core/mxassert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using Entries = std::vector<uint8_t>;

/// 256 entries of red, green, blue, flags.
Entries palette(uint8_t (*colour)(int index, int channel))
{
    Entries p(1024, 0);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            p[4 * i + c] = colour(i, c);
    return p;
}

/// A grey ramp: every entry lies on the line from black to white.
Entries greys()
{
    return palette([](int i, int) { return uint8_t(i); });
}

/// Entries spread over the colour cube, with a few greys.
Entries spread()
{
    return palette([](int i, int c) {
        const int v = c == 0 ? (i * 37) % 256 : (c == 1 ? (i * 101 + 13) % 256 : (i * 53 + 7) % 256);
        return uint8_t(i < 8 ? i * 36 : v);
    });
}

ColorRamp rampOf(const Entries& p, double r1, double g1, double b1, double r2, double g2, double b2, int points)
{
    initColorSort(p.data());
    return ColorRamp(r1, g1, b1, r2, g2, b2, points, 2.4);
}

TEST(ColorAnalysis, HueLightnessAndSaturationOfKnownColours)
{
    struct Case
    {
        double r, g, b;
        double hue, lightness, saturation;
    } cases[] = {
        {1, 0, 0, 0, 0.5, 1},
        {0, 1, 0, 120, 0.5, 1},
        {0, 0, 1, 240, 0.5, 1},
        {1, 0, 1, 300, 0.5, 1}, // magenta wraps below 0 before 360 is added
        {0.5, 0.5, 0.5, -1, 0.5, 0},
        {1, 1, 1, -1, 1, 0},
        {0, 0, 0, -1, 0, 0},
        {1, 0.5, 0, 30, 0.5, 1},
        {0.8, 0.6, 0.6, 0, 0.7, 0.2 / 0.6}, // light: d / (2 - max - min)
    };
    for (const Case& k : cases)
    {
        ColorInfo c;
        c.red = k.r, c.green = k.g, c.blue = k.b;
        analyseColor(c);
        EXPECT_NEAR(c.hue, k.hue, 1e-9) << k.r << " " << k.g << " " << k.b;
        EXPECT_NEAR(c.lightness, k.lightness, 1e-9) << k.r << " " << k.g << " " << k.b;
        EXPECT_NEAR(c.saturation, k.saturation, 1e-9) << k.r << " " << k.g << " " << k.b;
    }
}

TEST(ColorAnalysis, TableDescribesThePaletteItWasBuiltFrom)
{
    const Entries p = spread();
    initColorSort(p.data());
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(colorInfoTable[i].index, i);
        EXPECT_DOUBLE_EQ(colorInfoTable[i].red, p[4 * i] / 255.0);
        EXPECT_DOUBLE_EQ(colorInfoTable[i].blue, p[4 * i + 2] / 255.0);
    }
    EXPECT_EQ(colorInfoTable[0].hue, -1) << "black is a grey";
}

TEST(ColorRamp, RunsFromTheEntryNearestTheFirstColourToTheOneNearestTheSecond)
{
    const Entries p = spread();
    for (int points = 3; points <= 8; ++points)
    {
        ColorRamp ramp = rampOf(p, 0.1, 0.1, 0.9, 0.9, 0.9, 0.1, points);
        ASSERT_GE(ramp.count, 1);
        EXPECT_LE(ramp.count, points);
        EXPECT_EQ(ramp.index(ramp.count - 1), ramp.q) << points << " points";
        for (int i = 1; i < ramp.count - 1; ++i)
            EXPECT_LE(ramp.entries[i - 1].position, ramp.entries[i].position) << "ordered by position";
        // Every picked entry is a candidate: its key lies below the threshold.
        for (int i = 0; i < ramp.count - 1; ++i)
            EXPECT_LT(ramp.entries[i].key, ramp.fitThresh);
    }
}

TEST(ColorRamp, EightPointsConsiderTheNineteenNearestEntries)
{
    ColorRamp ramp = rampOf(spread(), 0.1, 0.2, 0.9, 0.9, 0.7, 0.1, 8);
    // 8 x 2.4 = 19.2: the threshold is the key at place 19, so places 0..18 are candidates.
    std::vector<double> keys;
    for (const ColorRamp::Entry& e : ramp.entries)
        keys.push_back(e.key);
    std::sort(keys.begin(), keys.end());
    ASSERT_LT(keys[18], keys[19]) << "the fixture has no tie at the threshold";
    EXPECT_DOUBLE_EQ(ramp.fitThresh, keys[19]);
    int below = 0;
    for (const ColorRamp::Entry& e : ramp.entries)
        below += e.key < ramp.fitThresh;
    EXPECT_EQ(below, 19);
}

TEST(ColorRamp, EntriesOnTheLineGiveTheSmallThreshold)
{
    ColorRamp ramp = rampOf(greys(), 0, 0, 0, 1, 1, 1, 8);
    EXPECT_EQ(ramp.p, 0);
    EXPECT_EQ(ramp.q, 255);
    EXPECT_DOUBLE_EQ(ramp.fitThresh, 0.05) << "every key is 0";
    // The 19 candidates are the darkest greys, so most passes pick the same one entry
    // and the ramp is shorter than asked; its end is still the second colour's entry.
    EXPECT_LT(ramp.count, 8);
    EXPECT_EQ(ramp.index(ramp.count - 1), 255);
    EXPECT_EQ(ramp.index(0), 0);
}

TEST(ColorRamp, SameColoursGiveTheSameRampEveryTime)
{
    const Entries p = palette([](int i, int c) { return uint8_t(c == 2 ? 0 : (i / 4) * 4); });
    ColorRamp a = rampOf(p, 0.2, 0.2, 0, 0.8, 0.8, 0, 6);
    ColorRamp b = rampOf(p, 0.2, 0.2, 0, 0.8, 0.8, 0, 6);
    ASSERT_EQ(a.count, b.count);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(a.entries[i].color.index, b.entries[i].color.index) << "place " << i;
    // Equal colours come in palette order.
    EXPECT_EQ(a.p % 4, 0) << "the first of four equal entries";
}

TEST(ColorRamp, BothEndsOnOneEntryIsARampOfThatEntry)
{
    const int before = assertReportCount;
    ColorRamp ramp = rampOf(spread(), 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 4);
    EXPECT_EQ(assertReportCount, before);
    EXPECT_EQ(ramp.p, ramp.q);
    ASSERT_GE(ramp.count, 1);
    EXPECT_EQ(ramp.index(ramp.count - 1), ramp.q);
    for (const ColorRamp::Entry& e : ramp.entries)
        EXPECT_FALSE(std::isnan(e.position));
}

TEST(ColorRamp, CallerLimitsAreReportedAndKept)
{
    const int before = assertReportCount;
    ColorRamp one = rampOf(spread(), 0, 0, 0, 1, 1, 1, 1);
    EXPECT_GT(assertReportCount, before) << "one point";
    EXPECT_GE(one.count, 1);
    ColorRamp many = rampOf(spread(), 0, 0, 0, 1, 1, 1, 200);
    EXPECT_LE(many.count, 200) << "candidates and the threshold place stay inside the 256 entries";
}

} // namespace
