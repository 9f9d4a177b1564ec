/// @file Carriers and walkers: orders, their pointer shapes, stranding, and their
/// menus and displays.
#pragma once

struct BoardCoord;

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
