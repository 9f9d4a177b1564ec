/// @file Rain and thunder fences: the partner search, the rain wall that the game server
/// decides and every peer dissolves by packet 97, the lightning between two thunder
/// fences, and the fences' timers and animations.
#include "pieces/fence.h"

#include "core/RegularProcess.h"
#include "core/debugFlags.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/effects.h"
#include "display/sound.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint8_t SPOT_FENCE_POST = 0x01;
constexpr uint32_t RAIN_WALL_GENUS = gBOMB | gWALKER | gBALLOON | gEMPLACEMENT | gFLYER;
/// Lightning victims between two thunder fences, in the order found (at most this many).
constexpr int MAX_STRUCK = 100;

// Null for 0, a negative sid or one past the table as well as for a free or dead squid, so callers
// may hand over the 0 of findFencePartner unchecked.
MainSquid* liveMain(int sid)
{
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    return m && !m->isFree() && !m->isDead() ? m : nullptr;
}

/// The squids of the levels above the islands and bridges whose footprints meet the
/// rectangle spanned by two points, widened to whole tiles.
class GapFinder : public SquidFinder
{
public:
    GapFinder(BoardCoord a, BoardCoord b)
    {
        skipLevel0 = true;
        // The two points may come in either order, since min and max sort them. Fractions widen
        // outward: x values of 4.5 and 7.2 span 4 to 8.
        init(static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
             static_cast<int>(std::ceil(std::max(a.x, b.x))), static_cast<int>(std::ceil(std::max(a.y, b.y))));
    }
};

void sendDissolve(int victim, int fence, int partner, bool horizontal)
{
    uint8_t buffer[MxPacket97::FIXED_SIZE];
    MxPacket97 p(buffer, sizeof buffer);
    p.victimSid(static_cast<uint16_t>(victim));
    p.fenceSid(static_cast<uint16_t>(fence));
    p.partnerSid(static_cast<uint16_t>(partner));
    p.horizontal(horizontal ? 1 : 0);
    broadcastToPlayers(p.packet());
}

} // namespace

bool fenceAllied(int owner, int other)
{
    return owner == other || alliedInTable(owner, other);
}

int findFencePartner(int fenceSid, bool east)
{
    const MainSquid* fence = liveMain(fenceSid);
    if (!fence)
        return 0;
    const int x = static_cast<int>(fence->x), y = static_cast<int>(fence->y);
    if (x < 0 || y < 0 || x > 255 || y > 255)
        return 0;
    const int r = static_cast<int>(fence->getRiftType()->range);
    const int start = east ? x : y;
    // The end is exclusive: a fence at x = 10 with range 5 looks for a partner on tiles 11 to 14,
    // and no search goes past coordinate 253.
    const int end = std::min(start + r, 254);
    bool anyPost = false;
    for (int i = start; i < end && !anyPost; ++i)
        anyPost = Spot::get(east ? i : x, east ? y : i) & SPOT_FENCE_POST;
    if (!anyPost)
        return 0;
    for (int i = start + 1; i < end; ++i)
    {
        const int tx = east ? i : x, ty = east ? y : i;
        if (!(Spot::get(tx, ty) & SPOT_FENCE_POST))
            continue;
        const MainSquid* q = liveMain(findSquid(BoardCoord(static_cast<float>(tx), static_cast<float>(ty)), fence->getType()));
        // An abstract, paralysed or unallied fence does not block the line; the search goes on and
        // may answer a fence behind it.
        if (!q || q->isAbstract() || (q->stateFlags & sfPARALYZED))
            continue;
        if (!fenceAllied(fence->getOwner(), q->getOwner()) || !fenceAllied(q->getOwner(), fence->getOwner()))
            continue;
        // A fence found here but standing off the whole tile, say at 12.5 for tile 12, is passed
        // over.
        if (q->x == static_cast<float>(tx) && q->y == static_cast<float>(ty))
            return q->getSid();
    }
    return 0;
}

void LinkedWall::postPop(int popFlags)
{
    // Only the pop that carries pfCREATE starts the timer. A later pop without that flag must not
    // add a second one, which would double the fence's actions.
    if (!isAbstract() && !isAstral() && (popFlags & pfCREATE))
        new RegularProcess(FENCE_ACT_EVENT, getSid(),
                           getType() == thunderFenceType ? THUNDER_FENCE_INTERVAL : RAIN_FENCE_INTERVAL);
    Damageable::postPop(popFlags);
}

