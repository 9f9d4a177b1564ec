/// @file The wind: it decays by a tenth each game frame, takes a gust from the global
/// generator on about one frame in ten, and so stays within 0.6 either way.
#include "core/random.h"
#include "display/effects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class WindTest : public ::testing::Test
{
protected:
    void SetUp() override { saved = randomState; }
    void TearDown() override
    {
        randomState = saved;
        windX = 0;
    }
    uint32_t saved = 0;
};

/// A state of the global generator whose next n frames bring no gust.
uint32_t calmFor(int n)
{
    for (uint32_t seed = 1;; ++seed)
    {
        uint32_t s = seed;
        int calm = 0;
        while (calm < n && randomStep(s) % 100 >= 10)
            ++calm;
        if (calm == n)
            return seed;
    }
}

TEST_F(WindTest, WithoutGustsTheWindHalvesInSevenFrames)
{
    randomState = calmFor(7);
    windX = 0.5f;
    for (int i = 0; i < 6; ++i)
        updateWind();
    EXPECT_GT(windX, 0.25f) << "six frames";
    updateWind();
    EXPECT_LT(windX, 0.25f) << "seven frames";
    EXPECT_NEAR(windX, 0.5 * std::pow(0.9, 7), 1e-5);
}

TEST_F(WindTest, GustsComeOnAboutOneFrameInTenAndTheWindNeverPassesSixTenths)
{
    const uint32_t seeds[] = {55, 1, 0x0BAD0BAD, 987654321};
    for (uint32_t seed : seeds)
    {
        randomState = seed;
        windX = 0;
        int gusts = 0;
        float strongest = 0;
        for (int frame = 0; frame < 20000; ++frame)
        {
            const float calm = windX * 0.9f;
            updateWind();
            const float gust = windX - calm;
            if (gust != 0)
            {
                ++gusts;
                EXPECT_LE(std::fabs(gust), 0.06f + 1e-6f) << "seed " << seed;
            }
            strongest = std::max(strongest, std::fabs(windX));
        }
        EXPECT_NEAR(gusts, 2000, 200) << "seed " << seed;
        EXPECT_LE(strongest, 0.6f) << "seed " << seed;
        EXPECT_GT(strongest, 0.03f) << "seed " << seed << ": the wind does blow";
    }
}

} // namespace
