/// @file Board points and rectangles in tile units on the 256 x 256 tile board.
#pragma once

#include <cmath>

struct RandomGenerator;

inline constexpr int boardDimInTiles = 256;

/// Octant offsets, clockwise from north with y growing southwards.
inline constexpr float DIRECTION_OFFSET_X[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr float DIRECTION_OFFSET_Y[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
/// The same octants as whole tile steps.
inline constexpr int DIRECTION_STEP_X[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int DIRECTION_STEP_Y[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

/// A board point in tiles; its tile is (trunc x, trunc y).
struct BoardCoord
{
    float x = -10000.0f;
    float y = -10000.0f;

    constexpr BoardCoord() = default;
    constexpr BoardCoord(float px, float py) : x(px), y(py) {}

    /// Strictly inside the board: 0 < x, y < 256.
    bool isValid() const { return 0.0f < x && x < 256.0f && 0.0f < y && y < 256.0f; }
    bool isInvalid() const { return !isValid(); }

    bool operator==(const BoardCoord& o) const { return x == o.x && y == o.y; }

    /// Both coordinates truncated to whole tiles.
    BoardCoord& roundDown()
    {
        x = std::trunc(x);
        y = std::trunc(y);
        return *this;
    }
    /// Both coordinates trunc(v + 0.99999).
    BoardCoord& roundUp()
    {
        x = std::trunc(x + 0.99999f);
        y = std::trunc(y + 0.99999f);
        return *this;
    }
    /// Each coordinate clamped to 1..255.
    BoardCoord& clampToBoard();
    /// A point that is not valid becomes the invalid marker; answers 1 then, else 0.
    int validate();
    /// Moves by screen pixels at the view's current tile size.
    BoardCoord& addPixelOffset(float dx, float dy);
    /// Moves one step in direction d (0..7).
    BoardCoord& offsetBy(int direction);
    BoardCoord offsetTo(int direction) const { return BoardCoord(*this).offsetBy(direction); }

    float distanceTo(const BoardCoord& p) const;
    /// Distance to the rectangle, 0 inside.
    float distanceToRect(float x0, float y0, float x1, float y1) const;
    /// Octant from this point to p; the eight-way form reports equal points and gives -1.
    int directionTo(const BoardCoord& p, bool fourWay) const;
    /// Compass bearing to p in degrees (0 north, 90 east); 0 for equal points.
    float angleTo(const BoardCoord& p) const;
};

/// The marker point (-10000, -10000) for "no point".
inline constexpr BoardCoord invalidCoord{-10000.0f, -10000.0f};

/// A board rectangle, first corner upper-left; all four -10000 is the invalid one.
struct BoardRect
{
    float x0 = -10000.0f;
    float y0 = -10000.0f;
    float x1 = -10000.0f;
    float y1 = -10000.0f;

    constexpr BoardRect() = default;
    constexpr BoardRect(float ax0, float ay0, float ax1, float ay1) : x0(ax0), y0(ay0), x1(ax1), y1(ay1) {}
    /// The rectangle (a, a) extended to b (b clamped to the board).
    static BoardRect fromPoints(const BoardCoord& a, const BoardCoord& b);

    BoardCoord first() const { return {x0, y0}; }
    BoardCoord second() const { return {x1, y1}; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float area() const { return width() * height(); }
    BoardCoord centre() const { return {x0 + width() / 2, y0 + height() / 2}; }

    /// All four coordinates strictly on the board and both corners in order.
    bool isValid() const;
    bool isMarkedInvalid() const { return x0 == -10000.0f && y0 == -10000.0f && x1 == -10000.0f && y1 == -10000.0f; }

    /// The second corner grows to include p (clamped to 1..255), or becomes p when it
    /// is not a valid point; the first corner stays.
    BoardRect& extendTo(BoardCoord p);
    /// Intersects with (a, b)-(c, d); an empty result is the invalid rectangle.
    BoardRect& intersect(float a, float b, float c, float d);
    /// 1 when the rectangles share a side (not only a corner).
    int touches(const BoardRect& other) const;
    /// Out to whole tiles, then clamped to the board.
    BoardRect& snapOutward();
    /// 0 when a tile of the rectangle (corners inclusive) has a spot bit of mask, else 1.
    int testSpotBits(int mask) const;
    /// A whole-tile offset from the first corner; y is drawn first.
    BoardCoord randomPoint(RandomGenerator& rng) const;
    bool isInsideMargin(float m) const;
    /// Midpoint of side 0 (north), 2 (east), 4 (south) or 6 (west); flag 4 grows the
    /// rectangle by one tile first.
    BoardCoord edgeMidpoint(int side, int flags) const;
    /// Midpoint of the edge that faces the point (flag 1 required; flag 2 turns a point
    /// to the north to the west or east edge).
    BoardCoord edgeFacing(const BoardCoord& point, int flags) const;
    /// A border point that lies in the point's connectivity graph (a counter-clockwise
    /// walk, shrinking the rectangle when a ring has none).
    BoardCoord edgeWalk(const BoardCoord& point, int flags) const;
    /// 1 when the segment a-b meets either diagonal inside the rectangle.
    int intersectSegment(const BoardCoord& a, const BoardCoord& b) const;
    /// A debugging aid: the outline of the rectangle drawn on the screen at once, from
    /// its corners' screen points, and the whole screen presented.
    void toScreenRect() const;
};

/// Degrees of atan2(-(b.y - a.y), b.x - a.x), not normalised; 0 for equal points.
float angleBetween(const BoardCoord& a, const BoardCoord& b);
/// a modulo 360 into 0 .. 359.9999.
float normalizeAngle(float a);
/// Signed degrees from octant a to octant b (-135..180).
int octantDifference(int a, int b);
/// First frame of the orientation that faces from -> to, for a type with the given
/// orientation and frame counts; 0 when it has no orientations.
int frameForHeading(const BoardCoord& from, const BoardCoord& to, int orientations, int numFrames);
/// Intersection of the segments a-b and c-d, or the invalid marker.
BoardCoord lineIntersection(const BoardCoord& a, const BoardCoord& b, const BoardCoord& c, const BoardCoord& d);
/// Per axis distance from the point to the squid's footprint rectangle, the larger of the
/// two (negative inside); a large value for a squid that is not in the world.
float distanceToFootprint(const BoardCoord& point, int sid);
