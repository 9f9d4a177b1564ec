/// @file The bomb effect timer: lifts the invisibility or paralysis a bomb left, at its
/// deadline or when its holder goes before it, and its record for the clients.
#include "pieces/bombTimer.h"

#include "core/clock.h"
#include "core/IntList.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/barrier.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <algorithm>
#include <cmath>

int bombTimerHolder()
{
    for (int i = 0; i < residenceList.count; ++i)
    {
        const int sid = residenceList.items[i];
        // Entries that are out of range, freed, dead or not of genus gRESIDENCE are passed over,
        // so the timer is not tied to a holder already gone.
        const MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
        if (m && !m->isFree() && !m->isDead() && (m->getGenus() & gRESIDENCE))
            return sid;
    }
    // No residence: the timer runs without a holder, so the effect is still lifted.
    trace(19, "bomb effect timer: no residence to hold it\n");
    return 0;
}

BombEffectTimerProcess::BombEffectTimerProcess(double deadline_, int mode_, const uint16_t* list, int n)
    : deadline(deadline_), mode(mode_), count(std::clamp(n, 0, BOMB_TIMER_MAX_SIDS))
{
    // The count is clamped before this copy, so it fits the array: of 130 sids the first 100 are
    // kept, and a negative count copies nothing.
    std::copy(list, list + count, sids);
    initProcess(bombEffectTimerProcessType, bombTimerHolder(), 0, 0);
}

BombEffectTimerProcess::BombEffectTimerProcess(int formSid_, int attachSid, double deadline_, int mode_,
                                               const uint16_t* list, int n)
    : deadline(deadline_), mode(mode_), count(std::clamp(n, 0, BOMB_TIMER_MAX_SIDS))
{
    std::copy(list, list + count, sids);
    // Form sid and holder come from the record, so the copy stands under the same number as the
    // game server's timer.
    initProcess(bombEffectTimerProcessType, attachSid, formSid_, 0);
}

void BombEffectTimerProcess::lift()
{
    // Both tick and onKill call this; the flag lets the work be done once per timer.
    if (lifted_)
        return;
    lifted_ = true;
    for (int i = 0; i < count; ++i)
    {
        const int sid = sids[i];
        MainSquid* m = sid > 0 && sid < numSquids ? getMainSquid(sid) : nullptr;
        if (!m || m->isFree() || m->isDead() || m->isVoid())
            continue;
        // Only the flag of the timer's own mode is cleared. A squid healed in the meantime no
        // longer has it and is not redrawn.
        if (mode == BOMB_TIMER_LIFT_INVISIBLE && (m->stateFlags & sfINVISIBLE))
        {
            m->stateFlags &= static_cast<uint8_t>(~sfINVISIBLE);
            m->draw();
        }
        if (mode == BOMB_TIMER_LIFT_PARALYSIS && (m->stateFlags & sfPARALYZED))
        {
            m->stateFlags &= static_cast<uint8_t>(~sfPARALYZED);
            m->draw();
            // The paralysing bomb unlinked the post, so it is linked again after its flag is
            // cleared.
            relinkFence(sid);
        }
    }
}

void BombEffectTimerProcess::tick()
{
    if (isKilled() || frameNow < deadline)
        return;
    lift();
    // The effect is lifted before the kill; a client ends only its own copy, hence pfCLIENT_POP.
    kill(server ? 0 : pfCLIENT_POP);
}

void BombEffectTimerProcess::onKill(int)
{
    // A holder destroyed before the deadline takes the timer with it: the effect is
    // lifted now rather than never.
    lift();
}

int BombEffectTimerProcess::writeData(uint8_t* buffer, int capacity, int, int)
{
    // Each sid takes two bytes, so 3 sids need FIXED_SIZE + 6. If the buffer is too small, nothing
    // is written and 0 is returned.
    const int length = MxPacket125::FIXED_SIZE + 2 * count;
    if (capacity < length)
        return 0;
    MxPacket125 w(buffer, capacity);
    w.formSid(static_cast<uint16_t>(formSid));
    w.attachSid(static_cast<uint16_t>(attachToSid));
    w.deadline(deadline);
    w.mode(mode);
    w.sidsResize(count);
    for (int i = 0; i < count; ++i)
        w.sids(i, sids[i]);
    return w.length();
}

void handleBombEffectTimerRecord(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The minimum length is tested here because the fields are read right after.
    if (!packet || transceiverId != GAME_SERVER_ID || server || packet->length() < MxPacket125::FIXED_SIZE)
    {
        trace(19, "bomb effect timer record from connection %d refused\n", transceiverId);
        return;
    }
    const MxPacket125 r(packet);
    const int n = r.numSids();
    const int mode = r.mode();
    const int formSid = r.formSid();
    const int attach = r.attachSid();
    // The count must fit the local array and match the length exactly: 4 sids mean FIXED_SIZE + 8
    // bytes.
    if (n > BOMB_TIMER_MAX_SIDS || packet->length() != MxPacket125::FIXED_SIZE + 2 * n)
    {
        trace(19, "bomb effect timer record: %d sids do not fit length %d\n", n, packet->length());
        return;
    }
    // A deadline that is not a number would fail the comparison in tick and lift the effect at
    // once; an infinite one would never be reached.
    if ((mode != BOMB_TIMER_LIFT_INVISIBLE && mode != BOMB_TIMER_LIFT_PARALYSIS) || !std::isfinite(r.deadline()))
    {
        trace(19, "bomb effect timer record: mode %d or its deadline is none\n", mode);
        return;
    }
    if (!isServerSid(formSid) || formSid >= numSquids || !getSquid(formSid)->isFree())
    {
        trace(19, "bomb effect timer record: form sid %d is not a free sid of the game server\n", formSid);
        return;
    }
    // Holder 0 is valid: it is what bombTimerHolder returns when there is no residence.
    if (attach != 0 && (attach >= numSquids || getSquid(attach)->isFree() || getSquid(attach)->isDead()))
    {
        trace(19, "bomb effect timer record: holder %d is not a live squid\n", attach);
        return;
    }
    uint16_t sids[BOMB_TIMER_MAX_SIDS];
    // One bad sid refuses the whole record; the process is created only after all have passed.
    for (int i = 0; i < n; ++i)
    {
        sids[i] = r.sids(i);
        if (sids[i] == 0 || sids[i] >= numSquids)
        {
            trace(19, "bomb effect timer record: sid %d outside the table\n", sids[i]);
            return;
        }
    }
    new BombEffectTimerProcess(formSid, attach, r.deadline(), mode, sids, n);
}
