/// @file Rain walkers steal: on the game server an empty rain walker takes what an
/// enemy walker or priest on its tile holds (packet 96 tells every player).
#include "units/carrier.h"

#include "core/state.h"
#include "core/trace.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

MainSquid* liveRainWalker(int sid)
{
    if (sid <= 0 || sid >= numSquids || !isLive(*getSquid(sid)) || getSquid(sid)->getType() != rainWalkerType)
        return nullptr;
    return getSquid(sid)->asMainSquid();
}

/// The first whole content of the victim the thief may take: not the thief's own
/// player's priest.
int stealableContent(const MainSquid& thief, int victimSid)
{
    ContainedFinder c;
    for (c.firstContent(victimSid); c.current; c.nextContent())
    {
        const ContentForm* f = getContentForm(c.current);
        if (!f || !(f->contentFlags & CFF_WHOLE))
            continue;
        if (f->contentType == priestType && (f->q & PRIEST_HOME_MASK) == thief.getOwner())
            continue;
        return c.current;
    }
    return 0;
}

} // namespace

int Carrier::stealCheck()
{
    const int sid = getSid();
    if (getType() == rainWalkerType)
    {
        // One counter for every rain walker: each looks on every fourth step.
        static int turn = 0;
        turn = (turn + 1) & 3;
        return turn == 0 && trySteal(sid, 0) ? haltALREADY_DEAD : haltNO;
    }
    const int tx = static_cast<int>(x), ty = static_cast<int>(y);
    SquidFinder here;
    for (here.init(tx, ty, tx, ty); here.current; here.next())
        if (here.current != sid && liveRainWalker(here.current) && trySteal(here.current, sid))
            return haltALREADY_DEAD;
    return haltNO;
}

int trySteal(int thiefSid, int onlyVictim)
{
    MainSquid* thief = liveRainWalker(thiefSid);
    if (!boss || !thief || thief->isVoid() || heldNugget(thiefSid) || thief->findContainedType(CFF_WHOLE, 0, 0))
        return 0;
    const Player* mine = getPlayer(thief->getOwner());
    const int tx = static_cast<int>(thief->x), ty = static_cast<int>(thief->y);
    SquidFinder here;
    for (here.init(tx, ty, tx, ty); here.current; here.next())
    {
        const int victim = here.current;
        MainSquid* v = victim != thiefSid && isLive(*getSquid(victim)) ? getSquid(victim)->asMainSquid() : nullptr;
        if (!v || (onlyVictim && victim != onlyVictim) || !(v->getGenus() & (gPRIEST | gWALKER)) ||
            v->getOwner() == thief->getOwner() ||
            (mine && mine->isAlly(v->getOwner())))
            continue;
        const int content = stealableContent(*thief, victim);
        if (!content)
            continue;
        const ContentForm& taken = *getContentForm(content);
        const int type = taken.contentType, q = taken.q;
        if (PathProcess* walk = getPathProcess(victim))
            walk->kill(0);
        uint8_t buffer[16];
        MxPacket96 out(buffer, sizeof buffer);
        out.thiefSid(static_cast<uint16_t>(thiefSid));
        out.contentSid(static_cast<uint16_t>(content));
        // The thing passes as a new content of the thief; the victim's form goes.
        thief->addContainedType(type, q, CFF_WHOLE, 0, 0);
        getSquid(content)->destroySquid(0);
        broadcastToPlayers(out.packet());
        startCargoDisplay(thiefSid);
        playSoundAt(thief->getPos(), "crabSteal.wav");
        if (type == priestType)
            priestCaptured(thiefSid, q & PRIEST_HOME_MASK);
        else if (type == nuggetType)
            if (const int receiver = findBestReceiver(thiefSid))
                walkToReceiver(thiefSid, receiver);
        return content;
    }
    return 0;
}

void handleStealPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (boss || transceiverId != GAME_SERVER_ID || !packet || packet->length() != MxPacket96::FIXED_SIZE)
    {
        trace(19, "theft from connection %d refused\n", transceiverId);
        return;
    }
    MxPacket96 in(packet);
    MainSquid* thief = liveRainWalker(in.thiefSid());
    const int content = in.contentSid();
    // The form may be gone already: the game server's own records come first.
    if (!thief || content <= 0 || content >= numSquids ||
        (!getSquid(content)->isFree() && !getContentForm(content)))
    {
        trace(19, "theft by sid %d of sid %d: no rain walker or no content, dropped\n", in.thiefSid(), content);
        return;
    }
    startCargoDisplay(in.thiefSid());
    playSoundAt(thief->getPos(), "crabSteal.wav");
}
