/// @file The range display of a piece: markers walking out along the sides a cannon or
/// fence covers, or a ring at the range of an archer, aviary or bomb.
#include "pieces/ManaDisplay.h"

#include "core/clock.h"
#include "core/trace.h"
#include "display/ShapeTable.h"
#include "pieces/GunProcess.h"
#include "ui/cursor.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float MARKERS_PER_TILE = 0.2f;
constexpr float RING_TURN = 3.1415927f; ///< radians per second once the ring is full
constexpr float FULL_TURN = 6.28318f;
constexpr float QUARTER_TURN = 1.57079f;
constexpr float DEGREES_PER_RADIAN = 57.29583f;
constexpr int NUM_SIDES = 4;
constexpr int BOMB_ORIENTATION = 1;

/// Octant of side k (north, east, south, west).
int sideDirection(int k)
{
    return 2 * k;
}

float frac(double t)
{
    return static_cast<float>(t - std::floor(t));
}

/// A compass bearing of degrees into a step on the board (y grows southwards).
BoardCoord alongBearing(const BoardCoord& from, float degrees, float distance)
{
    const float a = degrees / DEGREES_PER_RADIAN;
    return BoardCoord(from.x + distance * std::sin(a), from.y - distance * std::cos(a));
}

/// The degrees between two compass bearings, 0..180.
float bearingGap(float a, float b)
{
    const float d = std::fabs(normalizeAngle(a - b));
    return std::min(d, 360.0f - d);
}

/// The range a piece shows: its type's, or for a unit that carries a gun the gun's.
float pieceRange(const MainSquid& piece)
{
    if (piece.getGenus() & gCARRIER)
        if (const int carried = piece.findContainedTypeNum(0, 0, 0))
            return getType(carried)->getRange();
    return piece.getRiftType()->getRange();
}

} // namespace

RangeDisplayProcess::RangeDisplayProcess(int pieceSid, int formSid) : MarkerDisplayProcess(rangeType)
{
    MainSquid& piece = *getMainSquid(pieceSid);
    const RiftType* type = piece.getRiftType();
    const RiftType* markerType = getType(rangeType);
    const int group = type->group;
    mode = group == grCANNON || group == grFENCE ? SIDES : RING;
    fence = group == grFENCE;
    bomb = type->genus & gBOMB;
    if (piece.getType() == windArcherType)
    {
        const FiringArc arc = windArcherArc(piece.getDirection());
        archerArc = true;
        arcFirst = arc.first;
        arcSecond = arc.second;
        const int d = std::abs(arcFirst - arcSecond);
        arcHalfWidth = static_cast<float>(d > 180 ? d : 360 - d) * 0.5f;
    }
    range = pieceRange(piece);
    // A range below five tiles still shows one marker a side; none shows nothing.
    markersPerSide = range > 0.0f ? std::clamp(static_cast<int>(range * MARKERS_PER_TILE), 1, MAX_RANGE_MARKERS / NUM_SIDES) : 0;
    if (mode == SIDES)
    {
        const int facing = piece.getDirection();
        for (int k = 0; k < NUM_SIDES; ++k)
        {
            sideOpen[k] = fence || cannonFiresToward(piece.getType(), facing, sideDirection(k));
            for (int i = 0; sideOpen[k] && i < markersPerSide; ++i)
                addMarker(std::max(0, markerType->firstFrameOf[0]), 0);
        }
        ringStep = 15.0f;
    }
    else if (range > 0.0f)
    {
        const int frame = bomb ? markerType->firstFrameOf[BOMB_ORIENTATION] : 0;
        for (int i = 0; i < RANGE_RING_MARKERS; ++i)
            addMarker(std::max(0, frame), 0);
    }
    initProcess(rangeDisplayProcessType, pieceSid, formSid, pfCLIENT_POP);
    startTime = lastTick = frameNow;
    radius = 0.0f;
}

RangeDisplayProcess::~RangeDisplayProcess()
{
    destroyMarkers();
}

void RangeDisplayProcess::end(MainSquid* piece)
{
    if (piece && piece->isAstral())
        forgetCursorManaProcess(this);
    kill(pfCLIENT_POP);
}

