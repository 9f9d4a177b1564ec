/// @file The requests that remove or drop squids on the game server: kill and scrap of a
/// player's own squid, and the drop of a piece a carrier holds. Each checks that the
/// requesting player owns what it names before anything changes.
#include "pieces/lay.h"

#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "pieces/bombs.h"
#include "units/carrier.h"
#include "units/pathprocess.h"
#include "world/DamageableMoney.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/squidTable.h"

namespace
{

/// The upper halves of the pop flags a client may scrap with: none, or the salvage.
constexpr int SCRAP_PLAIN = 0;
constexpr int SCRAP_SALVAGE = pfSALVAGE >> 16;
constexpr double CARRIER_DROP_DELAY = 5.0;

/// A live world squid (type 70 up) of the player, or null with the refusal traced.
MainSquid* ownWorldSquid(int transceiverId, const char* name, int sid, bool anyOwner)
{
    const char* why = nullptr;
    MainSquid* m = nullptr;
    if (sid < 1 || sid >= numSquids)
        why = "sid outside the table";
    else if (getSquid(sid)->isFree() || getSquid(sid)->isDead())
        why = "no squid there";
    else if (!(m = getMainSquid(sid)) || m->getType() < firstObjectType)
        why = "not a squid of the world";
    else if (!anyOwner && m->getOwner() != transceiverId)
        why = "not the player's own squid";
    if (why)
    {
        refusePacket(transceiverId, name, why);
        return nullptr;
    }
    return m;
}

/// The content form a carrier drops: the one named, which must lie in that carrier,
/// or with 0 the first form in it that holds a piece.
ContentForm* droppedForm(const Squid& carrier, int formSid)
{
    for (int sid = carrier.head; sid != 0; sid = getSquid(sid)->next)
    {
        ContentForm* f = getContentForm(sid);
        if (!f || f->isFree() || f->isDead() || f->isVoid())
            continue;
        const bool piece = f->contentType >= firstObjectType && f->contentType < numTypes && !(f->contentFlags & 0x04);
        if ((formSid == 0 && piece) || (formSid == sid && piece))
            return f;
    }
    return nullptr;
}

void dropBomb(MainSquid& carrier, int bombType, const BoardCoord& spot)
{
    startDropDelay(carrier.getSid(), CARRIER_DROP_DELAY);
    const BoardCoord at = carrier.getPos();
    carrier.depop(0);
    carrier.popTo(at.x, at.y, 0);
    Squid* s = createSquid(bombType, allocSERVER);
    MainSquid* bomb = s ? s->asMainSquid() : nullptr;
    if (!bomb)
        return;
    bomb->setOwner(carrier.getOwner());
    bomb->q = static_cast<int16_t>(carrier.getSid());
    bomb->popTo(spot.x, spot.y, 0);
    armBombEverywhere(bomb->getSid());
}

} // namespace

void requestKill(int sid)
{
    uint8_t buffer[MxKillRequest::FIXED_SIZE];
    MxKillRequest r(buffer, sizeof buffer);
    r.sid(static_cast<uint16_t>(sid));
    sendToTransceiver(GAME_SERVER_ID, r.packet());
}

void handleKillRequest(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromPlayerOnServer(transceiverId, "MxKillRequest"))
        return;
    if (MainSquid* m = ownWorldSquid(transceiverId, "MxKillRequest", MxKillRequest(packet).sid(), false))
        m->destroySquid(0);
}

void handleScrapRequest(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromPlayerOnServer(transceiverId, "MxScrapRequest"))
        return;
    MxScrapRequest r(packet);
    const int high = r.popFlagsHigh();
    // A client names only how it scraps; who killed a squid is the game server's to say.
    if (high != SCRAP_PLAIN && high != SCRAP_SALVAGE)
    {
        refusePacket(transceiverId, "MxScrapRequest", "pop flags a player may not destroy with");
        return;
    }
    MainSquid* m = ownWorldSquid(transceiverId, "MxScrapRequest", r.sid(), inSingle != 0);
    if (!m)
        return;
    const int popFlags = high << 16;
    if (popFlags & pfSALVAGE)
        salvageSquid(m->getSid(), m->getOwner(), 1);
    m->destroySquid(popFlags);
}

void handleCarrierDropRequest(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromPlayerOnServer(transceiverId, "MxPacket80"))
        return;
    MxPacket80 r(packet);
    MainSquid* carrier = ownWorldSquid(transceiverId, "MxPacket80", r.carrierSid(), false);
    if (!carrier)
        return;
    if (!(carrier->getGenus() & gCARRIER))
    {
        refusePacket(transceiverId, "MxPacket80", "not a carrier");
        return;
    }
    ContentForm* form = droppedForm(*carrier, r.contentSid());
    if (!form)
    {
        refusePacket(transceiverId, "MxPacket80", "the carrier holds no such piece");
        return;
    }
    const int contentType = form->contentType;
    BoardCoord spot = findCarrierDropSpot(carrier->getSid(), contentType);
    if (!(spot.x > 0.0f && spot.x < 256.0f && spot.y > 0.0f && spot.y < 256.0f))
        return;
    spot = {float(int(spot.x)), float(int(spot.y))};
    postCommand(cmdCarrierAboutToDrop, contentType, 0);
    if (getType(contentType)->genus & gBOMB)
    {
        dropBomb(*carrier, contentType, spot);
        return;
    }
    if (!tryLayPiece(contentType, spot.x, spot.y, carrier->getOwner(), form->q, 0, LAY_FINISHED, 0.0, 0))
        return;
    form->destroySquid(0);
    if (!(carrier->getGenus() & gBALLOON) && !(getPlayer(carrier->getOwner())->flags & PF_IS_AI))
        stepAside(carrier->getSid(), 1.0f);
}
