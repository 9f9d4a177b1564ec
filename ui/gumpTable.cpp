/// @file The gump table: slots and lookups, the root gump, the kill list and its flush,
/// and the kills that a mode change, a press or a scroll asks for.
#include "ui/Gump.h"
#include "ui/gumpState.h"

#include "core/mxassert.h"
#include "display/Screen.h"

#include <algorithm>

namespace gumpstate
{

Gump* table[MAX_GUMPS] = {};
std::vector<Gump*> killList;
Gump* idling[MAX_IDLING_GUMPS] = {};
Gump* mouseOver[MAX_MOUSE_OVER_GUMPS] = {};
std::vector<Gump*> dialogs;
Gump* capture = nullptr;
int lastHandle = FIRST_GUMP_HANDLE - 1;
Gump* firstLive = nullptr;

} // namespace gumpstate

using namespace gumpstate;

Gump* rootGump = nullptr;
Gump* fullScreenGump = nullptr;

namespace
{

/// Destroys a killed gump: first what was placed under it since, then the gump.
void destroyKilled(Gump* g)
{
    while (Gump* c = g->child)
    {
        c->kill();
        destroyKilled(c);
    }
    if (!(g->flags & GF_UNLISTED) && g->id >= 0 && g->id < MAX_GUMPS && table[g->id] == g)
    {
        table[g->id] = nullptr;
        --Gump::numGumps;
        MX_ASSERT_TEXT(Gump::numGumps >= 0, "Gump::numGumps >= 0");
    }
    g->flags = (g->flags | GF_DESTROYED) & ~GF_DEAD;
    delete g; // the destructor clears the gump's other entries in the kill list
}

} // namespace

Gump* getGump(int id)
{
    if (!MX_ASSERT_TEXT(id >= 0 && id < MAX_GUMPS, "id >= 0 && id < MAX_GUMPS"))
        return nullptr;
    return table[id];
}

Gump* findGump(int uniqueHandle)
{
    for (int i = 1; i < MAX_GUMPS; ++i)
        if (Gump* g = table[i]; g && g->uniqueHandle == uniqueHandle && !g->isDead())
            return g;
    return nullptr;
}

Gump* findRootChild(int uniqueHandle)
{
    if (!rootGump)
        return nullptr;
    for (Gump* c = rootGump->child; c; c = c->next)
        if (c->uniqueHandle == uniqueHandle && !c->isDead())
            return c;
    return nullptr;
}

void closeGump(int id, int arg)
{
    Gump* g = getGump(id);
    if (MX_ASSERT_TEXT(g, "g"))
        g->close(arg);
}

void shutdownGumps()
{
    if (rootGump)
        rootGump->kill();
    for (int i = 1; i < MAX_GUMPS; ++i)
        if (table[i] && !table[i]->isDead())
            table[i]->kill();
    flushGumpKillList();
}

void initGumps()
{
    // A new run in the same process: whatever the last one left goes first.
    shutdownGumps();
    std::fill(std::begin(table), std::end(table), nullptr);
    std::fill(std::begin(idling), std::end(idling), nullptr);
    std::fill(std::begin(mouseOver), std::end(mouseOver), nullptr);
    dialogs.clear();
    capture = nullptr;
    fullScreenGump = nullptr;
    Gump::numGumps = 0;
    rootGump = new Gump(0, float(SCREEN_WIDTH), float(SCREEN_HEIGHT), GF_SHOWN);
    MX_ASSERT_TEXT(rootGump->id == 0, "the root gump in slot 0");
}

void setRootGump(Gump* g)
{
    if (!MX_ASSERT(g))
        return;
    if (rootGump && rootGump != g)
        rootGump->kill();
    flushGumpKillList();
    if (g->flags & GF_UNLISTED)
    {
        g->flags &= ~GF_UNLISTED;
        ++Gump::numGumps;
    }
    else if (g->id > 0 && g->id < MAX_GUMPS && table[g->id] == g)
        table[g->id] = nullptr; // it moves to slot 0 and stays counted
    table[0] = g;
    g->id = 0;
    rootGump = g;
}

void flushGumpKillList()
{
    // Destroying a gump may kill others: they join the list and go in the same flush.
    for (size_t i = 0; i < killList.size(); ++i)
    {
        Gump* g = killList[i];
        if (!g)
            continue;
        if (!MX_ASSERT_TEXT(g->flags & GF_DEAD, "g->flags & GF_DEAD"))
        {
            killList[i] = nullptr;
            continue;
        }
        destroyKilled(g);
    }
    killList.clear();
}

int gumpKillListCount()
{
    return int(std::count_if(killList.begin(), killList.end(), [](const Gump* g) { return g != nullptr; }));
}

void killGumpsExceptType()
{
    for (int i = 1; i < MAX_GUMPS; ++i)
        if (Gump* g = table[i]; g && !g->isDead() && g->gumpType != GUMP_TYPE_KEPT)
            g->kill();
}

void killGumpAndClearHandle(int& handle)
{
    if (Gump* g = findGump(handle))
        g->kill();
    handle = 0;
}

bool transientGumpOpen()
{
    if (rootGump)
        for (const Gump* c = rootGump->child; c; c = c->next)
            if (c->flags & GF_TRANSIENT)
                return true;
    return false;
}

void killTransientGumps()
{
    if (!rootGump)
        return;
    for (Gump *c = rootGump->child, *following = nullptr; c; c = following)
    {
        following = c->next;
        if ((c->flags & GF_TRANSIENT) && !c->isDead())
            c->kill();
    }
}
