/// @file The game clock on an injected tick source: pauses, lag, frame values, step
/// timers, and a tick count far beyond 32 bits.
#include "core/clock.h"

#include <gtest/gtest.h>

namespace
{

uint64_t fakeTicks = 0;
int64_t fakeWall = 0;
uint64_t ticks()
{
    return fakeTicks;
}
int64_t wall()
{
    return fakeWall;
}

constexpr int64_t EPOCH = 851990400; // 1996-12-31 00:00 UTC

class ClockTest : public ::testing::Test
{
protected:
    // Other tests of the program pause the clock and set the lag offset too.
    void SetUp() override
    {
        forgetClockState();
        start(5000, EPOCH + 1000);
    }
    void TearDown() override
    {
        forgetClockState();
        // The real sources again, and the base taken from them, so that later tests
        // in this process read a clock near the calendar rather than the fake one's.
        setClockSources(nullptr, nullptr);
        calibrateClockNow();
    }
    static void forgetClockState()
    {
        while (resumeClock() > 0)
        {
        }
        resetPausedTime();
        clockOffsetMs = 0;
        viewSnapshotZoom = 1.0f;
    }
    void start(uint64_t tick, int64_t wallSeconds)
    {
        fakeTicks = tick;
        fakeWall = wallSeconds;
        setClockSources(ticks, wall);
        calibrateClockNow();
    }
    void advanceMs(uint64_t ms) { fakeTicks += ms; }
};

TEST_F(ClockTest, NowIsWallClockSecondsPlusTicks)
{
    EXPECT_DOUBLE_EQ(now(), 1000.0);
    advanceMs(2345);
    EXPECT_DOUBLE_EQ(now(), 1002.345);
    EXPECT_DOUBLE_EQ(gameTime(), 1002.345);
}

TEST_F(ClockTest, NestedPausesHoldGameTimeAtTheFirstPause)
{
    EXPECT_EQ(resumeClock(), 0) << "resume without a pause changes nothing";
    EXPECT_FALSE(isPaused());

    advanceMs(1000);
    EXPECT_EQ(pauseClock(), 1);
    double held = gameTime();
    advanceMs(2000);
    EXPECT_EQ(pauseClock(), 2);
    advanceMs(1000);
    EXPECT_DOUBLE_EQ(gameTime(), held);
    EXPECT_EQ(resumeClock(), 1);
    EXPECT_TRUE(isPaused());
    advanceMs(2000);
    EXPECT_DOUBLE_EQ(gameTime(), held);
    EXPECT_EQ(resumeClock(), 0);
    EXPECT_FALSE(isPaused());

    // 5 s of pauses: game time continues from where it stood, now does not stop.
    EXPECT_DOUBLE_EQ(gameTime(), held);
    advanceMs(500);
    EXPECT_DOUBLE_EQ(gameTime(), held + 0.5);
    EXPECT_DOUBLE_EQ(now() - gameTime(), 5.0);

    resetPausedTime();
    EXPECT_DOUBLE_EQ(gameTime(), now());
}

TEST_F(ClockTest, LagOffsetHoldsBackGameTimeOnly)
{
    advanceMs(1000);
    double before = now();
    clockOffsetMs = 150;
    EXPECT_DOUBLE_EQ(now(), before);
    EXPECT_NEAR(gameTime(), before - 0.15, 1e-9);
}

TEST_F(ClockTest, TheReadingSplitsSecondsAndMillisecondsAndTakesTheOffsetOnlyWhenAsked)
{
    struct Case
    {
        uint64_t advance;
        int offset;
        uint32_t plainSeconds, plainMs, laggedSeconds, laggedMs;
    } cases[] = {
        {0, 0, 1000, 0, 1000, 0},
        {2345, 0, 1002, 345, 1002, 345},
        {999, 150, 1000, 999, 1000, 849},
        {1, 150, 1000, 1, 999, 851}, // the offset reaches back over a whole second
        {0, -250, 1000, 0, 1000, 250},
    };
    for (const Case& c : cases)
    {
        start(5000, EPOCH + 1000);
        advanceMs(c.advance);
        clockOffsetMs = c.offset;
        uint32_t s = 0, ms = 0;
        readClock(s, ms, 0);
        EXPECT_EQ(s, c.plainSeconds) << c.advance << " " << c.offset;
        EXPECT_EQ(ms, c.plainMs) << c.advance << " " << c.offset;
        readClock(s, ms, 1);
        EXPECT_EQ(s, c.laggedSeconds) << c.advance << " " << c.offset;
        EXPECT_EQ(ms, c.laggedMs) << c.advance << " " << c.offset;
    }
    clockOffsetMs = 0;
    pauseClock();
    advanceMs(3000);
    uint32_t s = 0, ms = 0;
    readClock(s, ms, 0);
    EXPECT_EQ(s, 1003u) << "pauses do not hold the reading";
    resumeClock();
}

TEST_F(ClockTest, FrameValuesAreTakenOncePerPass)
{
    int frames = frameCount;
    advanceMs(40);
    updateFrameClock();
    double frame = frameGameTime;
    advanceMs(25);
    EXPECT_DOUBLE_EQ(frameGameTime, frame) << "the frame time stands still within a frame";
    updateFrameClock();
    EXPECT_EQ(frameCount, frames + 2);
    EXPECT_NEAR(frameDelta, 0.025, 1e-9);
    EXPECT_DOUBLE_EQ(prevFrameGameTime, frame);
    EXPECT_DOUBLE_EQ(frameNow, now());
}

TEST_F(ClockTest, StepTimerCountsTenthsScaledByZoom)
{
    updateFrameClock();
    StepTimer timer;
    timer.reset();
    viewSnapshotZoom = 2.0f;
    advanceMs(300);
    updateFrameClock();
    timer.update();
    EXPECT_FLOAT_EQ(timer.delta, 3.0f);
    EXPECT_FLOAT_EQ(timer.scaledDelta, 6.0f);
    advanceMs(100);
    updateFrameClock();
    timer.update();
    EXPECT_DOUBLE_EQ(timer.accumulated, 4.0);
}

TEST_F(ClockTest, ClampedStepTimerFallsBehindAfterAGap)
{
    updateFrameClock();
    StepTimer timer;
    timer.reset();
    double last = timer.last;
    advanceMs(1000);
    updateFrameClock();
    EXPECT_EQ(timer.updateClamped(2.0f), 0);
    EXPECT_NEAR(timer.last, last + 0.2, 1e-6);
    EXPECT_FLOAT_EQ(timer.delta, 2.0f);

    timer.last = frameGameTime - 0.1;
    EXPECT_EQ(timer.updateClamped(2.0f), 1);
    EXPECT_DOUBLE_EQ(timer.last, frameGameTime);
    EXPECT_NEAR(timer.delta, 1.0f, 1e-5);
}

TEST_F(ClockTest, TicksBeyondThirtyTwoBitsDoNotWrap)
{
    // A monotonic count that passed 2^32 ms before calibration and again after it.
    start((uint64_t(1) << 32) - 500, EPOCH + 2000);
    double before = now();
    advanceMs(1000);
    EXPECT_DOUBLE_EQ(now(), before + 1.0);
    advanceMs(uint64_t(1) << 32);
    EXPECT_DOUBLE_EQ(now(), before + 1.0 + 4294967.296);
    EXPECT_GT(gameTime(), before);
}

} // namespace

