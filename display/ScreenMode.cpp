/// @file Screen start-up and screen modes: the window and DIB surfaces, the legal
/// flag combinations, and the change of mode that rebuilds the full-screen surfaces.
#include "display/Screen.h"

#include "core/ClientMain.h"
#include "core/ConfigInterface.h"
#include "core/exceptions.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "display/Renderer.h"
#include "core/trace.h"
#include "display/RasterTarget.h"
#include "display/ScreenState.h"
#include "display/Surface.h"
#include "display/palette.h"
#include "display/pointer.h"
#include "platform/window.h"

// Holds 0 while setScreenMode rebuilds the surfaces and while a DrawTargetSave redirects drawing,
// so code that tests a bit then sees no mode at all.
int screenModeFlags = 0;
int ddrawInstalled = 0;
int fourPage = 0;

Surface* windowSurf = nullptr;
Surface* dibSurf = nullptr;
Surface* primarySurf = nullptr;
Surface* secSurf = nullptr;
Surface* mapSurf = nullptr;
Surface* cldSurf = nullptr;
// drawSurf and presentSurf only point at surfaces held by the pointers above. Nothing is deleted
// through them, so whoever deletes a surface must also clear or reassign them.
Surface* drawSurf = nullptr;
Surface* presentSurf = nullptr;

// Null outside a draw lock once a mode is set. lockDrawSurface publishes the address and the
// outermost unlock withdraws it, so it must not be kept across locks.
uint8_t* screenBits = nullptr;
int screenPitch = 0;
int screenWidth = SCREEN_WIDTH;
int screenHeight = SCREEN_HEIGHT;
ScreenRect clipRect{0, 0, 0, 0};
ScreenRect screenRect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

