/// @file The minimap: not shown until the interface lands.
#include "ui/minimap.h"

void updateMinimap() {} // STAND-IN
void markMinimapDirty(float, float, uint32_t) {} // STAND-IN
void requestMinimapFullRedraw() {} // STAND-IN
void toggleMinimap() {} // STAND-IN
bool isMinimapGump(Gump*) { return false; } // STAND-IN
