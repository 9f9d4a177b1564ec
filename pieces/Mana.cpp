/// @file Mana letter tables: filled when the mana economy lands.
#include "pieces/Mana.h"

void initManaLetterTable() {} // STAND-IN
void addManaProducer(int) {} // STAND-IN
void removeManaProducer(int) {} // STAND-IN
void createManaDisplay(int, int) {} // STAND-IN
void createRangeDisplay(int, int) {} // STAND-IN
bool hasRangeDisplay(int) { return false; } // STAND-IN