namespace
{

/// The display memory the program reports; every surface lives in main memory.
constexpr int TOTAL_VIDEO_MEMORY = 8 << 20;
constexpr int FOUR_PAGE_MEMORY = 2097152;

// Takes precedence over mainWindow when not null. It is borrowed: shutdownScreen clears it without
// deleting the window.
PlatformWindow* explicitWindow = nullptr;

void deleteSurface(Surface*& s)
{
    // The surface is marked as not shown before it goes, and the caller's pointer becomes null, so
    // deleting twice through the same pointer does nothing.
    if (s)
        s->setShown(false);
    delete s;
    s = nullptr;
}

/// Full screen on the window, or EX_DDRAW_FAIL.
void startDirectDraw()
{
    // The exception passes out through setScreenMode, which by then has deleted the old mode's
    // surfaces and zeroed the flags; after a failure there is nothing to draw on until a mode is
    // set.
    PlatformWindow* window = screenWindow();
    if (!window || !window->canFullScreen() || !window->setFullScreen(true))
        throw EX_DDRAW_FAIL();
}

void setupFullScreen(int flags)
{
    startDirectDraw();
    ddrawInstalled = 1;
    trace(29, "screenDDTotalVidMem = %d\n", TOTAL_VIDEO_MEMORY);
    // 8 << 20 is 8388608, which is above 2097152, so every full-screen set-up turns this on.
    fourPage = TOTAL_VIDEO_MEMORY >= FOUR_PAGE_MEMORY;
    screenBits = nullptr;
    screenPitch = 0;
    if (flags & SM_FLIPPING)
    {
        primarySurf = new Surface(DT_FLIP_PRIMARY, SCREEN_WIDTH, SCREEN_HEIGHT);
        secSurf = primarySurf->getBackSurface();
    }
    // Relies on setScreenMode having nulled primarySurf. Without flipping it is still null here,
    // and the back surface is a separate off-screen one.
    if (!primarySurf)
    {
        primarySurf = new Surface(DT_PRIMARY, SCREEN_WIDTH, SCREEN_HEIGHT);
        secSurf = new Surface(DT_OFFSCREEN, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    // The new primary shows the start-up picture until the first frame replaces it.
    drawSplash(primarySurf->pixels(), primarySurf->pitch, SCREEN_WIDTH, SCREEN_HEIGHT);
    // The two layers exist only when drawing does not go to the DIB. Colour 255 in the map layer
    // lets the clouds show through when composeLayers copies it with the key.
    if ((flags & SM_PARALLAX) && !(flags & SM_BACK_BUFFER_DIB))
    {
        mapSurf = new Surface(DT_OFFSCREEN, SCREEN_WIDTH, SCREEN_HEIGHT);
        cldSurf = new Surface(DT_OFFSCREEN, SCREEN_WIDTH, SCREEN_HEIGHT);
        mapSurf->setTransparent(255);
    }
    // The DIB wins over parallax: with both bits set, drawing goes to dibSurf and no layers are
    // made. Otherwise parallax draws into the map layer, and the plain mode into the back surface.
    if (flags & SM_BACK_BUFFER_DIB)
        drawSurf = MX_ASSERT_TEXT(dibSurf, "dibSurf") ? dibSurf : nullptr;
    else if (!(flags & SM_PARALLAX))
        drawSurf = MX_ASSERT_TEXT(secSurf, "secSurf") ? secSurf : nullptr;
    else
        drawSurf = MX_ASSERT_TEXT(mapSurf, "mapSurf") ? mapSurf : nullptr;
    // With flipping, finished rectangles go to the back surface and appear at the next flip;
    // without it they go straight to the primary.
    presentSurf = (flags & SM_FLIPPING) ? secSurf : primarySurf;
    primarySurf->setShown(true);
}

void setupWindow()
{
    PlatformWindow* window = screenWindow();
    if (window)
    {
        if (window->isFullScreen())
            window->setFullScreen(false);
        int dw = 0, dh = 0;
        // True only when the desktop is exactly the size of the game screen and the window is a
        // real one.
        const bool exactDesktop =
            platformDesktopSize(dw, dh) && dw == SCREEN_WIDTH && dh == SCREEN_HEIGHT && !window->isNull();
        window->placeWindow(initWindowPos, exactDesktop);
    }
    screenBits = nullptr;
    screenPitch = SCREEN_WIDTH;
    drawSurf = MX_ASSERT_TEXT(dibSurf, "dibSurf") ? dibSurf : nullptr;
    presentSurf = windowSurf;
    if (windowSurf)
        windowSurf->setShown(true);
}

// Gets the flags after any fallback, so the configuration records the mode in force and not the
// one asked for.
void writeModeKeys(int flags)
{
    const struct
    {
        const char* key;
        int bit;
    } keys[] = {{"global.ddFullScreen", SM_DIRECT_DRAW},
                {"global.ddBackBufferDib", SM_BACK_BUFFER_DIB},
                {"global.ddFlipping", SM_FLIPPING},
                {"global.ddParallax", SM_PARALLAX},
                {"global.ddSoftwareMouse", SM_SOFTWARE_MOUSE}};
    for (const auto& k : keys)
        setConfigString(k.key, (flags & k.bit) ? "1" : "0");
    setConfigString("global.ddFourPage", fourPage ? "1" : "0");
    trace(29, "screenDDFourPage == %s\n", fourPage ? "true" : "false");
}

} // namespace

bool screenModeIsSet()
{
    return screen_detail::screenModeSet != 0;
}

PlatformWindow* screenWindow()
{
    return explicitWindow ? explicitWindow : mainWindow;
}

void initScreen(PlatformWindow* window)
{
    explicitWindow = window;
    // presentSurf must not keep pointing at the window surface about to be deleted.
    if (presentSurf == windowSurf)
        presentSurf = nullptr;
    delete windowSurf;
    windowSurf = new Surface(DT_WINDOW, SCREEN_WIDTH, SCREEN_HEIGHT);
    resetPalettes();
    PlatformWindow* shown = screenWindow();
    // Records only that full screen is possible; checkScreenMode refuses SM_DIRECT_DRAW while this
    // is 0.
    ddrawInstalled = shown && shown->canFullScreen() ? 1 : 0;
}

void initDibSection()
{
    // A second start-up in one process (tests) replaces the drawing buffer: nothing may
    // keep drawing into or showing the old one, and the mode must be set again.
    if (dibSurf)
    {
        if (drawSurf == dibSurf || presentSurf == dibSurf)
            drawSurf = presentSurf = nullptr;
        // With both at 0, the next setScreenMode does not take its early return for an unchanged
        // mode, and does not try to clear a screen that has lost its surfaces.
        screenModeFlags = screen_detail::screenModeSet = 0;
    }
    delete dibSurf;
    dibSurf = new Surface(DT_DIB_SECTION, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!MX_ASSERT_TEXT(dibSurf, "dibSurf"))
        return;
    screenBits = dibSurf->pixels();
    screenPitch = SCREEN_WIDTH;
    screenWidth = SCREEN_WIDTH;
    screenHeight = SCREEN_HEIGHT;
    // The raster window takes the last column and row, not the size, hence the - 1.
    theRasterWindow = RasterWindow{screenBits, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 1, 1};
    // An empty clip: primitives that go through clipToTarget draw nothing until a real clip is
    // set.
    setClipRect(0, 0, 0, 0);
}

void shutdownScreen()
{
    for (Surface** s : {&mapSurf, &cldSurf, &secSurf, &primarySurf, &dibSurf, &windowSurf})
        deleteSurface(*s);
    drawSurf = presentSurf = nullptr;
    screenModeFlags = screen_detail::screenModeSet = ddrawInstalled = fourPage = 0;
    screenBits = nullptr;
    screenPitch = 0;
    screenWidth = SCREEN_WIDTH;
    screenHeight = SCREEN_HEIGHT;
    screen_detail::drawLockDepth = screen_detail::cloudLockDepth = screen_detail::presentBatchDepth = 0;
    screen_detail::redirected = false;
    theRasterWindow = RasterWindow{};
    // The last column and row of -1 match what setClipRect makes of the empty clip set below, so
    // pane and clip still agree.
    theRasterPane = RasterPane{&theRasterWindow, 0, 0, -1, -1};
    clipRect = ScreenRect{0, 0, 0, 0};
    explicitWindow = nullptr;
}

bool checkScreenMode(int flags)
{
    bool legal = true;
    // Refusing does not stop the checks, so each broken rule is traced. SM_FLIPPING alone gives
    // two messages: flipping without DirectDraw, and neither DirectDraw nor a DIB.
    auto refuse = [&legal](const char* why) {
        trace(29, "Illegal screen mode: %s\n", why);
        legal = false;
    };
    if ((flags & SM_DIRECT_DRAW) && !ddrawInstalled)
        refuse("DirectDraw without being installed");
    if ((flags & SM_FLIPPING) && !(flags & SM_DIRECT_DRAW))
        refuse("flipping without DirectDraw");
    if ((flags & SM_PARALLAX) && !(flags & SM_CLOUDS))
        refuse("parallax without clouds");
    if ((flags & SM_ANIMATING) && !(flags & SM_CLOUDS))
        refuse("animating without clouds");
    if (!(flags & (SM_DIRECT_DRAW | SM_BACK_BUFFER_DIB)))
        refuse("no DirectDraw and no DIB");
    return legal;
}

// Answers 1 when the mode is set or was already in force, and 0 when the flags are illegal, in
// which case the old mode and its surfaces stay.
int setScreenMode(int requested)
{
    // Open draw locks are dropped before any early return, so even an unchanged or refused request
    // ends them.
    if (drawSurf && drawSurf->isLocked())
        drawSurf->unlock();
    screen_detail::drawLockDepth = 0;
    int flags = requested | SM_FRAME_LOCK;
    if (flags == screenModeFlags)
        return 1;
    // The fallback replaces the whole request, other bits included. The comparison above used the
    // flags before this, so repeating such a request can rebuild the window mode.
    if ((requested & SM_DIRECT_DRAW) && !ddrawInstalled)
        flags = SM_WINDOW_FALLBACK;
    if (!checkScreenMode(flags))
        return 0;
    // Must come before the surfaces are deleted, as it draws and presents with the old mode.
    if (screen_detail::screenModeSet)
        clearScreen(0);
    showPointer(false);
    if (!(flags & SM_DIRECT_DRAW))
        flags &= ~SM_SOFTWARE_MOUSE;

    // The DIB and window surfaces are not in this list; they outlive a change of mode and are
    // reused by the new one.
    for (Surface** s : {&mapSurf, &cldSurf, &secSurf, &primarySurf})
        deleteSurface(*s);
    screen_detail::drawLockDepth = screen_detail::cloudLockDepth = 0;
    drawSurf = presentSurf = nullptr;
    if (windowSurf)
        windowSurf->setShown(false);
    // With no flags and the window surface not shown, shownSurface answers null, so a flush during
    // the rebuild sends nothing.
    screenModeFlags = 0;
    screenRect = ScreenRect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    copyCurrentToWorkingPalette();

    if (flags & SM_DIRECT_DRAW)
        setupFullScreen(flags);
    else
        setupWindow();

    MX_ASSERT_TEXT(drawSurf, "drawSurf");
    // Stored only after the set-up has returned, so an exception from it leaves the flags at 0.
    screenModeFlags = flags;
    writeModeKeys(flags);

    setPalette(0, 256, nullptr, 1);
    resetPointer(true);
    resetPointerShow();
    invalidateAll();
    MX_ASSERT_TEXT(drawSurf, "drawSurf");
    // Until the first mode gets this far, fillScreenRectAndPresent returns without drawing.
    screen_detail::screenModeSet = 1;
    return 1;
}

void restoreSurfaces()
{
    if (!(screenModeFlags & SM_DIRECT_DRAW))
        return;
    for (Surface* s : {windowSurf, dibSurf, primarySurf, mapSurf, cldSurf})
        if (s)
            s->restore();
}

void flipToGDI() {}
