/// @file The one 640 x 480 8-bit display: screen modes and their surfaces, the
/// drawing target that everything draws into, presentation of finished rectangles,
/// scrolling, and the clipped screen primitives.
#pragma once

#include "display/Raster.h"

#include <cstdint>

class PlatformWindow;
class Surface;

inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;

/// Screen mode flags (screenModeFlags).
enum : int
{
    SM_DIRECT_DRAW = 0x01,     ///< exclusive full screen
    SM_BACK_BUFFER_DIB = 0x02, ///< the DIB section is the back buffer
    SM_FLIPPING = 0x04,        ///< primary with one attached back buffer, shown by flipping
    SM_CLOUDS = 0x08,          ///< the cloud layer is shown
    SM_PARALLAX = 0x10,        ///< the board is drawn into mapSurf, composed over cldSurf
    SM_ANIMATING = 0x20,       ///< the cloud layer is animated
    SM_SOFTWARE_MOUSE = 0x40,  ///< the renderer draws the pointer
    SM_FRAME_LOCK = 0x80,      ///< the drawing surface stays locked for a whole frame
};

/// The window mode the program falls back to: DIB back buffer with clouds.
inline constexpr int SM_WINDOW_FALLBACK = SM_BACK_BUFFER_DIB | SM_CLOUDS;

/// left, top, right, bottom; right and bottom exclusive.
struct ScreenRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// The current mode; 0 before the first mode and while drawing goes to the test buffer.
extern int screenModeFlags;
/// Whether a mode has been set since start-up.
bool screenModeIsSet();
/// Whether full screen is possible at all (a display exists).
extern int ddrawInstalled;
/// Whether the display memory could hold four pages (written as "global.ddFourPage").
extern int fourPage;

/// The surfaces; null when the mode does not use them.
extern Surface* windowSurf;
extern Surface* dibSurf;
extern Surface* primarySurf;
extern Surface* secSurf;
extern Surface* mapSurf;
extern Surface* cldSurf;
extern Surface* drawSurf;
extern Surface* presentSurf;

/// The drawing target: pixels while drawSurf is locked (else null), pitch and size.
extern uint8_t* screenBits;
extern int screenPitch;
extern int screenWidth;
extern int screenHeight;
extern ScreenRect clipRect;
extern ScreenRect screenRect;

// Start-up, in this order, before any mode is set.

/// Makes the window surface and the logical palette. The display is window (null:
/// the main window, looked up at each present so that a closed window is never used).
void initScreen(PlatformWindow* window = nullptr);
/// Makes the DIB section and points the drawing target at it.
void initDibSection();
/// Deletes every surface and forgets the mode (the end of the program, tests).
void shutdownScreen();

/// The window the display presents to, or null.
PlatformWindow* screenWindow();

// Mode.

/// Whether the flags are legal; each violation is traced.
bool checkScreenMode(int flags);
/// 1 on success or when nothing changes, 0 for illegal flags (the mode stays). May
/// throw EX_DDRAW_FAIL when full screen cannot be entered.
int setScreenMode(int requested);
void restoreSurfaces();
void flipToGDI();

// Drawing target.

void lockDrawSurface();
void unlockDrawSurface();
int drawSurfaceLockDepth();
void lockCloudSurface();
void unlockCloudSurface();
void setClipRect(int left, int top, int right, int bottom);

/// Sets the clip for its lifetime, optionally intersected with the current one, and
/// puts the previous clip back at the end.
class ClipSaver
{
public:
    ClipSaver(const ScreenRect& rect, bool intersect);
    ~ClipSaver();
    ClipSaver(const ClipSaver&) = delete;
    ClipSaver& operator=(const ClipSaver&) = delete;

private:
    ScreenRect saved_;
};

/// The drawing context saved while drawing is redirected into testBuffer (200 x 200).
class DrawTargetSave
{
public:
    /// Fills testBuffer with 255 and makes it the drawing target (flags read 0).
    void redirectToTestBuffer();
    /// Puts the saved context back.
    void restore();

private:
    RasterWindow window_;
    RasterPane pane_;
    ScreenRect clip_;
    int flags_ = 0;
    uint8_t* bits_ = nullptr;
    int width_ = 0, pitch_ = 0, height_ = 0;
    bool active_ = false;
};

// Presenting.

void presentRect(int left, int top, int right, int bottom);
void presentScreen();
/// Brackets a batch of presentRect calls; the display is updated once at the end.
void lockBackBuffer();
void unlockBackBuffer();
void flipScreen();
void presentBuffer(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop, int srcRight,
                   int srcBottom);
void waitForVerticalBlank();
void fillScreenRectAndPresent(int left, int top, int right, int bottom, int colour);
void clearScreen(int colour);
/// The view moved by (dx, dy): the rectangle's contents move by (-dx, -dy).
void scrollScreenRect(int x, int y, int w, int h, int dx, int dy);
void scrollCloudRect(int x, int y, int w, int h, int dx, int dy);
/// Sends the whole shown picture to the display again (a palette change).
void representScreen();

// Primitives in screen pixels, clipped to clipRect; those that take no lock expect the
// drawing surface to be locked.

void screenBltFromBuffer(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop, int srcRight,
                         int srcBottom);
void screenBltFromBufferWithClear(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop,
                                  int srcRight, int srcBottom);
void fillRect(int left, int top, int right, int bottom, int colour);
void fillRectStippled(int left, int top, int right, int bottom, int colour);
void setPixel(int x, int y, int colour);
void drawRectOutline(int left, int top, int right, int bottom, int colour);
void drawScreenRectOutline(int left, int top, int right, int bottom, int colour);
void drawScreenLine(int x0, int y0, int x1, int y1, int colour);
