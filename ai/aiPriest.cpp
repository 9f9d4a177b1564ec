/// @file The brain's priest: the site scan for what it builds, the walk to the place
/// and the build there, the sacrifice of a captured enemy priest at its dais, the one
/// salvage that makes room for a dais, and collecting at geysers or waiting at home.
#include "ai/Ai.h"
#include "ai/SiteScan.h"

#include "core/clock.h"
#include "core/state.h"
#include "pieces/dais.h"
#include "pieces/sacrifice.h"
#include "units/carrier.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/DamageableMoney.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/squidTable.h"

namespace
{

/// Seconds the priest waits after a build, and before a new site scan.
constexpr double BUILD_WAIT = 20.0, RETRY_WAIT = 3.0;
/// Seconds the drop machinery waits after the salvage for a dais.
constexpr double SALVAGE_WAIT = 10.0;
/// Money above which the brain builds although it lacks collectors.
constexpr int BUILDING_MONEY = 399;
/// A poor enemy cannot rebuild: the brain may salvage its own vortex for a dais.
constexpr int POOR_ENEMY = 1000;
/// Seconds a peer's brain waits for its reward order to reach it before it asks again.
constexpr double ORDER_WAIT = 5.0;
/// Tiles from the dais within which the priest waits there.
constexpr float DAIS_DISTANCE = 2.0f;

MainSquid* liveMain(int sid)
{
    MainSquid* m = getMainSquid(sid);
    return m && !m->isFree() && !m->isDead() ? m : nullptr;
}

double seconds(uint64_t ns)
{
    return static_cast<double>(ns) / 1e9;
}

} // namespace

void SiteScan::start(int typeNum, int playerId, const BoardRect& area, const BoardCoord& enemyCentre)
{
    type = typeNum;
    record = getType(typeNum);
    player = playerId;
    bestDistance = 0.0f;
    bestX = bestY = -10000;
    centre = enemyCentre;
    xStart = static_cast<int>(area.x0) + record->footX;
    xEnd = static_cast<int>(area.x1);
    yStart = static_cast<int>(area.y0) + record->footY;
    yEnd = static_cast<int>(area.y1);
    row = yStart;
}

BoardCoord SiteScan::best() const
{
    return bestX == -10000 ? invalidCoord : BoardCoord(static_cast<float>(bestX), static_cast<float>(bestY));
}

void SiteScan::step(bool timeLimited)
{
    if (!record)
        return;
    const uint64_t began = monotonicNs();
    for (; row <= yEnd; ++row)
    {
        for (int x = xStart; x < xEnd; ++x)
        {
            if (!footprintOnPlainGround(*record, x, row))
                continue;
            const float dx = static_cast<float>(x) - centre.x, dy = static_cast<float>(row) - centre.y;
            const float d = dx * dx + dy * dy;
            if (d > bestDistance && record->checkPlacement(0, static_cast<float>(x), static_cast<float>(row), 0, player, 1))
            {
                bestDistance = d;
                bestX = x;
                bestY = row;
            }
        }
        if (timeLimited && seconds(monotonicNs() - began) >= TIME_LIMIT)
        {
            ++row;
            return;
        }
    }
}

bool Ai::siteScanRunning() const
{
    return siteScan.hasRowsLeft();
}

