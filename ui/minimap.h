/// @file The minimap's per-frame redraw.
#pragma once

/// Once per game frame: redraws the changed cells while the minimap is shown.
void updateMinimap();
