/// @file Packet registration: the handlers of the packet types built so far.
#include "net/packets.h"

#include "core/RegularProcess.h"
#include "net/muxletRegistry.h"
#include "world/islandTile.h"
#include "world/unit.h"

void registerPackets()
{
    registerPacketHandler(MX_SHARED_REGULAR_PROCESS, handleSharedRegularProcessPacket);
    registerPacketHandler(MX_DROP_ISLAND, handleDropIslandPacket);
    registerPacketHandler(MX_DETONATE, handleDetonatePacket);
}
