/// @file The colour lists of the effects as the data set's palette gives them: each
/// runs along the colours its effect names, with one distinct entry per point of its
/// ramps.
#include "display/effectColors.h"
#include "display/playerColors.h"
#include "effects_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

struct Rgb
{
    double r, g, b;
};

Rgb entryColour(int index)
{
    const LogPaletteEntry& e = logicalPalette[index];
    return {double(e.red), double(e.green), double(e.blue)};
}

double distance(Rgb a, Rgb b)
{
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class EffectsPaletteTest : public EffectsFixture
{
protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        loadPalette((std::string(CIRROVEX_BINARY_DIR) + "/d/fort.col").c_str());
    }
};

TEST_F(EffectsPaletteTest, EveryListRunsAlongItsColoursWithOneEntryPerPoint)
{
    const struct
    {
        const char* what;
        const ParticleColors& (*list)();
        std::vector<Rgb> stops; ///< the colours the list passes through, old to new
        size_t colours;
    } cases[] = {
        {"fiery tail", fieryTailColors, {{185, 0, 0}, {255, 195, 6}, {255, 255, 173}}, 11},
        {"streak", streakColors, {{0, 0, 255}, {255, 255, 255}, {128, 128, 128}}, 11},
        {"evil ray", evilRayColors, {{129, 154, 81}, {223, 255, 154}}, 3},
        {"fire", fireColors, {{255, 115, 7}, {255, 245, 117}}, 8},
    };
    for (const auto& c : cases)
    {
        const ParticleColors& list = c.list();
        ASSERT_EQ(size_t(list.totalColors()), c.colours) << c.what;
        std::set<int> distinct;
        for (int i = 0; i < list.totalColors(); ++i)
            distinct.insert(list.color(i));
        // The second ramp starts where the first ends: the joint may repeat one entry.
        EXPECT_GE(distinct.size(), c.colours - 1) << c.what;
        EXPECT_LT(distance(entryColour(list.color(0)), c.stops.front()), 8) << c.what << ": first";
        EXPECT_LT(distance(entryColour(list.color(list.totalColors() - 1)), c.stops.back()), 8) << c.what << ": last";
        // Every entry lies near the path through the stops.
        for (int i = 0; i < list.totalColors(); ++i)
        {
            const Rgb e = entryColour(list.color(i));
            double best = 1e9;
            for (size_t k = 0; k + 1 < c.stops.size(); ++k)
                for (int t = 0; t <= 100; ++t)
                {
                    const Rgb a = c.stops[k], b = c.stops[k + 1];
                    const double u = t / 100.0;
                    best = std::min(best, distance(e, {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u,
                                                       a.b + (b.b - a.b) * u}));
                }
            EXPECT_LT(best, 12) << c.what << ": entry " << i << " is index " << list.color(i);
        }
    }
}

TEST_F(EffectsPaletteTest, SmokeRunsFromDarkForNewPuffsToPaleForOldOnesInGreysOnly)
{
    const ParticleColors& smoke = smokeColors();
    ASSERT_EQ(smoke.totalColors(), SMOKE_LAST_COLOR - SMOKE_FIRST_COLOR + 1);
    EXPECT_EQ(smoke.pick(100, 100), SMOKE_LAST_COLOR) << "the newest puff";
    EXPECT_EQ(smoke.pick(0, 100), SMOKE_FIRST_COLOR) << "the oldest";
    double lighter = -1;
    for (int i = smoke.totalColors() - 1; i >= 0; --i)
    {
        const int c = smoke.color(i);
        EXPECT_GE(c, SMOKE_FIRST_COLOR);
        EXPECT_LE(c, SMOKE_LAST_COLOR);
        // Entries that show players never colour a puff.
        EXPECT_FALSE(isPlayerColorIndex(c)) << "entry " << i << " is index " << c;
        const Rgb e = entryColour(c);
        const double light = e.r + e.g + e.b;
        EXPECT_GE(light, lighter) << "entry " << i;
        lighter = light;
        EXPECT_LT(std::max({e.r, e.g, e.b}) - std::min({e.r, e.g, e.b}), 30) << "index " << c << " is grey";
    }
}

} // namespace
