/// @file The upgrade packet of workshops: the requests a player sends, the game server's
/// checks of who may research or upgrade what, the relay to every player, and the
/// payment on the owner's peer alone.
#include <algorithm>
#include <cmath>

#include "core/RegularProcess.h"
#include "core/clock.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "pieces/money.h"
#include "pieces/workshop.h"
#include "world/RiftTypeNumbers.h"
#include "world/typeCounts.h"

namespace
{

constexpr const char* PACKET_NAME = "MxUpgrade";

void sendUpgradePacket(int sid, int researchType, int kind, double time)
{
    uint8_t buffer[MxUpgrade::FIXED_SIZE];
    MxUpgrade p(buffer, sizeof buffer);
    p.workshopSid(static_cast<uint16_t>(sid));
    p.researchType(static_cast<uint8_t>(researchType));
    p.kind(static_cast<uint8_t>(kind));
    p.time(time);
    sendToTransceiver(GAME_SERVER_ID, p.packet());
}

/// On the game server: the connection speaks for the workshop's owner. The host's own
/// player also speaks for the computer players of its process.
bool speaksForOwner(int transceiverId, const Workshop& w)
{
    if (!fromPlayerOnServer(transceiverId, PACKET_NAME))
        return false;
    const Player* owner = getPlayer(w.getOwner());
    const bool hostForComputer = transceiverId == myPlayerId() && owner && (owner->flags & PF_IS_AI);
    if (w.getOwner() != transceiverId && !hostForComputer)
    {
        refusePacket(transceiverId, PACKET_NAME, "the workshop is another player's");
        return false;
    }
    return true;
}

/// Starts the upgrade on this peer: the owner's peer pays, and every peer runs the timer
/// that builds the ghost picture and finishes the upgrade.
void beginUpgrade(Workshop& w, double completion)
{
    if (w.getOwner() == myPlayerId())
        addMoney(-getTypeCost(w.getType()));
    trace(29, "new ftUPGRADE sharedRegPro\n");
    // A late packet still gets a second; none runs longer than an upgrade takes.
    const float interval = float(std::clamp(completion - now(), double(UPGRADE_MIN_SECONDS), UPGRADE_SECONDS));
    new SharedRegularProcess(WORKSHOP_UPGRADE_EVENT, w.getSid(), interval);
}

} // namespace

void startUpgrade(int sid)
{
    if (!getWorkshop(sid))
        return;
    new RegularProcess(WORKSHOP_REQUEST_EVENT, sid, UPGRADE_REQUEST_SECONDS);
    sendUpgradePacket(sid, 0, UPGRADE_KIND_START, now() + UPGRADE_SECONDS);
}

void sendResearchRequest(int sid, int typeNum)
{
    sendUpgradePacket(sid, typeNum, UPGRADE_KIND_RESEARCH, now());
}

void handleUpgrade(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!packet || packet->length() != MxUpgrade::FIXED_SIZE)
    {
        refusePacket(transceiverId, PACKET_NAME, "wrong length");
        return;
    }
    const MxUpgrade in(packet);
    const int sid = in.workshopSid(), research = in.researchType(), kind = in.kind();
    Workshop* w = getWorkshop(sid);
    if (!w || w->isAbstract() || w->isAstral())
    {
        refusePacket(transceiverId, PACKET_NAME, "no workshop");
        return;
    }
    if (kind == UPGRADE_KIND_RESEARCH && research != 0)
    {
        // Research travels to the players as the product the game server adds.
        if (!server)
            refusePacket(transceiverId, PACKET_NAME, "research only goes to the game server");
        else if (speaksForOwner(transceiverId, *w))
        {
            if (!isResearchType(*w, research) || !isTypeAllowed(research))
                refusePacket(transceiverId, PACKET_NAME, "not a type the workshop researches");
            else
                w->addProduct(research, 0);
        }
        return;
    }
    if (kind != UPGRADE_KIND_START || research != 0)
    {
        refusePacket(transceiverId, PACKET_NAME, "unknown kind");
        return;
    }
    if (!std::isfinite(in.time()))
    {
        refusePacket(transceiverId, PACKET_NAME, "the time is no number");
        return;
    }
    if (w->isOutpost())
    {
        refusePacket(transceiverId, PACKET_NAME, "an outpost has no upgrade");
        return;
    }
    if (!server)
    {
        if (fromMyGameServer(transceiverId, PACKET_NAME))
            beginUpgrade(*w, in.time());
        return;
    }
    if (!speaksForOwner(transceiverId, *w))
        return;
    if (w->getLevel() >= WORKSHOP_MAX_LEVEL)
    {
        refusePacket(transceiverId, PACKET_NAME, "the workshop is at its highest level");
        return;
    }
    if (w->isUpgradeRunning())
    {
        refusePacket(transceiverId, PACKET_NAME, "an upgrade is running");
        return;
    }
    beginUpgrade(*w, in.time());
    broadcastToPlayers(packet);
}
