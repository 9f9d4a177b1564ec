/// @file The gump's life and its place in the tree: construction into the table,
/// placing, making void, moving, killing, depths, texts and the base operations.
#include "ui/Gump.h"
#include "ui/gumpState.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "display/Screen.h"
#include "ui/cursor.h"

#include <algorithm>
#include <vector>

using namespace gumpstate;

int Gump::numGumps = 0;

Gump::Gump(int type, float w, float h, int gumpFlags)
    : flags(gumpFlags | GF_VOID), gumpType(type), width(w), height(h), displayWidth(w), displayHeight(h)
{
    textContext.shadowDx = textContext.shadowDy = 1;
    uniqueHandle = ++lastHandle;
    nextGump = firstLive;
    if (firstLive)
        firstLive->prevGump = this;
    firstLive = this;
    if (flags & GF_UNLISTED)
        return;
    for (int i = 0; i < MAX_GUMPS; ++i)
        if (!table[i])
        {
            table[i] = this;
            id = i;
            ++numGumps;
            MX_ASSERT_TEXT(numGumps < MAX_GUMPS, "Gump::numGumps < MAX_GUMPS");
            return;
        }
    // A full table: the gump works, but findGump cannot find it.
    trace(19, "Gump table full: a gump of class %d stays unlisted.\n", gumpType);
    flags |= GF_UNLISTED;
}

Gump::~Gump()
{
    forget(idling, this);
    forget(mouseOver, this);
    forget(killList, this);
    if (capture == this)
        capture = nullptr;
    if (fullScreenGump == this)
        fullScreenGump = nullptr;
    removeDialog(this);
    if (!(flags & GF_UNLISTED) && id >= 0 && id < MAX_GUMPS && table[id] == this)
    {
        table[id] = nullptr;
        --numGumps;
    }
    if (rootGump == this)
        rootGump = nullptr;
    if (!(flags & GF_VOID))
        unlink();
    // A void gump keeps its parent to be placed there again: not one that is gone.
    for (Gump* g = firstLive; g; g = g->nextGump)
        if (g->parent == this)
            g->parent = nullptr;
    (prevGump ? prevGump->nextGump : firstLive) = nextGump;
    if (nextGump)
        nextGump->prevGump = prevGump;
}

void Gump::close(int)
{
    kill();
}

void Gump::moveTo(float px, float py, Gump* newParent)
{
    if (flags & GF_SCROLLED)
    {
        px -= scrollOffsetX;
        py -= scrollOffsetY;
    }
    if (!(flags & GF_VOID))
        makeVoid();
    place(px, py, newParent, 0);
}

void Gump::moveNextTo(Gump* other, float dx, float dy, int nextFlags, Gump* newParent)
{
    if (!(flags & GF_VOID))
        makeVoid();
    if (other && other != parent)
    {
        dx += other->x;
        dy += other->y;
    }
    if (other && (nextFlags & NEXT_BESIDE))
        dx += other->displayWidth;
    if (other && (nextFlags & NEXT_BELOW))
        dy += other->displayHeight;
    place(dx, dy, newParent, 0);
}

void Gump::unlink()
{
    const bool linked = prev ? prev->next == this : (parent && parent->child == this);
    if (!linked)
        return;
    (prev ? prev->next : parent->child) = next;
    if (next)
        next->prev = prev;
    next = prev = nullptr;
}

void Gump::makeVoid()
{
    // Unlinking twice would cut the parent's other children off: only a linked gump is
    // taken out of the chain.
    if (flags & GF_VOID)
        trace(29, "Error: a gump was already void when pushed!\n");
    flags |= GF_VOID;
    if (!prev && !parent)
        MX_ASSERT_TEXT(id == 0, "id==0");
    unlink();
    invalidate();
}

void Gump::reposition()
{
    place(x, y, parent, 0);
}

