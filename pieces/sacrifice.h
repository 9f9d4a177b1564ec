/// @file The sacrifice's network side: the reward order a dais's owner sends the game
/// server (packet 107), the dais process with its record (106), and the refresh of the
/// local player's technologies after a reward.
#pragma once

#include "core/BaseProcess.h"
#include "pieces/processData.h"
#include "pieces/processRecords.h"

class MainSquid;
class MuxletStream;
struct MxPacket;

/// The dais's replicated process: it only carries a clock time (now + 1 s when made)
/// and does nothing on its tick. No ritual step makes one; a peer builds its copy from
/// the game server's create record.
class DaisProcess : public DaisProcessData, public BaseProcess
{
public:
    static constexpr const char* RECORD_NAME = "MxDaisData";

    /// The game server's process on the dais; registers it.
    explicit DaisProcess(int daisSid);
    /// A client's copy, filled from a record before it registers.
    DaisProcess(ProcessRecordTag, int attachSid);

    int writeData(uint8_t* buffer, int capacity, int moving, int full) override;
    void tick() override {}

    double clock() const { return field<CLOCK>(); }
};

/// The handler of record 106 on a client.
void handleDaisRecord(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Why a reward type is not one the dais may be asked for; null when it may: the
/// upgrade (the dais's own type, below level 3), storm power (`nugget`), a rank
/// (`icon`), or a technology (a piece or unit type with a technology bit).
const char* rewardTypeRefusal(MainSquid& dais, int rewardType);

/// Packet 107 on the game server: from a logged-in player (or the host for its
/// computer players) for a live, built dais of that player whose altar is not burning
/// or rising, with a reward the dais offers. Every older reward order of the dais goes,
/// then one content form (flag 4) of the reward type is added; the content forms reach
/// the clients as usual. Anything else is refused with a trace line.
void handleRewardOrder(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// The game server's side of an accepted order: the dais's older orders go and one
/// content form (flag 4) of the reward type is added.
void placeRewardOrder(MainSquid& dais, int rewardType);
/// A peer's order for its dais: packet 107 with the dais and the reward to the game server.
void sendRewardOrder(int daisSid, int rewardType);

/// The local player's technology bits and dais level again, then the fort template's
/// core data written and the template read back for the mode.
void refreshTechnology();
