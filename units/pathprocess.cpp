/// @file Path processes: none run yet.
#include "units/pathprocess.h"

int findPathProcess(int) { return 0; } // STAND-IN
int startPathProcess(int, float, float, int, int, int, int) { return 0; } // STAND-IN: no walk starts
double pathArrivalTime(int) { return 0.0; } // STAND-IN