float LinkedWall::handleMessage(int kind, int param, float interval)
{
    if (kind != FENCE_ACT_EVENT && kind != FENCE_ANIM_EVENT)
        return Damageable::handleMessage(kind, param, interval);
    // Returning the unchanged interval, as after a normal action, skips this beat but keeps the
    // timer, so the fence acts again once its paralysis is over.
    if (stateFlags & sfPARALYZED)
        return interval;
    const bool thunder = getType() == thunderFenceType;
    if (kind == FENCE_ACT_EVENT)
    {
        // The thunder fence's first call comes at the first tick after it was laid; it
        // strikes from the second on.
        if (!thunder || param > 0)
            act(interval);
        return interval;
    }
    // The frames run backwards as param counts up. With 8 frames a thunder fence shows 7 down to 0
    // for param 0 to 7; a rain fence shows 6 down to 0 for param 0 to 6 and leaves out frame 7.
    // After that the answer is 0 instead of the interval.
    const int frames = getRiftType()->numFrames;
    if (thunder ? param + 1 > frames : param + 1 > frames - 1)
        return 0.0f;
    setFrame(thunder ? frames - param - 1 : frames - param - 2, pfANIM_DIRTY);
    return interval;
}

void LinkedWall::act(float interval)
{
    if (getType() == thunderFenceType)
        lightning(interval);
    else
        rainWall();
}

void LinkedWall::animate(int fenceSid)
{
    MainSquid* m = liveMain(fenceSid);
    // One animation at a time: a wall found on every action would otherwise pile up
    // processes that all step the same frames.
    if (m && !m->findRegularProcess(FENCE_ANIM_EVENT))
        new RegularProcess(FENCE_ANIM_EVENT, fenceSid, FENCE_ANIM_INTERVAL);
}

void LinkedWall::rainWall()
{
    const int partners[2] = {findFencePartner(getSid(), true), findFencePartner(getSid(), false)};
    if (partners[0] || partners[1])
        animate(getSid());
    for (int i = 0; i < 2; ++i)
    {
        const MainSquid* q = liveMain(partners[i]);
        if (!q)
            continue;
        const bool horizontal = i == 0;
        animate(q->getSid());
        // Every peer gets as far as the animation; only the game server picks victims, and the
        // clients hear of the dissolved ones by packet 97.
        if (!server)
            continue;
        // For fences at (10, 20) and (15, 20) the corners are (9, 16) and (14, 17); for a southern
        // partner at (10, 25) they are (9, 19) and (9, 24).
        const BoardCoord from(x - 1, y - 1 - (horizontal ? 3.0f : 0.0f));
        const BoardCoord to(q->x - 1, q->y - 1 - (horizontal ? 2.0f : 0.0f));
        // Victims are gathered first and hit afterwards, so that no squid is destroyed while the
        // finder is still walking over them.
        uint16_t victims[RAIN_WALL_MAX_VICTIMS];
        int n = 0;
        for (GapFinder f(from, to); f.current && n < RAIN_WALL_MAX_VICTIMS; f.next())
        {
            const MainSquid* m = getMainSquid(f.current);
            if (!m || m->isAbstract() || f.current == getSid() || f.current == q->getSid())
                continue;
            if (!shootMyFriends && fenceAllied(getOwner(), m->getOwner()))
                continue;
            const uint32_t genus = m->getGenus();
            if ((genus & RAIN_WALL_GENUS) && !(genus & gVORTEX))
                victims[n++] = static_cast<uint16_t>(f.current);
        }
        for (int k = 0; k < n; ++k)
        {
            // The death of an earlier victim may have taken this one with it, so each is looked up
            // afresh.
            MainSquid* v = liveMain(victims[k]);
            if (!v)
                continue;
            if (v->getGenus() & gPRIEST)
                v->takeDamage(RAIN_WALL_PRIEST_DAMAGE, getOwner(), getSid());
            else
            {
                // The packet leaves while the sid still names the living victim; the local
                // destruction is marked pfDONT_TRANSMIT, so packet 97 is what tells the clients.
                // For a type that dissolveInWall refuses the packet goes out too, and the clients
                // refuse by the same test.
                sendDissolve(victims[k], getSid(), q->getSid(), horizontal);
                dissolveInWall(victims[k], getSid(), q->getSid(), horizontal);
            }
        }
    }
}

