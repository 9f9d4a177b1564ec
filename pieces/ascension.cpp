/// @file Ascension: the packet that starts an island's ascension and removes it, the
/// checks of who may start one, and the removal of the island on every peer with the
/// territory its owner's fort keeps.
#include <vector>

#include "core/ConfigInterface.h"
#include "core/fortIdentity.h"
#include "core/RegularProcess.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/sound.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/peerText.h"
#include "pieces/vortex.h"
#include "ui/minimap.h"
#include "ui/ui.h"
#include "world/ChunkMap.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{

constexpr const char* PACKET_NAME = "MxAscendIsland";

/// Genus bits of what an island's removal never takes as a piece: fence posts, isles,
/// bombs, vortexes, fringes, buried items, nuggets, edge farms, flyers, priests and
/// three-by-three isles.
constexpr uint32_t NOT_A_PIECE = 0x128B302;
/// Genus bits of the island's own parts: blockers, bombs, vortexes, buried items,
/// geysers' kind of edge farms, priests and daises as the island holds them.
constexpr uint32_t ISLAND_PART = 0x28A300;
/// Pop flags of the removal on every peer: nothing is sent, the graphs are dropped.
constexpr int REMOVE_BRIDGE_FLAGS = pfKILLED | pfDONT_TRANSMIT | pfSERVER_POP;
constexpr int REMOVE_PIECE_FLAGS = pfDESTROY_GRAPH | pfDONT_TRANSMIT | pfSERVER_POP;

int chunkIslandAt(float x, float y)
{
    if (x < 0 || y < 0)
        return ISLAND_NONE;
    return theChunkMap.getCellIslandId(int(x) / CHUNK_SIZE_IN_TILES, int(y) / CHUNK_SIZE_IN_TILES);
}

bool live(int sid)
{
    const Squid* s = sid > 0 && sid < numSquids ? getSquid(sid) : nullptr;
    return s && !s->isFree() && !s->isDead();
}

/// The tiles of the island: in the rectangle of its chunk cells, those of its cells and
/// those its isles reach beyond them.
template <class F>
void forIslandTiles(int island, F&& f)
{
    const CellRect cells = theChunkMap.getIslandBounds(island);
    for (int ty = cells.y0 * CHUNK_SIZE_IN_TILES; ty < cells.y1 * CHUNK_SIZE_IN_TILES; ++ty)
        for (int tx = cells.x0 * CHUNK_SIZE_IN_TILES; tx < cells.x1 * CHUNK_SIZE_IN_TILES; ++tx)
            if (chunkIslandAt(float(tx), float(ty)) == island || islandList.getIslandIdAtCell(tx, ty) == island)
                f(tx, ty);
}

void destroyAll(const std::vector<int>& sids, int popFlags)
{
    for (int sid : sids)
        if (live(sid))
            getSquid(sid)->destroySquid(popFlags);
}

/// The owner's fort keeps the ascended island among its territories.
void recordTerritory(int island)
{
    Terr t = theChunkMap.getIslandInfo(island);
    MX_ASSERT_TEXT(t.isInUse(), "newTerr.exists");
    Template& fort = myTemplate();
    if (!fort.isOpen())
        return;
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    if (t.flags & TERR_AWAY)
    {
        // The island came from the fort: it is home again.
        t.setFlag(TERR_AWAY, false);
        for (Terr& e : list)
            e.setFlag(TERR_AWAY, false);
    }
    else
    {
        t.setFlag(TERR_OWN, true);
        t.setFlag(TERR_FRESH, false);
        bool stored = false;
        for (Terr& e : list)
            if (!e.isInUse())
            {
                e = t;
                stored = true;
                break;
            }
        if (!stored)
            trace(9, "ascension: all %d territories in use, island %d is not recorded\n", NUM_TERRITORIES,
                  island);
    }
    fort.writeTerrList(list);
    theChunkMap.setIslandInfo(island, t);
    // Written back and kept open: the open template already holds the list just
    // written, so reloading the local template for the mode (loadMyTemplateForMode)
    // would read back the same.
    fort.write();
}

/// Starts the countdown on this peer, with the warning of the other players.
void startCountdown(Vortex& vortex)
{
    new RegularProcess(VORTEX_COUNTDOWN_EVENT, vortex.getSid(), 0.0f);
    if (vortex.getOwner() == myPlayerId())
    {
        playSound("preparingAscend.wav");
        return;
    }
    const Player* p = getPlayer(vortex.getOwner());
    // A peer's name: shown as it reads, never as a reference, a button or a command.
    char name[64] = "";
    copyPeerText(name, sizeof name, p ? p->name : "");
    setConfigString("global.subject", name);
    showTell("WarnAscend");
    playSound("enemyIslandPreparing.wav");
    playSound("islandRise.wav");
}

} // namespace

