/// @file The kinds of path process: flying paths for balloons and manabolts, and the
/// ticks that animate balloons, wind and rain walkers, bulfs and the octant walkers.
#include "units/pathprocess.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/random.h"
#include "display/sound.h"
#include "units/carrier.h"
#include "world/MainSquid.h"
#include "display/ShapeTable.h"

#include <cmath>

namespace
{

constexpr int BALLOON_ALTITUDE = 44;
constexpr double MANABOLT_STEP = 0.02;
constexpr double RAIN_WALKER_STEP = 0.08;
// Frames 0 to 15 are four steps for each of the four straight headings, and the turn frames follow
// from 16. A heading of 45 gives 16 + int(0.875 * 19) = 32.
constexpr int WIND_WALKER_TURN_FRAMES = 19;
constexpr int WIND_WALKER_TURN_FIRST = 16;

/// One step counter for every wind walker.
int windWalkerStep = 0;

/// A frame of the type, or the old one when the frame does not exist: a frame outside
/// the table would be drawn from past the shapes.
int checkedFrame(const MainSquid& w, int frame)
{
    return frame >= 0 && frame < w.getNumFrames() ? frame : w.frame;
}

/// The next frame of orientation group g (wrapping); a frame outside it starts the group.
int nextInGroup(const MainSquid& w, int g, int current)
{
    const RiftType& t = *w.getRiftType();
    const int first = t.firstFrameOf[g], count = t.frameCountOf[g];
    // A type may lack the group; the walker then keeps its picture.
    if (first < 0 || count <= 0)
        return w.frame;
    if (current < first || current >= first + count)
        return first;
    return first + (current - first + 1) % count;
}

bool isMultipleOf(float heading, float step)
{
    // An exact comparison works because a leg without a turn has a heading of 45 times a whole
    // octant. Headings within a turn fall between those values, apart from a multiple met by
    // chance.
    return std::fmod(heading, step) == 0.0f;
}

/// The distance a walker covers between two frames: its frame's hot-spot offset, a
/// quarter tile for frames without one.
float strideOf(const MainSquid& w)
{
    FrameHeader h;
    // The offsets are scaled to tiles before their length is taken: hx 8 and hy 0 give a stride of
    // half a tile.
    if (w.getRiftType()->getFrameHeader(w.frame, h) && (h.hx || h.hy))
        return std::hypot(h.hx / 16.0f, h.hy / 11.0f);
    return 0.25f;
}

} // namespace

// --- flying paths -----------------------------------------------------------------------

int BalloonPathProcess::startPath(MainSquid& w, float x, float y, float sx, float sy)
{
    // Balloons take a direct flight instead of findPath. The current graphNum, which tick uses as
    // the altitude, is passed along, so a balloon may set out while already in the air.
    path.nVert = 0;
    currentVert = 0;
    path.appendFlight(BoardCoord(sx, sy), BoardCoord(x, y), BALLOON_ALTITUDE, w.graphNum);
    return path.nVert > 0;
}

int ManaboltPathProcess::startPath(MainSquid& w, float x, float y, float sx, float sy)
{
    path.nVert = 0;
    currentVert = 0;
    path.appendFlight(BoardCoord(sx, sy), BoardCoord(x, y), 0, 0);
    return path.nVert > 0;
}

// Altitude is worked out from the time left on the current leg, not added up per tick, so uneven
// frames do not change the climb or the descent.
void BalloonPathProcess::tick()
{
    MainSquid* w = walker();
    BoardCoord pos;
    float h = 0.0f;
    if (!w || !walkStep(*w, pos, h))
        return;
    heading = h;
    const int c = currentVert;
    int altitude = w->graphNum;
    const int before = altitude;
    // After advance, currentVert is the vertex ahead, so the leg runs from c - 1 to c.
    if (c >= 1 && c < path.nVert)
    {
        // The lower bound keeps a leg of no length from dividing by zero.
        const double leg = std::max(0.001, path.times[c] - path.times[c - 1]);
        const double left = std::max(0.0, path.times[c] - frameGameTime);
        if (c == 1)
        {
            // With 1 of 4 seconds left the rise is 44 - 11 = 33. It can lift the balloon but not
            // lower it, so one that starts high keeps its altitude.
            const int rise = static_cast<int>(BALLOON_ALTITUDE - BALLOON_ALTITUDE * left / leg);
            if (rise > altitude)
            {
                if (altitude == 0 && w->getType() == sunBalloonType)
                    playSoundAt(w->getPos(), "balloonFlame.wav");
                altitude = rise;
            }
        }
        // This comes after the climb and caps it. A flight of one leg is both first and last, so
        // from the ground it peaks at 22 halfway and is down again at the end.
        if (c == path.nVert - 1)
            altitude = std::min(altitude, static_cast<int>(BALLOON_ALTITUDE * left / leg));
    }
    if (altitude != before)
        w->graphNum = static_cast<uint8_t>(altitude);
    // moveWalker compares position and frame but not altitude, so a change of altitude must force
    // the redraw.
    moveWalker(*w, pos, w->frame, altitude != before);
}

void ManaboltPathProcess::tick()
{
    // Skipped ticks cost no distance, because the next step takes its position from the clock.
    if (frameGameTime < nextAnimTime)
        return;
    nextAnimTime = frameGameTime + MANABOLT_STEP;
    PathProcess::tick();
}

// --- walkers ---------------------------------------------------------------------------

