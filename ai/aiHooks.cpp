/// @file What the board tells a brain: its player's squids appearing and going (the
/// lists kept by genus), geysers admitted and sorted, attacks that make it hate the
/// attacker, and finished upgrades.
#include "ai/Ai.h"
#include "ai/ai.h"

#include "core/clock.h"
#include "core/trace.h"
#include "net/Player.h"
#include "pieces/aviary.h"
#include "units/pathprocess.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"

namespace
{

/// A blocker this near (squared tiles) to the home vortex or a factory guards it.
constexpr float GUARD_DISTANCE_SQUARED = 180.5f;
/// Seconds before another priest getter is sent after one was lost.
constexpr double GETTER_PAUSE = 30.0;

// The root is never taken because results are compared only with each other or with
// GUARD_DISTANCE_SQUARED. An offset of 9 by 9 tiles gives 162 and lies within the guard distance;
// 10 by 9 gives 181 and does not.
float distanceSquared(const BoardCoord& a, const BoardCoord& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A sid of 0 means no squid and is answered before the lookup. A squid that is dead but not yet
// freed also counts as gone.
bool isLiveSquid(int sid)
{
    const Squid* s = sid ? getSquid(sid) : nullptr;
    return s && s->isValid() && !s->isFree() && !s->isDead();
}

// The result is invalidCoord when the sid has no main squid, so admitGeyser tests an ally's temple
// with isValid before it measures from it.
BoardCoord footOrigin(int sid)
{
    const MainSquid* m = getMainSquid(sid);
    return m ? m->getFootOrigin() : invalidCoord;
}

} // namespace

// A nonzero added means the squid appeared, zero that it is going. Type and genus are read from
// the squid itself, so a removal has to be reported while its record still holds both.
void Ai::noteSquid(int sid, int added)
{
    const Squid* s = getSquid(sid);
    const int type = s->getType();
    // A squid without a world type has no count to keep.
    if (type <= 0 || type >= numTypes || type >= AI_TYPE_COUNTS)
    {
        trace(29, "AI%d: squid %d of type %d is not counted\n", playerId, sid, type);
        return;
    }
    // Unlike the lists, this count has no duplicate check, so each appearance and each loss must
    // be reported once. chooseBuildType subtracts its plan from these counts to find the factory
    // still lacking.
    perTypeCount[type] += added ? 1 : -1;
    noteGenus(sid, type, s->getGenus(), added);
}

// The genus is a set of bits, so one squid can pass through several blocks: a battery enters both
// producers and weaponSites. The lists are checked before adding, so a repeated report makes no
// second entry.
void Ai::noteGenus(int sid, int type, uint32_t genus, int added)
{
    const MainSquid* m = getMainSquid(sid);
    // A priest may have the carrier bit too, but it must not be listed among the carriers.
    const bool carrier = (genus & gCARRIER) && !(genus & gPRIEST);
    if (!added)
    {
        if (genus & gPRIEST)
        {
            if (sid == myPriest)
                myPriest = 0;
            if (sid == enemyPriest)
                enemyPriest = 0;
        }
        if (carrier)
        {
            // Both stay 0 when the lost carrier had no path targets. Otherwise the geyser it was
            // bound for moves from the joined to the ineligible ones.
            int geyser = 0, receiver = 0;
            getPathTargets(sid, geyser, receiver);
            if (geyser && settings.has(abSTOP_AT_DANGEROUS_GEYSERS))
            {
                if (joinedGeysers.count == 0)
                    log(aiDebugLevel[dbgGEYSER], "Cannot make Geyser %d Ineligible.", geyser);
                else
                {
                    if (!ineligibleGeysers.contains(geyser))
                        ineligibleGeysers.add(geyser);
                    joinedGeysers.remove(geyser);
                    log(aiDebugLevel[dbgGEYSER], "Made Geyser %d Ineligible.", geyser);
                }
            }
            // The pause starts only if the lost carrier really was a priest getter, which the
            // result of remove tells.
            if (priestGetters.remove(sid))
                getterPause = now() + GETTER_PAUSE;
        }
        if ((genus & gVORTEX) && sid == homeVortex)
            homeVortex = 0;
        hatedAttackers.remove(sid);
        hatedMore.remove(sid);
        if (focusTarget == sid)
            focusTarget = 0;
        if (lastTarget == sid)
            lastTarget = 0;
    }
    if (genus & gDAIS)
    {
        // The newest dais replaces the one remembered. Losing an older one must not clear daisSid,
        // hence the comparison on removal.
        if (added)
            daisSid = sid;
        else if (daisSid == sid)
            daisSid = 0;
    }
    if (genus & gBLOCKER)
    {
        if (!added)
            guardedBlockers.remove(sid);
        else if (m && !guardedBlockers.contains(sid))
        {
            // Whether a blocker guards is decided here, on its appearance, against the home vortex
            // first and then each factory until one is near enough. onAttacked later relies on
            // this list.
            bool guards = homeVortex && distanceSquared(m->getFootOrigin(), footOrigin(homeVortex)) <
                                            GUARD_DISTANCE_SQUARED;
            for (int i = 0; i < factories.count && !guards; ++i)
                guards = distanceSquared(m->getFootOrigin(), footOrigin(factories.items[i])) < GUARD_DISTANCE_SQUARED;
            if (guards)
                guardedBlockers.add(sid);
        }
    }
    if (carrier)
    {
        if (added)
        {
            if (!carriers.contains(sid))
                carriers.add(sid);
            if (m)
                logAction(aiDebugLevel[dbgBUILD], "Built %s at (%d,%d)", getType(type)->name.c_str(), int(m->x),
                          int(m->y));
        }
        else
            carriers.remove(sid);
    }
    if (genus & gBATTERY)
    {
        if (added)
        {
            if (!producers.contains(sid))
                producers.add(sid);
        }
        else
            producers.remove(sid);
        producerPause = 0.0;
    }
    if ((genus & gFACTORY) && type != outpostType)
    {
        if (added)
        {
            if (!factories.contains(sid))
                factories.add(sid);
            if (!factoriesToFill.contains(sid))
                factoriesToFill.add(sid);
        }
        else
        {
            factories.remove(sid);
            factoriesToFill.remove(sid);
            resetDropState();
            factoriesToUpgrade.remove(sid);
            // The lost factory's products went with it, so all the others are queued again and
            // runFactories can offer those technologies elsewhere.
            for (int i = 0; i < factories.count; ++i)
                if (!factoriesToFill.contains(factories.items[i]))
                    factoriesToFill.add(factories.items[i]);
        }
        // This must follow the change to factories above. With a plan of three and two factories
        // left it turns false again.
        factoriesComplete = factories.count >= productionPlanCount;
    }
    if (genus & (gEMPLACEMENT | gBATTERY))
    {
        if (added)
        {
            if (!weaponSites.contains(sid))
            {
                // A full list gives up its first entry to make room for the new site. The test for
                // a count above zero keeps a list without capacity from reading items[0].
                if (weaponSites.count == weaponSites.capacity && weaponSites.count > 0)
                    weaponSites.remove(weaponSites.items[0]);
                weaponSites.add(sid);
            }
            attackBudget += 3;
        }
        else
            weaponSites.remove(sid);
    }
    // runPriest does nothing while the time is below buildingPause, which buildWithPriest sets
    // ahead when it lays a piece. Zero ends that wait as soon as the building stands.
    if (added && (genus & (gFACTORY | gVORTEX)))
        buildingPause = 0.0;
}

// A geyser is taken only if no allied player's first temple is nearer, then sorted by the ground
// beneath it into joinedGeysers or yetToConnect.
void Ai::admitGeyser(int geyserSid)
{
    const MainSquid* geyser = getMainSquid(geyserSid);
    if (!geyser || geysers.contains(geyserSid))
        return;
    const BoardCoord at = geyser->getFootOrigin();
    const BoardCoord reference = homeVortex ? footOrigin(homeVortex) : homePoint;
    const float mine = distanceSquared(reference, at);
    for (int q = 1; q <= 8; ++q)
    {
        const Player* other = getPlayer(q);
        if (q == playerId || !alliedInTable(playerId, q) || other->firstTempleSid == 0)
            continue;
        const BoardCoord temple = footOrigin(other->firstTempleSid);
        // The comparison is strict: an ally at squared distance 25 against 36 takes the geyser,
        // while a tie at 36 leaves it to this brain as well.
        if (temple.isValid() && distanceSquared(temple, at) < mine)
        {
            log(29, "Not closer to geyser %d.", geyserSid);
            return;
        }
    }
    if (!geysers.add(geyserSid))
        return;
    const int tx = int(geyser->x), ty = int(geyser->y);
    const int ground = getGridSid(tx, ty);
    const MainSquid* under = getMainSquid(ground);
    if (!under)
    {
        trace(29, "AI%d: nothing stands under geyser %d\n", playerId, geyserSid);
        yetToConnect.add(geyserSid);
        return;
    }
    const uint32_t genus = under->getGenus();
    if ((genus & gISLAND) && !(genus & gISLAND_THREE_BY_THREE))
    {
        // On such an island piece of another owner the geyser stays in geysers alone, neither
        // joined nor waiting for a connection.
        if (under->getOwner() == 0 || under->getOwner() == playerId)
            joinedGeysers.add(geyserSid);
        return;
    }
    yetToConnect.add(geyserSid);
}

// A geyser can stand in several lists at once, and aiNoteGeyser also calls this for brains that
// never admitted it, so each list is tried.
void Ai::forgetGeyser(int geyserSid)
{
    geysers.remove(geyserSid);
    joinedGeysers.remove(geyserSid);
    ineligibleGeysers.remove(geyserSid);
    yetToConnect.remove(geyserSid);
    givenUpGeysers.remove(geyserSid);
}

void Ai::onAttacked(int victimSid, int attackerSid)
{
    const MainSquid* victim = getMainSquid(victimSid);
    const MainSquid* attacker = getMainSquid(attackerSid);
    if (!attackerSid || !victim || !attacker)
        return;
    uint32_t genus = victim->getGenus();
    // An altar counts as a dais here; only the local copy of the genus changes.
    if (victim->getType() == altarType)
        genus |= gDAIS;
    bool guard = priestGetters.contains(victimSid);
    if (guard && (attacker->getGroup() == grARCHER || attacker->getGroup() == grCANNON))
    {
        // The loop runs backwards because removing an entry shifts those after it.
        for (int i = getterShooters.count - 1; i >= 0; --i)
            if (!isLiveSquid(getterShooters.items[i]))
                getterShooters.remove(getterShooters.items[i]);
        getterShooters.addOnce(attackerSid);
    }
    if (genus & (gVORTEX | gFACTORY | gDAIS))
    {
        // This has to come before the attacker enters hatedMore below, so that only its first such
        // attack sets the request.
        if (!hatedMore.contains(attackerSid))
            blockerRequest = settings.abilities & (1 << abBUILD_BLOCKERS_WHEN_HARMED);
        guard = true;
    }
    if (genus & gPRIEST)
        guard = true;
    // Attacks on a guarding blocker earn plain hate only; hatedMore needs guard, set for priest
    // getters, priests, vortices, factories and daises.
    const bool hate = guard || ((genus & gBLOCKER) && guardedBlockers.contains(victimSid)) ||
                      ((genus & gCARRIER) && priestGetters.contains(victimSid));

    // The flyer's aviary is hated with it.
    int aviary = 0;
    if (attacker->getGenus() & gFLYER)
    {
        const int a = getFlyerAviary(attackerSid);
        const MainSquid* m = getMainSquid(a);
        if (m && isLiveSquid(a) && m->getGroup() == grAVIARY)
            aviary = a;
    }
    // Without the ability the lists have no room: nothing is hated at all.
    if (hate && hatedAttackers.capacity > 0)
        for (int sid : {attackerSid, aviary})
            if (sid && !hatedAttackers.contains(sid))
            {
                hatedAttackers.add(sid);
                const MainSquid* m = getMainSquid(sid);
                log(29, "I hate %s at (%d,%d)", m->getTypeName(), int(m->x), int(m->y));
            }
    if (guard && hatedMore.capacity > 0 && !hatedMore.contains(attackerSid))
    {
        hatedMore.add(attackerSid);
        if (aviary && !hatedMore.contains(aviary))
            hatedMore.add(aviary);
        log(29, "I hate MORE %s at (%d,%d)", attacker->getTypeName(), int(attacker->x), int(attacker->y));
    }
}

// The factory is queued again because its new level may give more slots, which runFactories reads
// from workshopSlots. The cost of the type is then taken from the brain's money.
void Ai::onUpgradeDone(int sid)
{
    const Squid* s = getSquid(sid);
    if (!factoriesToFill.contains(sid))
        factoriesToFill.add(sid);
    if (s->getType() >= firstObjectType && s->getType() < numTypes)
        addMoney(-static_cast<int>(getType(s->getType())->cost));
}

void aiNoteSquid(int playerId, int sid, int added)
{
    if (Ai* brain = getAi(playerId))
        brain->noteSquid(sid, added);
}

void aiOnAttacked(int playerId, int sid, int attackerSid)
{
    if (Ai* brain = getAi(playerId))
        brain->onAttacked(sid, attackerSid);
}

void aiOnUpgradeDone(int playerId, int sid)
{
    if (Ai* brain = getAi(playerId))
        brain->onUpgradeDone(sid);
}

// Geysers are reported without a player, so each of the eight slots that has a brain decides for
// itself.
void aiNoteGeyser(int geyserSid, int added)
{
    for (int id = 1; id <= 8; ++id)
        if (Ai* brain = getAi(id))
        {
            if (added)
                brain->admitGeyser(geyserSid);
            else
                brain->forgetGeyser(geyserSid);
        }
}