bool isRemovedWithIsland(int sid, int island, int spared)
{
    const MainSquid* m = live(sid) ? getMainSquid(sid) : nullptr;
    if (!m || m->isVoid() || m->isForm())
        return false;
    const uint32_t genus = m->getGenus();
    const BoardCoord at = m->getPos();
    if (!(genus & NOT_A_PIECE) && islandList.getIslandIdAt(at) == island && m->getOwner() != spared)
    {
        const int tx = int(at.x), ty = int(at.y);
        if (Spot::get(tx, ty) & gISLAND)
        {
            const MainSquid* ground = getMainSquid(getGridSid(tx, ty));
            return ground && ground->getType() != noIslandType;
        }
        return (m->getTypeFlags() & TYPE_FLAG_MATCH_FRAME) != 0;
    }
    if (genus & gFRINGE)
        return chunkIslandAt(at.x, at.y - 4.0f) == island;
    if ((genus & ISLAND_PART) && !(genus & gISLAND_THREE_BY_THREE))
        return (genus & gEDGE_FARM) ? chunkIslandAt(at.x, at.y) == island : islandList.getIslandIdAt(at) == island;
    return false;
}

void removeIsland(Vortex& vortex, int island)
{
    MX_ASSERT_TEXT(!vortex.isFree(), "!vortex.isFree()");
    vortex.setQ(ASCENT_REMOVED);
    const bool mine = vortex.getOwner() == myPlayerId();
    if (mine)
        recordTerritory(island);
    vortex.setOwner(0);

    // Bridges that touch the island's isles.
    std::vector<int> doomed;
    forIslandTiles(island, [&](int tx, int ty) {
        const MainSquid* ground = getMainSquid(getGridSid(tx, ty));
        if (!ground || !(ground->getGenus() & gISLAND))
            return;
        for (auto [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
        {
            SquidFinder f;
            for (int ok = f.init(tx + dx, ty + dy, tx + dx, ty + dy); ok; ok = f.next())
                if (getSquid(f.current)->getGenus() & gBRIDGE)
                    doomed.push_back(f.current);
        }
    });
    destroyAll(doomed, REMOVE_BRIDGE_FLAGS);

    // Pieces on the island and its parts, from its cells and 4 tiles below them.
    doomed.clear();
    const CellRect cells = theChunkMap.getIslandBounds(island);
    SquidFinder f;
    for (int ok = f.init(cells.x0 * CHUNK_SIZE_IN_TILES, cells.y0 * CHUNK_SIZE_IN_TILES,
                         cells.x1 * CHUNK_SIZE_IN_TILES - 1, cells.y1 * CHUNK_SIZE_IN_TILES + 3);
         ok; ok = f.next())
        if (isRemovedWithIsland(f.current, island, 9999))
            doomed.push_back(f.current);
    destroyAll(doomed, REMOVE_PIECE_FLAGS);

    // The isles themselves.
    doomed.clear();
    forIslandTiles(island, [&](int tx, int ty) {
        SquidFinder here;
        for (int ok = here.init(tx, ty, tx, ty); ok; ok = here.next())
        {
            const uint32_t genus = getSquid(here.current)->getGenus();
            if ((genus & gISLAND) && !(genus & gISLAND_THREE_BY_THREE))
                doomed.push_back(here.current);
        }
    });
    destroyAll(doomed, REMOVE_PIECE_FLAGS);

    islandList.clearEntry(island);
    requestMinimapFullRedraw();
    if (mine && !hasListText())
        gotoFortInit();
}

void handleAscendIsland(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!packet || packet->length() != MxAscendIsland::FIXED_SIZE)
    {
        refusePacket(transceiverId, PACKET_NAME, "wrong length");
        return;
    }
    const MxAscendIsland in(packet);
    const int island = in.islandId(), sid = in.vortexSid(), remove = in.removeFlag();
    Vortex* vortex = live(sid) ? dynamic_cast<Vortex*>(getSquid(sid)) : nullptr;
    if (!vortex || vortex->isAbstract() || vortex->isAstral() || vortex->isVoid())
    {
        refusePacket(transceiverId, PACKET_NAME, "no vortex");
        return;
    }
    if (remove > 1)
    {
        refusePacket(transceiverId, PACKET_NAME, "unknown remove flag");
        return;
    }
    if (server)
    {
        // A player only asks to start its own idle vortex's ascension; the removal is
        // the game server's own word at the end of its countdown.
        if (!fromPlayerOnServer(transceiverId, PACKET_NAME))
            return;
        if (remove)
        {
            refusePacket(transceiverId, PACKET_NAME, "only the game server removes an island");
            return;
        }
        if (vortex->getOwner() != transceiverId)
        {
            refusePacket(transceiverId, PACKET_NAME, "the vortex is another player's");
            return;
        }
        if (vortex->ascent() >= ASCENT_COUNTDOWN)
        {
            refusePacket(transceiverId, PACKET_NAME, "the ascension runs already");
            return;
        }
        if (island != islandList.getIslandIdAt(vortex->getPos()))
        {
            refusePacket(transceiverId, PACKET_NAME, "the vortex stands on another island");
            return;
        }
    }
    else if (!fromMyGameServer(transceiverId, PACKET_NAME))
        return;
    // Every peer numbers its islands itself: the island is the one under the temple here.
    const int here = islandList.getIslandIdAt(vortex->getPos());
    if (!islandList.exists(here))
    {
        trace(29, "Can't ascend island %d\n", here);
        return;
    }
    if (remove)
    {
        trace(29, "Removing isle %d\n", here);
        removeIsland(*vortex, here);
        return;
    }
    if (server)
        serverBroadcast(transceiverId, packet);
    startCountdown(*vortex);
}
