/// @file Flights appended to paths, and the arrival times along a path.
#include "world/path.h"

#include "core/clock.h"
#include "core/mxassert.h"

#include <cmath>
#include <cstdlib>

// Builds flight paths from up to four vertices (the start, a raised point above it, a raised point
// above the end, the end) and gives the vertices of a path their arrival times.
void Path::appendFlight(const BoardCoord& a, const BoardCoord& b, int rise, int stage)
{
    constexpr float PIXELS_PER_TILE_Y = 11.0f;
    append(a.x, a.y, 0);
    if (stage < rise - 1)
        append(a.x, a.y - static_cast<float>(rise - stage) / PIXELS_PER_TILE_Y, 0);
    if (rise != 0)
        append(b.x, b.y - static_cast<float>(rise) / PIXELS_PER_TILE_Y, 0);
    append(b.x, b.y, a.directionTo(b, true));
}

void Path::computeTimes(double startTime, float speed, float turningSpeed, int firstHeading)
{
    if (nVert < 2)
        return;
    // A speed of 0 would give endless times.
    if (!MX_ASSERT(speed > 0.0f) || !MX_ASSERT(turningSpeed > 0.0f))
        return;
    times[0] = startTime < frameGameTime - 2.0 ? startTime : frameGameTime;
    headings[0] = firstHeading;
    for (int i = 1; i < nVert; ++i)
    {
        const BoardCoord from(vertices[i - 1][0], vertices[i - 1][1]);
        const BoardCoord to(vertices[i][0], vertices[i][1]);
        const int turn = std::abs(octantDifference(headings[i - 1], headings[i]));
        // A leg costs its travel plus the turn into its heading: a distance of 6 at speed 2, with
        // 2 octants to turn at turningSpeed 4, adds 3 + 0.5 = 3.5.
        times[i] = times[i - 1] + from.distanceTo(to) / speed + turn / turningSpeed;
    }
}