void Ai::runPriest()
{
    // The rest of a scan runs in slices of real time like the first, so that no turn
    // carries the whole home rectangle; the place found is the same.
    if (siteScan.hasRowsLeft())
    {
        siteScan.step(true);
        return;
    }
    const int priest = myPriest;
    MainSquid* p = liveMain(priest);
    const double t = now();
    if (!p || t < nextMoveTime || p->getHitPoints() * 2 < p->getMaxHitPoints() || hasDropDelay(priest) ||
        findPathProcess(priest) || t < buildingPause)
        return;

    if (settings.has(abSACRIFICE_ENEMY_PRIEST) && daisSid && liveMain(daisSid))
    {
        if (isPriestPraying(priest))
            return;
        // Between two stations the dais sends its priest on by itself, and once the
        // altar burns nothing is left to do: a priest placed again would walk the
        // station just finished a second time.
        const Dais* dais = getDais(daisSid);
        if (dais && (dais->findRegularProcess(DAIS_STAGE_EVENT) || isSacrificeUnderway(daisSid)))
            return;
        if (isAltarQOf(enemyPlayerId, daisSid))
        {
            if (!orderStormPower())
                return;
            if (boss)
                placePriestOnAltar(priest, daisSid);
            else
            {
                const MainSquid* dais = getMainSquid(daisSid);
                const BoardCoord at = dais->getFootRect(0).edgeFacing(p->getPos(), 1);
                sendMoveOrder(priest, at.x, at.y, 1);
                log(aiDebugLevel[dbgMOVE], "Move %s to %s", p->getTypeName(), dais->getTypeName());
            }
            return;
        }
        if (distanceToFootprint(p->getPos(), daisSid) > DAIS_DISTANCE)
        {
            moveUnitToSquid(priest, daisSid, 0);
            return;
        }
    }

    const int f = chooseBuildType();
    if (!homeVortex || enoughCollectors || money > BUILDING_MONEY)
    {
        if (f == 0 && priestBuildSpot.isValid())
        {
            priestBuildSpot = invalidCoord;
            return;
        }
        if (f != 0)
        {
            buildWithPriest(priest, f);
            return;
        }
    }

    if (enoughCollectors)
        goHome(priest);
    else if (p->getHitPoints() >= p->getMaxHitPoints() && settings.has(abUSE_PRIEST_TO_COLLECT))
    {
        if (!homeVortex || homeGraph == AI_NO_GRAPH)
            return;
        const bool carriesNugget = getSquid(priest)->findContainedType(CFF_WHOLE, nuggetType, 0) != 0;
        if (!carriesNugget && settings.has(abCOLLECT_STORM_POWER))
            if (const int geyser = nearestJoinedGeyser(getSidGraphNum(priest)))
            {
                moveUnitToSquid(priest, geyser, 0);
                return;
            }
        goHome(priest);
    }
    else
        goHome(priest);
}

bool Ai::orderStormPower()
{
    MainSquid* dais = liveMain(daisSid);
    if (!dais)
        return false;
    if (dais->findContainedType(CFF_TECHNOLOGY, 0, 0) || isSacrificeUnderway(daisSid))
        return true;
    if (boss)
    {
        placeRewardOrder(*dais, nuggetType);
        log(aiDebugLevel[dbgMOVE], "Order storm power at %s", dais->getTypeName());
        return true;
    }
    // The game server checks the order as a player's; its content form comes back.
    if (now() >= rewardOrderTime)
    {
        sendRewardOrder(daisSid, nuggetType);
        rewardOrderTime = now() + ORDER_WAIT;
    }
    return false;
}

void Ai::buildWithPriest(int priest, int f)
{
    const MainSquid* p = getMainSquid(priest);
    const double t = now();
    BoardCoord at = p->getPos();
    if (priestBuildSpot.isValid() && at.roundUp() == priestBuildSpot)
    {
        buildingPause = t + BUILD_WAIT;
        layPiece(f, priestBuildSpot.x, priestBuildSpot.y, 0, 0);
        priestBuildSpot = invalidCoord;
        return;
    }
    if (t < priestRetryTime)
        return;
    const bool finished = siteScan.type == f && siteScan.finished();
    if (siteScan.type != f)
        siteScan.start(f, playerId, homeRect, enemyCentre);
    else if (finished)
    {
        siteScan.type = 0;
        BoardCoord best = siteScan.best();
        priestBuildSpot = best.isValid() ? best.roundUp() : invalidCoord;
        if (priestBuildSpot.isValid())
        {
            moveUnitToPoint(priest, priestBuildSpot);
            return;
        }
    }
    if (f == daisType && finished && priestBuildSpot.isInvalid() && salvageTime == 0.0)
    {
        int room = 0, strongest = -1;
        for (int i = 0; i < factories.count; ++i)
            if (const MainSquid* m = liveMain(factories.items[i]); m && m->getHitPoints() > strongest)
            {
                room = m->getSid();
                strongest = m->getHitPoints();
            }
        if (!room && homeVortex && enemyMoney() < POOR_ENEMY)
            room = homeVortex;
        if (!room)
        {
            priestRetryTime = t + RETRY_WAIT;
            return;
        }
        moveUnitToSquid(priest, room, 0);
        trySalvage(room);
        salvageTime = t + SALVAGE_WAIT;
        siteScan.start(daisType, playerId, homeRect, enemyCentre);
        siteScan.step(true);
        return;
    }
    priestRetryTime = t + RETRY_WAIT;
}
