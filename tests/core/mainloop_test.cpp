/// @file Frame pacing on an injected clock, the real loop's frame rate and its idle
/// processor time with the dummy drivers, and the game frame held while a modal movie
/// plays.
#include "core/BaseProcess.h"
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/clock.h"
#include "core/mainloop.h"
#include "core/trace.h"
#include "platform/instance_lock.h"
#include "ui/Gump.h"
#include "world/RiftTypeNumbers.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

/// The frame-deadline clock of the tests: it moves only when the loop sleeps or works.
uint64_t fakeNs = 0;
uint64_t wakeLatencyNs = 0; ///< how late every wake-up comes
std::vector<uint64_t> sleptUntil;
uint64_t readNs()
{
    return fakeNs;
}
void sleepUntil(uint64_t deadline)
{
    sleptUntil.push_back(deadline);
    fakeNs = std::max(fakeNs, deadline) + wakeLatencyNs;
}

constexpr int64_t PERIOD_75 = 13333333; // 1/75 s, rounded

class PacingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakeNs = 5'000'000'000;
        wakeLatencyNs = 0;
        sleptUntil.clear();
        setPacingSources(readNs, sleepUntil);
        framePacer.reset();
    }
    void TearDown() override
    {
        setPacingSources(nullptr, nullptr);
        framePacer.reset();
        frameInterval = 1.0 / 75;
    }
};

