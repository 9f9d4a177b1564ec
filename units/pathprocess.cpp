/// @file Path processes: none run yet.
#include "units/pathprocess.h"

int findPathProcess(int) { return 0; } // STAND-IN
