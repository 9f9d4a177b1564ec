/// @file Keeping the graphs current: joins, floods, splits, detaching under structures
/// and whole rebuilds.
#include "world/graph.h"

#include "core/mxassert.h"
#include "core/fortBoard.h"
#include "core/trace.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/connection.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <vector>

namespace
{

void countDown(int graphNum, int amount)
{
    // Counts never wrap below zero (fresh squids sit on the scratch graph 0).
    if (Graph* g = graphRecord(graphNum))
        g->numSurface = static_cast<uint16_t>(g->numSurface > amount ? g->numSurface - amount : 0);
}

void countUp(int graphNum)
{
    if (Graph* g = graphRecord(graphNum))
        ++g->numSurface;
}

void moveToGraph(MainSquid& m, int g)
{
    countDown(m.graphNum, 1);
    countUp(g);
    m.graphNum = static_cast<uint8_t>(g);
}

/// Up to MAX_CONNECTIONS sids of the surface squids that a piece of the type showing the
/// frame at (x, y) joins across its border (the border walk of the connection finder).
int findBorderSurfaces(int typeNum, int frame, float x, float y, uint16_t (&out)[MAX_CONNECTIONS])
{
    ConnectionFinder finder;
    int found = 0;
    for (int more = finder.initForType(BoardCoord(x, y), 0, typeNum, frame, cfBORDER_WALK); more; more = finder.next())
    {
        if (!MX_ASSERT_TEXT(found < MAX_CONNECTIONS, "numConnections < MAX_CONNECTIONS"))
            break;
        out[found++] = static_cast<uint16_t>(finder.current);
    }
    return found;
}

int borderSurfacesOf(const MainSquid& m, uint16_t (&out)[MAX_CONNECTIONS])
{
    return findBorderSurfaces(m.getType(), m.getFrame(), m.x, m.y, out);
}

bool onStructureInner(const MainSquid& m)
{
    return Spot::get(static_cast<int>(m.x + 0.9999f), static_cast<int>(m.y + 0.9999f)) & spotSTRUCTURE_INNER;
}

/// Squids waiting in a flood. Each is moved into the graph when it is pushed, so it
/// enters once and the stack never holds more than the table.
std::vector<uint16_t> floodStack;

} // namespace

int floodGraph(int sid, int g)
{
    MainSquid* start = getMainSquid(sid);
    if (!MX_ASSERT_TEXT(start != nullptr, "floodSid != 0") || start->graphNum == g)
        return 0;
    int changed = 1;
    moveToGraph(*start, g);
    floodStack.clear();
    floodStack.push_back(static_cast<uint16_t>(sid));
    while (!floodStack.empty())
    {
        MainSquid* m = getMainSquid(floodStack.back());
        floodStack.pop_back();
        uint16_t around[MAX_CONNECTIONS];
        const int n = borderSurfacesOf(*m, around);
        for (int i = 0; i < n; ++i)
        {
            MainSquid* next = getMainSquid(around[i]);
            if (next->graphNum == g)
                continue;
            moveToGraph(*next, g);
            ++changed;
            floodStack.push_back(around[i]);
        }
    }
    trace(32, "%d graphs in use\n", countGraphs());
    return changed;
}

