/// @file Technologies: not built yet.
#include "units/technology.h"

#include "net/Player.h"

void giveTechnology(int typeNum) // STAND-IN: the local player learns the type
{
    learnType(myPlayerId(), typeNum);
}

void onGetTechnology(int) {} // STAND-IN
void showTechnologyMenu() {} // STAND-IN
void giveAllTechnologies(int) {} // STAND-IN
