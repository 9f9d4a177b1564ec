/// @file The battle peer's bomb commands: a bomb laid by the game server, the request a
/// player's program sends for a battery's meltdown or a bomb's fuse, and a squid's
/// type and owner as this peer holds it.
///
///   bomb TYPE X Y OWNER ARMED   (game server) a bomb of the owner, armed everywhere
///                               when ARMED is 1: "BOMB sid"
///   detonate SID                sends the meltdown or fuse request to the game server
///   owner SID                   "OWNER sid type owner", or "OWNER sid gone"
#include "battle_peer.h"

#include "core/state.h"
#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/bombs.h"
#include "world/RiftTypeTable.h"
#include "world/squidTable.h"

#include <sstream>
#include <string>

namespace battlepeer
{

bool bombCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word, typeName;
    in >> word;
    if (word == "bomb" && server)
    {
        float x = 0, y = 0;
        int owner = 0, armed = 0;
        in >> typeName >> x >> y >> owner >> armed;
        const int typeNum = findTypeNum(typeName.c_str());
        Squid* s = typeNum > 0 ? createSquid(typeNum, allocSERVER) : nullptr;
        MainSquid* bomb = s ? s->asMainSquid() : nullptr;
        if (bomb)
        {
            bomb->setOwner(owner);
            bomb->popTo(x, y, pfCREATE);
            if (armed)
                armBombEverywhere(bomb->getSid());
        }
        say("BOMB %d", bomb ? bomb->getSid() : 0);
    }
    else if (word == "detonate")
    {
        int sid = 0;
        in >> sid;
        uint8_t record[MxDetonate::FIXED_SIZE];
        MxDetonate request(record, sizeof record);
        request.sid(static_cast<uint16_t>(sid));
        sendToTransceiver(GAME_SERVER_ID, request.packet());
        say("REQUESTED %d", sid);
    }
    else if (word == "owner")
    {
        int sid = 0;
        in >> sid;
        const MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
        if (m && !m->isFree() && !m->isDead())
            say("OWNER %d %d %d", sid, m->getType(), m->getOwner());
        else
            say("OWNER %d gone", sid);
    }
    else
        return false;
    return true;
}

} // namespace battlepeer
