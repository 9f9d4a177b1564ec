/// @file Random placement of objects on islands.
#pragma once

/// Clusters of edge farms and residences over a tile rectangle.
void addRandomEdgeFarms(int x0, int y0, int x1, int y1, int count);
void addRandomResidences(int x0, int y0, int x1, int y1, int count);
/// The island owner's priest at a random legal spot of a tile rectangle.
void addRandomPriest(int x0, int y0, int x1, int y1);
/// Squids of the type at random on the local player's island; answers the sid of the
/// last one placed, 0 when none.
int addRandomNearMe(int typeNum, int count);
/// Gives a player a residence when he has none.
void ensureResidence(int playerId);
/// Five pieces of each of the fixed types at random in the player's geyser area, with
/// a generator seeded 1.
void addRandomGuns(int playerId);
/// The command CheatGetCoolFort.
void cheatGetCoolFort();
