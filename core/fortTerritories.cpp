/// @file The fort's territory list: building its islands, recovering territories left
/// in a battle, taking one down into the challenge world and adding one.
#include "core/ConfigInterface.h"
#include "core/format.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/fortBoard.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "net/metaDisplay.h"
#include "ui/fortSpec.h"
#include "units/mission.h"
#include "units/priest.h"
#include "world/islandList.h"
#include "world/islandbuilder.h"
#include "world/template.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"

int descendedTerritory = INVALID_TERR_ID;

void initRandomTag(Terr& entry, int kind)
{
    entry.setShape(kind, entry.quarterTurns());
    entry.flags = static_cast<uint8_t>((entry.flags | TERR_IN_USE | TERR_OWN) & ~TERR_FRESH);
    entry.tag[0] = static_cast<uint8_t>(randomInt(254) + 1);
}

void recoverTerritories()
{
    Template& fort = myTemplate();
    if (!fort.isOpen())
        return;
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    for (Terr& entry : list)
        if (entry.isAway())
        {
            entry.setFlag(TERR_AWAY, false);
            trace(29, "Territory recovered from Battle!\n");
        }
    fort.writeTerrList(list);
    fort.getState()[0] &= static_cast<uint8_t>(~FORT_STATE_TERRITORY_AWAY);
}

void buildFortIslands(int newFort)
{
    Template& fort = myTemplate();
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    // The list holds entries 0..19; a 21st would be read past its end.
    buildTerritoriesAndIslands(list, NUM_TERRITORIES);
    if (newFort)
    {
        if (islandZeroExists())
            addRandomIsland();
    }
    else
    {
        fort.readTerritories(0, NUM_TERRITORIES);
        // Fort entry saves the fort again right after: what is not read here is lost.
        fort.readMoney();
        fort.readBadges();
        fort.readTechnology();
    }
    rebuildGraphs();
}

Terr markTerritoryDescended(int terrId)
{
    Template& fort = myTemplate();
    Terr list[NUM_TERRITORIES];
    if (fort.readOnly)
        trace(29, "WARNING: You cannot descend with a read-only fort.\n");
    MX_ASSERT_TEXT(inFortMode, "inFortMode");
    if (!MX_ASSERT_TEXT(terrId != INVALID_TERR_ID && terrId >= 0 && terrId < NUM_TERRITORIES,
                        "terrId != invalidTerrId"))
        return Terr{};
    descendedTerritory = terrId;
    fort.readTerrList(list);
    list[terrId].setFlag(TERR_AWAY, true);
    const int island = islandList.findIsland(myPlayerId(), terrId);
    if (island != ISLAND_NONE)
        theChunkMap.setIslandInfo(island, list[terrId]);
    fort.writeTerrList(list);
    fort.saveFort();
    return list[terrId];
}

void descendToChallenge(int terrId)
{
    Terr entry = markTerritoryDescended(terrId);
    nextState.state = S_META_INIT;
    nextState.territory = entry;
    nextState.serverNum = getConfigInt("curServer");
}

int addTerritory(int kind)
{
    Template& fort = myTemplate();
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    if (kind == -1)
        kind = randomInt(20) + 1;
    int slot = -1;
    for (int i = 0; i < NUM_TERRITORIES && slot < 0; ++i)
        if (!list[i].isInUse())
            slot = i;
    if (slot >= 0)
    {
        list[slot] = Terr{};
        initRandomTag(list[slot], kind);
        fort.writeTerrList(list);
    }
    notifyFortChanged();
    return slot;
}

void buildStarterFort()
{
    Template& fort = myTemplate();
    mySubId = missionSubscriberId();
    fort.readOnly = true;
    xlatSnprintf(mySubHandle, sizeof mySubHandle, "%s", translateText("Ты"));
    setConfigString("fort.mySubHandle", mySubHandle);
    updateWindowTitle();
    createPlayerSquid(myPlayerId());
    if (Player* me = getPlayer(myPlayerId()); me && inEditMode)
        me->priestPos = invalidCoord;
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    buildTerritoriesAndIslands(list, NUM_TERRITORIES);
    // The fort's priests come to the players their records name, as a hand-over gives
    // them: in a battle a priest takes the owner only as its new home player, and the
    // saved priest names none (placement below leaves single play alone).
    ++handOverCount;
    fort.readTerritories(0, NUM_TERRITORIES);
    --handOverCount;
    rebuildGraphs();
    placePriests();
    centerViewOnMyPlayer();
    if (Player* me = getPlayer(myPlayerId()))
        xlatSnprintf(me->name, sizeof me->name, "%s", mySubHandle);
}
