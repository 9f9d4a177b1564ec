/// @file Mana letter tables: filled when the mana economy lands.
#include "pieces/Mana.h"

void initManaLetterTable() {}
