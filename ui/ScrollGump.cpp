/// @file Scroll bars: range and value, the layout of arrows, track and thumb, thumb
/// dragging and the requests to the owner.
#include "ui/ScrollGump.h"

#include "core/mxassert.h"
#include "display/VFXDraw.h"

#include <algorithm>

namespace
{

/// The side a bar built with a zero width or height takes.
constexpr float DEFAULT_BAR_SIDE = 40;
/// The trough: textured, four edges, brightened and sunken.
constexpr uint32_t TRACK_FLAGS = TF_SUNKEN_PANEL | TF_BRIGHTEN;
/// The triangle's inset from the arrow's rectangle.
constexpr int ARROW_INSET = 2;

TextContext arrowContext(int colour)
{
    TextContext c;
    c.color = colour;
    c.shadowDx = c.shadowDy = 1;
    return c;
}

} // namespace

// --- ArrowButtonGump --------------------------------------------------------------------------

ArrowButtonGump::ArrowButtonGump(float side, int towards, int arrowColour)
    : TextButtonGump(GUMP_TYPE_ARROW_BUTTON, side, side, "", nullptr), direction(towards)
{
    textContext = arrowContext(arrowColour);
    buttonFlags |= BMF_KEEP_TRANSIENTS;
}

void ArrowButtonGump::paint()
{
    TextButtonGump::paint();
    const GumpRect r = screenRect();
    const int l = r.left + ARROW_INSET, t = r.top + ARROW_INSET, rt = r.right - ARROW_INSET,
              b = r.bottom - ARROW_INSET;
    const int c = textContext.color, midX = (l + rt) / 2, midY = (t + b) / 2;
    switch (direction)
    {
    case ARROW_UP:
        drawLine(l, b, rt, b, c), drawLine(l, b, midX, t, c), drawLine(rt, b, midX, t, c);
        break;
    case ARROW_DOWN:
        drawLine(l, t, rt, t, c), drawLine(l, t, midX, b, c), drawLine(rt, t, midX, b, c);
        break;
    case ARROW_RIGHT:
        drawLine(l, t, l, b, c), drawLine(l, t, rt, midY, c), drawLine(l, b, rt, midY, c);
        break;
    default:
        drawLine(rt, t, rt, b, c), drawLine(rt, t, l, midY, c), drawLine(rt, b, l, midY, c);
        break;
    }
}

// --- ScrollTrackGump --------------------------------------------------------------------------

ScrollTrackGump::ScrollTrackGump(ScrollBarGump* owner)
    : TextureGump(GUMP_TYPE_SCROLL_TRACK, 0, 0, TRACK_FLAGS, GF_SHOWN | GF_MOUSE, defaultPanelType, menuPanelFrame),
      bar(owner)
{
}

void ScrollTrackGump::paint()
{
    TextureGump::paint();
    int x0, y0;
    screenPos(x0, y0);
    drawPanel(x0 + thumb.left, y0 + thumb.top, x0 + thumb.right, y0 + thumb.bottom, TF_RAISED_PANEL, textureType,
              textureFrame);
}

int ScrollTrackGump::handleEvent(const InputEvent& event, int, int py)
{
    if ((event.code & EVENT_WITHOUT_MODIFIERS) != IE_LEFT_BUTTON)
        return 0;
    if (event.code & IE_RELEASE)
    {
        if (isVertical())
            flags &= ~GF_TRACK_POINTER;
        return 1;
    }
    if (!isVertical())
        return 1;
    int x0, y0;
    screenPos(x0, y0);
    const int d = py - y0;
    if (d >= thumb.top && d <= thumb.bottom)
    {
        dragY = py;
        flags |= GF_TRACK_POINTER;
        captureEvents();
    }
    else
        passEventUp(cmdSGChangeRequest, uniqueHandle, d < thumb.top ? SCROLL_PAGE_BACK : SCROLL_PAGE_FORWARD);
    return 1;
}

void ScrollTrackGump::trackPointer(const InputEvent&, int, int py)
{
    if (!leftButtonHeld())
    {
        flags &= ~GF_TRACK_POINTER;
        return;
    }
    if (py == dragY)
        return;
    // The bar places itself and this track again; the drag goes on from the new pointer.
    const int dy = py - dragY;
    dragY = py;
    bar->dragBy(dy);
    passEventUp(cmdSGValChanged, bar->uniqueHandle, 0);
}

