/// @file Random placement: nothing is placed yet.
#include "units/addRandom.h"

void addRandomEdgeFarms(int, int, int, int, int) {} // STAND-IN
void addRandomResidences(int, int, int, int, int) {} // STAND-IN
void addRandomPriest(int, int, int, int) {} // STAND-IN
int addRandomNearMe(int, int) { return 0; } // STAND-IN
void ensureResidence(int) {} // STAND-IN
void addRandomGuns(int) {} // STAND-IN
void cheatGetCoolFort() {} // STAND-IN
