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
#include "world/islandList.h"
#include "world/squidTable.h"

#include <algorithm>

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

namespace
{

/// The graph of the island's first tile in its rectangle, row by row; NO_GRAPH when no
/// tile of it stands there.
int islandGraph(int islandId)
{
    const BoardRect r = islandList.getRect(islandId);
    if (!r.isValid())
        return NO_GRAPH;
    for (int y = std::max(0, int(r.y0)); y <= std::min(255, int(r.y1)); ++y)
        for (int x = std::max(0, int(r.x0)); x <= std::min(255, int(r.x1)); ++x)
            if (islandList.getIslandIdAtCell(x, y) == islandId)
                return getGraphNumAt(float(x), float(y));
    return NO_GRAPH;
}

/// Whether the graph holds an island that the island list gives to the player: a fort's
/// territories and a battle's home island are the player's ground before anything of
/// the player stands on them, and so is whatever a bridge joins to them.
bool holdsOwnIsland(int graph, const MainSquid* m, int player)
{
    if (graph == NO_GRAPH)
        return false;
    if (m->isIsland() && islandList.exists(m->getIslandId()) && islandList.getOwner(m->getIslandId()) == player)
        return true;
    for (int id = 0; id < islandList.getTotal(); ++id)
        if (islandList.exists(id) && islandList.getOwner(id) == player && islandGraph(id) == graph)
            return true;
    return false;
}

} // namespace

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
    // Any squid of the player's list counts here, whatever it delivers: the question is
    // whether the ground is the player's, not where a piece would come from.
    return holdsOwnIsland(getSidGraphNum(sid), m, player) || findPlayerSquidOnIsland(player, 0, m->x, m->y) != 0;
}
