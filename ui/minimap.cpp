/// @file The minimap: not shown until the interface lands.
#include "ui/minimap.h"

void updateMinimap() {}
