/// @file Technologies: not built yet.
#include "units/technology.h"

void giveTechnology(int) {} // STAND-IN
void onGetTechnology(int) {} // STAND-IN
void showTechnologyMenu() {} // STAND-IN
void giveAllTechnologies(int) {} // STAND-IN
