/// @file Board points and rectangles: directions, angles, rounding, clamping, rectangle
/// operations and segment intersection.
#include "core/mxassert.h"
#include "core/random.h"
#include "world/BoardCoord.h"

#include <gtest/gtest.h>

namespace
{

TEST(BoardGeometry, DirectionsFromAPoint)
{
    struct Case
    {
        BoardCoord to;
        bool fourWay;
        int expected;
    };
    const BoardCoord from(10, 10);
    // Directions run clockwise from 0, and y grows downwards: (10, 8) lies in direction 0 and (10,
    // 12) in 4. In four-way mode only 0, 2, 4 and 6 come out and the longer axis decides, so (12,
    // 11) gives 2; on a tie the vertical axis wins, so (11, 11) gives 4.
    const Case cases[] = {
        {{11, 9}, false, 1}, {{10, 12}, false, 4}, {{8, 10}, false, 6}, {{10, 8}, false, 0}, {{12, 12}, false, 3},
        {{9, 11}, false, 5}, {{9, 9}, false, 7}, {{11, 10}, false, 2},  {{12, 11}, true, 2}, {{11, 12}, true, 4},
        {{11, 11}, true, 4}, {{10, 10}, true, 0}, {{5, 9}, true, 6},    {{10, 3}, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(from.directionTo(c.to, c.fourWay), c.expected) << c.to.x << "," << c.to.y << " four " << c.fourWay;
    int before = assertReportCount;
    // The same point has no direction in eight-way mode: it gives -1 and one report, whereas
    // four-way mode above quietly answers 0.
    EXPECT_EQ(from.directionTo(from, false), -1);
    EXPECT_EQ(assertReportCount, before + 1);
}

TEST(BoardGeometry, AnglesAndOctants)
{
    const BoardCoord from(10, 10);
    struct Bearing
    {
        BoardCoord to;
        float degrees;
    };
    // Bearings start at 0 towards smaller y and grow clockwise, so larger x is 90. The same point
    // counts as 0 instead of being an error.
    for (const Bearing& b : {Bearing{{10, 5}, 0}, Bearing{{15, 10}, 90}, Bearing{{10, 15}, 180}, Bearing{{5, 10}, 270},
                             Bearing{{10, 10}, 0}, Bearing{{15, 5}, 45}})
        EXPECT_NEAR(from.angleTo(b.to), b.degrees, 1e-4) << b.to.x << "," << b.to.y;
    EXPECT_NEAR(angleBetween(from, {15, 5}), 45, 1e-4);
    EXPECT_EQ(angleBetween(from, from), 0);

    struct Normal
    {
        float in, out;
    };
    for (const Normal& n : {Normal{-90, 270}, Normal{720, 0}, Normal{359.5f, 359.5f}, Normal{-0.00001f, 359.9999f}})
        EXPECT_NEAR(normalizeAngle(n.in), n.out, 1e-3) << n.in;
    // The check above would accept 360 itself within its tolerance. Adding 360 to so small a
    // negative number rounds to exactly 360 in a float, so the strict upper limit needs a test of
    // its own.
    EXPECT_LT(normalizeAngle(-0.00001f), 360.0f);

    struct Octants
    {
        int a, b, degrees;
    };
    // The result takes the shorter way round at 45 degrees a step: from 7 to 1 is two steps
    // forward, 90, and from 0 to 5 is three steps back, -135. Exactly opposite octants give +180.
    for (const Octants& o : {Octants{0, 2, 90}, Octants{2, 0, -90}, Octants{0, 4, 180}, Octants{7, 1, 90},
                             Octants{1, 7, -90}, Octants{3, 3, 0}, Octants{0, 5, -135}})
        EXPECT_EQ(octantDifference(o.a, o.b), o.degrees) << o.a << "->" << o.b;
}

TEST(BoardGeometry, FrameForHeading)
{
    struct Case
    {
        BoardCoord to;
        int orientations, frames, expected;
    };
    const BoardCoord from(10, 10);
    // The heading is cut into the given number of orientations and spread over the frames: (15,
    // 10) is step 2 of 8, and with 16 frames that is 2 * 16 / 8 = 4. With no orientations the
    // answer is frame 0, whatever the frame count, so nothing is divided by zero.
    const Case cases[] = {
        {{10, 5}, 8, 16, 0},  {{15, 10}, 8, 16, 4}, {{10, 15}, 8, 16, 8}, {{5, 10}, 8, 16, 12},
        {{15, 5}, 8, 16, 2},  {{15, 10}, 4, 4, 1},  {{15, 10}, 0, 0, 0},  {{15, 10}, 0, 12, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameForHeading(from, c.to, c.orientations, c.frames), c.expected)
            << c.to.x << "," << c.to.y << " of " << c.orientations;
}

TEST(BoardGeometry, RoundingClampingAndValidity)
{
    BoardCoord p(0.5f, 300.0f);
    // Clamping keeps each coordinate within 1 to 255, so 0.5 moves up to 1 and 300 down to 255.
    p.clampToBoard();
    EXPECT_EQ(p, BoardCoord(1, 255));
    BoardCoord q(0, 10);
    // A return of 1 means the point was bad and has been overwritten with invalidCoord, so the old
    // coordinates are lost. The limits are wider than those of the clamp: 0 fails, but 0.1 and
    // 255.9 pass.
    EXPECT_EQ(q.validate(), 1);
    EXPECT_EQ(q, invalidCoord);
    BoardCoord ok(0.1f, 255.9f);
    EXPECT_EQ(ok.validate(), 0);
    EXPECT_EQ(BoardCoord(3.2f, 7.9f).roundDown(), BoardCoord(3, 7));
    EXPECT_EQ(BoardCoord(3.2f, 7.0f).roundUp(), BoardCoord(4, 7));
    EXPECT_FALSE(BoardCoord().isValid()) << "an unset point is the invalid marker";
    EXPECT_FALSE(BoardCoord(256, 5).isValid());
    EXPECT_EQ(BoardCoord(5, 5).offsetTo(3), BoardCoord(6, 6));
    EXPECT_NEAR(BoardCoord(0, 0).distanceTo({3, 4}), 5, 1e-6);
    EXPECT_NEAR(BoardCoord(0, 0).distanceToRect(3, 4, 10, 10), 5, 1e-6);
    EXPECT_EQ(BoardCoord(5, 5).distanceToRect(3, 4, 10, 10), 0);
    BoardCoord px(10, 10);
    // Sixteen pixels across and eleven up make one tile each way: 10 + 1 and 10 - 1.
    px.addPixelOffset(16, -11);
    EXPECT_EQ(px, BoardCoord(11, 9));
}

TEST(BoardGeometry, LineIntersection)
{
    struct Case
    {
        BoardCoord a, b, c, d;
        BoardCoord expected;
    };
    // Vertical segments have no slope to work with, so they appear as first, second and both
    // arguments. Crossing lines are not enough either: the point has to lie within both segments,
    // or the result is invalidCoord.
    const Case cases[] = {
        {{2, 2}, {10, 10}, {2, 10}, {10, 2}, {6, 6}},
        {{5, 1}, {5, 12}, {2, 2}, {10, 10}, {5, 5}},
        {{2, 2}, {10, 10}, {5, 1}, {5, 12}, {5, 5}},
        {{5, 1}, {5, 12}, {6, 1}, {6, 12}, invalidCoord},   // two vertical segments
        {{2, 2}, {10, 10}, {2, 3}, {10, 11}, invalidCoord}, // parallel
        {{2, 2}, {10, 10}, {2, 2}, {1, 8}, invalidCoord},   // meet at R1's first corner only
        {{2, 2}, {4, 4}, {2, 10}, {10, 2}, invalidCoord},   // the lines meet outside the segments
        // A steep shot across a horizontal segment, and the other way round.
        {{41.5f, 48.272728f}, {42, 29}, {45.3125f, 37.272728f}, {39.6875f, 37.272728f}, {41.78f, 37.272728f}},
        {{45.3125f, 37.272728f}, {39.6875f, 37.272728f}, {41.5f, 48.272728f}, {42, 29}, {41.78f, 37.272728f}},
    };
    for (const Case& c : cases)
    {
        BoardCoord r = lineIntersection(c.a, c.b, c.c, c.d);
        // The x tolerance is wider because the expected 41.78 is rounded: the steep shot crosses
        // at 41.5 + 0.5 * 11 / 19.27, about 41.785.
        EXPECT_NEAR(r.x, c.expected.x, 1e-2) << c.a.x << "," << c.a.y << " " << c.c.x << "," << c.c.y;
        EXPECT_NEAR(r.y, c.expected.y, 1e-4);
    }
}

TEST(BoardGeometry, RectangleOperations)
{
    BoardRect r(10, 10, 14, 12);
    // Even directions pick an edge and give its middle: the rectangle's centre is (12, 11), so
    // edge 0 is at (12, 10) and edge 2 at (14, 11). An odd direction names a corner and gives
    // invalidCoord.
    EXPECT_EQ(r.edgeMidpoint(0, 0), BoardCoord(12, 10));
    EXPECT_EQ(r.edgeMidpoint(0, 4), BoardCoord(12, 9));
    EXPECT_EQ(r.edgeMidpoint(2, 0), BoardCoord(14, 11));
    EXPECT_EQ(r.edgeMidpoint(4, 0), BoardCoord(12, 12));
    EXPECT_EQ(r.edgeMidpoint(6, 0), BoardCoord(10, 11));
    EXPECT_EQ(r.edgeMidpoint(3, 0), invalidCoord);
    EXPECT_EQ(r.edgeFacing({12, 2}, 1), BoardCoord(12, 10));
    EXPECT_EQ(r.edgeFacing({30, 11}, 1), BoardCoord(14, 11));
    EXPECT_EQ(r.edgeFacing({11, 2}, 3), BoardCoord(10, 11)) << "flag 2: north point, centre to its right";
    EXPECT_EQ(r.edgeFacing({12, 2}, 0), invalidCoord);

    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 2);
    EXPECT_TRUE(r.isInsideMargin(5));
    // The margin has to be smaller than the near corner's coordinate: with the corner at 10, a
    // margin of 5 fits and one of 10 does not.
    EXPECT_FALSE(r.isInsideMargin(10));

    // The points may come in any order: each axis is sorted by itself and then clamped, so x runs
    // from 5 to 20 and y from 20 to 255.
    BoardRect grown = BoardRect::fromPoints({20, 20}, {5, 300});
    EXPECT_EQ(grown.first(), BoardCoord(5, 20));
    EXPECT_EQ(grown.second(), BoardCoord(20, 255));
    struct Extend
    {
        BoardRect from;
        BoardCoord p, first, second;
    } extends[] = {
        {{10, 10, 14, 12}, {5, 300}, {10, 10}, {14, 255}}, // only the second corner moves
        {{10, 10, 14, 12}, {20, 11}, {10, 10}, {20, 12}},
        {{10, 10, 14, 12}, {12, 11}, {10, 10}, {14, 12}},  // inside: nothing changes
        {BoardRect(), {30, 0}, {-10000, -10000}, {30, 1}}, // an invalid corner becomes p
    };
    for (const Extend& e : extends)
    {
        BoardRect x = e.from;
        // On a default rectangle one call sets only the second corner; the first keeps its -10000
        // marker. The point is clamped too, which turns (30, 0) into (30, 1).
        x.extendTo(e.p);
        EXPECT_EQ(x.first(), e.first) << e.p.x << "," << e.p.y;
        EXPECT_EQ(x.second(), e.second) << e.p.x << "," << e.p.y;
    }

    // intersect changes the rectangle in place, so it works on copies; r is needed unchanged by
    // the checks below. Without any overlap the result is marked invalid.
    BoardRect cut = r;
    cut.intersect(12, 0, 100, 11);
    EXPECT_EQ(cut.first(), BoardCoord(12, 10));
    EXPECT_EQ(cut.second(), BoardCoord(14, 11));
    BoardRect empty = r;
    empty.intersect(20, 20, 30, 30);
    EXPECT_TRUE(empty.isMarkedInvalid());

    struct Touch
    {
        BoardRect other;
        int expected;
    };
    // Touching means lying directly beside an edge: r ends at x = 14, so a rectangle from 15
    // touches it. Meeting only at a corner, lying apart or lying inside all give 0.
    for (const Touch& t : {Touch{{15, 10, 16, 12}, 1}, Touch{{10, 13, 14, 14}, 1}, Touch{{15, 13, 16, 14}, 0},
                           Touch{{30, 30, 31, 31}, 0}, Touch{{11, 11, 12, 12}, 0}})
        EXPECT_EQ(r.touches(t.other), t.expected) << t.other.x0 << "," << t.other.y0;

    // The near corner drops to its whole tile plus a hair, 3.2 to 3.0001, and the far one moves
    // out by a tile, 7.1 to 8.1. Results beyond the board end at 1 and 255.
    BoardRect snapped(0.5f, 3.2f, 7.1f, 260);
    snapped.snapOutward();
    EXPECT_NEAR(snapped.x0, 1.0f, 1e-6);
    EXPECT_NEAR(snapped.y0, 3.0001f, 1e-6);
    EXPECT_NEAR(snapped.x1, 8.1f, 1e-5);
    EXPECT_NEAR(snapped.y1, 255.0f, 1e-6);

    EXPECT_EQ(r.intersectSegment({12, 5}, {12, 20}), 1);
    EXPECT_EQ(r.intersectSegment({30, 5}, {30, 20}), 0);
}

TEST(BoardGeometry, RandomPointDrawsYFirst)
{
    BoardRect r(10, 20, 15, 28);
    // Two generators with the same seed give the same sequence, so check replays what randomPoint
    // drew. The order is part of the contract: drawing x first would yield other points and shift
    // anything that depends on the sequence.
    RandomGenerator rng(99), check(99);
    BoardCoord p = r.randomPoint(rng);
    int dy = check.below(8);
    int dx = check.below(5);
    EXPECT_EQ(p, BoardCoord(10.0f + dx, 20.0f + dy));
    RandomGenerator flat(5);
    // The width of 0.5 holds no whole tile, so the first corner is returned and the generator is
    // left alone.
    EXPECT_EQ(BoardRect(3, 3, 3.5f, 9).randomPoint(flat), BoardCoord(3, 3));
    EXPECT_EQ(flat.seed, 5) << "nothing drawn for a rectangle without whole tiles";
}

} // namespace
