/// @file Board point and rectangle operations.
#include "world/BoardCoord.h"

#include "core/mxassert.h"
#include "display/Renderer.h"
#include "core/random.h"
#include "world/graph.h"
#include "world/spot.h"

#include <algorithm>

namespace
{

constexpr double PI = 3.14159265358979323846;

// Limits a coordinate to 1..255, so a clamped point never lies in tile row or column 0.
float clampTile(float v)
{
    return std::clamp(v, 1.0f, 255.0f);
}

float degrees(double radians)
{
    return static_cast<float>(radians * 180.0 / PI);
}

} // namespace

BoardCoord& BoardCoord::clampToBoard()
{
    x = clampTile(x);
    y = clampTile(y);
    return *this;
}

// Returns 1 when the point was bad and has been replaced by invalidCoord, and 0 when it was left
// alone.
int BoardCoord::validate()
{
    if (isValid())
        return 0;
    *this = invalidCoord;
    return 1;
}

// Pixels are divided by the renderer's present tile size, so the same offset can mean a different
// board distance when that size changes.
BoardCoord& BoardCoord::addPixelOffset(float dx, float dy)
{
    x += dx / rendererTileWidth();
    y += dy / rendererTileHeight();
    return *this;
}

BoardCoord& BoardCoord::offsetBy(int direction)
{
    // The direction indexes the offset tables, so a number outside 0..7 leaves the point where it
    // was.
    if (!MX_ASSERT(0 <= direction && direction < 8))
        return *this;
    x += DIRECTION_OFFSET_X[direction];
    y += DIRECTION_OFFSET_Y[direction];
    return *this;
}

