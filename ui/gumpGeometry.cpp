/// @file Where a gump is on the screen: screen positions of plain and anchored gumps,
/// screen points in a gump's own coordinates, alignment, invalidation and its texts.
#include "ui/Gump.h"
#include "ui/gumpState.h"

#include "core/mxassert.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/fonts.h"
#include "world/squidTable.h"

using namespace gumpstate;

namespace gumpstate
{

// For a number outside the squid table the position is 0, 0, and a gump anchored to it then stands
// at its own x and y. The range test must come before getSquid.
void squidScreenPos(int sid, int& sx, int& sy)
{
    sx = sy = 0;
    if (sid <= 0 || sid >= numSquids)
        return;
    const Squid* s = getSquid(sid);
    ScreenPos p;
    p.fromBoard(s->x, s->y);
    sx = p.x;
    sy = p.y;
}

} // namespace gumpstate

namespace
{

/// The screen position of an anchored gump: its squid's plus its own, truncated.
void anchoredPos(const Gump& g, int& sx, int& sy)
{
    // The squid's position is a whole number and each offset is truncated on its own: a squid at
    // 100 and an offset of 10.7 give 110.
    squidScreenPos(g.parentSid, sx, sy);
    sx += int(g.x);
    sy += int(g.y);
}

} // namespace

// width and height stay unscaled, the display sizes carry the scale: a width of 100 at scale 2
// covers 200 pixels. Alignment works with the first pair, screen rectangles with the second.
void Gump::setSize(float w, float h)
{
    width = w;
    height = h;
    displayWidth = scale * w;
    displayHeight = scale * h;
}

// An anchored gump takes its position from its squid; any other adds up the positions of its
// ancestors. Anchoring is allowed only directly below the root, which the assertions check.
void Gump::screenPos(int& sx, int& sy)
{
    if (flags & GF_ANCHORED)
    {
        MX_ASSERT_TEXT(parent == rootGump, "parent == ROOT_PARENT");
        anchoredPos(*this, sx, sy);
        return;
    }
    // The sum is kept in floats and truncated once at the end: 10.6 and 5.6 give 16, where
    // truncating each would give 15.
    float fx = x, fy = y;
    for (const Gump* g = parent; g; g = g->parent)
    {
        // An anchored ancestor counts with its squid's screen position included, so its children
        // move along with the squid.
        if (g->flags & GF_ANCHORED)
        {
            MX_ASSERT_TEXT(g->parent == rootGump, "_parent->parent == ROOT_PARENT");
            int ax, ay;
            anchoredPos(*g, ax, ay);
            fx += float(ax);
            fy += float(ay);
        }
        else
        {
            fx += g->x;
            fy += g->y;
        }
    }
    screenX = sx = int(fx);
    screenY = sy = int(fy);
}

GumpRect Gump::screenRect()
{
    int sx, sy;
    screenPos(sx, sy);
    // The far edges are truncated after the addition: a left edge of 10 and a display width of
    // 20.5 give a right edge of 30.
    return GumpRect{sx, sy, int(float(sx) + displayWidth), int(float(sy) + displayHeight)};
}

// The corners are offsets in screen pixels from the gump's own position; the scale is not applied
// to them.
GumpRect Gump::screenBox(float x0, float y0, float x1, float y1)
{
    int sx, sy;
    screenPos(sx, sy);
    return GumpRect{int(float(sx) + x0), int(float(sy) + y0), int(float(sx) + x1), int(float(sy) + y1)};
}

GumpPoint Gump::screenToLocal(float sx, float sy) const
{
    // The inverse of screenPos: every position up to the first anchored gump, whose
    // screen position comes from its squid; the root's own position is not counted.
    for (const Gump* g = this; g && g->parent; g = g->parent)
    {
        // The anchored gump's whole-number position is subtracted here, the same one that
        // screenPos adds, and the walk ends because only the root lies above.
        if (g->flags & GF_ANCHORED)
        {
            MX_ASSERT_TEXT(g->parent == rootGump, "g->parent->parent == ROOT_PARENT");
            int ax, ay;
            anchoredPos(*g, ax, ay);
            return GumpPoint{sx - float(ax), sy - float(ay)};
        }
        sx -= g->x;
        sy -= g->y;
    }
    return GumpPoint{sx, sy};
}

