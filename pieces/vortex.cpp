/// @file Vortexes: the list of the temples in the world.
#include "pieces/vortex.h"

IntList vortexList(VORTEX_LIST_CAPACITY);
