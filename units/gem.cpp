/// @file Buried items: none are dropped yet.
#include "units/gem.h"

int pendingBuriedDrops = 0; // STAND-IN: counted down by the buried-item drops
void digUpBuried(int) {} // STAND-IN
void startBuriedItemDrops() {} // STAND-IN
