/// @file The game clock: `now` (never stops) and `gameTime` (stops while paused, held
/// back by the network lag offset), frame times taken once per main-loop pass, and the
/// step timer of effects and animations.
#pragma once

#include <cstdint>

/// Calibrates the clock on a whole wall-clock second; once at start-up. The base
/// tick is the tick at which the next calendar second begins, found from the
/// milliseconds of the calendar clock read beside the tick: no wait for the second
/// to turn.
void initFullTime();
/// The tick that now() counts from (tests and diagnostics).
uint64_t clockBaseTick();

/// Seconds since 1996-12-31 00:00 UTC, to the millisecond, pauses included.
double now();

/// Game seconds: pauses excluded, minus the lag offset; the pause start while paused.
double gameTime();

/// The clock read now as whole seconds and milliseconds since its epoch, without
/// pauses; with subtractOffset the lag offset (clockOffsetMs) is taken off first, which
/// is how a client's game clock follows the game server's.
void readClock(uint32_t& seconds, uint32_t& milliseconds, int subtractOffset);

bool isPaused();
int pauseClock();  ///< answers the new depth
int resumeClock(); ///< answers the new depth (0 when it was not paused)
void resetPausedTime();
/// The accumulated pause time in seconds, read and restored across a reconnection.
double getPausedTime();
void setPausedTime(double seconds);

/// Once per main-loop pass: the frame's now and game time, delta and counter.
void updateFrameClock();

void sleepMs(int ms);

/// Nanoseconds of the monotonic clock, for frame deadlines (the game clock keeps its
/// millisecond ticks).
uint64_t monotonicNs();
/// Sleeps until monotonicNs() reads at least deadline.
void sleepUntilNs(uint64_t deadline);

/// Milliseconds subtracted from the game time only (set by the lag code).
extern int clockOffsetMs;

// Frame values, written only by updateFrameClock.
extern double frameNow;
extern double frameGameTime;
extern double prevFrameGameTime;
extern double frameDelta;
extern int frameCount;

/// The zoom factor of the view snapshot that the main loop copies each frame.
extern float viewSnapshotZoom;

/// A game-clock step timer in tenths of a second.
struct StepTimer
{
    double last = 0.0;
    double accumulated = 0.0;
    float delta = 0.0f;       ///< tenths of a second since the last update
    float scaledDelta = 0.0f; ///< delta times the view zoom

    void reset();
    void update();
    /// Advances at most maximum tenths; answers 0 when the timer fell behind.
    int updateClamped(float maximum);
};

/// Replaces the millisecond tick source and the calendar-seconds source (tests).
/// Null restores the real ones.
void setClockSources(uint64_t (*ticksMs)(), int64_t (*wallSeconds)());

/// Replaces the calendar-milliseconds source that initFullTime reads (tests); null
/// restores the real one.
void setWallMsSource(int64_t (*wallMs)());

/// Replaces what sleepMs does (tests pair it with a tick source); null restores it.
void setSleepSource(void (*sleeper)(int ms));

/// Replaces the frame-deadline clock and its absolute sleep (tests); null restores
/// the real ones.
void setPacingSources(uint64_t (*nowNs)(), void (*sleepUntil)(uint64_t deadline));

/// Calibrates without waiting for the second to turn (tests).
void calibrateClockNow();
