/// @file Paths over walkable tiles: the turning points with headings and arrival times
/// that units follow, and the search that finds them.
#pragma once

#include <cstdint>

#include "world/BoardCoord.h"

inline constexpr int MAX_PATH_LENGTH = 600;

struct Path
{
    int32_t nVert = 0;
    float vertices[MAX_PATH_LENGTH][2] = {};
    double times[MAX_PATH_LENGTH] = {};     ///< game clock seconds
    int32_t headings[MAX_PATH_LENGTH] = {}; ///< octants, clockwise from up

    /// Appends a vertex with time 0; a full path reports and keeps what it has.
    bool append(float x, float y, int heading);

    /// A breadth-first flood from tile (fromX, fromY) over joined walkable tiles until
    /// (toX, toY), then a walk back from there that appends a vertex pair at every change
    /// of heading, ending on the from-tile. Bit 0 of fourDirections: sides only.
    /// Answers 1 when a path was found.
    static int search(Path* path, int fromX, int fromY, int toX, int toY, int fourDirections);
    /// The same walk over the whole breadth-first flood instead of the directed one
    /// (the reference of the tests: both give the same path).
    static int searchWithFullFlood(Path* path, int fromX, int fromY, int toX, int toY, int fourDirections);

    /// Appends a rise from a, a flight to above b, and the landing on b (rise and stage are
    /// pixel heights; a tile is 11 pixels high).
    void appendFlight(const BoardCoord& a, const BoardCoord& b, int rise, int stage);

    /// Arrival times from the start time (or the frame time when the start lies within
    /// two seconds of it): distance over speed plus turn angle over turning speed.
    void computeTimes(double startTime, float speed, float turningSpeed, int firstHeading);

    /// Whether the last search's distance map holds the same value at (x, y) and at its
    /// neighbour in the direction; false before any search or off the board.
    static bool sameRegionStep(int x, int y, int direction);

private:
    static int walk(Path* path, int fromX, int fromY, int toX, int toY, int fourDirections, bool fullFlood);
};

/// A path from the origin to the destination over one connectivity graph; a null path
/// asks only whether both lie on the same graph. Bit 0 of flags: sides only. The mover
/// names the squid in the trace of a slow search. Answers 1 when found.
int findPath(Path* path, float originX, float originY, float destX, float destY, int flags, int moverSid);

/// Whether both points lie on the same graph (two points on none count as the same).
bool isSameGraphAt(float x1, float y1, float x2, float y2);
