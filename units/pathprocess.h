/// @file Path processes that walk units across the board.
#pragma once

/// The form sid of the squid's running path process, 0 when it has none.
int findPathProcess(int sid);
/// Starts the walk of a unit to (x, y), with a build site it builds on arrival (0 for
/// none); answers the path process's form sid, 0 when no path was found.
int startPathProcess(int unitSid, float x, float y, int flags, int buildSiteSid, int placeSid, int placeIndex);
/// The time of the last vertex of the unit's running path (its arrival), 0 without one.
double pathArrivalTime(int unitSid);