void addToGraphs(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!m || !(0.0f < m->x && m->x < 256.0f && 0.0f < m->y && m->y < 256.0f))
        return;
    if (m->isFree() || m->isDead() || m->isVoid())
        return;
    uint16_t around[MAX_CONNECTIONS];
    const int n = borderSurfacesOf(*m, around);
    // One neighbour per distinct graph; the first of the largest graphs wins.
    uint16_t listed[MAX_CONNECTIONS];
    int count = 0;
    int biggest = -1;
    for (int i = 0; i < n; ++i)
    {
        const int g = getMainSquid(around[i])->graphNum;
        if (g == NO_GRAPH)
            continue;
        bool seen = false;
        for (int k = 0; k < count && !seen; ++k)
            seen = getMainSquid(listed[k])->graphNum == g;
        if (seen)
            continue;
        listed[count++] = around[i];
        Graph* record = graphRecord(g);
        if (biggest < 0 || (record && record->numSurface > graphRecord(biggest)->numSurface))
            biggest = g;
    }
    // A squid that is joined again (under a structure that went) is counted once: it
    // keeps a graph of its own, or leaves its old graph for the one it joins.
    const Graph* own = m->graphNum != 0 ? graphRecord(m->graphNum) : nullptr;
    if (count == 0)
    {
        if (!own || !own->inUse)
            floodGraph(sid, allocGraph());
    }
    else if (MX_ASSERT_TEXT(biggest >= 0 && biggest < MAX_GRAPHS, "biggestConnection >= 0 && biggestConnection < MAX_GRAPHS"))
    {
        graphRecord(biggest)->inUse = 1;
        if (m->graphNum != biggest)
            moveToGraph(*m, biggest);
        if (count > 1)
            for (int k = 0; k < count; ++k)
            {
                const int old = getMainSquid(listed[k])->graphNum;
                if (old == biggest)
                    continue;
                floodGraph(listed[k], biggest);
                freeGraph(old);
            }
    }
    trace(32, "%d graphs in use\n", countGraphs());
}

void removeFromGraphs(const SurfaceRemoval& squid)
{
    if (!graphsInUse)
        return;
    const int old = getGraphNumAt(squid.x, squid.y);
    Graph* record = graphRecord(old);
    if (!record || !record->inUse)
        return;
    uint16_t around[MAX_CONNECTIONS];
    const int n = findBorderSurfaces(squid.typeNum, squid.frame, squid.x, squid.y, around);
    // Every part but the last collected one gets a graph of its own.
    for (int i = 0; i < n; ++i)
    {
        MainSquid* next = getMainSquid(around[i]);
        if (next->graphNum != old || i == n - 1)
            continue;
        floodGraph(around[i], allocGraph());
    }
    countDown(old, squid.typeNum == fakeThreeByThreeSurfaceType ? 9 : 1);
    // A graph that no squid keeps any longer is given back rather than held until the
    // next rebuild.
    bool kept = false;
    for (int i = 0; i < n && !kept; ++i)
        kept = getMainSquid(around[i])->graphNum == old;
    if (!kept && old != 0 && record->numSurface == 0)
        freeGraph(old);
}

void detachSurfaceUnder(int sid)
{
    MainSquid* s = getMainSquid(sid);
    if (!s)
        return;
    const FootTiles f = s->getFootTiles();
    for (int ty = std::max(f.r0, 0); ty <= std::min(f.r1, 255); ++ty)
        for (int tx = std::max(f.c0, 0); tx <= std::min(f.c1, 255); ++tx)
        {
            if (!(Spot::get(tx, ty) & spotSTRUCTURE_INNER))
                continue;
            for (int c = SquidHash::getCell(tx, ty, 0); c != 0;)
            {
                MainSquid* m = getMainSquid(c);
                if (!m)
                    break;
                c = m->next;
                if (!m->isSurface() || m->graphNum == NO_GRAPH)
                    continue;
                if (Graph* g = graphRecord(m->graphNum))
                {
                    countDown(m->graphNum, 1);
                    if (g->numSurface == 0)
                        freeGraph(m->graphNum);
                }
                m->graphNum = NO_GRAPH;
            }
        }
}

void rebuildGraphs(bool clear)
{
    rebuildingGraphs = true;
    rebuildRanOut = false;
    if (clear)
        initGraphs();
    const int marker = allocGraph();
    Graph* markerRecord = graphRecord(marker);
    for (int sid = 2; sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (!m || m->isFree() || m->isDead() || m->isVoid() || m->isContained() || !m->isSurface())
            continue;
        if ((clear || m->graphNum == NO_GRAPH) && !onStructureInner(*m))
        {
            m->graphNum = static_cast<uint8_t>(marker);
            if (markerRecord)
                ++markerRecord->numSurface;
        }
    }
    for (int sid = 2; sid < numSquids && marker != NO_GRAPH; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (m && !m->isFree() && m->isSurface() && m->graphNum == marker)
            floodGraph(sid, allocGraph());
    }
    freeGraph(marker);
    rebuildingGraphs = false;
}
