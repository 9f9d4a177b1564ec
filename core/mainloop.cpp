/// @file The main loop and its frame pacing.
#include "core/mainloop.h"

#include "ai/ai.h"
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/InputEvent.h"
#include "core/Kernel.h"
#include "core/battleLogin.h"
#include "core/crashState.h"
#include "core/debugOverlays.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/effects.h"
#include "display/music.h"
#include "display/sound.h"
#include "display/soundAmbient.h"
#include "world/bridge.h"
#include "core/trace.h"
#include "display/Screen.h"
#include "display/screenShot.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/monitor.h"
#include "net/lag.h"
#include "net/mxtrans.h"
#include "pieces/battleEnd.h"
#include "platform/system.h"
#include "ui/Gump.h"
#include "ui/cursor.h"
#include "ui/look.h"
#include "ui/minimap.h"
#include "units/guide.h"
#include "units/nugget.h"
#include "world/SquidHash.h"
#include "world/graph.h"

#include <cmath>
#include <cstring>

double frameInterval = 1.0 / 75.0;
int highPriorityValue = 0;
int sleepPerLoop = 0;
int inputLineOff = 0;
int validateGrid = 0;
double lastReceivePump = 0.0;
double lastFrameTime = 0.0;
unsigned char viewSnapshot[64];
void (*mainLoopPassHook)(int pass) = nullptr;

namespace
{

int passNumber = 0;

constexpr double RECEIVE_INTERVAL = 0.2;
constexpr int FRAME_RATE_TRACE_LEVEL = 30;
constexpr uint64_t FRAME_RATE_WINDOW_NS = 1'000'000'000;

uint64_t rateSinceNs = 0; ///< start of the frame-rate window, 0 before the first frame
int rateFrames = 0;

/// At trace level 30: when the first frame was presented (seconds of the monotonic
/// clock, comparable with a start time taken outside), then the frames presented in
/// every second. Measurements of the running program read these lines.
void countPresentedFrame()
{
    if (traceLevel < FRAME_RATE_TRACE_LEVEL)
        return;
    const uint64_t t = platformMonotonicNs();
    if (rateSinceNs == 0)
    {
        trace(FRAME_RATE_TRACE_LEVEL, "first frame presented at %.4f s\n", static_cast<double>(t) / 1e9);
        rateSinceNs = t;
        rateFrames = 0;
        return;
    }
    ++rateFrames;
    if (t - rateSinceNs >= FRAME_RATE_WINDOW_NS)
    {
        trace(FRAME_RATE_TRACE_LEVEL, "frames presented: %d in %.4f s\n", rateFrames,
              static_cast<double>(t - rateSinceNs) / 1e9);
        rateSinceNs = t;
        rateFrames = 0;
    }
}

/// Dispatches waiting messages; false when the quit message came, with its code.
bool dispatchMessages(int& exitCode)
{
    WindowMessage msg;
    while (peekWindowMessage(msg))
    {
        if (msg.message == WM_QUIT)
        {
            exitCode = static_cast<int>(msg.wParam);
            return false;
        }
        windowProc(msg.message, msg.wParam, msg.lParam);
    }
    return true;
}

/// The per-frame game work while no modal movie plays.
void gameFrame()
{
    saveOptionsIfChanged();
    keepAliveTick();
    soundFrameUpdate();
    loginWait(0);
    ambientSoundTimer();
    updateWind();
    updateLook();
    Bridge::tick();
    updateMusic();
    updateCursor();
    updateMinimap();
    monitorTick();
    flushGumpKillList();
    idleGumps();
    if (validateGrid)
        validateSidGrid();
    runComputerPlayers();
    runProcesses();
    updateGeysers();
    stateFileTick();
    checkBattleEnd();
}

} // namespace

void pumpMessages()
{
    int code = 0;
    if (!dispatchMessages(code))
        throw QuitMessage{code};
}

void setMainThreadPriority(int level)
{
    platformSetThreadPriority(level == 1 || level == 2 ? level : 0);
}

int getMainThreadPriority()
{
    return platformGetThreadPriority();
}

FramePacer framePacer;

int64_t framePeriodNs()
{
    return frameInterval > 0.0 ? static_cast<int64_t>(std::llround(frameInterval * 1e9)) : 0;
}

void FramePacer::wait(int64_t periodNs)
{
    if (periodNs <= 0)
    {
        next_ = 0;
        return;
    }
    uint64_t t = monotonicNs();
    uint64_t period = static_cast<uint64_t>(periodNs);
    if (next_ == 0 || periodNs != period_ || t >= next_ + period)
    {
        period_ = periodNs;
        next_ = t + period;
        return;
    }
    // A frame a little late keeps its deadline, so the next one comes sooner and the
    // rate holds on average.
    if (t < next_)
        sleepUntilNs(next_);
    next_ += period;
}

void paceAndDrawFrame()
{
    // Every pass waits for its frame, drawn or not and paused or not: nothing spins.
    framePacer.wait(framePeriodNs());
    if (!windowActive && (screenModeFlags & 1))
        clearCloudDirtyRects();
    else
    {
        lastFrameTime = now();
        renderFrame();
        if (frameCaptureOn)
            captureFrame();
        drawGraphOverlay();
        drawSidGridOverlay();
        drawSpotOverlay();
        drawPositionOverlay();
        rendererPresent();
        countPresentedFrame();
    }
    if (const void* view = rendererViewBlock())
        std::memcpy(viewSnapshot, view, sizeof viewSnapshot);
}

bool mainLoopPass(int& exitCode)
{
    if (mainLoopPassHook)
        mainLoopPassHook(++passNumber);

    int wanted = windowActive && !inMetamapMode ? highPriorityValue : 0;
    if (getMainThreadPriority() != wanted)
        setMainThreadPriority(wanted);

    updateFrameClock();
    updateState();
    countPlayingSounds();
    flushTransceivers();
    updateLag();
    double sincePump = frameNow - lastReceivePump;
    if (sincePump > RECEIVE_INTERVAL || sincePump < 0.0)
    {
        pumpTransceivers();
        lastReceivePump = frameNow;
    }

    if (!dispatchMessages(exitCode))
        return false;

    updateGuide();
    if (processInput() == 1)
    {
        setScreenMode(10);
        sendWindowMessage(WM_CLOSE, 0, 0);
        return true;
    }

    if (modalCount > 0)
        idleGumps();
    else
        gameFrame();

    paceAndDrawFrame();

    if (inputLineOff)
    {
        toggleChatInput();
        inputLineOff = 0;
    }
    // The pointer code refreshes the pointer image itself every frame, so no pointer
    // move is faked here to make the window send pointer messages again.
    if (sleepPerLoop > 0)
        sleepMs(sleepPerLoop);
    enableGraphs(NO_GRAPH);
    applyMyPendingReward();
    return true;
}

int runMainLoop()
{
    int exitCode = 0;
    passNumber = 0;
    rateSinceNs = 0;
    while (mainLoopPass(exitCode))
    {
    }
    return exitCode;
}
