/// @file The battle peer's flyer commands: an aviary's state and flyer, and a flyer's
/// target, place, frame and shadow as this peer holds them.
///
///   aviary SID    "AVIARY sid state flyer frame", or "AVIARY sid none"
///   flyer SID     "FLYER sid target x y frame shadow", or "FLYER sid none"
#include "battle_peer.h"

#include "pieces/aviary.h"
#include "units/flyer.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <sstream>
#include <string>

namespace battlepeer
{

bool flyerCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    int sid = 0;
    in >> word >> sid;
    if (word == "aviary")
    {
        const AviaryProcess* p = aviaryProcessOf(sid);
        const MainSquid* a = p ? getMainSquid(sid) : nullptr;
        if (a)
            say("AVIARY %d %d %d %d", sid, p->state(), static_cast<uint16_t>(a->getQ()), a->getFrame());
        else
            say("AVIARY %d none", sid);
    }
    else if (word == "flyer")
    {
        const FlyerProcess* p = flyerProcessOf(sid);
        auto* f = p ? dynamic_cast<FlyerSquid*>(getSquid(sid)) : nullptr;
        if (f)
            say("FLYER %d %d %.3f %.3f %d %d", sid, p->target(), f->x, f->y, f->getFrame(), f->shadow());
        else
            say("FLYER %d none", sid);
    }
    else
        return false;
    return true;
}

} // namespace battlepeer
