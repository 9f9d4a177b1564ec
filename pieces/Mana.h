/// @file Mana letters: the class tables of the letters "wrtsWRTS.?>".
#pragma once

/// Fills the mana letter class tables; once at start-up.
void initManaLetterTable();
