/// @file Packet registration: the handlers of the packet types built so far.
#include "net/packets.h"

#include "core/RegularProcess.h"
#include "net/muxletRegistry.h"

void registerPackets()
{
    registerPacketHandler(MX_SHARED_REGULAR_PROCESS, handleSharedRegularProcessPacket);
}
