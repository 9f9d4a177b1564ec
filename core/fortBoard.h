/// @file The local fort's board: the chunk map cleared and marked, the fort's territory
/// list built into islands and the island counts.
#pragma once

struct Terr;

/// Clears the board's chunk map and marks it in use (inUse nonzero) or free.
void clearChunkMap(int inUse);
/// Places the in-use entries of the list that are not away over the whole chunk map and
/// builds their islands.
void buildTerritoriesAndIslands(const Terr* list, int count);
/// Gives every surface squid its graph again, the old graphs cleared.
void rebuildGraphs();
/// Islands of the island list that the player owns.
int countOwnedIslands(int playerId);
bool islandZeroExists();
