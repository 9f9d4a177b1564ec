/// @file Picking: the squid under a screen point, by the player's own squids and
/// units first, then the nearest in depth and the frontmost on the screen.
#include "core/selection.h"

#include "core/clock.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "net/Player.h"
#include "world/MainSquid.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

namespace
{

constexpr float NEAR_UNIT_DISTANCE = 1.6f;

/// Whether candidate a goes before b: the local player's squid, then the local
/// player's unit, then the lower depth, then the larger y, then the larger x.
bool picksBefore(const MainSquid& a, const MainSquid& b, int me)
{
    const bool aMine = a.getOwner() == me, bMine = b.getOwner() == me;
    if (aMine != bMine)
        return aMine;
    const bool aMyUnit = aMine && (a.getGenus() & gCARRIER), bMyUnit = bMine && (b.getGenus() & gCARRIER);
    if (aMyUnit != bMyUnit)
        return aMyUnit;
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.y != b.y)
        return a.y > b.y;
    return a.x > b.x;
}

bool skipped(const MainSquid& m, int any, int me)
{
    const uint32_t genus = m.getGenus();
    if (hideBuildingsOn() &&
        ((genus & rendererBuildingGenusMask()) || m.typeNum == altarType || m.typeNum == emptyGeyserType))
        return true;
    if (any)
        return false;
    return (genus & gNOT_REAL) || (m.getTypeFlags() & TYPE_FLAG_NOT_SELECTABLE) ||
           ((m.stateFlags & sfINVISIBLE) && m.getOwner() != me);
}

} // namespace

namespace
{

struct Pick
{
    BoardCoord p;
    int x, y, any, me;
    MainSquid* best = nullptr;
    int nearestUnit = 0;
    float nearestDistance = NEAR_UNIT_DISTANCE;
};

void visitCandidate(int sid, void* context)
{
    Pick& pick = *static_cast<Pick*>(context);
    MainSquid* m = getMainSquid(sid);
    if (!m || m->isFree() || m->isDead() || skipped(*m, pick.any, pick.me))
        return;
    if (m->getGenus() & gCARRIER)
    {
        const float distance = m->getFootOrigin().distanceTo(pick.p);
        if (distance < pick.nearestDistance)
        {
            pick.nearestDistance = distance;
            pick.nearestUnit = sid;
        }
    }
    if ((!pick.best || picksBefore(*m, *pick.best, pick.me)) && m->hitTest(pick.x, pick.y))
        pick.best = m;
}

} // namespace

int pickSquid(int x, int y, int any)
{
    if (isPaused())
        return 0;
    Pick pick;
    pick.p = screenToBoardCoord(x, y);
    pick.x = x;
    pick.y = y;
    pick.any = any;
    pick.me = myPlayerId();
    BoardCoord tile = pick.p;
    tile.roundUp();
    const float reachX = inMetamapMode ? 8.0f : 4.0f, reachY = inMetamapMode ? 8.0f : 7.0f;
    SquidFinder finder;
    for (finder.init(int(tile.x - reachX), int(tile.y - reachY), int(tile.x + reachX) - 1, int(tile.y + reachY) - 1);
         finder.current; finder.next())
        visitCandidate(finder.current, &pick);
    MainSquid* best = pick.best;
    if (best && !(best->getGenus() & (gISLAND | gBRIDGE | gEDGE_FARM)))
        return best->getSid();
    if (pick.nearestUnit)
        return pick.nearestUnit;
    return best ? best->getSid() : 0;
}
