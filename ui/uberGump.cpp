/// @file The panel bar: its placement with the docked panels that follow it, and its
/// dragging within its range.
#include "ui/uberGump.h"

#include "core/commands.h"
#include "core/mxassert.h"
#include "display/Screen.h"
#include "display/pointer.h"
#include "ui/menu.h"

#include <algorithm>

// Keeps a splitter bar and the panels docked to it in step. A press on a draggable bar starts
// tracking, trackPointer turns pointer positions into bar coordinates, and place then moves the
// bar, announces the move and fits the panels to the new edges. Panels are held by handle, so one
// that has since been killed is skipped and its slot can be taken again.
UberGump::UberGump(Gump* owner, float w, float h, uint32_t textureFlags, int type, int frame)
    : TextureGump(GUMP_TYPE_UBER, w, h, textureFlags, GF_SHOWN | GF_MOUSE | GF_NO_CLAMP | GF_FIXED, type, frame)
{
    setMouseOver(true);
    if (owner)
        place(x, y, owner, 0);
}

// Takes the first slot that is empty or whose handle no longer finds a gump. The panel's geometry
// stays as it is until the next place of a shown bar.
void UberGump::addSlave(Gump* slave, int sideFlags)
{
    if (!slave)
        return;
    int i = 0;
    while (i < MAX_SLAVE && slaves[i].handle && findGump(slaves[i].handle))
        ++i;
    if (!MX_ASSERT_TEXT(i < MAX_SLAVE, "i<MAX_SLAVE"))
        return;
    slaves[i] = Slave{slave->uniqueHandle, sideFlags};
    slave->flags |= GF_FIXED;
}

// Keep min at or below max on an axis whose range flag is set: std::clamp is undefined otherwise.
void UberGump::setRange(int x0, int x1, int y0, int y1)
{
    minX = x0, maxX = x1, minY = y0, maxY = y1;
}

void UberGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    killTransientGumps();
    // The first placement has no earlier position to measure from, so it counts as no move;
    // otherwise panels that shift by dy would jump.
    const float dx = placedOnce ? px - lastX : 0.0f, dy = placedOnce ? py - lastY : 0.0f;
    TextureGump::place(px, py, newParent, placeFlags);
    lastX = x, lastY = y;
    placedOnce = true;
    if (!(flags & GF_SHOWN))
        return;
    // The width must be settled before the layout, because panels docked to the right start at x +
    // width.
    if (barFlags & BAR_TO_RIGHT)
        setSize(float(SCREEN_WIDTH) - x, height);
    passEventUp(InputEvent{cmdWhammyBarMove, uniqueHandle, uniqueHandle}, uniqueHandle, uniqueHandle);
    layOutSlaves(dx, dy);
}

void UberGump::layOutSlaves(float dx, float dy)
{
    const float screenW = float(SCREEN_WIDTH), screenH = float(SCREEN_HEIGHT);
    for (const Slave& s : slaves)
    {
        Gump* g = s.handle ? findGump(s.handle) : nullptr;
        if (!g)
            continue;
        voidIfPlaced(g);
        float gx = g->x, gy = g->y, gw = g->width, gh = g->height;
        if (s.sides & SIDE_LEFT_OF)
            gw = x - gx;
        if (s.sides & SIDE_ABOVE)
        {
            if ((s.sides & SIDE_ABOVE_MOVE) && !(s.sides & SIDE_ABOVE_ANY))
                gy += dy;
            else
                gh = y - gy;
        }
        if (s.sides & SIDE_RIGHT_OF)
        {
            gx = x + width;
            gw = screenW - gx;
        }
        if (s.sides & SIDE_BELOW)
        {
            gy = y + height;
            // With SIDE_BELOW_GROW the lower edge stays put: a bar 8 high going from y 300 to 310
            // gives dy 10, so a panel at 308 with height 92 goes to 318 with height 82 and still
            // ends at 400.
            gh = (s.sides & SIDE_BELOW_GROW) ? gh - dy : screenH - gy;
        }
        g->setSize(std::max(0.0f, gw), std::max(0.0f, gh));
        g->place(gx, gy, g->parent, 0);
    }
}

int UberGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if (code == cmdCursorOver)
    {
        if (barFlags & BAR_DRAG_Y)
            setPointerShape(POINTER_BAR_VERTICAL);
        else if (barFlags & BAR_DRAG_X)
            setPointerShape(POINTER_BAR_HORIZONTAL);
        else
            return 0;
        return 1;
    }
    if (code == IE_LEFT_BUTTON && (barFlags & (BAR_DRAG_X | BAR_DRAG_Y)))
    {
        if (event.code & IE_RELEASE)
        {
            if (!tracking)
                return 0;
            tracking = false;
            flags &= ~GF_TRACK_POINTER;
            return 1;
        }
        const GumpPoint local = screenToLocal(float(px), float(py));
        setScrollOffset(local.x, local.y);
        tracking = true;
        flags |= GF_TRACK_POINTER;
        captureEvents();
        return 1;
    }
    return TextureGump::handleEvent(event, px, py);
}

void UberGump::trackPointer(const InputEvent& event, int px, int py)
{
    if (!tracking || !noMenuGumps())
        return TextureGump::trackPointer(event, px, py);
    float nx = x, ny = y;
    if (barFlags & BAR_DRAG_X)
    {
        nx = float(px - BAR_DRAG_LEAD);
        if (barFlags & BAR_RANGE_X)
            nx = std::clamp(nx, float(minX), float(maxX));
    }
    if (barFlags & BAR_DRAG_Y)
    {
        ny = float(py - BAR_DRAG_LEAD);
        if (barFlags & BAR_RANGE_Y)
            ny = std::clamp(ny, float(minY), float(maxY));
    }
    // place closes transient gumps and lays the panels out again, so a pointer that yields the
    // same position stops here.
    if (nx == x && ny == y)
        return;
    voidIfPlaced(this);
    place(nx, ny, parent, 0);
}
