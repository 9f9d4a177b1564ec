/// @file The island dropper: a tile falls with its stalactite, banner and markers, on
/// every peer through packet 53; and the removal of markers without a tile.
#include <cmath>

#include "core/mxassert.h"
#include "core/options.h"
#include "core/fortBoard.h"
#include "core/random.h"
#include "display/effects.h"
#include "display/sound.h"
#include "units/carrier.h"
#include "core/state.h"
#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/graph.h"
#include "world/islandTile.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/terrainBuilder.h"

void writeDropIslandRecord(uint8_t* out, float x, float y, int popFlags, int owner)
{
    MxDropIsland record(out, MxDropIsland::FIXED_SIZE);
    record.x(static_cast<int32_t>(x * 65536.0f));
    record.y(static_cast<int32_t>(y * 65536.0f));
    record.dropFlags(popFlags);
    record.playerKey(owner);
}

void dropIsland(float x, float y, int popFlags, int owner)
{
    if (noIslandDeath)
        return;
    if (server && !(popFlags & (pfCLIENT_POP | pfDONT_TRANSMIT)))
    {
        uint8_t record[MxDropIsland::FIXED_SIZE];
        writeDropIslandRecord(record, x, y, popFlags, owner);
        broadcastToPlayers(MxPacket::at(record));
    }
    const RiftType* island = getType(islandType);
    BoardCoord a(x + 1.0f - static_cast<float>(island->footX), y + 1.0f - static_cast<float>(island->footY));
    BoardCoord b(x, y);
    a.roundDown();
    b.roundUp();
    const bool quiet = popFlags & pfQUIET_DROP;
    int markers = 0, tiles = 0, stalags = 0;
    SquidFinder f;
    for (int ok = f.init(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)); ok;
         ok = f.next())
    {
        MainSquid* m = getMainSquid(f.current);
        if (!m || m->isDead() || m->getOwner() != owner)
            continue;
        const int sid = f.current;
        const int type = m->getType();
        const bool walker = m->getGenus() & gWALKER;
        if (type == noIslandType || type == islandStalagType)
        {
            if (!quiet)
            {
                crumbleSquid(sid);
                playSoundAt(m->getPos(), "islandFall.wav");
            }
            (type == noIslandType ? markers : stalags) += 1;
            m->destroySquid(popFlags | pfSERVER_POP | pfDONT_TRANSMIT);
        }
        else if (type == playerBannerType)
            m->destroySquid(popFlags | pfSERVER_POP | pfDONT_TRANSMIT);
        else if (type == islandType)
        {
            ++tiles;
            m->destroySquid(popFlags);
        }
        if (walker)
            strandUnit(sid);
    }
    if (markers + tiles + stalags > 0)
    {
        MX_ASSERT_TEXT(markers == 9, "noIslandTypeCount == 9");
        MX_ASSERT_TEXT(tiles == 1, "islandTypeCount == 1");
        MX_ASSERT_TEXT(stalags == 1, "islandStalagTypeCount == 1");
    }
}

void handleDropIslandPacket(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    if (!packet || packet->type() != MxDropIsland::TYPE || packet->length() != MxDropIsland::FIXED_SIZE)
    {
        trace(19, "island drop record: bad length, dropped\n");
        return;
    }
    // The game server decides drops itself; a client takes them from the server alone.
    if (server || transceiverId != GAME_SERVER_ID)
    {
        trace(19, "island drop record from connection %d, dropped\n", transceiverId);
        return;
    }
    const MxDropIsland record(packet);
    const int owner = record.playerKey();
    if (owner < 0 || owner > 8)
    {
        trace(19, "island drop record for owner %d, dropped\n", owner);
        return;
    }
    const float x = static_cast<float>(record.x()) / 65536.0f;
    const float y = static_cast<float>(record.y()) / 65536.0f;
    // The record's own flags: the markers, stalactite and banner go with the server's
    // flag dropIsland gives them, the tile (a client squid on every peer) as any local
    // squid, and a squid of the server's own stays for the server's destroy record.
    dropIsland(x, y, record.dropFlags(), owner);
}

void killAllIslands()
{
    for (int sid = 2; sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (!m || m->isFree() || m->isVoid() || m->getType() != noIslandType)
            continue;
        const int tx = static_cast<int>(m->x), ty = static_cast<int>(m->y);
        const bool covered = findSquid(BoardCoord(static_cast<float>(tx), static_cast<float>(ty)), islandType) != 0;
        if (covered && m->x > 0.0f && m->x < 256.0f && m->y > 0.0f && m->y < 256.0f)
            continue;
        // Removed without a destroy: no hooks, no transmission.
        if (tx >= 0 && tx <= 255 && ty >= 0 && ty <= 255)
            SquidHash::getCell(tx, ty, 0) = static_cast<uint16_t>(sid);
        m->depop(0);
        if (tx >= 0 && tx <= 255 && ty >= 0 && ty <= 255)
        {
            Spot::grid[ty * 256 + tx] = 0;
        }
        releaseSid(sid);
        if (tx >= 0 && tx <= 255 && ty >= 0 && ty <= 255)
            SquidHash::getCell(tx, ty, 0) = 0;
    }
    rebuildGraphs(false);
}

void drawArchipelagoVariation()
{
    // Two draws from half of each end: the land share leans to the middle of the range.
    const int lo = archipelagoMinPercent / 2, hi = archipelagoMaxPercent / 2;
    archipelagoPercent = randomRange(lo, hi) + randomRange(lo, hi);
}
