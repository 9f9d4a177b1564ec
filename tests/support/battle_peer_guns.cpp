/// @file The battle peer's gun commands: guns and targets laid by the game server, the
/// hit points of a squid and the gun's record fields as this peer holds them.
///
///   gun TYPE X Y ROTATION OWNER   (game server) lays a finished gun: "GUN sid"
///   target TYPE X Y OWNER         (game server) lays a finished piece: "TARGET sid"
///   ally A B                      (game server) players A and B become allies
///   hp SID                        "HP sid hit-points", or "HP sid gone"
///   gunstate SID                  "GUNSTATE sid state target group", or "GUNSTATE sid none"
#include "battle_peer.h"

#include "core/state.h"
#include "net/Player.h"
#include "pieces/GunProcess.h"
#include "pieces/lay.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidFinder.h"
#include "world/squidTable.h"

#include <sstream>
#include <string>

namespace battlepeer
{
namespace
{

/// Lays a finished piece of the named type; answers the sid of its squid of that type.
int layFinished(const std::string& typeName, float x, float y, int rotation, int owner)
{
    const int typeNum = findTypeNum(typeName.c_str());
    if (typeNum <= 0 || !layPiece(typeNum, x, y, owner, 0, rotation, LAY_FINISHED, 0.0, 0))
        return 0;
    return findSquid(BoardCoord(x, y), typeNum);
}

bool live(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return false;
    const Squid& s = *getSquid(sid);
    return !s.isFree() && !s.isDead();
}

} // namespace

bool gunCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word, typeName;
    in >> word;
    if (word == "gun" && server)
    {
        float x = 0, y = 0;
        int rotation = 0, owner = 0;
        in >> typeName >> x >> y >> rotation >> owner;
        say("GUN %d", layFinished(typeName, x, y, rotation, owner));
    }
    else if (word == "target" && server)
    {
        float x = 0, y = 0;
        int owner = 0;
        in >> typeName >> x >> y >> owner;
        say("TARGET %d", layFinished(typeName, x, y, 0, owner));
    }
    else if (word == "ally" && server)
    {
        int a = 0, b = 0;
        in >> a >> b;
        setAlliances(a, getPlayer(a)->allyMask | (1u << b));
        setAlliances(b, getPlayer(b)->allyMask | (1u << a));
        say("ALLIED %d %d", a, b);
    }
    else if (word == "hp")
    {
        int sid = 0;
        in >> sid;
        if (live(sid))
            say("HP %d %d", sid, getMainSquid(sid)->getHitPoints());
        else
            say("HP %d gone", sid);
    }
    else if (word == "gunstate")
    {
        int sid = 0;
        in >> sid;
        if (const GunProcess* gun = gunProcessOfGun(sid))
            say("GUNSTATE %d %d %d %d", sid, gun->state(), gun->target(), gun->group());
        else
            say("GUNSTATE %d none", sid);
    }
    else
        return false;
    return true;
}

} // namespace battlepeer
