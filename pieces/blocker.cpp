/// @file Weather blockers: drawing fire when laid, the rain blocker's regrowth through a
/// growing blocker, the thunder and wind blockers' immunities.
#include "pieces/blocker.h"

#include "core/RegularProcess.h"
#include "core/state.h"
#include "pieces/GunProcess.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/islandTile.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{

// The range test comes first, so sid 0 or a number outside the table counts as no flyer.
bool flyer(int sid)
{
    const MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    return m && (m->getGenus() & gFLYER);
}

/// The cell of the sid grid that holds a position.
int gridSidAt(float x, float y)
{
    // Adding 0.9999 before truncating rounds a fraction up to the next cell: 12.0 stays 12, while
    // 12.5 becomes 13.4999 and gives 13.
    const int cx = static_cast<int>(x + 0.9999f), cy = static_cast<int>(y + 0.9999f);
    if (cx < 0 || cx > 255 || cy < 0 || cy > 255)
        return 0;
    return getGridSid(cx, cy);
}

} // namespace

float growInterval(int numFrames)
{
    // A count of zero or less is taken as 1, so there is no division by zero; 8 frames give 5
    // seconds each.
    return GROW_SECONDS / static_cast<float>(numFrames > 0 ? numFrames : 1);
}

void Blocker::postPop(int popFlags)
{
    if (server && (popFlags & pfCREATE) && templateReadDepth == 0)
        drawFireToBlocker(getSid());
    Damageable::postPop(popFlags);
}

void Blocker::postDestroy(int popFlags)
{
    // Salvage, template reading and astral or abstract blockers skip all of this: neither an
    // island drop nor regrowth follows.
    if (getType() == rainBlockerType && !isAstral() && !isAbstract() && !(popFlags & pfSALVAGE) && templateReadDepth == 0)
    {
        const MainSquid* under = getMainSquid(gridSidAt(x, y));
        if (under && under->getType() == noIslandType && (popFlags & pfBOMBED))
            dropIsland(x, y, popFlags, getOwner());
        else if (server)
        {
            // These values are read while the old blocker is still in place; it then leaves the
            // world before its successor enters at the same spot.
            const BoardCoord at = getPos();
            const int oldQ = q, oldOwner = getOwner(), oldDepth = getLevel();
            if (isInWorld())
                depop(0);
            Squid* s = createSquid(growingRainBlockerType, allocSERVER);
            if (MainSquid* g = s ? s->asMainSquid() : nullptr)
            {
                g->setQ(oldQ);
                g->setLevel(oldDepth);
                g->setOwner(oldOwner);
                g->frame = 0;
                g->popTo(at.x, at.y, 0);
            }
        }
    }
    Damageable::postDestroy(popFlags);
}

int ThunderBlockerSquid::takeDamage(int amount, int attackerPlayer, int attackerSid)
{
    // A hit without an attacker sid is not known to come from a flyer, so it takes the normal
    // path.
    if (attackerSid != 0 && flyer(attackerSid))
        return 0;
    return Blocker::takeDamage(amount, attackerPlayer, attackerSid);
}

int WindBlockerSquid::ignoresDamageFrom(int attackerSid)
{
    // A hit that names no attacker comes from no side.
    const MainSquid* a = attackerSid > 0 && attackerSid < numSquids ? getMainSquid(attackerSid) : nullptr;
    if (!a || a->isFree() || (a->getGenus() & gFLYER))
        return 0;
    // The direction runs from the blocker to the attacker, and the orientation letter picks the
    // one guarded side: 'M' ignores attackers in direction 2 and is hurt from 0, 4 and 6.
    const int d = getFootOrigin().directionTo(a->getFootOrigin(), true);
    switch (getOrientation())
    {
    case 'L':
        return d == 0;
    case 'M':
        return d == 2;
    case 'N':
        return d == 4;
    case 'O':
        return d == 6;
    default:
        return 0;
    }
}

void GrowingRainBlockerSquid::postPop(int popFlags)
{
    // The growth process starts on creation only, so a later pop does not add a second one that
    // would double the speed.
    if (popFlags & pfCREATE)
        new RegularProcess(GROW_EVENT, getSid(), growInterval(getNumFrames()));
    MainSquid::postPop(popFlags);
}

float GrowingRainBlockerSquid::handleMessage(int kind, int param, float interval)
{
    if (kind != GROW_EVENT)
        return MainSquid::handleMessage(kind, param, interval);
    const float step = growInterval(getNumFrames());
    // Paralysis holds the frame but keeps the interval, so growth resumes where it stopped.
    if (stateFlags & sfPARALYZED)
        return step;
    const int f = frame;
    // With 8 frames, six messages bring frame 0 to 6 and the seventh swaps in the grown blocker,
    // after about 35 seconds; the last frame is not reached here.
    if (f + 1 < getNumFrames() - 1)
    {
        setFrame(f + 1, 0);
        return step;
    }
    // Other peers keep the frame they have reached; the swap is made only where boss is set.
    if (!boss)
        return step;
    const BoardCoord at = getPos();
    const int owner = getOwner();
    Squid* s = createSquid(rainBlockerType, allocSERVER);
    MainSquid* grown = s ? s->asMainSquid() : nullptr;
    if (grown)
    {
        grown->setOwner(owner);
        grown->setHitPoints(grown->getMaxHitPoints());
    }
    // The old piece goes before the new one is popped onto its place. Without pfSALVAGE,
    // postDestroy drops no island here.
    destroySquid(0);
    if (grown)
        grown->popTo(at.x, at.y, 0);
    return -1.0f;
}

void GrowingRainBlockerSquid::postDestroy(int popFlags)
{
    if (!isAstral() && !isAbstract() && (popFlags & pfSALVAGE) && findSquidByGenus(getPos(), gISLAND_THREE_BY_THREE))
        dropIsland(x, y, popFlags, getOwner());
    MainSquid::postDestroy(popFlags);
}

void GrowingRainBlockerSquid::buildMenu()
{
    Damageable::showSalvageCost(getSid(), getType(), getLevel());
    MainSquid::buildMenu();
}

bool isOnSideOf(float x, float y, int side, int sid)
{
    const MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    if (!m || (m->getGenus() & gFLYER) || (side != 0 && side != 2 && side != 4 && side != 6))
        return false;
    return BoardCoord(x, y).directionTo(m->getFootOrigin(), true) == side;
}

void registerBlockerClasses()
{
    // Sun and rain blockers share one class; Blocker::postDestroy tells them apart by type number.
    setSquidFactory(sunBlockerType, &buildSquidClass<Blocker>);
    setSquidFactory(rainBlockerType, &buildSquidClass<Blocker>);
    setSquidFactory(thunderBlockerType, &buildSquidClass<ThunderBlockerSquid>);
    setSquidFactory(windBlockerType, &buildSquidClass<WindBlockerSquid>);
    setSquidFactory(growingRainBlockerType, &buildSquidClass<GrowingRainBlockerSquid>);
}
