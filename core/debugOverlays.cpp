/// @file Debug overlays: none is drawn yet.
#include "core/debugOverlays.h"

#include "net/mxtrans.h"
#include "net/packetCatalogue.h"

namespace
{
bool positionOverlay = false;
} // namespace

void drawGraphOverlay() {} // STAND-IN
void drawSidGridOverlay() {} // STAND-IN
void drawSpotOverlay() {} // STAND-IN
void drawPositionOverlay() {} // STAND-IN
void toggleDrawWater() { positionOverlay = !positionOverlay; } // STAND-IN: the flag only

void sendDebugFlags(int to) // STAND-IN: every flag 0 until the debug flags are kept
{
    uint8_t buffer[MxDebugFlags::FIXED_SIZE];
    MxDebugFlags flags(buffer, sizeof buffer);
    for (int offset = MxDebugFlags::flag0Offset; offset < MxDebugFlags::FIXED_SIZE; offset += 4)
        flags.put<int32_t>(offset, 0);
    sendToTransceiver(to, flags.packet());
}