// One hidden ancestor hides the gump, whatever its own flag says.
bool Gump::isShownDeep() const
{
    for (const Gump* g = this; g; g = g->parent)
        if (!(g->flags & GF_SHOWN))
            return false;
    return true;
}

// Returns the position without storing it in x and y, but the fit flags do change the gump's size.
// The tests run in a fixed order and later ones override earlier ones on the same axis, so right
// alignment wins over centring.
GumpPoint Gump::alignedPosition()
{
    MX_ASSERT_TEXT((alignFlags & (GFA_SLAVE_CENTER_MAP_X | GFA_SLAVE_CENTER_MAP_Y)) ? (parent == rootGump) : true,
                   "(alignFlags & (GFA_SLAVE_CENTER_MAP_X|GFA_SLAVE_CENTER_MAP_Y)) ? (parent == ROOT_PARENT) : true");
    const bool screenSized = !parent || parent == rootGump;
    const float pw = screenSized ? float(SCREEN_WIDTH) : parent->width;
    const float ph = screenSized ? float(SCREEN_HEIGHT) : parent->height;
    // An axis without an alignment flag keeps its present position.
    GumpPoint p{x, y};
    // The fits come first because the positions below use the new size.
    if (alignFlags & GFA_FIT_WIDTH)
    {
        width = pw;
        displayWidth = scale * pw;
    }
    if (alignFlags & GFA_FIT_HEIGHT)
    {
        height = ph;
        displayHeight = scale * ph;
    }
    // In a parent 200 wide, a gump 50 wide stands at 75 when centred and at 150 when aligned
    // right.
    if (alignFlags & GFA_CENTER_X)
        p.x = (pw - width) * 0.5f;
    if (alignFlags & GFA_CENTER_Y)
        p.y = (ph - height) * 0.5f;
    if (alignFlags & GFA_RIGHT)
        p.x = pw - width;
    if (alignFlags & GFA_BOTTOM)
        p.y = ph - height;
    // The centre of the map view replaces that of the screen; without a renderer the middle of the
    // screen is used.
    if (alignFlags & GFA_SLAVE_CENTER_MAP_X)
        p.x = float(theRenderer ? theRenderer->getViewCentreX() : SCREEN_WIDTH / 2) - width * 0.5f;
    if (alignFlags & GFA_SLAVE_CENTER_MAP_Y)
        p.y = float(theRenderer ? theRenderer->getViewCentreY() : SCREEN_HEIGHT / 2) - height * 0.5f;
    return p;
}

void Gump::invalidate(int)
{
    if (!isShownDeep())
        return;
    int sx, sy;
    screenPos(sx, sy);
    // This call takes a width and a height, while the one in invalidateClipped takes the right and
    // bottom edges.
    invalidateRect(sx, sy, int(displayWidth), int(displayHeight), 0);
}

void Gump::invalidateClipped(int)
{
    if (!isShownDeep())
        return;
    int sx, sy;
    screenPos(sx, sy);
    invalidateBox(sx, sy, int(float(sx) + displayWidth), int(float(sy) + displayHeight), 0);
}

void Gump::textExtent(const char* text, int& w, int& h, const TextContext* context, int length) const
{
    measureText(text, w, h, context ? *context : textContext, length);
}

// The text position is relative to the gump. The leading colons on the call below pick the global
// function; without them the name would mean this member again.
void Gump::drawText(const char* text, int px, int py, const TextContext* context)
{
    int sx, sy;
    screenPos(sx, sy);
    ::drawText(text, sx + px, sy + py, context ? *context : textContext);
}
