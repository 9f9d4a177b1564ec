/// @file The timer that lifts the invisibility or paralysis of a bomb's victims.
#pragma once

#include "core/BaseProcess.h"

#include <cstdint>

class MuxletStream;
struct MxPacket;

/// The modes of the timer.
inline constexpr int BOMB_TIMER_LIFT_INVISIBLE = 1;
inline constexpr int BOMB_TIMER_LIFT_PARALYSIS = 2;
inline constexpr int BOMB_TIMER_MAX_SIDS = 100;

/// Attached to a residence so that it outlives the bomb; when it ends before its
/// deadline (its holder went) it lifts the effect at once, so that none is left for good.
class BombEffectTimerProcess : public BaseProcess
{
public:
    /// The game server's timer, registered with a server form.
    BombEffectTimerProcess(double deadline, int mode, const uint16_t* sids, int count);
    /// A client's copy from the record.
    BombEffectTimerProcess(int formSid, int attachSid, double deadline, int mode, const uint16_t* sids, int count);

    void tick() override;
    void onKill(int popFlags) override;
    int writeData(uint8_t* buffer, int capacity, int moving, int arg) override;

    double deadline = 0.0;
    int mode = 0;
    int count = 0;
    uint16_t sids[BOMB_TIMER_MAX_SIDS] = {};

private:
    void lift();
    bool lifted_ = false;
};

/// The squid a timer is attached to: the first residence, else 0 (no holder).
int bombTimerHolder();
/// Packet 125: a client's copy of the game server's timer.
void handleBombEffectTimerRecord(int transceiverId, MuxletStream* stream, MxPacket* packet);
