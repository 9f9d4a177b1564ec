/// @file The start-up registration of the world squid classes.
#include "pieces/lay.h"
#include "world/bridge.h"
#include "world/islandTile.h"
#include "world/unit.h"

void registerWorldSquidClasses()
{
    registerBridgeClasses();
    registerIslandTileClasses();
    registerUnitClasses();
    registerLayClasses();
}
