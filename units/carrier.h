/// @file Carriers and walkers: orders, their pointer shapes, stranding, and their
/// menus and displays.
#pragma once

#include "world/BoardCoord.h"

struct BoardCoord;

/// Event of a unit's fall timer.
inline constexpr int FALL_EVENT = 20741;
/// Whether the unit is falling off the board's edge (its fall timer runs).
bool isFalling(int sid);
/// Ends a fall (a walk of the game server puts the unit back on its way).
void stopFalling(int sid);

/// 1 when the type is priest or rainWalker, else 0.
int isPriestOrRainWalker(int typeNum);
/// The unit lost the ground under it (the unit's strand operation).
void strandUnit(int sid);
/// Sends a unit with a graph toward the nearest surface squid near it.
void returnToSurface(int sid);
/// For a walker or balloon squid the class's own stranded test, else 0.
int isUnitStranded(int sid);
/// Gives the local player's click order to a unit at a board point.
int issueUnitOrder(int sid, const BoardCoord& point);
/// The pointer shape for the order the selected unit would get at a board point.
int getOrderCursor(int sid, const BoardCoord& point, int forced);
/// Whether a drop-delay timer is attached to the squid.
bool hasDropDelay(int sid);
/// Shows a carrier's load above it.
void startCargoDisplay(int sid);
/// Opens the menu of a container squid at its screen position.
void openContainerMenu(int sid);
/// Where the carrier would drop a carried piece of the type: a tile point, or
/// invalidCoord when it has no place for it.
BoardCoord findCarrierDropSpot(int carrierSid, int contentType);
/// Stops the carrier's walk and holds it for seconds after a drop.
void startDropDelay(int carrierSid, double seconds);
/// The carrier steps aside by distance tiles in a random direction.
void stepAside(int carrierSid, float distance);
