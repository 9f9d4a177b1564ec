/// @file The per-frame driver of the computer players: the off rule, the first frame,
/// the board picture refreshed each turn (enemy, vortexes, graphs, priests, geysers),
/// the goal, the fixed order of activities, and the money recharge.
#include "ai/Ai.h"
#include "ai/ai.h"

#include "core/clock.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "ui/cursor.h"
#include "units/guide.h"
#include "units/priest.h"
#include "world/ChunkMap.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

/// Money above which a brain seeks no more geysers.
constexpr int32_t RICH_MONEY = 12000;
/// Money kept beside the dearest technology before the brain spends on attacks.
constexpr int SPARE_MONEY = 1200;
/// Money the recharge fills up to beside the dearest technology.
constexpr int RECHARGE_MONEY = 2200;
/// Blockers noted after the other squids of the first scan, at most.
constexpr int FIRST_SCAN_BLOCKERS = 300;
/// A turn slower than this (seconds) is reported.
constexpr double SLOW_TURN = 0.1;

bool present(int q)
{
    return getPlayer(q)->subId != INVALID_SUBSCRIBER_ID;
}

BoardRect islandTiles(int islandId)
{
    const CellRect r = theChunkMap.getIslandBounds(islandId);
    const float cell = static_cast<float>(CHUNK_SIZE_IN_TILES);
    return {r.x0 * cell, r.y0 * cell, r.x1 * cell, r.y1 * cell};
}

int islandVortex(int playerId)
{
    const int island = getPlayer(playerId)->island;
    return island == PLAYER_NO_ISLAND ? 0 : islandList.getVortexSid(island);
}

int graphOf(int sid)
{
    return sid ? getSidGraphNum(sid) : AI_NO_GRAPH;
}

} // namespace

int Ai::pickEnemy() const
{
    if (settings.enemy >= 1 && settings.enemy <= 8 && settings.enemy != playerId)
        return settings.enemy;
    for (int q = 1; q <= 8; ++q)
        if (!alliedInTable(playerId, q) && q != playerId && findPriest(q) != 0)
            return q;
    return 0;
}

void Ai::firstFrame()
{
    if (enemyPlayerId == 0 || alliedInTable(playerId, enemyPlayerId))
        enemyPlayerId = pickEnemy();
    if (enemyPlayerId == 0)
        return;
    const Player* me = getPlayer(playerId);
    if (me->island == PLAYER_NO_ISLAND || getPlayer(enemyPlayerId)->island == PLAYER_NO_ISLAND)
        return;
    homeRect = islandTiles(me->island);
    homePoint = homeRect.centre();
    fillHand();

    const int vortex = islandVortex(playerId);
    Squid* mine = getPlayerSid(playerId) ? getSquid(getPlayerSid(playerId)) : nullptr;
    if (vortex && mine && layableFormOf(sunWalkerType, true) == 0)
    {
        if (!piecesDealtByInterface())
            while (const int old = mine->findContainedType(CFF_TELEPORT, sunWalkerType, 0))
                getSquid(old)->destroySquid(0);
        mine->addContainedType(sunWalkerType, 0, CFF_TELEPORT, addCLIENT, 0);
        if (!getSquid(vortex)->findContainedType(CFF_PRODUCT, sunWalkerType, 0))
            getSquid(vortex)->addContainedType(sunWalkerType, 0, CFF_PRODUCT, addCLIENT, 0);
    }
    if (const MainSquid* v = getMainSquid(vortex))
        homeTheme = v->getTheme();
    // Until a factory comes or goes, as many stand as the plan asks for.
    factoriesComplete = factories.count >= productionPlanCount;
    initialised = 1;
}

