/// @file The debug flags, their packet and the recursive squid dump.
#include "core/debugFlags.h"

#include "core/trace.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "world/Squid.h"
#include "world/squidTable.h"

#include <vector>

int32_t debugGeneratorTimer = 1;
int32_t debugHackMove = 0;
int32_t debugNoDamage = 0;
int32_t shootMyFriends = 0;
int32_t debugFillAmount = 0;
int32_t combatGumpColumns = 1;
int32_t combatGumpRows = 8;

namespace
{

/// Each flag at its place in packet 50.
struct PacketFlag
{
    int32_t* flag;
    int offset;
};
const PacketFlag kPacketFlags[] = {
    {&debugGeneratorTimer, MxDebugFlags::generatorTimerOffset},
    {&debugHackMove, MxDebugFlags::hackMoveOffset},
    {&debugNoDamage, MxDebugFlags::noDamageOffset},
    {&shootMyFriends, MxDebugFlags::shootMyFriendsOffset},
    {&debugFillAmount, MxDebugFlags::fillAmountOffset},
    {&combatGumpColumns, MxDebugFlags::combatGumpColumnsOffset},
    {&combatGumpRows, MxDebugFlags::combatGumpRowsOffset},
};
static_assert(sizeof kPacketFlags / sizeof kPacketFlags[0] * 4 + MX_HEADER_SIZE == MxDebugFlags::FIXED_SIZE,
              "every field of the packet is a flag");

/// One dump's walk: the squids it has written, by a mark that each walk renews, so
/// that a list that leads back to a squid already written stops there.
class DumpWalk
{
public:
    DumpWalk()
    {
        if (marks().size() != static_cast<size_t>(numSquids))
            marks().assign(static_cast<size_t>(numSquids), 0);
        if (++walkNumber() == 0)
        {
            marks().assign(marks().size(), 0);
            walkNumber() = 1;
        }
    }
    /// Marks the sid; false when this walk has marked it already.
    bool mark(int sid)
    {
        uint32_t& m = marks()[static_cast<size_t>(sid)];
        if (m == walkNumber())
            return false;
        m = walkNumber();
        return true;
    }

private:
    static std::vector<uint32_t>& marks()
    {
        static std::vector<uint32_t> table;
        return table;
    }
    static uint32_t& walkNumber()
    {
        static uint32_t number = 0;
        return number;
    }
};

/// Dumps one squid and its contents; answers false when the list holding it must stop
/// (a free entry or a squid met before, whose next link cannot be trusted).
bool dumpTree(int sid, int depth, DumpWalk& walk)
{
    if (sid < 0 || sid >= numSquids)
    {
        squidDumpLine("sid %d is outside the squid table\n", sid);
        return false;
    }
    Squid& s = *getSquid(sid);
    if (s.isFree())
    {
        squidDumpLine("sid %d is free\n", sid);
        return false;
    }
    if (!walk.mark(sid))
    {
        squidDumpLine("sid %d is dumped already\n", sid);
        return false;
    }
    s.dump();
    if (!s.head)
        return true;
    {
        TraceIndentScope indent(3);
        if (depth + 1 >= MAX_SID_DUMP_DEPTH)
            squidDumpLine("contents of %04d nested too deep\n", sid);
        else
            for (int c = s.head; c && dumpTree(c, depth + 1, walk);)
                c = getSquid(c)->next;
    }
    squidDumpLine("~1~yEND %04d\n", sid);
    return true;
}

} // namespace

void sendDebugFlags(int to)
{
    uint8_t buffer[MxDebugFlags::FIXED_SIZE];
    MxDebugFlags packet(buffer, sizeof buffer);
    for (const PacketFlag& f : kPacketFlags)
        packet.put<int32_t>(f.offset, *f.flag);
    sendToTransceiver(to, packet.packet());
}

void handleDebugFlags(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // The game server's own player takes them over its loopback connection 9 too.
    if (!overGameServerLink(transceiverId, "MxDebugFlags"))
        return;
    const MxDebugFlags flags(packet);
    if (flags.length() != MxDebugFlags::FIXED_SIZE)
        return;
    for (const PacketFlag& f : kPacketFlags)
        *f.flag = flags.get<int32_t>(f.offset);
}

void dumpSid(int sid)
{
    if (sid == 0)
        return;
    DumpWalk walk;
    dumpTree(sid, 0, walk);
}
