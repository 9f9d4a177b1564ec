/// @file Geysers: none spawn yet; the budget only adds up.
#include "units/nugget.h"

int standInGeyserBudget = 0;

void updateGeysers() {} // STAND-IN
void addGeyserBudget(int amount) { standInGeyserBudget += amount; } // STAND-IN
void createInitialGeysers() {} // STAND-IN
int getGeyserBudget() { return standInGeyserBudget; } // STAND-IN
void setGeyserBudget(int amount) { standInGeyserBudget = amount; } // STAND-IN
