/// @file The minimap.
#pragma once

#include <cstdint>

class Gump;

/// Once per game frame: redraws the changed cells while the minimap is shown.
void updateMinimap();
/// Remembers the cell under a board position for redraw while the minimap is shown.
void markMinimapDirty(float x, float y, uint32_t genus);
/// Asks the minimap to redraw itself completely on its next paint.
void requestMinimapFullRedraw();
/// Closes the minimap when it is open, else creates and places it.
void toggleMinimap();
/// Whether the gump is the minimap.
bool isMinimapGump(Gump* gump);
