/// @file The reward order of a dais (packet 107) taken only from the dais's owner for a
/// reward the dais offers, the dais process and its record (106), and the technology
/// refresh after a reward.
#include "pieces/sacrifice.h"

#include "core/clock.h"
#include "core/state.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/packetCatalogue.h"
#include "net/mxtrans.h"
#include "net/packetSource.h"
#include "pieces/dais.h"
#include "pieces/deck.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/template.h"

namespace
{

// Carries a reward choice from a player to the game server, where it becomes a technology content
// form on the dais. The handler checks the packet, then the dais, the sender's right to it, the
// reward and the state of the sacrifice, and touches the dais only when all of them pass. The dais
// process is separate from this path and uses the shared record code for both writing and reading.
constexpr const char* ORDER_NAME = "MxPacket107";

/// The sender speaks for the dais: its owner, or the host for a computer player's dais.
bool speaksForOwner(int transceiverId, const MainSquid& dais)
{
    const Player* owner = getPlayer(dais.getOwner());
    const bool hostForComputer = transceiverId == myPlayerId() && owner && (owner->flags & PF_IS_AI);
    return dais.getOwner() == transceiverId || hostForComputer;
}

} // namespace

DaisProcess::DaisProcess(int daisSid)
{
    // The clock is set before initProcess registers the process, so a record written from then on
    // carries it.
    setField<CLOCK>(now() + 1.0);
    initProcess(daisProcessType, daisSid, 0, 0);
}

// Leaves the block at its start values and registers nothing; createCopy reads the record into it
// and then calls initProcess with the server's form sid.
DaisProcess::DaisProcess(ProcessRecordTag, int) {}

int DaisProcess::writeData(uint8_t* buffer, int capacity, int moving, int full)
{
    // A full record is 9 + 4 + 8 = 21 bytes: header, attach sid and clock. A later one with only
    // the clock changed is 17.
    return writeProcessRecord(static_cast<DaisProcessData&>(*this), *this, buffer, capacity, moving, full);
}

void handleDaisRecord(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    handleProcessRecord<DaisProcess, DaisProcessData, daisProcessType>(transceiverId, stream, packet);
}

const char* rewardTypeRefusal(MainSquid& dais, int rewardType)
{
    if (rewardType == daisType)
        return daisLevelOf(dais.getOrientationIndex(), dais.getFrame()) < 3 ? nullptr : "the dais is at its highest level";
    if (rewardType == nuggetType || rewardType == iconType)
        return nullptr;
    // The range is tested before getType looks the type up. The storm power and rank types have
    // returned by now, so they need no technology bit.
    if (rewardType < firstObjectType || rewardType >= numTypes || getType(rewardType)->techBit < 0)
        return "not a reward the dais offers";
    return nullptr;
}

void handleRewardOrder(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!packet || packet->length() != MxPacket107::FIXED_SIZE)
    {
        refusePacket(transceiverId, ORDER_NAME, "wrong length");
        return;
    }
    if (!fromPlayerOnServer(transceiverId, ORDER_NAME))
        return;
    const MxPacket107 in(packet);
    const int sid = in.daisSid(), reward = in.rewardType();
    MainSquid* dais = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
    if (!dais || dais->isFree() || dais->isDead() || dais->getType() != daisType || dais->isAbstract() ||
        dais->isAstral())
    {
        refusePacket(transceiverId, ORDER_NAME, "no built dais");
        return;
    }
    if (!speaksForOwner(transceiverId, *dais))
    {
        refusePacket(transceiverId, ORDER_NAME, "the dais is another player's");
        return;
    }
    if (const char* why = rewardTypeRefusal(*dais, reward))
    {
        refusePacket(transceiverId, ORDER_NAME, why);
        return;
    }
    // This has to precede placeRewardOrder, which destroys the standing order; a sacrifice under
    // way keeps the one it has.
    if (isSacrificeUnderway(sid))
    {
        refusePacket(transceiverId, ORDER_NAME, "the sacrifice is under way");
        return;
    }
    placeRewardOrder(*dais, reward);
}

void placeRewardOrder(MainSquid& dais, int rewardType)
{
    // Clearing first leaves exactly one order on the dais, so a repeated or changed choice
    // replaces the former one.
    Squid::destroyContents(dais.getSid(), CFF_TECHNOLOGY);
    dais.addContainedType(rewardType, 0, CFF_TECHNOLOGY, 0, 1);
}

void sendRewardOrder(int daisSid, int rewardType)
{
    uint8_t buffer[MxPacket107::FIXED_SIZE];
    MxPacket107 packet(buffer, sizeof buffer);
    packet.daisSid(static_cast<uint16_t>(daisSid));
    packet.rewardType(rewardType);
    sendToTransceiver(GAME_SERVER_ID, packet.packet());
}

void refreshTechnology()
{
    recomputeTechnology();
    // The bits are already recomputed here, so the single-player game and the editor get them too;
    // only the template's write and read-back are skipped.
    if (inSingle || inEditMode || !myTemplate().file)
        return;
    myTemplate().writeCoreData();
    myTemplate().readCoreData();
}
