/// @file Carriers and nuggets: a nugget taken from a geyser, and a nugget delivered to a
/// receiver of the carrier's owner, who is paid its worth (packet 90).
#include "units/carrier.h"

#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/sound.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/money.h"
#include "units/nugget.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/path.h"
#include "world/squidTable.h"

namespace
{

bool isLive(const Squid& s)
{
    return s.isValid() && !s.isFree() && !s.isDead();
}

/// The local player is paid a nugget's worth.
void creditNugget()
{
    addMoney(getTypeCost(nuggetType));
    postCommand(cmdStormCrystalEaten, 0, 0);
}

} // namespace

// Walks the unit's contents and returns the sid of the first nugget form held whole, or 0 when
// there is none, so callers can use the answer as a yes or no. A nugget form without CFF_WHOLE is
// passed over.
int heldNugget(int sid)
{
    ContainedFinder c;
    for (c.firstContent(sid); c.current; c.nextContent())
        if (const ContentForm* f = getContentForm(c.current))
            if ((f->contentFlags & CFF_WHOLE) && f->contentType == nuggetType)
                return c.current;
    return 0;
}

// Works only on the game server, and a false answer means nothing was paid or destroyed. The owner
// decides how the worth is paid: straight to a computer player's account, through creditNugget for
// the local player, or by packet to a remote one.
bool deliverNugget(int unitSid, int receiverSid)
{
    MainSquid* unit = unitSid > 0 && unitSid < numSquids ? getSquid(unitSid)->asMainSquid() : nullptr;
    // A null unit leaves this 0, so the next test stops before it dereferences unit.
    const int nugget = unit ? heldNugget(unitSid) : 0;
    if (!boss || !nugget || !isNuggetReceiverFor(receiverSid, *unit))
        return false;
    const int owner = unit->getOwner();
    if (const Player* p = getPlayer(owner); p && (p->flags & PF_IS_AI))
        aiAddMoney(owner, static_cast<int>(getTypeCost(nuggetType)));
    else if (owner == myPlayerId())
        creditNugget();
    else
    {
        // The packet carries no amount; the owner's handler credits the nugget cost it looks up
        // itself.
        uint8_t buffer[16];
        MxPacket90 out(buffer, sizeof buffer);
        out.unused(0);
        sendToTransceiver(owner, out.packet());
    }
    const MainSquid& r = *getSquid(receiverSid)->asMainSquid();
    playSoundAt(r.getFootOrigin(), "guy.wav");
    // The form goes only after payment, which frees the unit to mine again.
    getSquid(nugget)->destroySquid(0);
    return true;
}

bool mineGeyser(int unitSid, int geyserSid)
{
    MainSquid* unit = unitSid > 0 && unitSid < numSquids ? getSquid(unitSid)->asMainSquid() : nullptr;
    MainSquid* geyser = geyserSid > 0 && geyserSid < numSquids ? getSquid(geyserSid)->asMainSquid() : nullptr;
    if (!boss || !unit || !geyser || !isLive(*geyser) || geyser->getType() != geyserType || heldNugget(unitSid) ||
        geyser->getQ() == 0)
        return false;
    // CFF_WHOLE is what heldNugget looks for, so a second call is refused while the unit still
    // holds this nugget.
    unit->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
    uint8_t buffer[16];
    MxGeyserMined out(buffer, sizeof buffer);
    out.geyserSid(static_cast<uint16_t>(geyserSid));
    broadcastToPlayers(out.packet());
    onGeyserMined(geyserSid);
    return true;
}

void handleNuggetDeliveredPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // Only the game server pays for nuggets; it never pays itself by packet.
    if (boss || transceiverId != GAME_SERVER_ID || !packet || packet->length() != MxPacket90::FIXED_SIZE)
    {
        trace(19, "nugget payment from connection %d refused\n", transceiverId);
        return;
    }
    creditNugget();
}
