/// @file Priests and captures as the rest of the program calls them.
#pragma once

/// Grants the starting technologies and places the priests after a fort's islands are built.
void placePriests();
void clearPriestState(int playerId);
/// The priest state of a player brought up to date when the battle begins.
void updatePriestState(int playerId);
/// A priest of playerId was stored inside the carrier.
void priestCaptured(int carrierSid, int playerId);
/// For an immobile priest, a status line in the menu under construction.
void addPriestStatusLine(int sid);
/// Scrolls the view to the player's priest or to what holds it.
void viewPriest(int playerId);
/// The command CheatCapturePriest.
void cheatCapturePriest(int islandId);
/// The player's priest squid, 0 when it has none.
int findPriest(int playerId);