// --- ScrollBarGump ----------------------------------------------------------------------------

ScrollBarGump::ScrollBarGump(float w, float h, int, int arrowColour)
    : Gump(GUMP_TYPE_SCROLL_BAR, w > 0 ? w : DEFAULT_BAR_SIDE, h > 0 ? h : DEFAULT_BAR_SIDE, GF_SHOWN | GF_MOUSE)
{
    horizontal = height < width ? 1 : 0;
    const float side = float(thickness());
    arrow1 = new ArrowButtonGump(side, horizontal ? ARROW_LEFT : ARROW_UP, arrowColour);
    arrow2 = new ArrowButtonGump(side, horizontal ? ARROW_RIGHT : ARROW_DOWN, arrowColour);
    track = new ScrollTrackGump(this);
    setRange(0, 100);
    setPageSize(10);
    setValue(50);
    // The children are linked at once, so that they go with the bar even if it is
    // never placed.
    layout();
}

void ScrollBarGump::setRange(int a, int b)
{
    min = std::min(a, b);
    max = a == b ? min + 1 : std::max(a, b);
    setPageSize(page);
}

void ScrollBarGump::setPageSize(int n)
{
    page = std::clamp(n, 0, max - min);
    MX_ASSERT_TEXT(page <= max - min, "val_length <= val_max - val_min");
    setValue(value);
}

void ScrollBarGump::setValue(int v)
{
    v = std::max(v, min);
    if (v + page > max)
        v = max - page;
    value = v;
    // A void bar is not on the screen; a placed one is laid out again around the new value.
    if (flags & GF_VOID)
        return;
    makeVoid();
    reposition();
}

void ScrollBarGump::dragBy(int dy)
{
    if (horizontal)
        return;
    // A bar no longer than its two arrows has no track to drag along.
    const int trackLength = int(height) - 2 * int(width);
    if (trackLength <= 0)
        return;
    setValue(min + int((int64_t(dy) + track->thumb.top) * (max - min) / trackLength));
}

void ScrollBarGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    layout();
}

void ScrollBarGump::layout()
{
    const int s = thickness();
    for (Gump* g : {static_cast<Gump*>(arrow1), static_cast<Gump*>(arrow2), static_cast<Gump*>(track)})
        voidIfPlaced(g);
    arrow1->setSize(float(s), float(s));
    arrow2->setSize(float(s), float(s));
    int length;
    if (horizontal)
    {
        length = int(width) - 2 * s;
        arrow1->place(0, 0, this, 0);
        arrow2->place(width - float(s), 0, this, 0);
        track->setSize(float(length), height);
        track->place(float(s), 0, this, 0);
    }
    else
    {
        length = int(height) - 2 * s;
        arrow1->place(0, 0, this, 0);
        arrow2->place(0, height - float(s), this, 0);
        track->setSize(width, float(length));
        track->place(0, float(s), this, 0);
    }
    // The thumb: a page's share of the track, one pixel inside it on every side.
    const int range = max - min;
    const int a = int(int64_t(value - min) * length / range), b = int(int64_t(page) * length / range);
    if (horizontal)
        track->thumb = GumpRect{a + 1, 1, a + b - 1, s - 1};
    else
        track->thumb = GumpRect{1, a + 1, s - 1, a + b - 1};
    track->invalidate();
}

void ScrollBarGump::request(int code, int ownMove)
{
    const int before = value;
    if (!passEventUp(cmdSGChangeRequest, uniqueHandle, code) && ownMove)
        setValue(value + ownMove);
    if (value != before)
        passEventUp(cmdSGValChanged, uniqueHandle, 0);
}

int ScrollBarGump::handleEvent(const InputEvent& event, int, int)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if (code == cmdButtonPress || code == cmdButtonRepeat)
    {
        if (event.x == arrow1->uniqueHandle)
            request(SCROLL_LINE_BACK, -step);
        else if (event.x == arrow2->uniqueHandle)
            request(SCROLL_LINE_FORWARD, step);
    }
    else if (code == cmdSGChangeRequest && event.x == track->uniqueHandle)
    {
        const int before = value;
        passEventUp(cmdSGChangeRequest, uniqueHandle, event.y);
        if (value != before)
            passEventUp(cmdSGValChanged, uniqueHandle, 0);
    }
    return 0;
}