namespace
{

/// One simulated moment in milliseconds drives the tick and both calendar sources.
uint64_t simulatedMs = 0;
uint64_t tickZero = 0;
int64_t wallZeroMs = 0;
uint64_t simTicks()
{
    return tickZero + simulatedMs;
}
int64_t simWallMs()
{
    return wallZeroMs + static_cast<int64_t>(simulatedMs);
}
int64_t simWallSeconds()
{
    return simWallMs() / 1000;
}

TEST(ClockCalibration, BaseTickIsTheOneWaitingForTheSecondToTurnFound)
{
    // The reference waits, a millisecond at a time, for the calendar second to turn
    // and takes the tick and the seconds there; the clock finds the same without
    // waiting, wherever in the second it starts.
    struct Case
    {
        uint64_t tick;
        int64_t wallMs;
    };
    const Case cases[] = {{5000, (EPOCH + 1000) * 1000},       {5000, (EPOCH + 1000) * 1000 + 1},
                          {123456789, (EPOCH + 77) * 1000 + 500}, {7, (EPOCH + 3) * 1000 + 999},
                          {(1ull << 33) + 17, (EPOCH + 900000000) * 1000 + 250}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wallMs % 1000);
        tickZero = c.tick;
        wallZeroMs = c.wallMs;
        simulatedMs = 0;
        int64_t second = simWallMs() / 1000;
        while (simWallMs() / 1000 == second)
            ++simulatedMs;
        const uint64_t referenceTick = simTicks();
        const int64_t referenceSeconds = simWallSeconds() - EPOCH;

        simulatedMs = 0;
        setClockSources(simTicks, simWallSeconds);
        setWallMsSource(simWallMs);
        initFullTime();
        EXPECT_EQ(clockBaseTick(), referenceTick);
        for (uint64_t later : {0ull, 1ull, 999ull, 1000ull, 86'400'000ull})
        {
            simulatedMs = later;
            const double expected = static_cast<double>(referenceSeconds) +
                                    static_cast<double>(static_cast<int64_t>(simTicks() - referenceTick)) / 1000.0;
            EXPECT_NEAR(now(), expected, 1e-9) << later;
        }
        // now() turns its seconds with the calendar.
        simulatedMs = static_cast<uint64_t>(1000 - c.wallMs % 1000);
        EXPECT_DOUBLE_EQ(now(), static_cast<double>(simWallSeconds() - EPOCH));
        setWallMsSource(nullptr);
        setClockSources(nullptr, nullptr);
        calibrateClockNow();
    }
}

} // namespace