void Ai::checkEnemy()
{
    if (enemyPlayerId == 0 || alliedInTable(playerId, enemyPlayerId))
        enemyPlayerId = pickEnemy();
    if (isDemoMode() && playerId == myPlayerId() && (cursorGhostShown() || transientGumpOpen()))
        nextMoveTime = now() + settings.timeBetweenMoves;
    homeVortex = islandVortex(playerId);

    if (settings.has(abCAPTURE_ENEMY_PRIEST))
        for (int q = 1; q <= 8; ++q)
        {
            const MainSquid* weak = getMainSquid(findPriest(q));
            if (!present(q) || alliedInTable(playerId, q) || !weak || weak->getHitPoints() * 2 >= weak->getMaxHitPoints())
                continue;
            if (q == enemyPlayerId)
                break;
            int nearest = 0;
            float best = 0.0f;
            for (int a = 1; a <= 8; ++a)
            {
                const MainSquid* priest = getMainSquid(findPriest(a));
                if (!priest || !(a == playerId || (present(a) && alliedInTable(playerId, a))))
                    continue;
                const float d = priest->getPos().distanceTo(weak->getPos());
                if (!nearest || d < best)
                {
                    nearest = a;
                    best = d;
                }
            }
            if (nearest == playerId)
                enemyPlayerId = q;
            break;
        }
    if (enemyPlayerId == 0)
        return;

    enemyVortex = islandVortex(enemyPlayerId);
    homeGraph = graphOf(homeVortex);
    enemyGraph = graphOf(enemyVortex);
    setHandState(homeGraph, settings.bridgeDrawRate, settings.maxInHand);
    if (const int island = getPlayer(enemyPlayerId)->island; island != PLAYER_NO_ISLAND)
    {
        enemyRect = islandTiles(island);
        enemyCentre = enemyRect.centre();
    }
    myPriest = findPriest(playerId);
    enemyPriest = findPriest(enemyPlayerId);
    if (playerId == myPlayerId() && getMoney() != static_cast<float>(money))
        setMoney(static_cast<float>(money));

    if (!firstScanDone)
    {
        firstScanDone = 1;
        int blockers[FIRST_SCAN_BLOCKERS];
        int blockerCount = 0;
        for (int sid = 2; sid < numSquids; ++sid)
        {
            const MainSquid* m = getMainSquid(sid);
            if (!m || m->isFree() || m->isDead() || m->isVoid() || m->getType() < firstObjectType ||
                (m->getGenus() & gISLAND))
                continue;
            if (m->getGenus() & gGEYSER)
                admitGeyser(sid);
            else if (m->getOwner() == playerId)
            {
                if (!(m->getGenus() & gBLOCKER))
                    noteSquid(sid, 1);
                else if (blockerCount < FIRST_SCAN_BLOCKERS)
                    blockers[blockerCount++] = sid;
            }
        }
        for (int i = 0; i < blockerCount; ++i)
            noteSquid(blockers[i], 1);
        attackBudget = 3;
    }

    int k = 0;
    for (int i = 0; i < geysers.count; ++i)
        if (graphOf(geysers.items[i]) == homeGraph)
            ++k;
    const int wanted = k > 0 ? settings.collectors : (settings.collectors != 0 ? 1 : 0);
    enoughCollectors = carriers.count >= wanted;
    enoughGeysers = geysers.count <= 1 ? 1 : k >= std::max(settings.geyserAttachments, 1);
    if (money > RICH_MONEY)
        enoughGeysers = 1;
}

bool Ai::hasSpareMoney() const
{
    return enoughGeysers && money > dearestCost + SPARE_MONEY;
}

bool Ai::isAttached() const
{
    if (!settings.has(abATTACH_TO_ENEMY_ISLAND))
        return true;
    // An enemy whose vortex is gone has no graph of its own: it is joined while its
    // priest stands on the home graph, else a brain that shot the vortex down would
    // seek a vortex that is no more and never attack again.
    if (!enemyVortex && enemyPriest)
        return getSidGraphNum(enemyPriest) == homeGraph;
    return homeGraph == enemyGraph;
}

int Ai::chooseGoal() const
{
    const bool collect = settings.has(abCOLLECT_STORM_POWER);
    if (hasSpareMoney() && !isAttached())
        return goalPLAYER;
    if (!enoughGeysers && collect)
        return goalGEYSER;
    // Joined to the enemy, the brain attacks: its bridges cost it nothing, and only they
    // bring its guns within reach of the enemy priest.
    if (isAttached() && settings.has(abATTACH_TO_ENEMY_ISLAND) && enemyPriest)
        return goalATTACK;
    if (sendBridgeHere.isValid())
        return goalHOOKUP;
    if (!hasSpareMoney() && collect)
        return goalGEYSER;
    return goalATTACK;
}

void Ai::rechargeMoney()
{
    const double t = now();
    if (t >= rechargeTime)
    {
        rechargeTime = t + 1.0;
        if (money < dearestCost + RECHARGE_MONEY)
            addMoney(settings.moneyRechargeRate);
    }
    // Without an enemy there is no enemy priest (the priest test answers captured for id 0).
    if (((enemyPlayerId && isPriestCaptured(enemyPlayerId)) || isPriestCaptured(playerId)) &&
        money < dearestCost + RECHARGE_MONEY)
        money = dearestCost + RECHARGE_MONEY;
}

void Ai::takeTurn()
{
    if (!initialised)
    {
        firstFrame();
        if (!initialised)
            return;
    }
    const uint64_t start = monotonicNs();
    checkEnemy();
    // Every activity needs an enemy; the next turn looks for one again.
    if (enemyPlayerId == 0)
        return;
    const int next = chooseGoal();
    if (next != goal)
    {
        goal = static_cast<uint8_t>(next);
        bridgeEnd = invalidCoord;
        destSid = 0;
        bridgeRetries = 1;
        refusedStarts.clear();
        resetBridgePlanner();
    }
    buyCarriers();
    runFactories();
    if (const int type = drySpots.checkNext())
        log(aiDebugLevel[dbgDRY_SPOT], type == fakeDrySpotType ? "Killed Fake Dry Spot" : "Killed Dry Spot");
    runPriest();
    dropScan();
    buildBridges();
    runCarriers();
    rechargeMoney();
    const double took = double(monotonicNs() - start) / 1e9;
    if (aiDebugLevel[dbgTIMING] && took > SLOW_TURN)
        log(29, "Took %02.1f seconds.", took);
}

void runComputerPlayers()
{
    if (!inBattleMode)
        return;
    for (int id = 1; id <= 8; ++id)
    {
        Ai* brain = getPlayer(id)->brain;
        if (!brain)
            continue;
        if (brain->settings.off)
        {
            deleteAi(id);
            continue;
        }
        brain->takeTurn();
    }
}