void Gump::place(float px, float py, Gump* newParent, int placeFlags)
{
    // A report raised while placing names the class of the gump.
    char classNumber[16];
    setAssertExtraInfo(xlatSprintf(classNumber, "%d", gumpType));
    if (!MX_ASSERT_TEXT(flags & GF_VOID, "flags & GF_VOID"))
        return;
    // A killed gump is deleted at the next flush: linked into the tree it would stay
    // there after its deletion.
    if (!MX_ASSERT_TEXT(!(flags & GF_DEAD), "!(flags & GF_DEAD)"))
        return;
    if (newParent)
        parent = newParent;
    if (!MX_ASSERT_TEXT(parent, "parent"))
        return;
    flags &= ~GF_VOID;

    if (parent != rootGump && !(flags & GF_OWN_DEPTH))
        depth = parent->depth + (relativeDepth ? relativeDepth : -GUMP_DEPTH_STEP);
    if (flags & GF_TRANSIENT)
        for (Gump *c = parent->child, *following = nullptr; c; c = following)
        {
            following = c->next;
            if ((c->flags & GF_TRANSIENT) && !c->isDead())
                c->kill();
        }

    next = parent->child;
    prev = nullptr;
    if (next)
        next->prev = this;
    parent->child = this;

    if (!(placeFlags & PLACE_NO_CLAMP) && !(flags & GF_NO_CLAMP))
    {
        int ax = 0, ay = 0;
        if (flags & GF_ANCHORED)
            squidScreenPos(parentSid, ax, ay);
        px += float(ax);
        py += float(ay);
        if (parent == rootGump)
        {
            if (px + displayWidth > float(SCREEN_WIDTH))
                px = float(SCREEN_WIDTH) - displayWidth;
            if (py + displayHeight > float(SCREEN_HEIGHT))
                py = float(SCREEN_HEIGHT) - displayHeight;
            px = std::max(px, 0.0f);
            py = std::max(py, 0.0f);
        }
        px -= float(ax);
        py -= float(ay);
    }
    x = px;
    y = py;
    if (placeFlags & PLACE_ALIGNED)
    {
        const GumpPoint p = alignedPosition();
        x = p.x;
        y = p.y;
    }
    invalidate();

    // Aligned children and children at a depth relative to this one follow it. They are
    // placed again oldest first, so that they keep their order among themselves.
    std::vector<Gump*> children;
    for (Gump* c = child; c; c = c->next)
        children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        Gump* c = *it;
        if (!c->alignFlags && !c->relativeDepth)
            continue;
        c->makeVoid();
        if (c->relativeDepth)
            c->depth = depth + c->relativeDepth;
        const GumpPoint p = c->alignedPosition();
        c->place(p.x, p.y, nullptr, 0);
    }
}

void Gump::kill()
{
    killChildren();
    if (flags & GF_IDLING)
        setIdling(false);
    if (flags & GF_MOUSE_OVER)
        setMouseOver(false);
    detachForm();
    if (!(flags & GF_VOID))
        makeVoid();
    else
        unlink(); // a void flag set by hand must not leave it in the tree
    killList.push_back(this);
    if (capture == this)
        capture = nullptr;
    if (fullScreenGump == this)
        fullScreenGump = nullptr;
    if (removeDialog(this))
        clearCursorSid();
    flags |= GF_DEAD;
}

void Gump::killChildren()
{
    for (Gump *c = child, *following = nullptr; c; c = following)
    {
        following = c->next;
        c->kill();
    }
}

Gump* Gump::findChild(int handle) const
{
    for (Gump* c = child; c; c = c->next)
        if (c->uniqueHandle == handle)
            return c;
    return nullptr;
}

void Gump::addDepth(int delta)
{
    depth += delta;
    for (Gump* c = child; c; c = c->next)
        c->addDepth(delta);
}

void Gump::setDepth(int newDepth)
{
    addDepth(newDepth - depth);
}

void Gump::keepLookMessage(const char* text)
{
    if (!*text)
    {
        lookMessage.clear();
        flags &= ~GF_LOOK;
        return;
    }
    MX_ASSERT_TEXT(lookMessage.empty(), "!lookMessage");
    lookMessage = text;
    flags |= GF_LOOK;
}

void Gump::keepHelpName(const char* text)
{
    if (!*text)
    {
        helpName.clear();
        return;
    }
    MX_ASSERT_TEXT(helpName.empty(), "!helpName");
    helpName = text;
    flags |= GF_MOUSE;
}

void Gump::paint() {}

void Gump::idle() {}

void Gump::trackPointer(const InputEvent&, int px, int py)
{
    if (!(flags & GF_CLOSE_ON_LEAVE))
        return;
    const float fx = float(px), fy = float(py);
    const bool inside = pointerRect[0] <= fx && fx < pointerRect[2] && pointerRect[1] <= fy && fy < pointerRect[3];
    if (!inside)
        kill();
}
