/// @file The graph table: allocation, numbers of squids and tiles, and the test whether
/// a squid is connected to something of a player.
#include "world/graph.h"

#include "core/mxassert.h"
#include "core/options.h"
#include "core/fortBoard.h"
#include "core/state.h"
#include "net/Player.h"
#include "core/trace.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"

int graphsInUse = 1;

namespace
{

Graph graphTable[NUM_GRAPH_RECORDS];
} // namespace

bool rebuildingGraphs = false;
bool rebuildRanOut = false;

void Graph::dump() const
{
    trace(29, "graph index: %d numSurface: %d inUse: %d\n", static_cast<int>(this - graphTable), numSurface, inUse);
}

void allocGraphs()
{
    initGraphs();
}

void initGraphs()
{
    for (int g = 0; g < MAX_GRAPHS; ++g)
        graphTable[g] = Graph();
    graphTable[0].inUse = 1;
    graphTable[NO_GRAPH].numSurface = GRAPH_FILLER;
    graphTable[NO_GRAPH].inUse = GRAPH_FILLER;
}

void enableGraphs(int noGraphNumber)
{
    MX_ASSERT(noGraphNumber == NO_GRAPH);
    graphsInUse = 1;
}

int allocGraph()
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        for (int g = 0; g < MAX_GRAPHS; ++g)
            if (!graphTable[g].inUse)
            {
                graphTable[g].inUse = 1;
                return g;
            }
        if (attempt > 0 || rebuildingGraphs)
            break;
        rebuildGraphs(true);
    }
    // Within one rebuild the table runs out once: the parts left over keep no graph.
    if (!rebuildingGraphs || !rebuildRanOut)
        MX_ASSERT_TEXT(false, "false");
    rebuildRanOut = rebuildingGraphs;
    return NO_GRAPH;
}

void freeGraph(int graphNum)
{
    if (graphNum == NO_GRAPH)
        return;
    if (!MX_ASSERT_TEXT(graphNum >= 0 && graphNum < MAX_GRAPHS, "graphNum >=0 && graphNum < MAX_GRAPHS"))
        return;
    graphTable[graphNum] = Graph();
}

int countGraphs()
{
    int n = 0;
    for (int g = 0; g < MAX_GRAPHS; ++g)
        n += graphTable[g].inUse != 0;
    return n;
}

Graph* graphRecord(int graphNum)
{
    return (graphNum >= 0 && graphNum < MAX_GRAPHS) ? &graphTable[graphNum] : nullptr;
}

int getGraphNumAt(float x, float y)
{
    if (!graphsInUse)
        return NO_GRAPH;
    const int tx = static_cast<int>(x + 0.9999f);
    const int ty = static_cast<int>(y + 0.9999f);
    if (tx < 0 || tx > 255 || ty < 0 || ty > 255)
        return NO_GRAPH;
    MainSquid* m = getMainSquid(getGridSid(tx, ty));
    return m ? m->graphNum : NO_GRAPH;
}

int getSidGraphNum(int sid)
{
    if (sid == 0)
        return 0;
    MainSquid* m = getMainSquid(sid);
    if (!m)
        return NO_GRAPH;
    return m->isSurface() ? m->graphNum : getGraphNumAt(m->x, m->y);
}

Graph* getGraphAt(float x, float y)
{
    return graphRecord(getGraphNumAt(x, y));
}

Graph* getGraph(int sid)
{
    return graphRecord(getSidGraphNum(sid));
}

bool isConnectedToPlayer(int sid, int player)
{
    if (!graphsInUse)
        return false;
    if (player == 0)
        return true;
    MainSquid* m = getMainSquid(sid);
    if (!m)
        return false;
    const int owner = m->getOwner();
    if (!inEditMode && owner != 0 && owner != player && !(superAlly && getPlayer(owner) && getPlayer(owner)->isAlly(player)) &&
        !buildOnEnemyBridge)
        return false;
    return findPlayerSquidOnIsland(player, m->getType(), m->x, m->y) != 0;
}
