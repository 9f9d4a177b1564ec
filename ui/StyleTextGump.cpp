/// @file The styled text pane: wrapping at paint time, scrolling by requests, its scroll
/// bar, links under the pointer and dragging the text.
#include "ui/StyleText.h"

#include "core/mxassert.h"
#include "display/Screen.h"
#include "display/pointer.h"
#include "ui/ScrollGump.h"

#include <algorithm>
#include <climits>

namespace
{

// Shows styled text from a StyleText buffer, wrapped at the pane's width and shifted by the scroll
// position. A change of the text marks pane and buffer for wrapping, and the wrap waits until
// painting or a query needs the lines. scrollTo, scrollBy and scrollToEnd likewise leave a
// request, while bar events and dragging go to applyScroll directly. Both ways meet in
// applyScroll, which clamps the position and sets scrollPos and the bar together.
constexpr float BAR_W = 9, BAR_H = 100;
/// A line step of the scroll bar's arrows, in pixels.
constexpr int LINE_STEP = 5;
/// How near the end counts as at the end.
constexpr int AT_END_SLACK = 10;
/// The width the text is laid out at to measure it unwrapped.
constexpr int UNWRAPPED_WIDTH = 10000;

} // namespace

StyleTextGump::StyleTextGump(float w, float h, int font, int colour)
    : Gump(GUMP_TYPE_STYLE_TEXT, w, h, GF_SHOWN | GF_MOUSE | GF_COMMANDS | GF_CLIP)
{
    textContext = TextContext{};
    textContext.font = font;
    textContext.color = colour;
    textContext.shadowDx = textContext.shadowDy = 1;
    buffer = new StyleText(STYLE_TEXT_LINES);
    bar = new ScrollBarGump(BAR_W, BAR_H, colour, colour);
    bar->flags &= ~GF_SHOWN;
    bar->place(w - BAR_W, 0, this, PLACE_NO_CLAMP);
    setMouseOver(true);
}

StyleTextGump::~StyleTextGump()
{
    if (ownsBuffer)
        delete buffer;
}

// Marks both the pane, whose width may change, and the buffer, which setBuffer can replace;
// wrapIfNeeded acts on either mark.
void StyleTextGump::changed()
{
    textFlags |= STF_NEEDS_WRAP;
    buffer->needsWrap = true;
    invalidate();
}

void StyleTextGump::parseStyleEscapes(const char* text, LinkOrigin origin)
{
    ::parseStyleEscapes(*buffer, text, textContext, smallPictures, origin);
    changed();
}

void StyleTextGump::setText(const char* text, int link)
{
    buffer->setText(text ? text : "", textContext, -1, link);
    changed();
}

void StyleTextGump::appendText(const char* text, int length, int link)
{
    buffer->appendText(text ? text : "", textContext, length, link);
    changed();
}

void StyleTextGump::addRun(const char* text, const TextContext& context, int length, int link)
{
    buffer->appendText(text ? text : "", context, length, link);
    changed();
}

void StyleTextGump::addPicture(int typeNum, int frame, int link, int maxW, int maxH)
{
    buffer->appendPicture(typeNum, frame, link, maxW, maxH);
    changed();
}

// The bar takes its 9 pixels only while it is shown and scrolling is on: a pane 200 wide then
// wraps at 191, otherwise at 200.
int StyleTextGump::wrapWidth() const
{
    const bool barShown = (textFlags & STF_BAR_SHOWN) && (textFlags & STF_SCROLLING);
    return int(width) - (barShown ? int(BAR_W) : 0);
}

void StyleTextGump::wrapIfNeeded()
{
    if (!(textFlags & STF_NEEDS_WRAP) && !buffer->needsWrap)
        return;
    buffer->wrap(wrapWidth());
    textFlags &= ~STF_NEEDS_WRAP;
}

// Wraps without checking the marks, because setSize may have changed the width since the last
// wrap; TellGump::layoutText relies on this.
void StyleTextGump::fitHeight()
{
    buffer->wrap(wrapWidth());
    textFlags &= ~STF_NEEDS_WRAP;
    setSize(width, float(buffer->textHeight() + 1));
    invalidate();
}

// Measures the text at the unwrapped width. With a widest line of 120, extraW 4 and the bar shown,
// the pane becomes 120 + 4 + 9 + 1 = 134 wide.
void StyleTextGump::fitSize(int extraW, int extraH)
{
    buffer->wrap(UNWRAPPED_WIDTH);
    const bool barShown = (textFlags & STF_BAR_SHOWN) && (textFlags & STF_SCROLLING);
    setSize(float(buffer->widestLine() + extraW + (barShown ? int(BAR_W) : 0) + 1),
            float(buffer->textHeight() + extraH));
    // The buffer still holds the lines of the measuring layout, so it has to be wrapped again
    // before use.
    changed();
}

