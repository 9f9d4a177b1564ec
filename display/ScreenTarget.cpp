/// @file The drawing target: nested locks of the drawing and cloud surfaces, the clip
/// rectangle kept in step with the raster pane, and the redirection into testBuffer.
#include "core/mxassert.h"
#include "display/RasterTarget.h"
#include "display/ScreenState.h"
#include "display/Surface.h"
#include "display/VFXDraw.h"

#include <algorithm>

namespace screen_detail
{
int screenModeSet = 0;
int drawLockDepth = 0;
int cloudLockDepth = 0;
int presentBatchDepth = 0;
bool redirected = false;
} // namespace screen_detail

using namespace screen_detail;

namespace
{

RasterWindow testBufferWindow{testBuffer, TEST_BUFFER_WIDTH - 1, TEST_BUFFER_HEIGHT - 1, 1, 1};

// Null bits withdraw the target: the pitch becomes 0 and the raster window ends at -1, which is
// empty. Otherwise the last column is taken from the pitch, so 640 gives 639.
void publish(uint8_t* bits, int pitch, int height)
{
    screenBits = bits;
    screenPitch = bits ? pitch : 0;
    theRasterWindow = RasterWindow{bits, bits ? pitch - 1 : -1, bits ? height - 1 : -1, 1, 1};
}

bool cloudModeAllowed()
{
    return MX_ASSERT_TEXT((screenModeFlags & SM_DIRECT_DRAW) && (screenModeFlags & SM_PARALLAX) &&
                              !(screenModeFlags & SM_BACK_BUFFER_DIB),
                          "(screenModeFlags & SM_DIRECT_DRAW) && ( screenModeFlags & SM_PARALLAX) && "
                          "!(screenModeFlags & SM_BACK_BUFFER_DIB)");
}

} // namespace

// Only the outermost lock publishes the pixels; inner ones just count. When there is no surface
// the depth stays 0, and the matching unlock then does nothing.
void lockDrawSurface()
{
    if (drawLockDepth == 0)
    {
        if (!MX_ASSERT_TEXT(drawSurf, "drawSurf"))
            return;
        publish(drawSurf->lock(), drawSurf->pitch, drawSurf->height);
    }
    ++drawLockDepth;
}

void unlockDrawSurface()
{
    if (drawLockDepth <= 0)
        return;
    if (--drawLockDepth == 0 && drawSurf)
    {
        drawSurf->unlock();
        // From here the primitives that use clipToTarget draw nothing, because it answers false
        // for null bits.
        publish(nullptr, 0, 0);
    }
}

int drawSurfaceLockDepth()
{
    return drawLockDepth;
}

// Switches drawSurf to the clouds but locks no pixels. lockDrawSurface must follow, and from depth
// 0, since a nested call would not publish the new surface.
void lockCloudSurface()
{
    if (!cloudModeAllowed())
        return;
    if (cloudLockDepth++ == 0 && MX_ASSERT_TEXT(cldSurf, "cldSurf"))
        drawSurf = cldSurf;
}

void unlockCloudSurface()
{
    if (cloudLockDepth <= 0 || !cloudModeAllowed())
        return;
    if (--cloudLockDepth == 0)
    {
        if (drawSurf && drawSurf->isLocked())
            drawSurf->unlock();
        // The map layer is the drawing surface setupFullScreen chooses in this mode, so drawing
        // returns there.
        if (MX_ASSERT_TEXT(mapSurf, "mapSurf"))
            drawSurf = mapSurf;
        publish(nullptr, 0, 0);
    }
}

void setClipRect(int left, int top, int right, int bottom)
{
    clipRect = ScreenRect{left, top, right, bottom};
    theRasterPane.x0 = left;
    theRasterPane.y0 = top;
    // The clip excludes its right and bottom edges while the pane includes its last column and
    // row: a right edge of 640 becomes 639, and an empty clip at 0 becomes -1.
    theRasterPane.x1 = right - 1;
    theRasterPane.y1 = bottom - 1;
}

ClipSaver::ClipSaver(const ScreenRect& rect, bool intersect) : saved_(clipRect)
{
    ScreenRect r = rect;
    // Without intersect the new clip may be larger than the old one. With it the result can be
    // empty or even inverted, which clipToTarget refuses.
    if (intersect)
    {
        r.left = std::max(r.left, clipRect.left);
        r.top = std::max(r.top, clipRect.top);
        r.right = std::min(r.right, clipRect.right);
        r.bottom = std::min(r.bottom, clipRect.bottom);
    }
    setClipRect(r.left, r.top, r.right, r.bottom);
}

ClipSaver::~ClipSaver()
{
    setClipRect(saved_.left, saved_.top, saved_.right, saved_.bottom);
}

void DrawTargetSave::redirectToTestBuffer()
{
    std::fill(testBuffer, testBuffer + TEST_BUFFER_SIZE, uint8_t(255));
    // Everything is saved before anything changes. There is room for one state only, so a second
    // call before restore would save the test buffer as the target to return to.
    window_ = theRasterWindow;
    pane_ = theRasterPane;
    clip_ = clipRect;
    flags_ = screenModeFlags;
    bits_ = screenBits;
    width_ = screenWidth;
    pitch_ = screenPitch;
    height_ = screenHeight;
    active_ = true;
    theRasterPane.window = &testBufferWindow;
    setClipRect(0, 0, TEST_BUFFER_WIDTH, TEST_BUFFER_HEIGHT);
    // This also drops SM_FRAME_LOCK; the redirected flag is what keeps fillRect writing into
    // memory. No outermost draw lock may begin or end before restore, because publish would
    // replace screenBits.
    screenModeFlags = 0;
    screenBits = testBuffer;
    screenWidth = screenPitch = TEST_BUFFER_WIDTH;
    screenHeight = TEST_BUFFER_HEIGHT;
    redirected = true;
}

void DrawTargetSave::restore()
{
    if (!active_)
        return;
    theRasterWindow = window_;
    // The saved pane brings back its window pointer and its bounds together, so clipRect can be
    // assigned directly without setClipRect.
    theRasterPane = pane_;
    clipRect = clip_;
    screenModeFlags = flags_;
    screenBits = bits_;
    screenWidth = width_;
    screenPitch = pitch_;
    screenHeight = height_;
    active_ = false;
    redirected = false;
}
