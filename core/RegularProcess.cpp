/// @file Periodic processes and the creation record of the shared ones.
#include "core/RegularProcess.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/BaseProcess.h"
#include "net/serverboard.h"
#include "core/trace.h"
#include "net/MxPacket.h"
#include "net/packetCatalogue.h"
#include "net/mxtrans.h"
#include "world/Squid.h"
#include "world/squidTable.h"
#include "world/transmit.h"

namespace
{

// Calls a squid back on a schedule that the squid's own answers set. The constructors store the
// schedule and then register the process; tick waits until next is reached, asks the squid and
// moves next or ends the process by the answer. For the shared kind, writeData packs the same
// fields into a fixed-size record, and the packet handler checks such a record and builds a copy
// that carries on at the given time and count.
constexpr int LOCAL_POP_FLAGS = pfDONT_TRANSMIT | pfCLIENT_POP;
/// A geyser is never left waiting longer than this, whatever it asked for.
constexpr double GEYSER_CAP_SECONDS = 0.5;

} // namespace

RegularProcess::RegularProcess(int _kind, int _attachToSid, float _interval)
    : RegularProcess(regularProcessType, _kind, _attachToSid, _interval, frameGameTime, 0)
{
}

RegularProcess::RegularProcess(int processType, int _kind, int _attachToSid, float _interval, double _next, int _count)
{
    next = _next;
    kind = _kind;
    interval = _interval;
    count = _count;
    // Registration comes last, so whatever finds the process from then on already sees its kind
    // and times.
    initProcess(processType, _attachToSid, 0, LOCAL_POP_FLAGS);
}

void RegularProcess::tick()
{
    // The squid's call may end this process; the hold keeps the object for the test.
    ProcessHold hold(this);
    if (isKilled())
        return;
    Squid& parent = getParent();
    // A free or dead squid is not asked, but the process stays and looks again at the next tick.
    if (parent.isFree() || parent.isDead())
        return;
    const double t = frameGameTime;
    // At time 10, a geyser due at 12 lies beyond 10.5 and is called now; one due at 10.4 keeps its
    // time.
    if (parent.getType() == geyserType && next > t + GEYSER_CAP_SECONDS)
        next = t;
    // A void parent delays the call without moving next, so the call comes as soon as the parent
    // is no longer void.
    if (next > t || parent.isVoid())
        return;
    float r = parent.handleMessage(kind, count, interval);
    // The squid may have ended this process during the call, so its answer must neither reschedule
    // it nor end it again.
    if (isKilled())
        return;
    // A negative answer matches neither branch: next stays in the past and count is unchanged, so
    // the same call is repeated next frame.
    if (r > 0.0f)
    {
        interval = r;
        // Counted from the current frame, not from the missed time: a call due at 10.0 but made at
        // 10.3 with answer 1 is next due at 11.3. Late calls are not made up.
        next = t + r;
        ++count;
    }
    else if (r == 0.0f)
    {
        kill(0);
    }
}

SharedRegularProcess::SharedRegularProcess(int _kind, int _attachToSid, float _interval)
    : RegularProcess(sharedRegularProcessType, _kind, _attachToSid, _interval, frameGameTime, 0)
{
}

SharedRegularProcess::SharedRegularProcess(int _kind, int _attachToSid, float _interval, double _next, int _count)
    : RegularProcess(sharedRegularProcessType, _kind, _attachToSid, _interval, _next, _count)
{
}

int SharedRegularProcess::writeData(uint8_t* buffer, int capacity, int moving, int arg)
{
    if (!sendingBoard)
        return 0;
    if (capacity < MxSharedRegularProcess::FIXED_SIZE)
        return 0;
    MxSharedRegularProcess w(buffer, MxSharedRegularProcess::FIXED_SIZE);
    // Bytes 4 and 5 keep the buffer's fill.
    w.attachToSid(static_cast<uint16_t>(attachToSid));
    w.next(next);
    w.kind(kind);
    w.interval(interval);
    w.count(count);
    return w.length();
}

void handleSharedRegularProcessPacket(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    // The exact length is checked before any field of the record is read.
    if (!packet || packet->length() != MxSharedRegularProcess::FIXED_SIZE || packet->type() != MxSharedRegularProcess::TYPE)
    {
        trace(19, "shared regular process record: bad length, dropped\n");
        return;
    }
    if (transceiverId != GAME_SERVER_ID)
    {
        trace(19, "shared regular process record from connection %d, dropped\n", transceiverId);
        return;
    }
    const MxSharedRegularProcess record(packet);
    const int sid = record.attachToSid();
    // The range tests stand before getSquid, so the table is only asked for a sid inside it.
    if (sid <= 0 || sid >= numSquids || isClientSid(sid) || getSquid(sid)->isFree() || getSquid(sid)->isDead())
    {
        trace(19, "shared regular process record for sid %d, which is not a live squid of the game server; dropped\n",
              sid);
        return;
    }
    // The pointer is not kept here: the constructor registers the process, and the kernel deletes
    // it when it is killed.
    new SharedRegularProcess(record.kind(), sid, record.interval(), record.next(), record.count());
}
