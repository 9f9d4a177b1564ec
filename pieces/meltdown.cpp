/// @file The meltdown of a battery: the game server collects what the blast hits and
/// sends it (packet 117); every peer shows the explosion and applies it.
#include "pieces/bombs.h"

#include "core/state.h"
#include "core/trace.h"
#include "display/effectSquids.h"
#include "display/sound.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "world/squidTable.h"

#include <cmath>

namespace
{

constexpr int EXPLOSION_ANIMATION = 1;
constexpr float EXPLOSION_FRAME_SECONDS = 0.04f;
/// The largest radius a record may carry: the blasts of this program are 4 tiles.
constexpr int MAX_EXPLOSION_RADIUS = 16;

// Both coordinates are rounded up and then moved back half a tile, so 10.3 becomes 11 and then
// 10.5. meltDown and applyExplosion both derive the centre here from the same foot origin, so the
// record need not carry it.
BoardCoord centreOf(float x, float y)
{
    BoardCoord c(x, y);
    c.roundUp();
    c.x -= 0.5f;
    c.y -= 0.5f;
    return c;
}

void animationAt(float x, float y)
{
    BoardCoord at(x, y);
    at.clampToBoard();
    spawnAnim(at.x, at.y, EXPLOSION_ANIMATION, EXPLOSION_FRAME_SECONDS);
}

} // namespace

// Only a live squid melts down. The hit list is fixed before any damage is done and broadcast
// before it is applied here, so the receivers work from the same sids instead of searching their
// own boards.
void meltDown(int sid)
{
    MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    if (!m || m->isFree() || m->isDead())
        return;
    const BoardCoord origin = m->getFootOrigin();
    BoardCoord c = centreOf(origin.x, origin.y);
    c.clampToBoard();
    uint16_t sids[BOMB_MAX_HITS];
    const int n = collectBlast(c, MELTDOWN_RADIUS, nullptr, sids, BOMB_MAX_HITS);
    // Each sid takes two bytes after the fixed part, so the buffer has room for a full list of
    // BOMB_MAX_HITS.
    uint8_t buffer[MxExplosion::FIXED_SIZE + 2 * BOMB_MAX_HITS];
    MxExplosion e(buffer, sizeof buffer);
    e.x(origin.x);
    e.y(origin.y);
    e.radius(MELTDOWN_RADIUS);
    e.attackerOwner(static_cast<uint8_t>(m->getOwner()));
    e.attackerSid(static_cast<uint16_t>(sid));
    e.sidsResize(n);
    for (int i = 0; i < n; ++i)
        e.sids(i, sids[i]);
    broadcastToPlayers(e.packet());
    // The owner is read before the blast, because the battery may be dead or free afterwards and
    // its owner is still needed for the kill flags.
    const int owner = m->getOwner();
    applyExplosion(origin.x, origin.y, MELTDOWN_RADIUS, owner, sid, sids, n);
    if (!m->isFree() && !m->isDead())
        m->destroySquid(((owner & 0xF) << pfATTACKER_SHIFT) | pfKILLED);
}

void applyExplosion(float x, float y, int radius, int attackerOwner, int attackerSid, const uint16_t* sids, int count)
{
    const BoardCoord c = centreOf(x, y);
    const float r = static_cast<float>(radius);
    // For a centre of (10.5, 6.5) and radius 4 the three animations go to (6.5, 2.5), (14.5, 6.5)
    // and (10.5, 10.5), each clamped to the board.
    animationAt(c.x - r, c.y - r);
    animationAt(c.x + r, c.y);
    animationAt(c.x, c.y + r);
    playSound("whirligigFire-1000.wav");
    for (int i = 0; i < count && i < BOMB_MAX_HITS; ++i)
    {
        // Each sid is checked again at its turn, since an earlier blast in this loop may have
        // killed a later squid.
        MainSquid* m = sids[i] > 0 && sids[i] < numSquids ? getMainSquid(sids[i]) : nullptr;
        if (m && !m->isFree() && !m->isDead())
            blastSquid(*m, c, BoardCoord(x, y), radius, MELTDOWN_DAMAGE, attackerOwner, attackerSid);
    }
}

void handleExplosionPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The game server applies its own explosions directly; from anybody else a record
    // would hurt any squid it names.
    if (!packet || transceiverId != GAME_SERVER_ID || server || packet->length() < MxExplosion::FIXED_SIZE)
    {
        trace(19, "explosion record from connection %d refused\n", transceiverId);
        return;
    }
    const MxExplosion e(packet);
    const int count = e.count();
    // The length must match exactly: three sids need FIXED_SIZE + 6 bytes. The bound on count also
    // keeps the copy below inside sids.
    if (count < 0 || count > BOMB_MAX_HITS || packet->length() != MxExplosion::FIXED_SIZE + 2 * count)
    {
        trace(19, "explosion record: count %d does not fit length %d\n", count, packet->length());
        return;
    }
    const BoardCoord at(e.x(), e.y());
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !at.isValid() || e.radius() > MAX_EXPLOSION_RADIUS ||
        e.attackerOwner() >= MAX_PLAYERS || e.attackerSid() >= numSquids)
    {
        trace(19, "explosion record: a point, radius, owner or sid out of range\n");
        return;
    }
    uint16_t sids[BOMB_MAX_HITS];
    // The whole list is checked before anything is applied, so one bad sid drops the record with
    // no squid hurt.
    for (int i = 0; i < count; ++i)
    {
        sids[i] = e.sids(i);
        if (sids[i] == 0 || sids[i] >= numSquids)
        {
            trace(19, "explosion record: sid %d outside the table\n", sids[i]);
            return;
        }
    }
    applyExplosion(at.x, at.y, e.radius(), e.attackerOwner(), e.attackerSid(), sids, count);
}
