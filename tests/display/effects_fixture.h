/// @file The effect tests' fixture: the renderer on the fixture board with an empty
/// kernel, the game clock driven frame by frame, the colour analysis of the data set's
/// palette, and frames cut out as text pictures.
#pragma once

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/random.h"
#include "display/ColorSort.h"
#include "display/effectColors.h"
#include "display/effects.h"
#include "display/particlePool.h"
#include "renderer_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

class EffectsFixture : public RendererFixture
{
protected:
    void SetUp() override
    {
        openFixtureBoard(0, 0, 0);
        initKernel();
        registerEffectFactories();
        analyseDataSetPalette();
        forgetEffectColors();
        randomState = 1234;
        windX = 0;
        frameGameTime = 500.0;
        frameCount = 0;
    }
    void TearDown() override
    {
        initKernel();
        forgetEffectColors();
        windX = 0;
        closeFixtureBoard();
        RendererFixture::TearDown();
    }

    /// The colour analysis of the generated fort palette, as start-up makes it.
    static void analyseDataSetPalette()
    {
        const std::filesystem::path file = std::filesystem::path(CIRROVEX_BINARY_DIR) / "d" / "fort.col";
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), 776u) << file;
        uint8_t entries[1024] = {};
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                entries[4 * i + c] = bytes[size_t(8 + 3 * i + c)];
        initColorSort(entries);
    }

    /// One game frame of the given seconds: the clock moves, the wind is stirred and
    /// every process ticks.
    static void gameFrame(double seconds)
    {
        frameGameTime += seconds;
        ++frameCount;
        updateWind();
        runProcesses();
    }

    /// The records of a pool that live.
    static int liveCount(const ParticlePool& pool)
    {
        int n = 0;
        for (int i = 0; i < pool.maxParticles; ++i)
            n += isAlive(*pool.at(i));
        return n;
    }

    /// A world squid of the fixture's small unit type at a board point.
    MainSquid* unitAt(float x, float y) { return place(dudeType, x, y); }
};
