/// @file The temple: the dais whose menu is open, and sacrifices.
#pragma once

/// The dais whose menu is open (0 none).
extern int activeDaisSid;
/// The player's priest exists and a dais within 3 tiles of it misses bridges.
bool isPriestSacrificing(int playerId);
