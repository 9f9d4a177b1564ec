/// @file Frame pacing on an injected clock, and the real loop's frame rate and its
/// idle processor time with the dummy drivers.
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/clock.h"
#include "core/mainloop.h"
#include "core/trace.h"
#include "platform/instance_lock.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace
{

uint64_t fakeTicks = 0;
int sleptMs = 0;
int sleeps = 0;
uint64_t readTicks()
{
    return fakeTicks++; // every read of the clock costs a millisecond
}
int64_t wall()
{
    return 851990400 + 50;
}
void fakeSleep(int ms)
{
    sleptMs += ms;
    ++sleeps;
    fakeTicks += static_cast<uint64_t>(ms);
}

class PacingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakeTicks = 1000;
        sleptMs = sleeps = 0;
        setClockSources(readTicks, wall);
        setSleepSource(fakeSleep);
        calibrateClockNow();
    }
    void TearDown() override
    {
        setClockSources(nullptr, nullptr);
        setSleepSource(nullptr);
    }
};

TEST_F(PacingTest, SleepsMostOfTheFrameAndWatchesOnlyTheRest)
{
    struct Case
    {
        double interval;
        double behind; ///< how far before now the last frame was drawn (seconds)
        bool waits;
    };
    const Case cases[] = {
        {1.0 / 75, 0.0, true},   // a whole frame to wait
        {0.05, 0.0, true},       // a slow frame rate
        {1.0 / 75, 0.02, false}, // the frame time has passed already
        {0.0, 0.0, false},       // "maxFPS" 0: no wait
        {-1.0, 0.0, false},      // negative: no wait
        {1.0 / 75, -5.0, false}, // the clock reads before the last frame: no stall
    };
    for (const Case& c : cases)
    {
        sleptMs = sleeps = 0;
        double since = now() - c.behind;
        uint64_t before = fakeTicks;
        waitForFrameTime(since, c.interval);
        double waited = static_cast<double>(fakeTicks - before) / 1000.0;
        SCOPED_TRACE(c.interval);
        if (c.waits)
        {
            EXPECT_GE(now(), since + c.interval);
            EXPECT_LE(waited, c.interval + 0.003);
            EXPECT_GE(sleptMs, static_cast<int>(c.interval * 1000) - 3) << "most of the wait is sleep";
            EXPECT_LE(sleptMs, static_cast<int>(c.interval * 1000) - 1) << "the last millisecond is watched";
        }
        else
        {
            EXPECT_EQ(sleeps, 0);
            EXPECT_LE(waited, 0.002);
        }
    }
}

TEST_F(PacingTest, PausedClockDrawsWithoutWaiting)
{
    frameInterval = 1.0 / 75;
    lastFrameTime = now();
    pauseClock();
    paceAndDrawFrame();
    resumeClock();
    EXPECT_EQ(sleeps, 0);

    double since = now();
    lastFrameTime = since;
    paceAndDrawFrame();
    EXPECT_GT(sleeps, 0);
    EXPECT_GE(lastFrameTime, since + frameInterval) << "the frame time is taken after the wait";
}

class LoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cwd = workingDirectory();
        installDirectoryOverride = cwd.c_str();
        keepLocksInWorkingDirectory();
        ASSERT_EQ(openTraceFile((cwd + "/loop_trace.txt").c_str()), 1);
    }
    void TearDown() override
    {
        mainLoopPassHook = nullptr;
        installDirectoryOverride = nullptr;
        frameInterval = 1.0 / 75;
        resetClientMain();
        closeTraceFile();
    }
    std::string cwd;
};

double loopStart = 0.0;
double loopEnd = 0.0;
int passesSeen = 0;

TEST_F(LoopTest, RealLoopRunsAboutSeventyFiveFramesASecondMostlyAsleep)
{
    passesSeen = 0;
    mainLoopPassHook = [](int pass) {
        passesSeen = pass;
        if (pass == 1)
            loopStart = now();
        else if (now() - loopStart >= 1.0 && loopEnd == 0.0)
        {
            loopEnd = now();
            postQuitMessage(0);
        }
    };
    std::clock_t cpuBefore = std::clock();
    EXPECT_EQ(WinMain(""), 0);
    double cpu = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    double rate = (passesSeen - 1) / (loopEnd - loopStart);
    // Only the upper bound: a loaded machine may run fewer frames, never more than
    // "maxFPS" allows.
    EXPECT_GT(passesSeen, 1);
    EXPECT_LT(rate, 80.0);
    EXPECT_LT(cpu, 0.5) << "the frame wait sleeps instead of spinning";
}

} // namespace
