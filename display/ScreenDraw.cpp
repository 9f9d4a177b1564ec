/// @file The screen primitives: copies of memory pictures, fills, stipples, pixels and
/// outlines, all in screen pixels within the clip rectangle, and the outline of a board
/// rectangle as a debugging aid.
#include "display/Renderer.h"
#include "display/ScreenState.h"
#include "display/Surface.h"
#include "display/VFXDraw.h"
#include "display/palette.h"
#include "world/BoardCoord.h"

#include <algorithm>
#include <cstring>

using namespace screen_detail;

namespace
{

/// The rectangle within the clip and the drawing target; false when empty or when
/// nothing is locked.
bool clipToTarget(int& left, int& top, int& right, int& bottom)
{
    left = std::max({left, clipRect.left, 0});
    top = std::max({top, clipRect.top, 0});
    right = std::min({right, clipRect.right, screenWidth});
    bottom = std::min({bottom, clipRect.bottom, screenHeight});
    return screenBits && left < right && top < bottom;
}

/// Fills go straight into the pixels when the frame keeps the surface locked, while
/// drawing is redirected, and before any surface exists.
bool fillsByMemory()
{
    return (screenModeFlags & SM_FRAME_LOCK) || redirected || !drawSurf;
}

} // namespace

void screenBltFromBuffer(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop, int srcRight,
                         int srcBottom)
{
    if (drawSurf)
        drawSurf->bltFromBuffer(dstX, dstY, buffer, pitch, srcLeft, srcTop, srcRight, srcBottom);
}

void screenBltFromBufferWithClear(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop,
                                  int srcRight, int srcBottom)
{
    if (drawSurf)
        drawSurf->bltFromBufferWithClear(dstX, dstY, buffer, pitch, srcLeft, srcTop, srcRight, srcBottom);
}

void fillRect(int left, int top, int right, int bottom, int colour)
{
    if (!fillsByMemory())
    {
        // The surface is filled as a whole object, which it may not be while locked.
        const ScreenRect c = clipRect;
        left = std::max(left, c.left);
        top = std::max(top, c.top);
        right = std::min(right, c.right);
        bottom = std::min(bottom, c.bottom);
        if (left >= right || top >= bottom)
            return;
        const bool locked = drawLockDepth > 0;
        if (locked)
            unlockDrawSurface();
        drawSurf->fillBlt(left, top, right, bottom, colour, 0);
        if (locked)
            lockDrawSurface();
        return;
    }
    if (!clipToTarget(left, top, right, bottom))
        return;
    for (int y = top; y < bottom; ++y)
        std::memset(screenBits + size_t(y) * screenPitch + left, colour & 0xFF, size_t(right - left));
}

void fillRectStippled(int left, int top, int right, int bottom, int colour)
{
    if (!clipToTarget(left, top, right, bottom))
        return;
    for (int y = top; y < bottom; ++y)
    {
        uint8_t* row = screenBits + size_t(y) * screenPitch;
        for (int x = left + ((left + y + 1) & 1); x < right; x += 2)
            row[x] = uint8_t(colour);
    }
}

void setPixel(int x, int y, int colour)
{
    int right = x + 1, bottom = y + 1;
    if (clipToTarget(x, y, right, bottom))
        screenBits[size_t(y) * screenPitch + x] = uint8_t(colour);
}

void drawRectOutline(int left, int top, int right, int bottom, int colour)
{
    drawLine(left, top, right - 1, top, colour);
    drawLine(left, bottom - 1, right - 1, bottom - 1, colour);
    drawLine(left, top, left, bottom - 1, colour);
    drawLine(right - 1, top, right - 1, bottom - 1, colour);
}

void drawScreenRectOutline(int left, int top, int right, int bottom, int colour)
{
    ClipSaver clip(screenRect, false);
    lockDrawSurface();
    drawRectOutline(left, top, right, bottom, colour);
    unlockDrawSurface();
}

void drawScreenLine(int x0, int y0, int x1, int y1, int colour)
{
    ClipSaver clip(screenRect, false);
    lockDrawSurface();
    drawLine(x0, y0, x1, y1, colour);
    unlockDrawSurface();
}

void BoardRect::toScreenRect() const
{
    ScreenPos a, b;
    a.fromBoard(x0, y0);
    b.fromBoard(x1, y1);
    drawScreenRectOutline(a.x, a.y, b.x, b.y, colorWhite);
    presentScreen();
}
