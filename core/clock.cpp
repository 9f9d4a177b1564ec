/// @file The game clock on a 64-bit millisecond count.
#include "core/clock.h"

#include "platform/system.h"

namespace
{

constexpr int64_t kEpochOffset = 851990400; ///< 1996-12-31 00:00:00 UTC as Unix time

uint64_t (*tickSource)() = platformTicksMs;
int64_t (*wallSource)() = platformWallSeconds;
void (*sleepSource)(int) = platformSleepMs;

uint64_t baseTick = 0;
int64_t baseSeconds = 0;

int pauseDepth = 0;
double pauseStart = 0.0;
double accumulatedPause = 0.0;

/// Milliseconds on the calibrated clock. Kept in 64 bits, so it never wraps.
int64_t readClockMs(bool withLag)
{
    int64_t ms = baseSeconds * 1000 + static_cast<int64_t>(tickSource() - baseTick);
    if (withLag)
        ms -= lagOffsetMs;
    return ms;
}

double msToSeconds(int64_t ms)
{
    int64_t seconds = ms / 1000;
    int64_t remainder = ms % 1000;
    return static_cast<double>(seconds) + static_cast<double>(remainder) * 0.001;
}

} // namespace

int lagOffsetMs = 0;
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

void setSleepSource(void (*sleeper)(int ms))
{
    sleepSource = sleeper ? sleeper : platformSleepMs;
}

void calibrateClockNow()
{
    baseTick = tickSource();
    baseSeconds = wallSource() - kEpochOffset;
    updateFrameClock();
}

void initFullTime()
{
    int priority = platformGetThreadPriority();
    platformSetThreadPriority(2);
    // Wait for the calendar second to turn, so that the base tick lies on a whole second.
    if (wallSource == platformWallSeconds)
    {
        int64_t start = platformWallMs() / 1000;
        while (platformWallMs() / 1000 == start)
            platformSleepMs(1);
    }
    calibrateClockNow();
    platformSetThreadPriority(priority);
}

double now()
{
    return msToSeconds(readClockMs(false));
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
