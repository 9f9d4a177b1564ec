/// @file Packet registration: every type of the catalogue gets its length fix-up and
/// version 1, and the handler of its owner where that exists; the sender check of the
/// catalogue guards every handler.
#include "net/packets.h"

#include "core/RegularProcess.h"
#include "net/muxletRegistry.h"
#include "net/packetCatalogue.h"
#include "world/islandTile.h"
#include "world/unit.h"

namespace
{

/// The types whose packets this program accepts and ignores.
void ignorePacket(int, MuxletStream*, MxPacket*) {}

struct HandlerEntry
{
    int type;
    PacketHandler handler;
};

/// The owners' handlers. A type without one is refused by validation, so a Part that
/// owns a type adds its handler here when it is built.
const HandlerEntry kHandlers[] = {
    {MxVersionReply::TYPE, ignorePacket},
    {MxPacket66::TYPE, ignorePacket},
    {MxPacket77::TYPE, ignorePacket},
    {MxPacket85::TYPE, ignorePacket},
    {MxPacket86::TYPE, ignorePacket},
    {MxPacket87::TYPE, ignorePacket},
    {MxSharedRegularProcess::TYPE, handleSharedRegularProcessPacket},
    {MxDropIsland::TYPE, handleDropIslandPacket},
    {MxDetonate::TYPE, handleDetonatePacket},
};

} // namespace

void registerPackets()
{
    for (const PacketSpec* const* s = allPacketSpecs(); *s; ++s)
    {
        const PacketSpec& spec = **s;
        if (spec.type <= MX_LAST_STREAM_TYPE && spec.type != MX_LAG_PROBE)
            continue;
        registerPacketVersion(spec.type, 1, 0);
        if (spec.isVariable())
            registerPacketFixup(spec.type, catalogueFixup);
    }
    for (const HandlerEntry& e : kHandlers)
        registerPacketHandler(e.type, e.handler);
    setPacketSenderCheck(mayReceivePacket);
}
