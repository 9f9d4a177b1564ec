/// @file Developer overlays drawn onto the screen after the renderer's frame.
#pragma once

/// Each draws its overlay when its flag is set.
void drawGraphOverlay();
void drawSidGridOverlay();
void drawSpotOverlay();
void drawPositionOverlay();
/// The command DrawWater: switches the squid position overlay.
void toggleDrawWater();
/// The seven debug flags (packet 50) to connection to.
void sendDebugFlags(int to);
