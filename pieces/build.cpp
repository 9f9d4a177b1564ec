/// @file Laying pieces from the shell: the ghost of a type on the pointer (not built
/// yet), and the scrap request.
#include "pieces/build.h"

#include "net/mxtrans.h"
#include "net/packetCatalogue.h"

void buildFortPiece(int, int) {} // STAND-IN

void requestScrap(int sid, int popFlags)
{
    uint8_t buffer[MxScrapRequest::FIXED_SIZE];
    MxScrapRequest r(buffer, sizeof buffer);
    r.sid(static_cast<uint16_t>(sid));
    r.popFlagsHigh(static_cast<uint16_t>(static_cast<unsigned>(popFlags) >> 16));
    sendToTransceiver(GAME_SERVER_ID, r.packet());
}
