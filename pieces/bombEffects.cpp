/// @file What each kind of bomb acts on and what it does to one squid.
#include "pieces/bombs.h"

#include "core/mxassert.h"
#include "core/random.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/effectSquids.h"
#include "display/effects.h"
#include "pieces/barrier.h"
#include "world/Damageable.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/bridge.h"
#include "world/squidTable.h"

namespace
{

constexpr int EXPLODE_DAMAGE = 1000;
// A target matches a mask when it has at least one of its genus bits; bombAffects adds the
// exceptions by type, owner and frame.
constexpr uint32_t EXPLODE_GENUS = gALTAR | gEMPLACEMENT | gBALLOON | gWALKER | gFACTORY | gVORTEX;
constexpr uint32_t HEAL_GENUS =
    gALTAR | gISLAND_THREE_BY_THREE | gDAIS | gFLYER | gEMPLACEMENT | gBALLOON | gWALKER | gFACTORY | gVORTEX | gBRIDGE;
constexpr uint32_t INVISIBLE_GENUS = gISLAND_THREE_BY_THREE | gDAIS | gFLYER | gEMPLACEMENT | gBALLOON | gWALKER | gBRIDGE;
constexpr uint32_t PARALYSE_GENUS = gFLYER | gEMPLACEMENT | gBALLOON | gWALKER;
constexpr uint32_t TREASON_GENUS = gGEYSER | gFLYER | gEMPLACEMENT | gBALLOON | gWALKER | gBRIDGE;

/// Priests leave the world and come back so that their pictures follow the new state.
void refresh(MainSquid& m)
{
    if (m.getGenus() & gPRIEST)
    {
        // Each peer applies the hit list itself, so leaving and returning are not transmitted.
        m.depop(pfDONT_TRANSMIT);
        m.pop(pfDONT_TRANSMIT);
    }
    else
        m.draw();
}

/// Gives a squid to a new owner; a sun fence post unlinks first and links again after.
void changeOwner(MainSquid& m, int owner)
{
    const bool post = m.getType() == sunFenceType;
    // Links join posts of one owner, so the old links must go while the post still has its old
    // owner, and new ones can be sought only after the change.
    if (post)
        unlinkFence(m.getSid());
    m.setOwner(owner);
    m.draw();
    if (post)
        relinkFence(m.getSid());
}

/// Emplacements and geysers standing on the tile of a point take the owner.
void giveStandingPieces(const BoardCoord& at, int owner)
{
    SquidFinder f;
    const int tx = static_cast<int>(at.x), ty = static_cast<int>(at.y);
    for (f.init(tx, ty, tx, ty); f.current; f.next())
    {
        MainSquid* m = getMainSquid(f.current);
        // The ground tile is left out because betray sets its owner through setIslandOwnerAt.
        if (m && (m->getGenus() & (gEMPLACEMENT | gGEYSER)) && m->getType() != noIslandType)
            changeOwner(*m, owner);
    }
}

// Ground and what stands on it change sides together. A hit ground tile or geyser passes the owner
// on to the emplacements and geysers on its tile; a hit emplacement passes it down to the ground
// below. Walkers, flyers and balloons change alone.
void betray(MainSquid& m, int owner)
{
    trace(19, "Set %s at (%d,%d) from %d to %d\n", m.getTypeName(), static_cast<int>(m.x), static_cast<int>(m.y),
          m.getOwner(), owner);
    const int type = m.getType();
    if (type == noIslandType || type == emptyGeyserType || (m.getGenus() & gGEYSER))
    {
        changeOwner(m, owner);
        trace(19, "B - Also setting noIsland under it.\n");
        setIslandOwnerAt(m.x, m.y, owner);
        giveStandingPieces(m.getPos(), owner);
    }
    else
    {
        changeOwner(m, owner);
        if (m.getGenus() & gEMPLACEMENT)
            if (MainSquid* under = getMainSquid(findSquid(m.getPos(), noIslandType)))
            {
                MX_ASSERT_TEXT(under->getOrientation() == 'H', "noIsland->getOrientation() == 'H'");
                trace(19, "A - Also setting noIsland under it.\n");
                setIslandOwnerAt(m.x, m.y, owner);
            }
    }
    // The connectors beside a bridge are squids of their own and would otherwise keep the old
    // owner.
    if (m.getGenus() & gBRIDGE)
        for (int d : {0, 2, 4, 6})
            if (MainSquid* c = getMainSquid(findSquid(m.getPos().offsetTo(d), bridgeConnectorType)))
            {
                c->setOwner(owner);
                c->draw();
            }
    spawnFlares(m.getSid(), 3, 3, flareType, 0);
}

} // namespace

