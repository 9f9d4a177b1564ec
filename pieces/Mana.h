/// @file Mana: the class tables of the letters "wrtsWRTS.?>", the mana producers, and
/// the mana and range displays of selected squids.
#pragma once

/// Fills the mana letter class tables; once at start-up.
void initManaLetterTable();
/// The list of mana producers (add once, remove every occurrence).
void addManaProducer(int sid);
void removeManaProducer(int sid);
/// Start the mana display or the range display process for a selected squid.
void createManaDisplay(int sid, int flag);
void createRangeDisplay(int sid, int flag);
/// Whether placing that type shows a range display.
bool hasRangeDisplay(int typeNum);