TEST_F(PacingTest, DeadlinesAdvanceByThePeriodWithoutDrift)
{
    // Frames drawn at deadline k are due at the first frame's time plus k periods,
    // however long each frame's work and each wake-up take, as long as a frame is
    // less than a whole period late.
    struct Case
    {
        const char* what;
        uint64_t latencyNs;
        std::vector<uint64_t> workNs; ///< work of successive frames, repeated
    };
    const Case cases[] = {
        {"idle", 0, {0}},
        {"late wake-ups", 80'000, {2'000'000}},
        {"uneven work", 50'000, {3'000'000, 12'000'000, 1'000'000}},
        {"frames longer than the period", 30'000, {20'000'000, 2'000'000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        wakeLatencyNs = c.latencyNs;
        std::vector<uint64_t> starts;
        for (int frame = 0; frame < 750; ++frame)
        {
            framePacer.wait(PERIOD_75);
            starts.push_back(fakeNs);
            fakeNs += c.workNs[static_cast<size_t>(frame) % c.workNs.size()];
        }
        const uint64_t first = starts[0];
        for (size_t k = 1; k < starts.size(); ++k)
        {
            const uint64_t due = first + k * static_cast<uint64_t>(PERIOD_75);
            ASSERT_GE(starts[k], due) << "frame " << k << " came early";
            ASSERT_LT(starts[k], due + static_cast<uint64_t>(PERIOD_75)) << "frame " << k;
        }
        // 750 frames take ten seconds: 75 a second, not one frame fewer.
        EXPECT_NEAR(static_cast<double>(starts.back() - first) / 1e9, 749.0 / 75.0, 0.02);
        EXPECT_EQ(framePacer.nextDeadline(), first + 750 * static_cast<uint64_t>(PERIOD_75));
    }
}

TEST_F(PacingTest, AStallOrANewPeriodStartsTheDeadlinesAgain)
{
    framePacer.wait(PERIOD_75);
    framePacer.wait(PERIOD_75);
    ASSERT_EQ(sleptUntil.size(), 1u);

    // A stall of many periods: the next frame is drawn at once and the following ones
    // a period apart, with no burst of frames to make up for the lost ones.
    fakeNs += 100'000'000;
    const uint64_t resumed = fakeNs;
    framePacer.wait(PERIOD_75);
    EXPECT_EQ(fakeNs, resumed);
    framePacer.wait(PERIOD_75);
    EXPECT_EQ(fakeNs, resumed + PERIOD_75);

    // Another rate takes effect from now.
    const uint64_t changed = fakeNs;
    framePacer.wait(PERIOD_75 * 2);
    EXPECT_EQ(fakeNs, changed);
    framePacer.wait(PERIOD_75 * 2);
    EXPECT_EQ(fakeNs, changed + 2 * PERIOD_75);

    // No wait at all for "maxFPS" 0 (or a negative period), and none just after.
    sleptUntil.clear();
    for (int64_t period : {int64_t{0}, int64_t{-1}})
        for (int i = 0; i < 3; ++i)
            framePacer.wait(period);
    framePacer.wait(PERIOD_75);
    EXPECT_TRUE(sleptUntil.empty());
}

TEST_F(PacingTest, PausedFramesWaitLikeOthersAndTheFrameTimeFollowsTheWait)
{
    frameInterval = 1.0 / 75;
    EXPECT_EQ(framePeriodNs(), PERIOD_75);
    paceAndDrawFrame();
    pauseClock();
    paceAndDrawFrame();
    resumeClock();
    paceAndDrawFrame();
    EXPECT_EQ(sleptUntil.size(), 2u) << "a paused game sleeps between frames too";
    frameInterval = 0.0;
    EXPECT_EQ(framePeriodNs(), 0);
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
std::clock_t cpuAtStart = 0;
std::clock_t cpuAtEnd = 0;

TEST_F(LoopTest, RealLoopRunsAboutSeventyFiveFramesASecondMostlyAsleep)
{
    passesSeen = 0;
    loopStart = loopEnd = 0.0;
    // The processor time is taken over the loop's passes only: start-up (the data set,
    // fonts, the window) costs what it costs, several times more under the sanitizers.
    mainLoopPassHook = [](int pass) {
        passesSeen = pass;
        if (pass == 1)
        {
            loopStart = now();
            cpuAtStart = std::clock();
        }
        else if (now() - loopStart >= 1.0 && loopEnd == 0.0)
        {
            loopEnd = now();
            cpuAtEnd = std::clock();
            postQuitMessage(0);
        }
    };
    cpuAtStart = cpuAtEnd = 0;
    EXPECT_EQ(WinMain(""), 0);
    double cpu = static_cast<double>(cpuAtEnd - cpuAtStart) / CLOCKS_PER_SEC;
    double rate = (passesSeen - 1) / (loopEnd - loopStart);
    // Only the upper bound: a loaded machine may run fewer frames, never more than
    // "maxFPS" allows.
    EXPECT_GT(passesSeen, 1);
    EXPECT_LT(rate, 80.0);
    EXPECT_LT(cpu, 0.5) << "the frame wait sleeps instead of spinning";
}

/// What the modal test's probes saw: kernel ticks and gump idles.
int probeTicks = 0;
int probeIdles = 0;

class CountingProcess : public BaseProcess
{
public:
    CountingProcess() { initProcess(constructionProcessType, 0, 0, 0); }
    void tick() override { ++probeTicks; }
};

class CountingGump : public Gump
{
public:
    CountingGump() : Gump(100, 1, 1, 0) { setIdling(true); }
    void idle() override { ++probeIdles; }
};

TEST_F(LoopTest, WhileAModalMovieRunsOnlyTheIdlingGumpsOfTheGameFrameRun)
{
    // Late enough for start-up to have settled in the fort (its mode change kills every
    // process and gump); ten passes modal, then ten not.
    constexpr int FIRST = 60, MODAL_PASSES = 10;
    struct Seen
    {
        int ticks = 0, idles = 0;
    };
    static Seen atStart, atEndOfModal, atEnd;
    probeTicks = probeIdles = 0;
    mainLoopPassHook = [](int pass) {
        if (pass == FIRST)
        {
            new CountingProcess;
            new CountingGump;
            changeModalCount(true);
            atStart = {probeTicks, probeIdles};
        }
        else if (pass == FIRST + MODAL_PASSES)
        {
            atEndOfModal = {probeTicks, probeIdles};
            changeModalCount(false);
        }
        else if (pass == FIRST + 2 * MODAL_PASSES)
        {
            atEnd = {probeTicks, probeIdles};
            postQuitMessage(0);
        }
    };
    EXPECT_EQ(WinMain(""), 0);
    EXPECT_EQ(atEndOfModal.ticks - atStart.ticks, 0) << "no process runs";
    EXPECT_EQ(atEndOfModal.idles - atStart.idles, MODAL_PASSES)
        << "the idling gumps run every pass";
    EXPECT_EQ(atEnd.ticks - atEndOfModal.ticks, MODAL_PASSES);
    EXPECT_EQ(atEnd.idles - atEndOfModal.idles, MODAL_PASSES);
    EXPECT_EQ(modalCount, 0);
}

} // namespace