bool bombAffects(BombKind kind, const MainSquid& target, int bombOwner)
{
    const uint32_t genus = target.getGenus();
    const int type = target.getType();
    switch (kind)
    {
    case BOMB_EXPLODE:
        // Bridges are judged by their frame alone, before the hit point test: a hardened frame
        // exempts them from explosions.
        if (genus & gBRIDGE)
            return !(target.getFrameFlags() & FRAME_HARD);
        return target.hasHitPoints() && (genus & EXPLODE_GENUS);
    case BOMB_HEAL:
        return genus & HEAL_GENUS;
    case BOMB_INVISIBLE:
        return (genus & INVISIBLE_GENUS) || type == altarType || type == outpostType;
    case BOMB_PARALYSE:
        return genus & PARALYSE_GENUS;
    case BOMB_HARDEN:
        return genus & gBRIDGE;
    case BOMB_TREASON:
        // The bomb owner's own pieces and priests are ruled out before any mask is consulted.
        if (target.getOwner() == bombOwner || (genus & gPRIEST))
            return false;
        return (type == noIslandType && target.getOrientation() == 'H') || type == emptyGeyserType ||
               (genus & TREASON_GENUS);
    default:
        return false;
    }
}

void blastSquid(MainSquid& m, const BoardCoord& c, const BoardCoord& collapseFrom, int radius, int damage,
                int attackerOwner, int attackerSid)
{
    const BoardCoord o = m.getFootOrigin();
    if (m.getGenus() & gBRIDGE)
    {
        // A bridge of foot width 3 and a blast of radius 2 give a reach of 2.5. At distance 2.5
        // the bridge is destroyed outright; at 3, still inside the 3.5 that collectBlast allows,
        // it collapses instead, started only where boss is set.
        const float reach = static_cast<float>(m.getRiftType()->footX) / 2.0f + static_cast<float>(radius) - 1;
        if (c.distanceTo(o) <= reach)
            m.destroySquid(pfSERVER_POP | pfDONT_TRANSMIT | pfKILLED);
        else if (boss)
            Bridge::collapse(m.getSid(), collapseFrom.x, collapseFrom.y);
        return;
    }
    // The foot origin was taken before the damage, so the explosion appears in the right place
    // even if the hit removes the squid.
    m.takeDamage(damage, attackerOwner, attackerSid);
    kaboomAt(o.x, o.y);
}

bool BombSquid::affects(int sid) const
{
    const MainSquid* m = getMainSquid(sid);
    return m && bombAffects(bombKindOf(getType()), *m, getOwner());
}

void BombSquid::applyTo(int sid)
{
    MainSquid* m = getMainSquid(sid);
    // The low 16 bits of q hold the carrier's sid; a carrier is spared by its own bomb.
    if (!m || sid == static_cast<uint16_t>(q))
        return;
    const uint32_t genus = m->getGenus();
    const bool flat = genus & (gISLAND_THREE_BY_THREE | gBRIDGE);
    switch (bombKindOf(getType()))
    {
    case BOMB_EXPLODE:
        blastSquid(*m, blastCentre(), blastCentre(), getBlastRadius(), EXPLODE_DAMAGE, getOwner(), getSid());
        return;
    case BOMB_HEAL:
        // Healing closes half the gap to the maximum: 40 of 100 becomes 70, not 100.
        if (m->hasHitPoints())
            m->setHitPoints((m->getHitPoints() + m->getMaxHitPoints()) / 2);
        m->stateFlags &= static_cast<uint8_t>(~(sfPARALYZED | sfINVISIBLE));
        // Paralysis took a fence post's links away, so they are laid again once the flag is
        // cleared.
        relinkFence(sid);
        refresh(*m);
        if (!flat)
            spawnFlares(sid, 3, 4, flareType, 0);
        return;
    case BOMB_INVISIBLE:
        m->stateFlags |= sfINVISIBLE;
        m->draw();
        if (flat)
            spawnFlares(sid, 1, 2, flareType, 0);
        return;
    case BOMB_PARALYSE:
        m->stateFlags |= sfPARALYZED;
        refresh(*m);
        // A paralysed post has no links; the effect timer or a healing bomb restores them.
        unlinkFence(sid);
        spawnFlares(sid, 3, 3, flareType, 0);
        return;
    case BOMB_HARDEN:
    {
        // Hardness lives in the frame: the hard frame of the same orientation is what later makes
        // bombAffects spare the bridge. A negative result means there is none, and the picture
        // stays.
        const int f = m->getRiftType()->pickFrame(m->getOrientation(), 'P', FRAME_HARD);
        if (f >= 0)
            m->setFrame(f, pfANIM_DIRTY);
        spawnFlaresDefault(sid, 1, 2);
        return;
    }
    case BOMB_TREASON:
        betray(*m, getOwner());
        return;
    default:
        return;
    }
}
