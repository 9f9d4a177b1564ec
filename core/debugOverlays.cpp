/// @file Debug overlays: none is drawn yet.
#include "core/debugOverlays.h"

namespace
{
bool positionOverlay = false;
} // namespace

void drawGraphOverlay() {} // STAND-IN
void drawSidGridOverlay() {} // STAND-IN
void drawSpotOverlay() {} // STAND-IN
void drawPositionOverlay() {} // STAND-IN
void toggleDrawWater() { positionOverlay = !positionOverlay; } // STAND-IN: the flag only