float BoardCoord::distanceTo(const BoardCoord& p) const
{
    float dx = p.x - x;
    float dy = p.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

// Each axis adds only its gap to the rectangle, zero when the point is within that span. For a
// rectangle from (2, 1) to (5, 4), the point (9, 7) has gaps 4 and 3, which gives 5.
float BoardCoord::distanceToRect(float rx0, float ry0, float rx1, float ry1) const
{
    float gx = x < rx0 ? rx0 - x : (x > rx1 ? x - rx1 : 0.0f);
    float gy = y < ry0 ? ry0 - y : (y > ry1 ? y - ry1 : 0.0f);
    return std::sqrt(gx * gx + gy * gy);
}

// Directions run clockwise from 0 for north, with y growing southwards: 2 is east, 4 south and 6
// west.
int BoardCoord::directionTo(const BoardCoord& p, bool fourWay) const
{
    float dx = p.x - x;
    float dy = p.y - y;
    if (fourWay)
    {
        // The longer axis decides, and a tie goes to north or south. Two equal points give 0 here,
        // while the eight-way form below asserts and returns -1.
        if (std::fabs(dx) > std::fabs(dy))
            return dx > 0 ? 2 : 6;
        return dy > 0 ? 4 : 0;
    }
    // Any offset on both axes makes a diagonal, however small: dx 10 with dy 0.1 gives 3, not 2.
    if (dx > 0)
        return dy < 0 ? 1 : (dy > 0 ? 3 : 2);
    if (dx < 0)
        return dy < 0 ? 7 : (dy > 0 ? 5 : 6);
    if (dy < 0)
        return 0;
    if (dy > 0)
        return 4;
    MX_ASSERT_TEXT(false, "false");
    return -1;
}

float BoardCoord::angleTo(const BoardCoord& p) const
{
    if (p == *this)
        return 0.0f;
    // Turns the counter-clockwise angle from east into a clockwise one from north; y is negated
    // because it grows downwards. East gives 450 - 0, which becomes 90, and south gives 450 + 90,
    // which becomes 180.
    return normalizeAngle(450.0f - degrees(std::atan2(-(p.y - y), p.x - x)));
}

// Unlike angleTo, this keeps the counter-clockwise angle from east and does not normalise it:
// north is 90 and south is -90.
float angleBetween(const BoardCoord& a, const BoardCoord& b)
{
    if (a == b)
        return 0.0f;
    return degrees(std::atan2(-(b.y - a.y), b.x - a.x));
}

float normalizeAngle(float a)
{
    // fmod keeps the sign, so -30 stays -30 until the full turn is added to give 330.
    float r = std::fmod(a, 360.0f);
    if (r < 0)
        r += 360.0f;
    // Adding 360 to a tiny negative number can round to exactly 360, so the result is held just
    // below it.
    if (r >= 360.0f)
        r = 359.9999f;
    return r;
}

// Gives the shorter turn from a to b in degrees, positive when clockwise. From 1 to 7, c is 6 and
// d is 2, so the answer is -90. Opposite directions tie and give +180.
int octantDifference(int a, int b)
{
    int c = ((b - a) % 8 + 8) % 8;
    int d = ((a - b) % 8 + 8) % 8;
    return d < c ? -45 * d : 45 * c;
}

int frameForHeading(const BoardCoord& from, const BoardCoord& to, int orientations, int numFrames)
{
    // A type without orientations has only the one heading.
    if (orientations <= 0)
        return 0;
    // Measures the heading counter-clockwise from north; the index below reverses it to run
    // clockwise.
    double theta = std::atan2(-(to.y - from.y), to.x - from.x) - PI / 2;
    if (theta < 0)
        theta += 2 * PI;
    // Adding 0.5 rounds to the nearest heading, and the remainder folds a full turn back to 0.
    // With 8 orientations and 32 frames, east gives index 2 and frame 8, the first of that
    // heading's four.
    int index = static_cast<int>((2 * PI - theta) * orientations / (2 * PI) + 0.5) % orientations;
    return index * (numFrames / orientations);
}

// Finds where two segments cross, not the endless lines through them. Parallel segments,
// overlapping ones included, give invalidCoord, as does a crossing outside either segment.
BoardCoord lineIntersection(const BoardCoord& a, const BoardCoord& b, const BoardCoord& c, const BoardCoord& d)
{
    bool vertical1 = a.x == b.x;
    bool vertical2 = c.x == d.x;
    if (vertical1 && vertical2)
        return invalidCoord;
    float px;
    float py;
    if (!vertical1 && !vertical2)
    {
        float m1 = (b.y - a.y) / (b.x - a.x);
        float m2 = (d.y - c.y) / (d.x - c.x);
        if (m1 == m2)
            return invalidCoord;
        float k1 = a.y - m1 * a.x;
        float k2 = c.y - m2 * c.x;
        // Solves m1 * x + k1 = m2 * x + k2. For (2, 2)-(6, 6) and (2, 6)-(6, 2) the slopes are 1
        // and -1 and the offsets 0 and 8, so x is 8 / 2 = 4 and y is 4.
        px = (k2 - k1) / (m1 - m2);
        py = m1 * px + k1;
    }
    else if (vertical1)
    {
        // A vertical segment has no slope to divide out, but it fixes x, so only the other line is
        // evaluated.
        float m2 = (d.y - c.y) / (d.x - c.x);
        px = a.x;
        py = m2 * px + (c.y - m2 * c.x);
    }
    else
    {
        float m1 = (b.y - a.y) / (b.x - a.x);
        px = c.x;
        py = m1 * px + (a.y - m1 * a.x);
    }
    // A horizontal segment's crossing lies on its own y: the slope form's rounding would
    // put it a hair off, outside the segment's rectangle of no height.
    if (c.y == d.y)
        py = c.y;
    else if (a.y == b.y)
        py = a.y;
    BoardCoord p(px, py);
    for (const BoardRect& r : {BoardRect::fromPoints(a, b), BoardRect::fromPoints(c, d)})
    {
        if (!(r.x0 <= px && px <= r.x1 && r.y0 <= py && py <= r.y1))
            return invalidCoord;
        // A crossing that falls on the first or second corner of either rectangle is turned down,
        // so a mere touch there does not count.
        if (p == r.first() || p == r.second())
            return invalidCoord;
    }
    return p;
}

// Accepts the two points in any order: (5, 9) and (8, 3) give the corners (5, 3) and (8, 9).
BoardRect BoardRect::fromPoints(const BoardCoord& a, const BoardCoord& b)
{
    BoardRect r(a.x, a.y, a.x, a.y);
    BoardCoord p = b;
    p.clampToBoard();
    // The first corner takes the minimum with b when it is a valid point, else b; the
    // second corner grows as extendTo makes it.
    const bool firstValid = r.first().isValid();
    r.x0 = firstValid ? std::min(r.x0, p.x) : p.x;
    r.y0 = firstValid ? std::min(r.y0, p.y) : p.y;
    r.extendTo(b);
    return r;
}

bool BoardRect::isValid() const
{
    // Equal edges are allowed, so a rectangle of no width or height is valid. lineIntersection and
    // touches both meet such rectangles.
    return BoardCoord(x0, y0).isValid() && BoardCoord(x1, y1).isValid() && x1 >= x0 && y1 >= y0;
}

// The point is taken by value, so clamping it does not reach the caller. A point up and to the
// left of a valid second corner changes nothing.
BoardRect& BoardRect::extendTo(BoardCoord p)
{
    p.clampToBoard();
    // Only the second corner moves: it grows to include p when it is a valid point,
    // else it becomes p. The first corner stays where it is.
    const bool secondValid = second().isValid();
    x1 = secondValid ? std::max(x1, p.x) : p.x;
    y1 = secondValid ? std::max(y1, p.y) : p.y;
    return *this;
}

BoardRect& BoardRect::intersect(float a, float b, float c, float d)
{
    x0 = std::max(x0, a);
    y0 = std::max(y0, b);
    x1 = std::min(x1, c);
    y1 = std::min(y1, d);
    // Rectangles that share only an edge keep a result of no width or height; those apart become
    // the default rectangle. Going through fromPoints clamps the second corner to the board.
    if (x1 >= x0 && y1 >= y0)
        *this = fromPoints(first(), second());
    else
        *this = BoardRect();
    return *this;
}

// Widens the other rectangle by one tile sideways, then up and down, and wants exactly one of the
// two to meet this one. Spans 2..4 and 5..7 on the same rows meet only sideways, which gives 1.
// Overlapping rectangles meet both ways and diagonal neighbours neither, so both give 0.
int BoardRect::touches(const BoardRect& other) const
{
    BoardRect wide = *this;
    wide.intersect(other.x0 - 1, other.y0, other.x1 + 1, other.y1);
    BoardRect tall = *this;
    tall.intersect(other.x0, other.y0 - 1, other.x1, other.y1 + 1);
    return wide.isValid() != tall.isValid() ? 1 : 0;
}

BoardRect& BoardRect::snapOutward()
{
    // The near edges drop to the start of their tile and the far edges rise to the next whole
    // number: 3.4 becomes 3.0001 and 6.2 becomes 7.1. A far edge already at 6.0 stays in its tile
    // as 6.1. Clamping comes last because the low edges can fall below 1.
    x0 = std::trunc(x0) + 0.0001f;
    y0 = std::trunc(y0) + 0.0001f;
    x1 = std::trunc(x1 + 0.9999f) + 0.1f;
    y1 = std::trunc(y1 + 0.9999f) + 0.1f;
    x0 = clampTile(x0);
    y0 = clampTile(y0);
    x1 = clampTile(x1);
    y1 = clampTile(y1);
    return *this;
}

// Answers 1 when no tile under the rectangle has a bit of the mask, and 0 at the first that has.
// Both end tiles are included, and the limits keep the reads within 0..255.
int BoardRect::testSpotBits(int mask) const
{
    int tx0 = std::max(0, static_cast<int>(x0));
    int ty0 = std::max(0, static_cast<int>(y0));
    int tx1 = std::min(255, static_cast<int>(x1));
    int ty1 = std::min(255, static_cast<int>(y1));
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            if (Spot::get(tx, ty) & mask)
                return 0;
    return 1;
}

BoardCoord BoardRect::randomPoint(RandomGenerator& rng) const
{
    int w = static_cast<int>(width());
    int h = static_cast<int>(height());
    // Less than one whole tile on either axis leaves no range to draw from, so the first corner is
    // returned.
    if (w == 0 || h == 0)
        return first();
    // The row is drawn before the column. Swapping the two would give different points from the
    // same generator state.
    int dy = rng.below(h);
    int dx = rng.below(w);
    return {x0 + static_cast<float>(dx), y0 + static_cast<float>(dy)};
}

// The comparisons are strict, so an edge lying exactly on the margin counts as outside it.
bool BoardRect::isInsideMargin(float m) const
{
    return m < x0 && m < y0 && x1 < 256.0f - m && y1 < 256.0f - m;
}

BoardCoord BoardRect::edgeMidpoint(int side, int flags) const
{
    BoardRect r = *this;
    // Flag 4 moves each edge out by one tile, so the midpoint lies beside the rectangle and not on
    // its border.
    if (flags & 4)
        r = BoardRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    float w = r.width();
    float h = r.height();
    switch (side)
    {
    case 0:
        return {r.x0 + w / 2, r.y0};
    case 2:
        return {r.x1, r.y0 + h / 2};
    case 4:
        return {r.x0 + w / 2, r.y1};
    case 6:
        return {r.x0, r.y0 + h / 2};
    default:
        MX_ASSERT_TEXT(false, "false");
        return invalidCoord;
    }
}

namespace
{

/// The side of the rectangle that faces the point; flag 2 turns a point to the north
/// towards the west or east side.
int facingSide(const BoardRect& r, const BoardCoord& point, int flags)
{
    BoardCoord c = r.centre();
    // The direction is taken from the point to the centre and then reversed. A point to the north
    // sees the centre at 4, and (4 + 4) % 8 gives side 0, the top edge.
    int side = (point.directionTo(c, true) + 4) % 8;
    if ((flags & 2) && side == 0)
        side = c.x > point.x ? 6 : 2;
    return side;
}

// Looks for a border point on the wanted graph, starting from the side that faces the given point,
// and goes one ring inwards when a whole ring has none.
BoardCoord walkRing(BoardRect r, const BoardCoord& point, int flags, int graph)
{
    int side = facingSide(r, point, 0);
    BoardCoord p = r.edgeMidpoint(side, 0);
    p.clampToBoard();
    // Flag 2 is handled here, not passed to facingSide: the walk stays on the top edge but starts
    // at its corner nearer the point.
    if ((flags & 2) && side == 0)
        p.x = r.centre().x > point.x ? r.x0 : r.x1;
    p.x = std::clamp(p.x, r.x0, r.x1);
    p.y = std::clamp(p.y, r.y0, r.y1);

    // The number of steps is bounded by the area, so the walk ends even when no point matches: a 5
    // by 4 rectangle gets 20 tries.
    int steps = static_cast<int>(r.width() * r.height());
    for (int i = 0; i < steps; ++i)
    {
        if (getGraphNumAt(p.x, p.y) == graph)
            return p;
        bool top = p.y <= r.y0;
        bool bottom = p.y >= r.y1;
        bool left = p.x <= r.x0;
        bool right = p.x >= r.x1;
        // The walk runs counter-clockwise: left along the top, down the left side, right along the
        // bottom and up the right side. The order of these tests settles which way each corner
        // turns.
        if (top)
        {
            if (left)
                p.y += 1;
            else
                p.x -= 1;
        }
        else if (right)
            p.y -= 1;
        else if (bottom)
            p.x += 1;
        else if (left)
            p.y += 1;
        else
            p = r.first();
        // Edges need not be a whole number of tiles apart, so a step can overshoot; this brings it
        // back onto the edge.
        p.x = std::clamp(p.x, r.x0, r.x1);
        p.y = std::clamp(p.y, r.y0, r.y1);
    }
    // Each ring loses a tile on every side, so the recursion ends: 6 by 6 leads to 4 by 4, and the
    // 2 by 2 inside is too small to try. The last point is then returned although its graph may
    // differ, so a caller who needs a match must check.
    BoardRect inner(r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1);
    if (inner.area() > 4 && inner.width() > 0 && inner.height() > 0)
        return walkRing(inner, point, flags, graph);
    return p;
}

} // namespace

BoardCoord BoardRect::edgeFacing(const BoardCoord& point, int flags) const
{
    int side = facingSide(*this, point, flags);
    // Only the midpoint form, flag 1, is supported; without it the call asserts and gives
    // invalidCoord.
    if (!(flags & 1))
    {
        MX_ASSERT_TEXT(false, "false");
        return invalidCoord;
    }
    return edgeMidpoint(side, flags);
}

BoardCoord BoardRect::edgeWalk(const BoardCoord& point, int flags) const
{
    // The graph wanted is the one under the given point. It is read once, before flag 4 moves the
    // ring out by a tile.
    int graph = getGraphNumAt(point.x, point.y);
    BoardRect r = *this;
    if (flags & 4)
        r = BoardRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    return walkRing(r, point, flags, graph);
}

int BoardRect::intersectSegment(const BoardCoord& a, const BoardCoord& b) const
{
    // The segment is tested against the two diagonals, not the four sides, and crossing either one
    // is enough for 1.
    const BoardCoord diagonals[2][2] = {{{x0, y0}, {x1, y1}}, {{x1, y0}, {x0, y1}}};
    for (const auto& d : diagonals)
    {
        BoardCoord p = lineIntersection(a, b, d[0], d[1]);
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)
            return 1;
    }
    return 0;
}
