/// @file Random placement of objects on islands: one attempt at a point, the loop over
/// random points of a rectangle, and the placers of residences, priests, edge farms and
/// buried items built on them.
#pragma once

#include "world/BoardCoord.h"

struct RandomGenerator;

/// When nonzero, the owner of every squid the placers make (the command handler sets it
/// around its placements for one player).
extern int addRandomOwner;
/// Attempts AddRandom makes before it gives up.
inline constexpr int ADD_RANDOM_TRIES = 1000;
/// Rounds ensureResidence tries before it leaves a player without a residence.
inline constexpr int ENSURE_RESIDENCE_ROUNDS = 8;

/// A point of the rectangle: y is drawn first, then x (every peer draws in this order).
BoardCoord randomPointIn(RandomGenerator& generator, float x0, float y0, float x1, float y1);
/// One attempt to place a squid of the type at (x, y) on island ground: the new sid, 1
/// when an island tile was to be converted but sits in the inner corner of an L, or 0.
/// Where an island tile converts, the tile's own squid becomes the type.
int tryPlace(RandomGenerator& generator, int typeNum, float x, float y, int island, bool convertIsland,
             bool anyIsland);
/// Up to ADD_RANDOM_TRIES attempts at random points of the rectangle until count squids
/// stand; answers the last attempt's result (0 when it failed or the type is no type).
int AddRandom(RandomGenerator& generator, float x0, float y0, float x1, float y1, int island, int count,
              int typeNum, bool anyIsland);

/// Clusters of edge farms over an island's tile rectangle, n the cells of its piece.
void addRandomEdgeFarms(int x0, int y0, int x1, int y1, int island, int n);
/// Residences on the island at random.
void addRandomResidences(int x0, int y0, int x1, int y1, int island, int count);
/// The island owner's priest at a random legal spot; its sid, 0 when none fits.
int addRandomPriest(int x0, int y0, int x1, int y1, int island);
/// Buried items anywhere on the islands of the rectangle (not in single-player play).
void addBuriedItems(int x0, int y0, int x1, int y1, int count);
/// Squids of the type at random on the local player's island; answers the sid of the
/// last one placed, 0 when none.
int addRandomNearMe(int typeNum, int count);
/// Gives a player a residence when he has none.
void ensureResidence(int playerId);
/// One gun of each of five fixed types at random on the islands of the geyser area,
/// owned by the player, from a generator seeded 1 (the same guns in every run).
void addRandomGuns(int playerId);
/// The command CheatGetCoolFort.
void cheatGetCoolFort();
