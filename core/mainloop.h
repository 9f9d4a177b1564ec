/// @file The main loop: one pass per frame, the frame pacing, the message pump and
/// the main thread's priority.
#pragma once

#include <cstdint>

/// Thrown by pumpMessages when the quit message turns up during start-up; the entry
/// catches it and ends with the code.
struct QuitMessage
{
    int code;
};

/// Seconds between drawn frames: 1 / "maxFPS", 0 for no wait (option interpreter).
extern double frameInterval;
/// Option variables read by the loop.
extern int highPriorityValue; ///< "highPriorityValue": priority level while active
extern int sleepPerLoop;      ///< "sleepPerLoop": milliseconds slept after every pass
extern int inputLineOff;      ///< "inputLineOff": toggle the chat input line once
extern int validateGrid;      ///< "validateGrid": check the sid grid every frame

/// Clock time of the last receive pump and of the last drawn frame.
extern double lastReceivePump;
extern double lastFrameTime;

/// The view of the last drawn frame: a copy of the renderer's 64-byte view block.
extern unsigned char viewSnapshot[64];

/// Dispatches every waiting message; the quit message throws QuitMessage.
void pumpMessages();

/// Main thread priority: 0 normal, 1 above normal, 2 time critical.
void setMainThreadPriority(int level);
int getMainThreadPriority();

/// Frame deadlines on the monotonic clock: each one exactly one period after the
/// last, so that the frame rate is the one asked for however late each wake-up is.
class FramePacer
{
public:
    /// Sleeps until the next deadline and moves it on by the period. The first frame,
    /// a new period, or a frame late by a whole period or more starts the deadlines
    /// again from now without waiting (no burst of frames to catch up). A period of
    /// 0 or less never waits.
    void wait(int64_t periodNs);
    /// Forgets the deadline: the next wait starts the deadlines again.
    void reset() { next_ = 0; }
    /// The deadline of the next frame (monotonic nanoseconds), 0 when none is set.
    uint64_t nextDeadline() const { return next_; }

private:
    uint64_t next_ = 0;
    int64_t period_ = 0;
};

/// The main loop's pacer, waiting frameInterval between frames.
extern FramePacer framePacer;

/// frameInterval in nanoseconds, rounded (0 for no wait).
int64_t framePeriodNs();

/// The frame step: pacing, the renderer's frame, overlays and presentation.
void paceAndDrawFrame();

/// Called at the start of every pass with the pass number from 1 (tests stop the
/// loop through it, tools may sample frames); null when unused.
extern void (*mainLoopPassHook)(int pass);

/// One pass of the loop. Answers false when the quit message ended the loop, with its
/// code in exitCode.
bool mainLoopPass(int& exitCode);

/// Runs passes until the quit message; answers its code.
int runMainLoop();
