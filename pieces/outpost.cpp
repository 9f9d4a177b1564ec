/// @file Outposts: the list of outposts in the world, the island each claims for its
/// owner, and the count of outposts and temples that decides an island's owner.
#include "pieces/vortex.h"
#include "pieces/workshop.h"

#include <cmath>

#include "net/Player.h"
#include "world/RiftTypeNumbers.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/unit.h"

IntList outpostList(OUTPOST_LIST_CAPACITY);

namespace
{

/// Adds one per listed squid standing on the island to its owner's count.
void countOn(const IntList& list, int island, int (&count)[MAX_PLAYERS])
{
    for (int i = 0; i < list.count; ++i)
    {
        const MainSquid* m = getMainSquid(list.items[i]);
        if (!m || m->isFree() || m->isDead() || islandList.getIslandIdAt(m->getPos()) != island)
            continue;
        if (m->getOwner() >= 0 && m->getOwner() < MAX_PLAYERS)
            ++count[m->getOwner()];
    }
}

} // namespace

void updateIslandOwnerAt(float x, float y)
{
    const BoardCoord at(x, y);
    const int island = islandList.getIslandIdAt(at);
    int count[MAX_PLAYERS] = {};
    if (island != ISLAND_NONE)
    {
        countOn(outpostList, island, count);
        countOn(vortexList, island, count);
    }
    int best = 0, bestCount = 0;
    bool tie = true; // all counts 0 are a tie
    for (int player = 0; player < MAX_PLAYERS; ++player)
        if (count[player] > bestCount)
        {
            best = player;
            bestCount = count[player];
            tie = false;
        }
        else if (count[player] == bestCount)
            tie = true;
    const int tx = int(std::trunc(x + 0.9999f)), ty = int(std::trunc(y + 0.9999f));
    IslandFill fill;
    fill.start(tx, ty, tie ? 0 : best);
}

void Outpost::postPop(int popFlags)
{
    if ((popFlags & pfCREATE) && !(stateFlags & (sfABSTRACT | sfASTRAL)))
    {
        outpostList.addOnce(getSid());
        residenceList.addOnce(getSid());
        updateIslandOwnerAt(x, y);
    }
    Workshop::postPop(popFlags);
}

void Outpost::onDestroy(int popFlags)
{
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
    {
        outpostList.removeAll(getSid());
        residenceList.removeAll(getSid());
        updateIslandOwnerAt(x, y);
    }
    Damageable::onDestroy(popFlags);
}

void Outpost::buildMenu()
{
    Damageable::buildMenu();
}

void registerWorkshopClasses()
{
    for (int t : {sunFactoryType, windFactoryType, rainFactoryType, thunderFactoryType})
        setSquidFactory(t, &buildSquidClass<Workshop>);
    setSquidFactory(outpostType, &buildSquidClass<Outpost>);
    unregisterList(&outpostList); // registered once however often the start-up runs
    registerList(&outpostList);
}
