/// @file Periodic processes: a squid's message operation called at the intervals it
/// returns, locally or on every peer of a battle.
#pragma once

#include "core/BaseProcess.h"

class MuxletStream;
struct MxPacket;

// Its creation record travels as MxSharedRegularProcess (net/packetCatalogue.h).

/// Calls Squid::handleMessage(kind, count, interval) of the squid it is attached to:
/// an answer above 0 is the next interval in seconds, 0 ends the process, below 0 asks
/// again next frame. The process is local to this machine.
class RegularProcess : public BaseProcess
{
public:
    /// The first call comes at the next tick.
    RegularProcess(int kind, int attachToSid, float interval);

    void tick() override;
    int getKey() const override { return kind; }

    double next = 0.0;     ///< game time of the next call
    int32_t kind = 0;      ///< the event code passed to the squid
    float interval = 0.0f; ///< seconds, the answer last returned
    int32_t count = 0;     ///< calls made

protected:
    /// The fields as given, then registration as processType.
    RegularProcess(int processType, int kind, int attachToSid, float interval, double next, int count);
};

/// The variant that every peer of a battle runs: each peer creates its own copy, and a
/// player who joins a running battle receives it in the creation record.
class SharedRegularProcess : public RegularProcess
{
public:
    SharedRegularProcess(int kind, int attachToSid, float interval);
    /// The copy described by a creation record.
    SharedRegularProcess(int kind, int attachToSid, float interval, double next, int count);

    /// The creation record, only while the whole board goes to a player who logs in.
    int writeData(uint8_t* buffer, int capacity, int moving, int arg) override;
};

/// Receives the creation record (packet 126). Only the game server's connection may
/// send it; a record whose squid is not a live squid of the game server is dropped.
void handleSharedRegularProcessPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
