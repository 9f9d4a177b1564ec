/// @file The start-up registration of the world squid classes.
#include "pieces/aviary.h"
#include "pieces/dais.h"
#include "pieces/lay.h"
#include "pieces/vortex.h"
#include "pieces/workshop.h"
#include "units/pathprocess.h"
#include "units/Dude.h"
#include "units/gem.h"
#include "units/nugget.h"
#include "units/priest.h"
#include "world/bridge.h"
#include "world/islandTile.h"
#include "world/unit.h"

// Calls the registration function of each class group in turn and checks no result. The
// registerUnitClasses step, for instance, ties the residence and battery types to their factories
// through setSquidFactory, so the types must be known before this runs.
void registerWorldSquidClasses()
{
    registerBridgeClasses();
    registerIslandTileClasses();
    registerUnitClasses();
    registerLayClasses();
    registerPathProcessTypes();
    registerCarrierClasses();
    registerPriestClass();
    registerGeyserClasses();
    registerBuriedClasses();
    registerAviaryClasses();
    registerWorkshopClasses();
    registerVortexClasses();
    registerTempleClasses();
    registerDudeClass();
}