void SimpleWalkerPathProcess::tick()
{
    BoardCoord pos;
    float h = 0.0f;
    MainSquid* w = groundStep(pos, h);
    if (!w)
        return;
    heading = h;
    int frame = w->frame;
    if (w->getType() == windWalkerType)
    {
        // The mask cycles the step through 0 to 3. The tick of any wind walker advances it.
        windWalkerStep = (windWalkerStep + 1) & 3;
        if (h == 0.0f || h == 90.0f || h == 180.0f || h == 270.0f)
        {
            static constexpr int BASE_UP = 0, BASE_RIGHT = 12, BASE_DOWN = 8, BASE_LEFT = 4;
            const int base = h == 0.0f ? BASE_UP : h == 90.0f ? BASE_RIGHT : h == 180.0f ? BASE_DOWN : BASE_LEFT;
            frame = base + windWalkerStep;
        }
        else
            frame = WIND_WALKER_TURN_FIRST + static_cast<int>((1.0f - h / 360.0f) * WIND_WALKER_TURN_FRAMES);
    }
    else if (w->getType() == rainWalkerType)
    {
        const bool upDown = h == 0.0f || h == 180.0f;
        const bool sideways = h == 90.0f || h == 270.0f;
        // Turning in place: nothing moves and nothing changes.
        if (!upDown && !sideways)
            return;
        // The clock limits the change of picture only; the walker still moves on each tick.
        if (frameGameTime >= nextAnimTime)
        {
            nextAnimTime = frameGameTime + RAIN_WALKER_STEP;
            frame = nextInGroup(*w, upDown ? 1 : 0, w->frame);
        }
    }
    moveWalker(*w, pos, checkedFrame(*w, frame));
}

void BulfPathProcess::tick()
{
    BoardCoord pos;
    float h = 0.0f;
    MainSquid* w = groundStep(pos, h);
    if (!w)
        return;
    const RiftType& t = *w->getRiftType();
    // Bulfs search paths without diagonals, so the octants of their legs are even and halving
    // gives a side: octant 6 is side 3. The min keeps the index inside the path.
    const int target = (path.headings[std::min(currentVert, path.nVert - 1)] & 7) / 2;
    int frame = w->frame;
    if (h != heading)
    {
        // Turning: a picture of the turn groups at the heading's share of the circle.
        const int g = octantDifference(static_cast<int>(heading / 45.0f) & 7, static_cast<int>(h / 45.0f) & 7) < 0 ? 5 : 4;
        // A heading is below 360, so the picture stays inside the group: 9 frames at heading 90
        // give 0.25 * 8, the third one.
        if (t.firstFrameOf[g] >= 0 && t.frameCountOf[g] > 0)
            frame = t.firstFrameOf[g] + static_cast<int>(h / 360.0f * (t.frameCountOf[g] - 1));
        heading = h;
    }
    else if (isMultipleOf(h, 90.0f) && pos.distanceTo(w->getPos()) + stride >= strideOf(*w))
    {
        // Leaving a turn group, the walk resumes at a fixed picture for its side. Groups 4 and 5
        // are the turn groups chosen above.
        static constexpr int OUT_OF_TURN[4] = {3, 9, 17, 30};
        const int inTurn = w->getOrientationIndex();
        if (inTurn == 4 || inTurn == 5)
            frame = OUT_OF_TURN[target];
        else if (t.firstFrameOf[target] >= 0 && t.frameCountOf[target] > 0)
            frame = t.firstFrameOf[target] + (w->frame + 1) % t.frameCountOf[target];
        stride = 0.0f;
        // Frames 3, 7, 11 and so on sound a step, so the noise follows the pictures and not the
        // time.
        if ((frame + 1) % 4 == 0)
            playSoundAt(w->getPos(), formatString("bulfWalk%d.wav", randomRange(1, 6)).c_str());
    }
    else
        stride += pos.distanceTo(w->getPos());
    moveWalker(*w, pos, checkedFrame(*w, frame));
}

void OctantPathProcess::tick()
{
    BoardCoord pos;
    float h = 0.0f;
    MainSquid* w = groundStep(pos, h);
    if (!w)
        return;
    heading = h;
    int frame = w->frame;
    if (isMultipleOf(h, 45.0f))
    {
        // Distance adds up until it fills one stride. At 0.1 tile per tick and a stride of 0.25
        // the picture changes on the third tick, and the excess is dropped.
        stride += pos.distanceTo(w->getPos());
        if (stride >= strideOf(*w))
        {
            stride = 0.0f;
            frame = nextInGroup(*w, path.headings[std::min(currentVert, path.nVert - 1)] & 7, w->frame);
        }
    }
    moveWalker(*w, pos, checkedFrame(*w, frame));
}

void OctantPathProcess::finishPath()
{
    // The walker stands on the second picture of its group.
    if (MainSquid* w = walker())
    {
        const RiftType& t = *w->getRiftType();
        const int g = w->getOrientationIndex();
        // A group of one picture has no second, so the pose is left as it is. The pose is set
        // before the base class lets the unit arrive, and the isKilled test below covers a walk
        // ended by the move.
        if (g >= 0 && g < numOrientationLetters && t.firstFrameOf[g] >= 0 && t.frameCountOf[g] > 1)
            moveWalker(*w, w->getPos(), checkedFrame(*w, t.firstFrameOf[g] + 1));
    }
    if (!isKilled())
        PathProcess::finishPath();
}
