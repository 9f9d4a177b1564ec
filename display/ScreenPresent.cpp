/// @file Presentation: finished rectangles copied to the surface the display shows
/// (composing the map layer over the cloud layer where the mode has them), flips,
/// whole-screen fills, scrolling by moving pixels, and the flush to the window.
#include "display/Screen.h"
#include "ui/Gump.h"
#include "display/ScreenState.h"
#include "display/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace screen_detail;

namespace
{

constexpr int COPY_FLAGS = DDBLT_WAIT | DDBLT_ASYNC;
// With the key flag, source pixels of the surface's transparent colour are left out of the copy.
constexpr int KEYED_COPY_FLAGS = DDBLT_WAIT | DDBLT_ASYNC | DDBLT_KEYSRC;

// The same condition under which setupFullScreen makes the map and cloud layers.
bool fullScreenParallax()
{
    return (screenModeFlags & SM_DIRECT_DRAW) && (screenModeFlags & SM_PARALLAX) &&
           !(screenModeFlags & SM_BACK_BUFFER_DIB);
}

/// The map layer over the cloud layer into the back buffer; while a full-screen gump is
/// shown the map layer alone, without its key.
void composeLayers(int left, int top, int right, int bottom)
{
    if (!secSurf || !mapSurf || !cldSurf)
        return;
    if (!fullScreenGump)
    {
        // The clouds go first and cover the whole rectangle, so every pixel the keyed map copy
        // leaves out shows cloud and not an old frame.
        secSurf->bltFrom(left, top, cldSurf, left, top, right, bottom, COPY_FLAGS);
        secSurf->bltFrom(left, top, mapSurf, left, top, right, bottom, KEYED_COPY_FLAGS);
    }
    else
    {
        // No clouds were laid underneath, so a keyed copy would leave stale back-buffer pixels
        // wherever the map has its transparent colour.
        secSurf->bltFrom(left, top, mapSurf, left, top, right, bottom, COPY_FLAGS);
    }
}

// When lo is above hi the answer is lo.
int clampTo(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

/// A scroll's source rectangle and destination corner for a blit of a surface onto
/// itself or another: each source edge clamped to the rectangle, the screen and 0.
void scrollBlit(Surface* to, Surface* from, int x, int y, int w, int h, int dx, int dy)
{
    if (!to || !from)
        return;
    // Positive dx moves the picture left. With x = 0, w = 100 and dx = 10, columns 10 to 99 land
    // at 0 to 89; with dx = -10, columns 0 to 89 land at 10 to 99. The uncovered strip keeps its
    // old pixels for the caller to redraw.
    const int left = clampTo(clampTo(x + dx, x, x + w), 0, SCREEN_WIDTH);
    const int top = clampTo(clampTo(y + dy, y, y + h), 0, SCREEN_HEIGHT);
    const int right = clampTo(clampTo(x + w + dx, x, x + w), 0, SCREEN_WIDTH);
    const int bottom = clampTo(clampTo(y + h + dy, y, y + h), 0, SCREEN_HEIGHT);
    to->bltFrom(dx < 0 ? x - dx : x, dy < 0 ? y - dy : y, from, left, top, right, bottom, COPY_FLAGS);
}

/// Moves the rows of the rectangle inside the DIB section's pixels by (-dx, -dy).
void scrollDib(int x, int y, int w, int h, int dx, int dy)
{
    // Only the part inside the surface moves.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // Still uses the unclipped x to find the right edge: x = -5 and w = 100 give x0 = 0 and w =
    // 95.
    w = std::min(x + w, dibSurf->width) - x0;
    h = std::min(y + h, dibSurf->height) - y0;
    // Also catches a rectangle wholly outside the surface, whose width or height is now zero or
    // negative; the size_t length below would turn a negative one into a huge count.
    if (w <= std::abs(dx) || h <= std::abs(dy))
        return;
    lockDrawSurface();
    uint8_t* bits = dibSurf->pixels();
    const int pitch = dibSurf->pitch;
    const int rows = h - std::abs(dy);
    const size_t length = size_t(w - std::abs(dx));
    // For x0 = 10, dx = 4 copies from column 14 to 10, and dx = -4 from column 10 to 14.
    const int dstCol = dx > 0 ? x0 : x0 - dx;
    const int srcCol = dx > 0 ? x0 + dx : x0;
    auto moveRow = [&](int j) {
        const int dstRow = dy > 0 ? y0 + j : y0 + j - dy;
        const int srcRow = dy > 0 ? y0 + j + dy : y0 + j;
        // With dy = 0 source and destination lie in the same row and can overlap, which memcpy
        // does not allow.
        std::memmove(bits + size_t(dstRow) * pitch + dstCol, bits + size_t(srcRow) * pitch + srcCol, length);
    };
    // Rows are copied in the order that reads each one before it is overwritten. For dy = 2, row 2
    // goes to row 0 first; starting at the bottom would put row 4 into row 2 before row 2 had
    // moved. For dy below 0 the reverse holds.
    if (dy > 0)
        for (int j = 0; j < rows; ++j)
            moveRow(j);
    else
        for (int j = rows - 1; j >= 0; --j)
            moveRow(j);
    unlockDrawSurface();
}

} // namespace

namespace screen_detail
{

Surface* shownSurface()
{
    // The primary even when flipping, although presentRect then writes to the back surface: that
    // picture counts as shown only after the flip.
    if (screenModeFlags & SM_DIRECT_DRAW)
        return primarySurf;
    return windowSurf && windowSurf->isShown() ? windowSurf : nullptr;
}

void flushDisplay()
{
    Surface* shown = shownSurface();
    if (!shown)
        return;
    std::vector<PixelRect> rects;
    shown->takeChanges(rects);
    PlatformWindow* window = screenWindow();
    if (!rects.empty() && window)
        window->present(shown->pixels(), shown->pitch, rects.data(), int(rects.size()));
}

} // namespace screen_detail

void presentRect(int left, int top, int right, int bottom)
{
    left = std::max(left, screenRect.left);
    top = std::max(top, screenRect.top);
    right = std::min(right, screenRect.right);
    bottom = std::min(bottom, screenRect.bottom);
    // The clip is left at the whole screen, even when the rectangle turns out empty. Callers that
    // need their own clip must save it, as presentScreen does.
    setClipRect(screenRect.left, screenRect.top, screenRect.right, screenRect.bottom);
    if (left >= right || top >= bottom)
        return;
    if (fullScreenParallax())
    {
        if (screenModeFlags & SM_FLIPPING)
            return; // the flip composes
        composeLayers(left, top, right, bottom);
        if (primarySurf)
            primarySurf->bltFrom(left, top, secSurf, left, top, right, bottom, COPY_FLAGS);
    }
    else if (presentSurf && drawSurf && presentSurf != drawSurf)
    {
        // Skipped when drawing already goes to the surface presented, which needs no copy.
        // Parallax with a DIB back buffer also comes here, since it has no layers to compose.
        presentSurf->bltFrom(left, top, drawSurf, left, top, right, bottom, COPY_FLAGS);
    }
    // Inside a batch the changes wait for the outermost unlockBackBuffer, which sends them
    // together.
    if (presentBatchDepth == 0)
        flushDisplay();
}

void presentScreen()
{
    const ScreenRect saved = clipRect;
    lockBackBuffer();
    presentRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    unlockBackBuffer();
    setClipRect(saved.left, saved.top, saved.right, saved.bottom);
}

// Opens a batch in every mode, but locks a surface only in full screen with a DIB back buffer.
// Each call needs its unlockBackBuffer under the same mode, because the flags are tested again
// there; setScreenMode does not reset the batch depth.
void lockBackBuffer()
{
    if ((screenModeFlags & SM_DIRECT_DRAW) && (screenModeFlags & SM_BACK_BUFFER_DIB) && presentSurf)
        presentSurf->lock();
    ++presentBatchDepth;
}

void unlockBackBuffer()
{
    // A call without a matching lock is ignored, so the depth cannot go below zero.
    if (presentBatchDepth <= 0)
        return;
    if ((screenModeFlags & SM_DIRECT_DRAW) && (screenModeFlags & SM_BACK_BUFFER_DIB) && presentSurf)
        presentSurf->unlock();
    if (--presentBatchDepth == 0)
        flushDisplay();
}

// Without SM_FLIPPING this is only a flush, so callers need not test the mode.
void flipScreen()
{
    if ((screenModeFlags & SM_FLIPPING) && primarySurf)
    {
        // presentRect left the composing to this point, so the whole screen is built here whatever
        // rectangles changed.
        if (fullScreenParallax())
            composeLayers(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        primarySurf->flip(DDBLT_WAIT);
    }
    if (presentBatchDepth == 0)
        flushDisplay();
}

void presentBuffer(int dstX, int dstY, const uint8_t* buffer, int pitch, int srcLeft, int srcTop, int srcRight,
                   int srcBottom)
{
    if (!presentSurf || !buffer)
        return;
    // Only the windowed DIB mode takes the other branch. There the picture goes through the DIB,
    // so a later presentRect copies the same pixels again instead of bringing back what lay
    // beneath.
    if ((screenModeFlags & SM_DIRECT_DRAW) || !(screenModeFlags & SM_BACK_BUFFER_DIB))
    {
        presentSurf->lock();
        presentSurf->bltFromBuffer(dstX, dstY, buffer, pitch, srcLeft, srcTop, srcRight, srcBottom);
        presentSurf->unlock();
    }
    else if (dibSurf)
    {
        // Remembered so that a lock the caller already holds on the DIB is not ended here.
        const bool wasLocked = dibSurf->isLocked();
        dibSurf->lock();
        dibSurf->bltFromBuffer(dstX, dstY, buffer, pitch, srcLeft, srcTop, srcRight, srcBottom);
        if (!wasLocked)
            dibSurf->unlock();
        // The source size moved to the destination corner: columns 5 to 25 shown at 10 cover 10 to
        // 30.
        presentSurf->bltFrom(dstX, dstY, dibSurf, dstX, dstY, dstX + srcRight - srcLeft, dstY + srcBottom - srcTop,
                             COPY_FLAGS);
    }
    if (presentBatchDepth == 0)
        flushDisplay();
}

void waitForVerticalBlank()
{
    // Presentation replaces whole pictures at once; there is no tearing to wait out.
}

void fillScreenRectAndPresent(int left, int top, int right, int bottom, int colour)
{
    if (!screenModeIsSet())
        return;
    {
        // The whole screen may be filled whatever clip the last drawing left.
        ClipSaver clip(screenRect, false);
        // fillRect may write straight through screenBits, which is valid only under the lock.
        lockDrawSurface();
        fillRect(left, top, right, bottom, colour);
        unlockDrawSurface();
    }
    waitForVerticalBlank();
    presentScreen();
}

void clearScreen(int colour)
{
    // In a flipping mode the fill only reaches the back side of the display, so the flip is needed
    // to show it.
    fillScreenRectAndPresent(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, colour);
    flipScreen();
}

void representScreen()
{
    if (Surface* shown = shownSurface())
    {
        // Nothing was drawn, so without this entry the flush could have no rectangle to send.
        shown->noteChange(0, 0, shown->width, shown->height);
        flushDisplay();
    }
}

void scrollScreenRect(int x, int y, int w, int h, int dx, int dy)
{
    // A shift by the full width or height leaves no old pixel to reuse; the caller has to redraw
    // the whole rectangle.
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    const bool flipping = (screenModeFlags & SM_FLIPPING) != 0;
    const bool parallax = (screenModeFlags & SM_PARALLAX) != 0;
    if (screenModeFlags & SM_BACK_BUFFER_DIB)
    {
        if ((dx || dy) && dibSurf)
            scrollDib(x, y, w, h, dx, dy);
        // Brings the back surface level with the picture on display, and does so even for a zero
        // shift.
        if ((screenModeFlags & SM_DIRECT_DRAW) && flipping && secSurf && primarySurf)
            secSurf->bltFrom(0, 0, primarySurf, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, COPY_FLAGS);
        return;
    }
    // Without parallax the source is the primary, which holds the picture on display, so the copy
    // is useful even for a zero shift. When not flipping, a zero shift would only copy a surface
    // onto itself and is skipped.
    if (flipping)
        scrollBlit(parallax ? mapSurf : secSurf, parallax ? mapSurf : primarySurf, x, y, w, h, dx, dy);
    else if (dx || dy)
        scrollBlit(parallax ? mapSurf : secSurf, parallax ? mapSurf : secSurf, x, y, w, h, dx, dy);
}

void scrollCloudRect(int x, int y, int w, int h, int dx, int dy)
{
    if (std::abs(dx) >= w || std::abs(dy) >= h || !fullScreenParallax())
        return;
    scrollBlit(cldSurf, cldSurf, x, y, w, h, dx, dy);
}