void LinkedWall::lightning(float interval)
{
    // Truncated to whole points: 25 hit points per second over 1.0 seconds make 25, and two
    // victims then take 12 each.
    const int damage = static_cast<int>(getRiftType()->getHpPerSec() * interval);
    for (bool east : {true, false})
    {
        const MainSquid* partner = liveMain(findFencePartner(getSid(), east));
        if (!partner)
            continue;
        int first = 0, last = 0;
        for (GapFinder f(BoardCoord(x - 1, y - 1), BoardCoord(partner->x - 1, partner->y - 1)); f.current; f.next())
        {
            const MainSquid* m = getMainSquid(f.current);
            // Unlike the rain wall, lightning spares allies whatever shootMyFriends says, and it
            // takes squids of any genus that have hit points.
            if (!m || m->isAbstract() || f.current == getSid() || f.current == partner->getSid() ||
                fenceAllied(getOwner(), m->getOwner()) || !m->hasHitPoints())
                continue;
            if (!first)
                first = f.current;
            last = f.current;
        }
        if (!first)
        {
            zapSquid(getSid(), partner->getSid());
            continue;
        }
        // This fence strikes the first enemy in the finder's order and the partner the last. A
        // lone enemy is both, so it draws both bolts and takes the full damage once; two struck
        // enemies share it, and those between them are untouched.
        zapSquid(getSid(), first);
        zapSquid(partner->getSid(), last);
        if (first == last)
            getMainSquid(first)->takeDamage(damage, getOwner(), getSid());
        else
            for (int sid : {first, last})
                if (MainSquid* v = liveMain(sid))
                    v->takeDamage(damage / 2, getOwner(), getSid());
    }
}

void dissolveInWall(int victimSid, int fenceSid, int partnerSid, bool horizontal)
{
    MainSquid* victim = liveMain(victimSid);
    // A fence that is dead but not yet freed will do, since only its owner is read from it.
    const MainSquid* fence = fenceSid > 0 && fenceSid < numSquids ? getMainSquid(fenceSid) : nullptr;
    if (!victim || !fence || fence->isFree())
        return;
    const int type = victim->getType();
    if (type == altarType || type == growingRainBlockerType || (victim->getGenus() & gPRIEST))
        return;
    playSoundAt(victim->getPos(), "dissolve.wav");
    startDissolve(victimSid, fenceSid, partnerSid, horizontal ? 1 : 0);
    // Each peer destroys its own copy without transmitting, and the low four bits of the fence's
    // owner go into the flags as the attacker.
    victim->destroySquid(pfSERVER_POP | pfDONT_TRANSMIT | pfDISSOLVED | ((fence->getOwner() & 0xF) << pfATTACKER_SHIFT));
}

void handleFenceDissolve(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The game server decides what a rain wall dissolves and dissolves it directly; a
    // record from anybody else could destroy any squid.
    if (!packet || packet->length() != MxPacket97::FIXED_SIZE || transceiverId != GAME_SERVER_ID || server)
    {
        trace(19, "fence dissolve record from connection %d refused\n", transceiverId);
        return;
    }
    const MxPacket97 p(packet);
    const int victim = p.victimSid(), fence = p.fenceSid(), partner = p.partnerSid();
    const MainSquid* f = liveMain(fence);
    const MainSquid* q = liveMain(partner);
    // The victim's sid is only checked against the table: a squid that already died here is no
    // error, and dissolveInWall passes over it. Both fences, though, must be living rain fences on
    // this peer, and horizontal must be 0 or 1.
    if (victim <= 0 || victim >= numSquids || !f || f->getType() != rainFenceType || !q ||
        q->getType() != rainFenceType || p.horizontal() > 1)
    {
        trace(19, "fence dissolve record of sid %d by fences %d and %d refused\n", victim, fence, partner);
        return;
    }
    dissolveInWall(victim, fence, partner, p.horizontal() == 1);
}

void registerFenceClasses()
{
    for (int t : {rainFenceType, thunderFenceType})
        setSquidFactory(t, &buildSquidClass<LinkedWall>);
}