void RangeDisplayProcess::tick()
{
    const double t = frameNow;
    const double dt = t - lastTick;
    checkEndTime(t);
    MainSquid* piece = getParent().asMainSquid();
    if (!piece)
    {
        kill(pfCLIENT_POP);
        return;
    }
    if (mode == SIDES)
        tickSides(*piece);
    else
        tickRing(*piece, dt);
    if (!isKilled())
        lastTick = t;
}

void RangeDisplayProcess::tickSides(MainSquid& piece)
{
    if (ending)
    {
        end(&piece);
        return;
    }
    if (hidden || markersPerSide == 0)
        return;
    const RiftType* markerType = getType(rangeType);
    const int firstFrame = std::max(0, markerType->firstFrameOf[0]);
    const int frames = std::max(1, markerType->frameCountOf[0]);
    const float elapsed = static_cast<float>((frameNow - startTime) * speed);
    const float spacing = range / static_cast<float>(markersPerSide);
    const float phase = std::fmod(elapsed, spacing);
    int next = 0;
    for (int k = 0; k < NUM_SIDES; ++k)
    {
        if (!sideOpen[k])
            continue;
        const int d = sideDirection(k);
        const BoardCoord muzzle = cannonMuzzle(piece.getType(), piece.getPos(), d);
        for (int i = 0; i < markersPerSide; ++i)
        {
            MainSquid* m = marker(next++);
            if (!m)
                continue;
            // A marker whose turn to walk out has not come waits out of the world, not
            // in the board's corner.
            if (static_cast<float>(i) * spacing >= elapsed)
            {
                hideDisplayMarker(*m);
                continue;
            }
            const float distance = phase + static_cast<float>(i) * spacing;
            const BoardCoord at(muzzle.x + distance * DIRECTION_OFFSET_X[d], muzzle.y + distance * DIRECTION_OFFSET_Y[d]);
            moveDisplayMarker(*m, at, pfCLIENT_POP, firstFrame + static_cast<int>(distance * 2.0f) % frames);
        }
    }
}

void RangeDisplayProcess::tickRing(MainSquid& piece, double dt)
{
    if (!stepDisplayRing(radius, range, ending, dt))
    {
        end(&piece);
        return;
    }
    if (hidden)
        return;
    const BoardCoord centre = piece.getFootOrigin();
    const float turn = radius >= range ? frac(frameNow) * RING_TURN : 0.0f;
    for (int i = 0; i < markerCount; ++i)
    {
        MainSquid* m = marker(i);
        if (!m)
        {
            trace(29, "Dead circle range!\n");
            continue;
        }
        const float angle = turn + (FULL_TURN / static_cast<float>(markerCount)) * static_cast<float>(i);
        const float bearing = normalizeAngle((QUARTER_TURN - angle) * DEGREES_PER_RADIAN);
        BoardCoord at(centre.x + radius * std::cos(angle), centre.y - radius * std::sin(angle));
        const FiringArc arc{arcFirst, arcSecond};
        if (archerArc && !arc.contains(bearing))
        {
            // Outside the arc a marker is pulled toward the centre on the bearing of the
            // nearer end, to nothing half way round.
            const float gapFirst = bearingGap(bearing, static_cast<float>(arcFirst));
            const float gapSecond = bearingGap(bearing, static_cast<float>(arcSecond));
            const bool firstNearer = gapFirst <= gapSecond;
            const float e = firstNearer ? gapFirst : gapSecond;
            const float pulled = std::max(0.0f, radius * (1.0f - e / arcHalfWidth));
            at = alongBearing(centre, static_cast<float>(firstNearer ? arcFirst : arcSecond), pulled);
        }
        moveDisplayMarker(*m, at, 0);
    }
}

RangeDisplayProcess* createRangeDisplay(int pieceSid, int formSid)
{
    MainSquid* piece = getMainSquid(pieceSid);
    if (!piece || piece->isFree() || piece->isDead())
        return nullptr;
    return new RangeDisplayProcess(pieceSid, formSid);
}

bool hasRangeDisplay(int typeNum)
{
    const RiftType* t = getType(typeNum);
    return t->group == grARCHER || t->group == grCANNON || t->group == grAVIARY || t->group == grFENCE ||
           (t->genus & gBOMB);
}
