/// @file The main loop and its frame pacing.
#include "core/mainloop.h"

#include "ai/ai.h"
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/pending.h"
#include "display/Screen.h"
#include "display/screenShot.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/lag.h"
#include "net/mxtrans.h"
#include "pieces/battleEnd.h"
#include "platform/system.h"
#include "ui/Gump.h"
#include "ui/cursor.h"
#include "ui/minimap.h"
#include "units/guide.h"
#include "units/nugget.h"
#include "world/SquidHash.h"
#include "world/graph.h"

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

constexpr double kReceiveInterval = 0.2;
constexpr int kNoGraph = 254;
/// The last stretch of a frame wait is watched, not slept: sleeping is only accurate
/// to about a millisecond.
constexpr double kSpinSeconds = 0.0015;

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
    Bridge::tick();
    updateMusic();
    updateCursor();
    updateMinimap();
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

void waitForFrameTime(double since, double interval)
{
    if (interval <= 0.0)
        return;
    double target = since + interval;
    for (;;)
    {
        double t = now();
        // A clock that reads before the last frame was reset or moved: do not wait
        // for it to come back.
        if (t < since || t >= target)
            return;
        double remaining = target - t;
        if (remaining > kSpinSeconds)
            sleepMs(static_cast<int>((remaining - kSpinSeconds) * 1000.0));
        else
            platformYield();
    }
}

void paceAndDrawFrame()
{
    if (!windowActive && (screenModeFlags & 1))
        clearCloudDirtyRects();
    else
    {
        if (!isPaused())
            waitForFrameTime(lastFrameTime, frameInterval);
        lastFrameTime = now();
        renderFrame();
        if (frameCaptureOn)
            captureFrame();
        drawGraphOverlay();
        drawSidGridOverlay();
        drawSpotOverlay();
        drawPositionOverlay();
        rendererPresent();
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
    if (sincePump > kReceiveInterval || sincePump < 0.0)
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
    enableGraphs(kNoGraph);
    applyMyPendingReward();
    return true;
}

int runMainLoop()
{
    int exitCode = 0;
    passNumber = 0;
    while (mainLoopPass(exitCode))
    {
    }
    return exitCode;
}