void StyleTextGump::setBarFlags(int set, int cleared)
{
    textFlags = (textFlags | set) & ~cleared;
    changed();
    // A placed pane is placed again, so that its bar is shown or hidden.
    if (!(flags & GF_VOID))
    {
        makeVoid();
        reposition();
    }
}

// Showing the bar also turns scrolling on; hiding it leaves scrolling as it was, so the text can
// still be dragged.
void StyleTextGump::setScrollBarShown(bool on)
{
    setBarFlags(on ? STF_BAR_SHOWN | STF_SCROLLING : 0, on ? 0 : STF_BAR_SHOWN);
}

void StyleTextGump::setScrollBarEnabled(bool on)
{
    setBarFlags(on ? STF_SCROLLING : 0, on ? 0 : STF_SCROLLING);
}

// Sets no upper limit, since the text may not be wrapped yet; applyScroll clamps the request when
// it is applied.
void StyleTextGump::scrollTo(int pixels)
{
    vscrollRequest = std::max(pixels, 0);
    invalidate();
}

// Builds on a pending request, so calls made before the next paint add up: a request of 30 and a
// step of 20 give 50.
void StyleTextGump::scrollBy(int pixels)
{
    const int from = vscrollRequest >= 0 ? vscrollRequest : scrollPosition();
    scrollTo(from + pixels);
}

void StyleTextGump::scrollToEnd()
{
    vscrollRequest = SCROLL_REQUEST_END;
    invalidate();
}

void StyleTextGump::applyScroll(int position)
{
    wrapIfNeeded();
    const int textH = buffer->textHeight(), viewH = int(height);
    // The bound of 0 is applied last, so text shorter than the pane does not give a negative
    // position. With text 300 high in a pane of 100, position 250 becomes 200.
    const int p = std::max(std::min(position, textH - viewH), 0);
    MX_ASSERT_TEXT(p >= 0, "vscrollRequest >= 0");
    bar->setRange(0, textH);
    bar->setPageSize(viewH);
    bar->setValue(p);
    if (p != scrollPos)
        invalidate();
    scrollPos = p;
}

void StyleTextGump::applyRequest()
{
    if (vscrollRequest == SCROLL_REQUEST_NONE)
        return;
    const int request = vscrollRequest;
    vscrollRequest = SCROLL_REQUEST_NONE;
    applyScroll(request == SCROLL_REQUEST_END ? INT_MAX : request);
}

// Asking has effects: it wraps the text if needed and uses up a pending request.
int StyleTextGump::scrollPosition()
{
    wrapIfNeeded();
    applyRequest();
    return scrollPos;
}

// Text 300 high in a pane of 100 counts as at the end from position 190 on; text that fits the
// pane does so at 0.
bool StyleTextGump::isAtEnd()
{
    return scrollPosition() >= buffer->textHeight() - int(height) - AT_END_SLACK;
}

int StyleTextGump::linesInView()
{
    const int top = scrollPosition(), bottom = top + int(height);
    int n = 0;
    for (const StyleText::SoftLine& s : buffer->softLines())
        n += s.y + s.height > top && s.y < bottom;
    return n;
}

void StyleTextGump::setBuffer(StyleText* b, bool owned)
{
    if (!MX_ASSERT_TEXT(b != nullptr, "a_buffer != NULL"))
        return;
    // Handing in the present buffer again changes only its ownership, so it must survive this
    // step.
    if (ownsBuffer && buffer != b)
        delete buffer;
    buffer = b;
    ownsBuffer = owned;
    changed();
}

void StyleTextGump::setWrap(bool on)
{
    buffer->noWrap = !on;
    changed();
}

void StyleTextGump::ignoreMouse(bool on)
{
    if (on)
        flags &= ~GF_MOUSE;
    else
        flags |= GF_MOUSE;
}

void StyleTextGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    voidIfPlaced(bar);
    bar->setSize(BAR_W, height);
    const bool shown = (textFlags & STF_BAR_SHOWN) && (textFlags & STF_SCROLLING);
    bar->flags = shown ? (bar->flags | GF_SHOWN) : (bar->flags & ~GF_SHOWN);
    bar->place(width - BAR_W, 0, this, PLACE_NO_CLAMP);
    // The position is turned into a request so that the next paint clamps it against the new size;
    // a request already pending is kept.
    if (vscrollRequest == SCROLL_REQUEST_NONE)
        vscrollRequest = scrollPos;
    if (width != lastWidth)
    {
        lastWidth = width;
        textFlags |= STF_NEEDS_WRAP;
    }
}

