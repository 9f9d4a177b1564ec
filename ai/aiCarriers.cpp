/// @file The brain's units: how it moves them (walks on the game server, move orders
/// elsewhere), the carriers it buys, and each carrier's errand in turn: collecting at
/// joined geysers, going home, and fetching a weakened enemy priest.
#include "ai/Ai.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/dais.h"
#include "units/carrier.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/squidTable.h"

namespace
{

/// Random tiles of the home rectangle tried for a new carrier.
constexpr int CARRIER_TRIES = 20;
/// Chances in a thousand per turn of starting a priest hunt with a balloon.
constexpr int HUNT_CHANCE = 100, HUNT_DRAWS = 1000;
/// A unit this near (tiles) to its home vortex is home.
constexpr float HOME_DISTANCE = 2.0f;

// Sids are kept in lists across frames and may outlast their squids, so the code below looks units
// and targets up through this check and gets null for a freed or dead one.
MainSquid* liveMain(int sid)
{
    MainSquid* m = getMainSquid(sid);
    return m && !m->isFree() && !m->isDead() ? m : nullptr;
}

bool isBalloon(int sid)
{
    const MainSquid* m = liveMain(sid);
    return m && (m->getGenus() & gBALLOON);
}

// Without the square root the result only serves to rank distances against each other, never as a
// count of tiles.
float distanceSquared(const BoardCoord& a, const BoardCoord& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

/// The nugget a unit carries, 0 without one.
int carriedNugget(int sid)
{
    const Squid* s = getSquid(sid);
    return s ? s->findContainedType(CFF_WHOLE, nuggetType, 0) : 0;
}

} // namespace

// Does nothing unless both squids are live. A nonzero flag asks for a priest to be put on an
// altar: the server does that at once without a walk, any other peer passes the flag on in its
// move order.
void Ai::moveUnitToSquid(int unit, int target, int flag)
{
    const MainSquid* u = liveMain(unit);
    const MainSquid* t = liveMain(target);
    if (!u || !t)
        return;
    if (boss)
    {
        if (flag)
        {
            placePriestOnAltar(unit, target);
            return;
        }
        // When no walk can be started, the method leaves before any target is set or a move is
        // logged.
        if (!startPathProcessToSquid(unit, target, 1, 0))
            return;
        // As the game server's move order does: a geyser is the goal the walk keeps.
        if (t->getGenus() & gGEYSER)
            setPathTargets(unit, target, 0);
    }
    else
    {
        // The order carries a point instead of a sid, so the side of the target's footprint that
        // faces the unit is sent.
        const BoardCoord p = t->getFootRect(0).edgeFacing(u->getPos(), 1);
        sendMoveOrder(unit, p.x, p.y, flag);
    }
    log(aiDebugLevel[dbgMOVE], "Move %s to %s", u->getTypeName(), t->getTypeName());
}

// Callers need no checks of their own: a dead unit, a missing vortex or a unit already home is
// ignored. At 1.5 tiles a unit stays put, at exactly 2.0 it is sent.
void Ai::goHome(int unit)
{
    const MainSquid* u = liveMain(unit);
    if (u && homeVortex && distanceToFootprint(u->getPos(), homeVortex) >= HOME_DISTANCE)
        moveUnitToSquid(unit, homeVortex, 0);
}

void Ai::moveUnitToPoint(int unit, const BoardCoord& point)
{
    const MainSquid* u = liveMain(unit);
    if (!u || point.isInvalid())
        return;
    if (boss)
    {
        if (!startPathProcess(unit, point.x, point.y, 1, 0, 0, 0))
            return;
    }
    else
        sendMoveOrder(unit, point.x, point.y, 0);
    log(aiDebugLevel[dbgMOVE], "Move %s to (%d,%d)", u->getTypeName(), int(point.x), int(point.y));
}

// Distance is measured from the home vortex, not from the unit, so all units on one graph are
// given the same geyser. Returns 0 when none qualifies; among equals the earlier in the list wins.
int Ai::nearestGeyserOf(const IntList& list, int graph, bool skipIneligible) const
{
    const MainSquid* vortex = getMainSquid(homeVortex);
    const BoardCoord reference = vortex ? vortex->getFootOrigin() : homePoint;
    int best = 0;
    float bestDistance = 0.0f;
    for (int i = 0; i < list.count; ++i)
    {
        const MainSquid* g = liveMain(list.items[i]);
        if (!g || getSidGraphNum(g->getSid()) != graph ||
            (skipIneligible && ineligibleGeysers.contains(g->getSid())))
            continue;
        const float d = distanceSquared(reference, g->getFootOrigin());
        // The first candidate must be taken unconditionally, because no distance is below the
        // initial 0.
        if (!best || d < bestDistance)
        {
            best = g->getSid();
            bestDistance = d;
        }
    }
    return best;
}

int Ai::nearestJoinedGeyser(int graph) const
{
    return nearestGeyserOf(joinedGeysers, graph, false);
}

// A joined geyser wins even over a nearer unjoined one; only without any on this graph do the
// other eligible geysers count.
int Ai::collectingGeyser(int graph) const
{
    if (const int joined = nearestJoinedGeyser(graph))
        return joined;
    return nearestGeyserOf(geysers, graph, true);
}

// Mirrors the choice of collectingGeyser for a walk already under way. Once a geyser on the graph
// is joined, an unjoined one stops qualifying, so runCarriers ends the walk there.
bool Ai::collectsAt(int geyser, int graph) const
{
    if (joinedGeysers.contains(geyser))
        return true;
    return geysers.contains(geyser) && !ineligibleGeysers.contains(geyser) && !nearestJoinedGeyser(graph);
}

void Ai::returnDisconnectedGeysers()
{
    // Going from the last entry down keeps a removal from making the loop skip an entry.
    for (int i = joinedGeysers.count - 1; i >= 0; --i)
    {
        const int g = joinedGeysers.items[i];
        if (liveMain(g) && getSidGraphNum(g) == homeGraph)
            continue;
        joinedGeysers.remove(g);
        // A dead geyser is dropped for good; a live one waits to be bridged again.
        if (liveMain(g))
        {
            yetToConnect.addOnce(g);
            log(aiDebugLevel[dbgGEYSER], "Put disconnectd geyser %d back into yetToConnect list.", g);
        }
    }
}

bool Ai::enemyPriestHuntable() const
{
    // No getter walks into the fire that shot the last ones while a gun of it stands.
    if (attackGoal() != enemyPriest)
        return false;
    const MainSquid* p = liveMain(enemyPriest);
    // The priest must be strictly below half its hit points. Doubling avoids rounding: 50 of 100
    // is refused, 49 passes, and 50 of 101 passes too.
    return settings.has(abCAPTURE_ENEMY_PRIEST) && priestGetters.count < priestGetters.capacity && p &&
           isPriestFree(enemyPlayerId) && p->getHitPoints() * 2 < p->getMaxHitPoints() && now() >= getterPause;
}

// Tries random tiles and lays at the first legal one. A false result can be bad luck on a crowded
// island, so callers simply try again on a later turn.
bool Ai::layOnHome(int type)
{
    const RiftType& t = *getType(type);
    const int w = static_cast<int>(homeRect.width()), h = static_cast<int>(homeRect.height());
    if (w <= 0 || h <= 0)
        return false;
    for (int k = 0; k < CARRIER_TRIES; ++k)
    {
        const float x = homeRect.x0 + static_cast<float>(randomInt(w));
        const float y = homeRect.y0 + static_cast<float>(randomInt(h));
        if (t.checkPlacement(0, x, y, 0, playerId, 1))
        {
            layPiece(type, x, y, 0, 0);
            return true;
        }
    }
    return false;
}

void Ai::buyCarriers()
{
    if (!homeVortex || homeGraph == AI_NO_GRAPH || carrierTypes.count == 0)
        return;
    const double t = now();
    // One turn in ten on average. This stands before the enoughCollectors test, so a balloon for
    // the hunt is bought even when there are collectors enough.
    if (t >= nextMoveTime && randomInt(HUNT_DRAWS) < HUNT_CHANCE && enemyPriestHuntable())
    {
        bool haveBalloon = false;
        for (int i = 0; i < carriers.count && !haveBalloon; ++i)
            haveBalloon = isBalloon(carriers.items[i]);
        if (!haveBalloon)
            for (int i = 0; i < carrierTypes.count; ++i)
            {
                const int type = carrierTypes.items[i];
                if ((getType(type)->genus & gBALLOON) && layableFormOf(type, false))
                {
                    layOnHome(type);
                    return;
                }
            }
    }
    if (enoughCollectors)
        return;
    int type = carrierTypes.items[randomInt(carrierTypes.count)];
    if (!layableFormOf(type, true))
        type = carrierTypes.items[0];
    // Looked up again because the type may just have fallen back to the first one; 0 when that is
    // not layable either.
    const int form = layableFormOf(type, true);
    if (!form || t < nextMoveTime || (getContentForm(form)->contentFlags & CFF_UNAVAILABLE) ||
        money < static_cast<int32_t>(getType(type)->cost))
        return;
    layOnHome(type);
}

// Getters that hold a priest come first, whatever the move pause. Otherwise each call handles one
// carrier, the next in the list, and gives it at most one errand.
void Ai::runCarriers()
{
    for (int i = 0; i < priestGetters.count; ++i)
    {
        const int g = priestGetters.items[i];
        if (!liveMain(g) || !heldPriestForm(g) || findPathProcess(g))
            continue;
        if (daisSid)
            moveUnitToPoint(g, getDaisApproachPoint(daisSid));
        else if (homeVortex && distanceToFootprint(getMainSquid(g)->getPos(), homeVortex) >= HOME_DISTANCE)
            moveUnitToSquid(g, homeVortex, 0);
        // The priest is caught, so the other getters lose their place in the list, and with it the
        // protection of their walks further down.
        priestGetters.clear();
        priestGetters.add(g);
        return;
    }
    if (carriers.count == 0 || now() < nextMoveTime)
        return;
    // Taking the remainder by the present count keeps the cursor in range after removals: from 4
    // with three carriers left it goes to 5 % 3 = 2.
    carrierCursor = (carrierCursor + 1) % carriers.count;
    const int c = carriers.items[carrierCursor];
    MainSquid* unit = liveMain(c);
    if (!unit || !unit->isValid())
    {
        carriers.removeAll(c);
        return;
    }
    if (!MX_ASSERT_TEXT(!(unit->getGenus() & gPRIEST), "!( s.getGenus() & gPRIEST )"))
    {
        carriers.removeAll(c);
        return;
    }
    if (PathProcess* walk = getPathProcess(c))
    {
        if (priestGetters.contains(c))
            return;
        if (homeVortex && homeGraph != AI_NO_GRAPH)
        {
            // A walk with neither target leads to a mere point and is left alone.
            const int target = walk->geyserTarget ? walk->geyserTarget : walk->receiverTarget;
            if (!target)
                return;
            const MainSquid* g = liveMain(target);
            // The walk goes on only while its goal is a live geyser still fit for collecting and,
            // except for balloons, on the carrier's own graph.
            if (g && (g->getGenus() & gGEYSER) && collectsAt(target, getSidGraphNum(c)) &&
                (isBalloon(c) || getSidGraphNum(target) == getSidGraphNum(c)))
                return;
            returnDisconnectedGeysers();
        }
        // The carrier stands idle after this and gets a new errand when its turn comes round
        // again.
        walk->kill(0);
        return;
    }
    if (enemyPriestHuntable())
    {
        bool balloonFetching = false;
        for (int i = 0; i < priestGetters.count && !balloonFetching; ++i)
            balloonFetching = isBalloon(priestGetters.items[i]);
        // One balloon at a time goes for the priest; other carriers go only if they share the
        // priest's graph.
        const bool fetch = (isBalloon(c) && !balloonFetching) || getSidGraphNum(c) == getSidGraphNum(enemyPriest);
        if (fetch)
        {
            if (const int nugget = carriedNugget(c))
            {
                // Off the server the nugget is dropped first and the turn ends; the fetch can
                // start on a later turn, once the carrier is empty.
                if (!boss)
                {
                    dropFirstCargo(c);
                    return;
                }
                getSquid(nugget)->destroySquid(0);
            }
            moveUnitToSquid(c, enemyPriest, 0);
            // Being listed keeps later turns from ending this walk, whose goal is no geyser.
            priestGetters.addOnce(c);
            log(29, "PriestGetter==%d", c);
            return;
        }
    }
    // Catches a carrier that holds a priest without being listed as a getter, which the loop at
    // the top passes over.
    if (heldPriestForm(c))
    {
        if (daisSid)
            moveUnitToPoint(c, getDaisApproachPoint(daisSid));
        else if (homeVortex && distanceToFootprint(unit->getPos(), homeVortex) >= HOME_DISTANCE)
            moveUnitToSquid(c, homeVortex, 0);
        return;
    }
    if (!homeVortex || homeGraph == AI_NO_GRAPH)
        return;
    if (carriedNugget(c) || !settings.has(abCOLLECT_STORM_POWER))
        goHome(c);
    else if (const int geyser = collectingGeyser(getSidGraphNum(c)))
        moveUnitToSquid(c, geyser, 0);
    else
        goHome(c);
    // Back on ordinary errands, the carrier must leave the getters, or its walks would never be
    // checked again.
    priestGetters.remove(c);
}
