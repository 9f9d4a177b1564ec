/// @file The surface squids joined to a piece across its border, for the graphs.
#pragma once

#include <cstdint>

/// Up to capacity sids of the surface squids that a piece of the type showing the frame
/// at (x, y) joins across its border: the sid grid tiles around its footprint (corners
/// left out), each squid once, none inside the footprint, none dead, none on a
/// structure's inner tile. Answers how many were stored; more are left out with a report.
int findBorderSurfaces(int typeNum, int frame, float x, float y, uint16_t* out, int capacity);