void StyleTextGump::paint()
{
    wrapIfNeeded();
    applyRequest();
    int x0, y0;
    screenPos(x0, y0);
    ClipSaver clip(ScreenRect{x0, y0, x0 + int(displayWidth), y0 + int(displayHeight)}, true);
    for (const StyleText::SoftLine& s : buffer->softLines())
    {
        // The loop relies on lines ordered by y. With scrollPos 50, a line at 45 that is 12 high
        // is drawn at -5 and the clip cuts off its top.
        if (s.y + s.height <= scrollPos)
            continue;
        const int top = s.y - scrollPos;
        if (top >= int(height))
            break;
        drawMarkupLine(s.elements, x0, y0 + top);
    }
}

// Takes screen coordinates. The bar's strip and the space after a line's last element yield null.
// The element belongs to the buffer, so don't keep it across a change of the text.
const MarkupElement* StyleTextGump::elementAt(int px, int py)
{
    const int top = scrollPosition();
    int x0, y0;
    screenPos(x0, y0);
    const int lx = px - x0, ly = py - y0;
    if (lx < 0 || ly < 0 || lx >= wrapWidth() || ly >= int(height))
        return nullptr;
    for (const StyleText::SoftLine& s : buffer->softLines())
    {
        if (ly + top < s.y || ly + top >= s.y + s.height)
            continue;
        int x = 0;
        for (const auto& e : s.elements)
        {
            int w, h;
            e->extent(w, h);
            if (lx >= x && lx < x + w)
                return e.get();
            x += w;
        }
        return nullptr;
    }
    return nullptr;
}

int StyleTextGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    // Taken from the unmasked code, because press and release both compare equal to IE_LEFT_BUTTON
    // below.
    const bool release = (event.code & IE_RELEASE) != 0;
    if (code == cmdSGValChanged)
    {
        if (!MX_ASSERT_TEXT(event.x == bar->uniqueHandle, "false"))
            return 0;
        applyScroll(bar->value);
        return 1;
    }
    if (code == cmdSGChangeRequest)
    {
        if (event.x != bar->uniqueHandle)
            return 0;
        const int page = int(height);
        // Indexed by event.y: 1 and 2 move a line step forward and back, 3 and 4 a page. Other
        // values move nothing but count as handled.
        const int steps[] = {0, LINE_STEP, -LINE_STEP, page, -page};
        if (event.y >= 1 && event.y <= 4)
            applyScroll(scrollPosition() + steps[event.y]);
        return 1;
    }
    if (code == cmdChangeFontFace)
    {
        changed();
        return 0;
    }
    if (code == cmdCursorOver)
    {
        if (!(textFlags & STF_LINKS))
            return 0;
        const MarkupElement* e = elementAt(px, py);
        if (e && e->link > 0)
            setPointerShape(POINTER_LINK);
        else if ((textFlags & STF_SCROLLING) && buffer->textHeight() > int(height))
            setPointerShape(POINTER_SCROLL_TEXT);
        else
            setPointerShape(POINTER_PLAIN);
        return 1;
    }
    if (code == IE_LEFT_BUTTON)
    {
        if (release)
        {
            dragging = false;
            flags &= ~GF_TRACK_POINTER;
            return 1;
        }
        const MarkupElement* e = (textFlags & STF_LINKS) ? elementAt(px, py) : nullptr;
        if (e && e->link > 0)
        {
            passEventUp(cmdSTGTextLeftClicked, uniqueHandle, e->link);
            return 1;
        }
        dragging = true;
        dragY = py;
        flags |= GF_TRACK_POINTER;
        captureEvents();
        return 1;
    }
    if (code == IE_RIGHT_BUTTON && !release && (textFlags & STF_RIGHT_LINKS))
    {
        const MarkupElement* e = elementAt(px, py);
        if (!e)
            return 0;
        passEventUp(cmdSTGTextRightClicked, uniqueHandle, e->link);
        return 1;
    }
    return 0;
}

void StyleTextGump::trackPointer(const InputEvent& event, int px, int py)
{
    Gump::trackPointer(event, px, py);
    if (!dragging)
        return;
    // Ends the drag even when no release event reached the pane.
    if (!leftButtonHeld())
    {
        dragging = false;
        flags &= ~GF_TRACK_POINTER;
        return;
    }
    // The text follows the pointer: moving up from 80 to 70 at position 30 scrolls to 40.
    if (py != dragY && (textFlags & STF_SCROLLING))
        applyScroll(scrollPosition() + dragY - py);
    // Updated even when the position was clamped, so that turning back at either end moves the
    // text at once.
    dragY = py;
}
