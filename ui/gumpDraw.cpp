/// @file The gumps in the renderer's frame and under the pointer: draw records,
/// painting, invalidation around a scroll, and the front-most gump at a point.
#include "ui/Gump.h"

#include "core/mxassert.h"
#include "display/Renderer.h"
#include "display/Screen.h"

#include <algorithm>
#include <cstdint>

namespace
{

/// Shown, not killed and linked into the tree.
bool visible(const Gump* g)
{
    return (g->flags & GF_SHOWN) && !(g->flags & (GF_DEAD | GF_VOID));
}

// Right and bottom edges are exclusive: rectangles that only touch do not meet, and an empty one
// meets nothing.
bool meets(const GumpRect& a, const GumpRect& b)
{
    return !a.empty() && !b.empty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Walks a gump tree and writes a record for each gump whose painted rectangle meets the area,
// parents before their children. When the list is full it goes on walking but only notes the
// overflow, so count never exceeds max.
struct Collector
{
    GumpRect area;
    DrawRecord* out;
    int max;
    int count = 0;
    bool overflow = false;

    void visit(Gump* g)
    {
        if (meets(g->paintedRect(), area))
        {
            if (count < max)
            {
                // The record's order has 16 bits. Clamping turns a depth of 40000 into 32767,
                // where a plain cast would wrap it to a negative number and bring it to the front.
                const int16_t order = int16_t(std::clamp(g->depth, int(INT16_MIN), int(INT16_MAX)));
                out[count++] = DrawRecord{g->x, g->y, g, order, DK_GUMP, 0};
            }
            else
                overflow = true;
        }
        else if (!(g->flags & GF_LOOSE_CHILDREN))
            return;
        // Reached when the gump itself meets the area or when its children are loose, meaning they
        // may lie outside it. In the other case the whole subtree was skipped above.
        for (Gump* c = g->child; c; c = c->next)
            if ((c->flags & GF_SHOWN) && !c->isDead())
                visit(c);
    }
};

void invalidateTree(Gump* g)
{
    // Anchored and fixed gumps are left out themselves, but their loose children are still
    // visited. Children that are not loose get no call of their own.
    if (!(g->flags & (GF_ANCHORED | GF_FIXED)))
        g->invalidate();
    if (g->flags & GF_LOOSE_CHILDREN)
        for (Gump* c = g->child; c; c = c->next)
            if (c->flags & GF_SHOWN)
                invalidateTree(c);
}

void frontmostBelow(Gump* g, Gump*& best, int& bestDepth)
{
    for (Gump* c = g->child; c; c = c->next)
    {
        if (!visible(c))
            continue;
        // A smaller depth is nearer the front. The strict comparison lets the gump met first win a
        // tie, and a parent is met before its children.
        if (c->depth < bestDepth)
        {
            best = c;
            bestDepth = c->depth;
        }
        frontmostBelow(c, best, bestDepth);
    }
}

void pickBelow(Gump* g, int px, int py, int requiredFlags, Gump*& best, int& bestDepth)
{
    for (Gump* c = g->child; c; c = c->next)
    {
        if (!visible(c))
            continue;
        const bool inside = c->screenRect().contains(px, py);
        // A point outside the gump rules out its children too, unless they are loose.
        if (!inside && !(c->flags & GF_LOOSE_CHILDREN))
            continue;
        // One matching bit of requiredFlags is enough, and 0 accepts every gump. A gump without
        // the flags is passed over, yet its children are still searched.
        if (inside && c->depth < bestDepth && (requiredFlags == 0 || (c->flags & requiredFlags)))
        {
            best = c;
            bestDepth = c->depth;
        }
        pickBelow(c, px, py, requiredFlags, best, bestDepth);
    }
}

} // namespace

int collectGumpDrawItems(int left, int top, int right, int bottom, DrawRecord* list, int max)
{
    if (!rootGump || !list || max <= 0)
        return 0;
    // From the full-screen gump along its older siblings: what was placed after it is
    // hidden behind it.
    Collector collector{GumpRect{left, top, right, bottom}, list, max};
    for (Gump* g = fullScreenGump ? fullScreenGump : rootGump->child; g; g = g->next)
        if ((g->flags & GF_SHOWN) && !g->isDead())
            collector.visit(g);
    MX_ASSERT_TEXT(!collector.overflow, "numDrawItems < maxDrawItems");
    return collector.count;
}

void paintGump(Gump* gump)
{
    if (!gump)
        return;
    if (!(gump->flags & GF_CLIP))
    {
        gump->paint();
        return;
    }
    // The clip object lives to the end of the function, so the painting below happens while it is
    // in force.
    const GumpRect r = gump->screenRect();
    ClipSaver clip(ScreenRect{r.left, r.top, r.right, r.bottom}, true);
    gump->paint();
}

void invalidateAllGumps()
{
    if (!rootGump)
        return;
    for (Gump* c = rootGump->child; c; c = c->next)
        if ((c->flags & GF_SHOWN) && !c->isDead())
            invalidateTree(c);
}

Gump* frontmostGumpIn(Gump* g)
{
    if (!g)
        return nullptr;
    Gump* best = nullptr;
    int bestDepth = 10000;
    frontmostBelow(g, best, bestDepth);
    // The gump itself is compared last and strictly, so a descendant of equal depth is preferred.
    // The result is null if nothing visible has a depth below 10000.
    if (visible(g) && g->depth < bestDepth)
        best = g;
    return best;
}

// Looks only at the root's direct children, and only at depths below 1000; pickGumpDeep searches
// all levels.
Gump* pickGump(int px, int py)
{
    if (!rootGump)
        return nullptr;
    Gump* best = nullptr;
    int bestDepth = 1000;
    for (Gump* c = rootGump->child; c; c = c->next)
        if (visible(c) && c->depth < bestDepth && c->screenRect().contains(px, py))
        {
            best = c;
            bestDepth = c->depth;
        }
    return best;
}

Gump* pickGumpDeep(int px, int py, int requiredFlags)
{
    if (!rootGump)
        return nullptr;
    Gump* best = nullptr;
    int bestDepth = 10000;
    // The search starts below the root, so the root itself is never the answer.
    pickBelow(rootGump, px, py, requiredFlags, best, bestDepth);
    return best;
}
