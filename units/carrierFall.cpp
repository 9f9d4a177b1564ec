/// @file Carriers that lose the ground: the fall off an island's edge, its end, and where
/// a held priest comes down, which is never lost with its carrier.
#include "units/carrier.h"

#include "core/RegularProcess.h"
#include "core/state.h"
#include "net/Player.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

constexpr uint8_t spotWALKABLE = 0x02 | 0x04;
/// Ticks of the fall before the unit is gone, and their interval.
constexpr int FALL_TICKS = 100;
constexpr float FALL_INTERVAL = 0.05f;
/// How far around a home island's middle a landing tile is looked for.
constexpr int HOME_SEARCH_RADIUS = 8;

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

bool strictlyInsideBoard(const BoardCoord& p)
{
    return p.x > 0.0f && p.y > 0.0f && p.x < 255.0f && p.y < 255.0f;
}

/// Walkable land: a tile strictly inside the board with a walkable spot and a squid
/// under it in the sid grid.
bool isWalkableLand(const BoardCoord& p)
{
    if (!strictlyInsideBoard(p))
        return false;
    const int tx = static_cast<int>(p.x), ty = static_cast<int>(p.y);
    return (Spot::get(tx, ty) & spotWALKABLE) && getGridSid(tx, ty) != 0;
}

/// A walkable tile of the player's home island near its middle, else invalidCoord.
BoardCoord homeIslandPoint(const Player& player)
{
    if (!islandList.exists(player.island))
        return invalidCoord;
    const BoardRect r = islandList.getRect(player.island);
    const int cx = static_cast<int>((r.x0 + r.x1) / 2), cy = static_cast<int>((r.y0 + r.y1) / 2);
    for (int d = 0; d <= HOME_SEARCH_RADIUS; ++d)
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; ++dx)
            {
                const BoardCoord p(static_cast<float>(cx + dx), static_cast<float>(cy + dy));
                if ((std::abs(dx) == d || std::abs(dy) == d) && isWalkableLand(p) &&
                    islandList.getIslandIdAt(p) == player.island)
                    return p;
            }
    return invalidCoord;
}

} // namespace

int heldPriestForm(int sid)
{
    ContainedFinder c;
    for (c.firstContent(sid); c.current; c.nextContent())
        if (const ContentForm* f = getContentForm(c.current))
            if ((f->contentFlags & CFF_WHOLE) && f->contentType == priestType)
                return c.current;
    return 0;
}

BoardCoord priestReleaseSpot(int carrierSid, int homePlayer)
{
    const Squid& carrier = *getSquid(carrierSid);
    BoardCoord tile(carrier.x, carrier.y);
    tile.roundDown();
    if (isWalkableLand(tile))
        return tile;
    const Player* player = getPlayer(homePlayer);
    if (player && isWalkableLand(player->priestPos))
        return player->priestPos;
    if (player && player->firstAltarSid > 0 && player->firstAltarSid < numSquids &&
        isLive(*getSquid(player->firstAltarSid)))
        return BoardCoord(getSquid(player->firstAltarSid)->x, getSquid(player->firstAltarSid)->y);
    if (player)
    {
        const BoardCoord home = homeIslandPoint(*player);
        if (!(home == invalidCoord))
            return home;
    }
    // Nowhere better: the carrier's tile, kept on the board.
    return BoardCoord(std::clamp(tile.x, 1.0f, 254.0f), std::clamp(tile.y, 1.0f, 254.0f));
}

int releaseHeldPriest(int carrierSid)
{
    if (!boss || carrierSid <= 0 || carrierSid >= numSquids)
        return 0;
    const int form = heldPriestForm(carrierSid);
    if (!form)
        return 0;
    const ContentForm& held = *getContentForm(form);
    const int q = held.q, home = held.q & PRIEST_HOME_MASK;
    const BoardCoord at = priestReleaseSpot(carrierSid, home);
    Squid* s = createSquid(priestType, allocSERVER);
    auto* priest = s ? dynamic_cast<Priest*>(s) : nullptr;
    if (!priest)
        return 0;
    priest->q = static_cast<int16_t>(q);
    priest->setOwner(0);
    priest->popTo(at.x, at.y, 0);
    // It lies where it came down, to be lifted again.
    priest->fall();
    getSquid(form)->destroySquid(0);
    updatePriestState(home);
    return priest->getSid();
}

// --- the fall --------------------------------------------------------------------------------

void Carrier::fall()
{
    const int sid = getSid();
    if (isFalling(sid) || !(getGenus() & gWALKER) || (getGenus() & (gPRIEST | gFLYER | gBALLOON)))
        return;
    if (boss)
        if (PathProcess* p = getPathProcess(sid))
            p->kill(0);
    if (const int form = heldPriestForm(sid))
    {
        // The record keeps where the priest was last on land; a fall never starts there.
        BoardCoord tile = getPos();
        tile.roundDown();
        const int home = getContentForm(form)->q & PRIEST_HOME_MASK;
        if (Player* player = getPlayer(home); player && isWalkableLand(tile))
            player->priestPos = tile;
        releaseHeldPriest(sid);
    }
    new SharedRegularProcess(FALL_EVENT, sid, FALL_INTERVAL);
}

float Carrier::fallStep(int tick, float interval)
{
    if (tick >= FALL_TICKS)
    {
        if (boss)
        {
            releaseHeldPriest(getSid());
            destroySquid(0);
        }
        return 0.0f; // a client waits for the game server's destroy
    }
    const float down = (static_cast<float>(tick) * 0.5f + 1.0f) / 16.0f;
    const float newY = std::min(254.0f, y + down);
    if (!isVoid())
        depop(pfDONT_TRANSMIT);
    popTo(x, newY, pfDONT_TRANSMIT);
    return interval;
}

float Carrier::handleMessage(int kind, int param, float interval)
{
    if (kind == FALL_EVENT)
        return fallStep(param, interval);
    // The drop delay ticks once as it starts and ends at its second tick.
    if (kind == DROP_DELAY_EVENT)
        return param >= 1 ? 0.0f : interval;
    if (kind == HOLD_SOUND_EVENT)
        return holdSoundStep(param);
    if (kind == CARGO_DISPLAY_EVENT)
        return cargoDisplayStep(param, interval);
    return Unit::handleMessage(kind, param, interval);
}

void strandUnit(int sid)
{
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)))
        return;
    if (auto* c = dynamic_cast<Carrier*>(getSquid(sid)))
        c->fall();
}

int isUnitStranded(int sid)
{
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)))
        return 0;
    auto* c = dynamic_cast<Carrier*>(getSquid(sid));
    return c && c->checkFooting() ? 1 : 0;
}
