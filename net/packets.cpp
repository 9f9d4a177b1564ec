/// @file Packet registration: no packet types yet.
#include "net/packets.h"

void registerPackets() {}
