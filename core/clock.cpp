/// @file The game clock on a 64-bit millisecond count.
#include "core/clock.h"

#include "platform/system.h"

#include <algorithm>

namespace
{

constexpr int64_t EPOCH_OFFSET = 851990400; ///< 1996-12-31 00:00:00 UTC as Unix time

uint64_t (*tickSource)() = platformTicksMs;
int64_t (*wallSource)() = platformWallSeconds;
int64_t (*wallMsSource)() = platformWallMs;
void (*sleepSource)(int) = platformSleepMs;
uint64_t (*pacingClock)() = platformMonotonicNs;
void (*pacingSleep)(uint64_t) = platformSleepUntilNs;

uint64_t baseTick = 0;
int64_t baseSeconds = 0;

int pauseDepth = 0;
double pauseStart = 0.0;
double accumulatedPause = 0.0;

/// Milliseconds on the calibrated clock. Kept in 64 bits, so it never wraps; the
/// tick may read before the base tick (just after calibration), and the difference
/// is then negative.
int64_t readClockMs(bool withLag)
{
    int64_t ms = baseSeconds * 1000 + static_cast<int64_t>(tickSource() - baseTick);
    if (withLag)
        ms -= clockOffsetMs;
    return ms;
}

double msToSeconds(int64_t ms)
{
    int64_t seconds = ms / 1000;
    int64_t remainder = ms % 1000;
    return static_cast<double>(seconds) + static_cast<double>(remainder) * 0.001;
}

} // namespace

int clockOffsetMs = 0;
double frameNow = 0.0;
double frameGameTime = 0.0;
double prevFrameGameTime = 0.0;
double frameDelta = 0.0;
int frameCount = 0;
float viewSnapshotZoom = 1.0f;

void setClockSources(uint64_t (*ticksMs)(), int64_t (*wallSeconds)())
{
    tickSource = ticksMs ? ticksMs : platformTicksMs;
    wallSource = wallSeconds ? wallSeconds : platformWallSeconds;
}

void setWallMsSource(int64_t (*wallMs)())
{
    wallMsSource = wallMs ? wallMs : platformWallMs;
}

void setSleepSource(void (*sleeper)(int ms))
{
    sleepSource = sleeper ? sleeper : platformSleepMs;
}

void setPacingSources(uint64_t (*nowNs)(), void (*sleepUntil)(uint64_t deadline))
{
    pacingClock = nowNs ? nowNs : platformMonotonicNs;
    pacingSleep = sleepUntil ? sleepUntil : platformSleepUntilNs;
}

void calibrateClockNow()
{
    baseTick = tickSource();
    baseSeconds = wallSource() - EPOCH_OFFSET;
    updateFrameClock();
}

void initFullTime()
{
    // The base tick lies where the next calendar second begins, so that now() turns
    // its whole seconds with the calendar. The fraction of the current second comes
    // from the calendar milliseconds read beside the tick.
    uint64_t tick = tickSource();
    // A test that replaced only the seconds source calibrates on its whole seconds.
    bool onlySeconds = wallSource != platformWallSeconds && wallMsSource == platformWallMs;
    int64_t wallMs = onlySeconds ? wallSource() * 1000 : wallMsSource();
    baseTick = tick + static_cast<uint64_t>(1000 - wallMs % 1000);
    baseSeconds = wallMs / 1000 + 1 - EPOCH_OFFSET;
    updateFrameClock();
}

uint64_t clockBaseTick()
{
    return baseTick;
}

double now()
{
    return msToSeconds(readClockMs(false));
}

void readClock(uint32_t& seconds, uint32_t& milliseconds, int subtractOffset)
{
    // Read just after calibration the tick may lie before the base: no negative time.
    const int64_t ms = std::max<int64_t>(0, readClockMs(subtractOffset != 0));
    seconds = static_cast<uint32_t>(ms / 1000);
    milliseconds = static_cast<uint32_t>(ms % 1000);
}

double gameTime()
{
    if (pauseDepth > 0)
        return pauseStart;
    return msToSeconds(readClockMs(true)) - accumulatedPause;
}

bool isPaused()
{
    return pauseDepth > 0;
}

int pauseClock()
{
    if (pauseDepth == 0)
        pauseStart = gameTime();
    return ++pauseDepth;
}

int resumeClock()
{
    if (pauseDepth == 0)
        return 0;
    if (--pauseDepth == 0)
        accumulatedPause += gameTime() - pauseStart;
    return pauseDepth;
}

double getPausedTime()
{
    return accumulatedPause;
}

void setPausedTime(double seconds)
{
    accumulatedPause = seconds;
}

void resetPausedTime()
{
    accumulatedPause = 0.0;
}

void updateFrameClock()
{
    prevFrameGameTime = frameGameTime;
    frameGameTime = gameTime();
    frameNow = now();
    frameDelta = frameGameTime - prevFrameGameTime;
    ++frameCount;
}

void sleepMs(int ms)
{
    sleepSource(ms);
}

uint64_t monotonicNs()
{
    return pacingClock();
}

void sleepUntilNs(uint64_t deadline)
{
    pacingSleep(deadline);
}

void StepTimer::reset()
{
    last = frameGameTime;
    accumulated = 0.0;
}

void StepTimer::update()
{
    delta = static_cast<float>((frameGameTime - last) * 10.0);
    scaledDelta = delta * viewSnapshotZoom;
    last = frameGameTime;
    accumulated += delta;
}

int StepTimer::updateClamped(float maximum)
{
    float d = static_cast<float>(frameGameTime - last);
    float limit = maximum * 0.1f;
    int result = 1;
    if (d > limit)
    {
        d = limit;
        last += limit;
        result = 0;
    }
    else
        last = frameGameTime;
    delta = d * 10.0f;
    scaledDelta = delta * viewSnapshotZoom;
    accumulated += delta;
    return result;
}
