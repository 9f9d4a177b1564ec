/// @file Presentation of the redrawn rectangles and the scroll toward the target: the
/// pixels move, and only the uncovered strips are redrawn.
#include "display/Renderer.h"

#include "ui/Gump.h"
#include "ui/cursor.h"
#include "core/selection.h"
#include "display/Screen.h"
#include "display/pointer.h"
#include "world/BoardCoord.h"

#include <algorithm>

namespace
{

// Shows the dirty rectangles, empties their list, and only then applies the scroll, so whatever
// applyScroll() adds belongs to the next frame. A scroll shifts pixels outside the listed
// rectangles as well, which is why it sets scrolled and the next present copies the whole screen.
// A zoom change shifts nothing and asks for a full redraw instead.
int outlineColour = 0;

/// The strips a move by (dx, dy) uncovers in the box (x, y, w, h): a column and a row.
void uncoveredStrips(const ViewBox& b, int dx, int dy, DirtyRect& column, DirtyRect& row)
{
    // In a 640 x 480 box at (0, 0), dx = 8 and dy = -3 give the column {632, 0, 640, 480} and the
    // row {0, 0, 640, 3}. A move of 0 gives a strip without area, which hasArea() drops.
    column = dx > 0 ? DirtyRect{b.x + b.w - dx, b.y, b.x + b.w, b.y + b.h} : DirtyRect{b.x, b.y, b.x - dx, b.y + b.h};
    row = dy > 0 ? DirtyRect{b.x, b.y + b.h - dy, b.x + b.w, b.y + b.h} : DirtyRect{b.x, b.y, b.x + b.w, b.y - dy};
}

bool hasArea(const DirtyRect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

void setScroll(ViewBlock& v, int px, int py)
{
    v.scrollPixX = px;
    v.scrollPixY = py;
    v.scrollPixXf = float(px);
    v.scrollPixYf = float(py);
    // The tile position follows, as screenToBoard reads it.
    v.viewX = float(px) / v.tileWf;
    v.viewY = float(py) / v.tileHf;
}

} // namespace

void Renderer::present()
{
    if (showDirtyRects)
        for (int i = 0; i < dirtyCount; ++i)
            if (!(dirty[i].flags & DR_DEAD))
                drawScreenRectOutline(dirty[i].left, dirty[i].top, dirty[i].right, dirty[i].bottom, outlineColour++ & 0xFF);
    lockBackBuffer();
    if (scrolled || fullPresent)
    {
        scrolled = fullPresent = false;
        dirty[0] = DirtyRect{0, 0, screenWidth, screenHeight, 0};
        dirtyCount = 1;
    }
    for (int i = 0; i < dirtyCount; ++i)
        if (!(dirty[i].flags & DR_DEAD))
            presentRect(dirty[i].left, dirty[i].top, dirty[i].right, dirty[i].bottom);
    dirtyCount = 0;
    redrawAll = 0;
    unlockBackBuffer();
    flipScreen();

    // The target ends up within the tighter of the two limits. The outer max comes last, so a
    // negative limit, from a board smaller than the screen, gives 0.
    targetX = std::max(0, std::min(view.maxScrollX, targetX));
    targetY = std::max(0, std::min(view.maxScrollY, targetY));
    targetX = std::max(0, std::min(boardDimInTiles * BASE_TILE_W - screenWidth, targetX));
    targetY = std::max(0, std::min(boardDimInTiles * BASE_TILE_H - screenHeight, targetY));
    applyScroll();
}

void Renderer::applyScroll()
{
    if (targetZoom != view.zoom)
    {
        invalidateAllGumps();
        // The zoom goes first because setScroll() divides by the tile sizes it sets. It publishes
        // the old scroll, hence the second publish().
        setZoom(targetZoom);
        setScroll(view, targetX, targetY);
        publish();
        invalidateAllGumps();
        redrawAll = 1;
        return;
    }
    const int dx = targetX - view.scrollPixX, dy = targetY - view.scrollPixY;
    const bool moved = dx != 0 || dy != 0;
    if (moved)
    {
        hideCursorGhost(0);
        invalidateAllGumps();
    }
    const ViewBox b = viewBox;
    scrollScreenRect(b.x, b.y, b.w, b.h, dx, dy);
    if (b.x > 0)
        scrollScreenRect(0, 0, b.x, screenHeight, 0, 0);
    if (b.h < screenHeight)
        scrollScreenRect(b.x, b.h, screenWidth - b.x, screenHeight - b.h, 0, 0);

    const int flags = screenModeFlags;
    if (flags & SM_PARALLAX)
    {
        if ((flags & SM_BACK_BUFFER_DIB) && moved)
            addDirtyRect(viewRect.left, viewRect.top, viewRect.right, viewRect.bottom, 0);
        else if ((flags & SM_DIRECT_DRAW) && !(flags & SM_BACK_BUFFER_DIB))
        {
            // The difference of two quotients, not dx divided: with a divisor of 2, scrolling from
            // 3 to 4 moves the clouds by 2 - 1 = 1, where dx / 2 would give 0 and let them drift.
            const int cdx = targetX / parallaxDivisor - view.scrollPixX / parallaxDivisor;
            const int cdy = targetY / parallaxDivisor - view.scrollPixY / parallaxDivisor;
            scrollCloudRect(b.x, b.y, b.w, b.h, cdx, cdy);
            DirtyRect column, row;
            uncoveredStrips(b, cdx, cdy, column, row);
            for (const DirtyRect& r : {column, row})
                if (hasArea(r))
                    addCloudDirtyRect(r.left, r.top, r.right, r.bottom);
        }
    }

    // The old scroll was needed up to here, for dx, dy and the cloud move.
    setScroll(view, targetX, targetY);
    publish();
    if (!moved)
        return;

    moveSoftwarePointer(pointerLastX, pointerLastY);
    for (int i = 0; i < dirtyCount; ++i)
    {
        DirtyRect& e = dirty[i];
        if (e.flags & DR_DEAD)
            continue;
        const DirtyRect shifted{e.left - dx, e.top - dy, e.right - dx, e.bottom - dy, e.flags};
        if (e.flags & DR_SCREEN_FIXED)
        {
            // A screen-fixed entry grows to cover both its own place and the place its old pixels
            // slid to: with dx = 8, 100..120 becomes 92..120.
            e.left = std::min(e.left, shifted.left);
            e.top = std::min(e.top, shifted.top);
            e.right = std::max(e.right, shifted.right);
            e.bottom = std::max(e.bottom, shifted.bottom);
        }
        else
            e = shifted;
    }
    // Added after the loop, since these strips are already in the new view's coordinates and must
    // not be shifted.
    DirtyRect column, row;
    uncoveredStrips(b, dx, dy, column, row);
    for (const DirtyRect& r : {column, row})
        if (hasArea(r))
            addDirtyRect(r.left, r.top, r.right, r.bottom, 0);
    showCursorGhost();
    invalidateAllGumps();
    scrolled = true;
}
