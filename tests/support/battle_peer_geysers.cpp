/// @file The battle peer's geyser and placement commands: set KEY VALUE (a setting),
/// geysers ("GEYSERS count sid@x,y..." in list order), regeysers (the host's initial
/// geysers made again, then the GEYSERS line), mine SID (the host's mining of a geyser,
/// sent to every player: "MINED sid left"), grounded ("GROUNDED n", the listed geysers
/// standing on island ground), placements ("PLACEMENTS residences priests
/// farms markers farmHash hash" of this peer's placed squids) and landshare
/// ("LANDSHARE percent", the archipelago's land share this peer grew).
#include "battle_peer.h"

#include "core/ConfigInterface.h"
#include "core/state.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "units/nugget.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/islandTile.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/terrainBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace battlepeer
{

namespace
{

/// The geysers this peer lists, in list order.
void reportGeysers()
{
    std::string line = "GEYSERS " + std::to_string(geyserList.count);
    for (int i = 0; i < geyserList.count; ++i)
    {
        const MainSquid* g = getMainSquid(geyserList.at(i));
        char entry[48];
        std::snprintf(entry, sizeof entry, " %d@%g,%g", geyserList.at(i), g ? g->getPos().x : -1.0,
                      g ? g->getPos().y : -1.0);
        line += entry;
    }
    say("%s", line.c_str());
}

/// The host's initial geysers again, where the first ones stood.
void remakeGeysers()
{
    while (geyserList.count > 0)
        getSquid(geyserList.at(0))->destroySquid(pfQUIET_DROP);
    createInitialGeysers();
    reportGeysers();
}

void mineGeyser(int sid)
{
    uint8_t buffer[16];
    MxGeyserMined out(buffer, sizeof buffer);
    out.geyserSid(static_cast<uint16_t>(sid));
    broadcastToPlayers(out.packet());
    flushTransceivers();
    onGeyserMined(sid);
    const Squid& g = *getSquid(sid);
    say("MINED %d %d", sid, !g.isFree() && g.getType() == geyserType ? static_cast<uint16_t>(g.q) : 0);
}

/// What placement made on this peer: counts and a hash of sids, types and positions.
void reportPlacements()
{
    int residences = 0, priests = 0, farms = 0, markers = 0;
    uint32_t hash = 2166136261u, farmHash = 2166136261u;
    for (int sid = 1; sid < numSquids; ++sid)
    {
        const MainSquid* m = getMainSquid(sid);
        if (!m || m->isFree() || m->isDead())
            continue;
        const int t = m->getType();
        if (t != residenceType && t != priestType && t != edgeFarmType && t != emptyGeyserType)
            continue;
        residences += t == residenceType;
        priests += t == priestType;
        farms += t == edgeFarmType;
        markers += t == emptyGeyserType;
        // Edge farms are this peer's own: their sids count, not only where they stand.
        for (int v : {sid, t, static_cast<int>(m->getPos().x * 4), static_cast<int>(m->getPos().y * 4), m->getOwner()})
        {
            hash = (hash ^ static_cast<uint32_t>(v)) * 16777619u;
            if (t == edgeFarmType)
                farmHash = (farmHash ^ static_cast<uint32_t>(v)) * 16777619u;
        }
    }
    say("PLACEMENTS %d %d %d %d %u %u", residences, priests, farms, markers, farmHash, hash);
}

} // namespace

bool geyserCommand(const std::string& line)
{
    if (line.rfind("set ", 0) == 0 && line.find(' ', 4) != std::string::npos)
    {
        const size_t space = line.find(' ', 4);
        setConfigString(line.substr(4, space - 4).c_str(), line.c_str() + space + 1);
    }
    else if (line == "geysers")
        reportGeysers();
    else if (server && line == "regeysers")
        remakeGeysers();
    else if (server && line.rfind("mine ", 0) == 0)
        mineGeyser(std::atoi(line.c_str() + 5));
    else if (line == "grounded")
    {
        int n = 0;
        for (int i = 0; i < geyserList.count; ++i)
            if (const MainSquid* g = getMainSquid(geyserList.at(i)))
                n += (Spot::get(static_cast<int>(g->x), static_cast<int>(g->y)) & 0x02) != 0;
        say("GROUNDED %d", n);
    }
    else if (line == "placements")
        reportPlacements();
    else if (line == "landshare")
        say("LANDSHARE %d", archipelagoPercent);
    else
        return false;
    return true;
}

} // namespace battlepeer
