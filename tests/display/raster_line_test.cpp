/// @file Lines and ellipses: the accumulator's pixels, exact clipping, spans and the
/// outline's symmetry and limits.
#include "display/Raster.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace
{

using PixelSet = std::set<std::pair<int, int>>;

// Gathers the coordinates of the pixels that differ from the fill, so tests can compare draws as
// sets. A pixel drawn in the fill colour itself, 200 by default, would not count as lit.
PixelSet lit(const Canvas& c)
{
    PixelSet s;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) != c.background)
                s.insert({x, y});
    return s;
}

// The row at column k is 3k / 10 rounded to the nearest: k = 2 gives 0.6 and row 1, k = 6 gives
// 1.8 and row 2, k = 9 gives 2.7 and row 3. The tie at k = 5, exactly 1.5, stays on row 1.
TEST(RasterLine, AccumulatorStepsTheMinorAxisAtTheCarry)
{
    Canvas c(12, 5);
    EXPECT_EQ(rasterLine(&c.pane, 0, 0, 10, 3, 1), RASTER_LINE_DRAWN);
    // Minor steps at k = 2, 6 and 9.
    const std::vector<std::string> expected = {
        "11..........",
        "..1111......",
        "......111...",
        ".........11.",
        "............",
    };
    EXPECT_EQ(c.rows(), expected);

    Canvas reversed(12, 5);
    rasterLine(&reversed.pane, 10, 3, 0, 0, 1);
    // Only the count is pinned, 10 + 1 pixels along the longer axis, which leaves the reversed
    // walk free to put the tie at column 5 on the other row.
    EXPECT_EQ(lit(reversed).size(), 11u);
}

TEST(RasterLine, ClippedLineLightsTheLastPixelsOfTheUnclippedOne)
{
    Canvas c(12, 5);
    c.clip(4, 0, 10, 4);
    // Coordinates are relative to the pane origin (4, 0).
    EXPECT_EQ(rasterLine(&c.pane, -4, 0, 6, 3, 1), RASTER_LINE_CLIPPED);
    // These are columns 4 to 10 of the unclipped picture. A clip that restarted the accumulator at
    // the pane edge could move the minor steps to other columns.
    const std::vector<std::string> expected = {
        "............",
        "....11......",
        "......111...",
        ".........11.",
        "............",
    };
    EXPECT_EQ(c.rows(), expected);
}

TEST(RasterLine, SpansPointsAndResults)
{
    // The line from (-5, 0) to (0, -5) has a bounding box that touches the pane at (0, 0), though
    // the line itself does not, so a box test alone cannot decide the result. The flat line from
    // (-30, 4) to (30, 5) lights one pixel in each of the 8 columns.
    struct Case
    {
        int x0, y0, x1, y1;
        int result;
        size_t pixels;
    } cases[] = {
        {3, 3, 3, 3, RASTER_LINE_DRAWN, 1},     // one pixel
        {1, 2, 6, 2, RASTER_LINE_DRAWN, 6},     // horizontal
        {6, 2, -5, 2, RASTER_LINE_CLIPPED, 7},  // horizontal, clipped left
        {2, -9, 2, 20, RASTER_LINE_CLIPPED, 8}, // vertical through the pane
        {-1, 0, -1, 7, RASTER_LINE_OUTSIDE, 0}, // vertical left of the pane
        {0, 8, 7, 8, RASTER_LINE_OUTSIDE, 0},   // horizontal below it
        {-5, 0, 0, -5, RASTER_LINE_OUTSIDE, 0}, // diagonal past the corner
        {0, 0, 7, 7, RASTER_LINE_DRAWN, 8},     // exact diagonal
        {-30, 4, 30, 5, RASTER_LINE_CLIPPED, 8},
    };
    for (const Case& k : cases)
    {
        Canvas c(8, 8);
        EXPECT_EQ(rasterLine(&c.pane, k.x0, k.y0, k.x1, k.y1, 0x1205), k.result)
            << k.x0 << "," << k.y0 << " " << k.x1 << "," << k.y1;
        const PixelSet s = lit(c);
        EXPECT_EQ(s.size(), k.pixels) << k.x0 << "," << k.y0 << " " << k.x1 << "," << k.y1;
        for (const auto& p : s)
            EXPECT_EQ(c.at(p.first, p.second), 5) << "the low byte of the colour";
    }
}

// The shifted line stays between 40 and 200 on a 300 pixel canvas, so the reference draw is never
// clipped. The pane starts between 40 and 59 and ends at 98 at most; its corners are inclusive, so
// it can shrink to one pixel.
TEST(RasterLine, RandomClippedLinesMatchTheUnclippedLineInsideThePane)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(-60, 100);
    for (int i = 0; i < 3000; ++i)
    {
        const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        const int px0 = 40 + int(rng() % 20), py0 = 40 + int(rng() % 20);
        const int px1 = px0 + int(rng() % 40), py1 = py0 + int(rng() % 40);
        Canvas whole(300, 300);
        Canvas clipped(300, 300);
        clipped.clip(px0, py0, px1, py1);
        // Shift by 100 so that the whole line fits into the large canvas.
        rasterLine(&whole.pane, x0 + 100, y0 + 100, x1 + 100, y1 + 100, 1);
        rasterLine(&clipped.pane, x0 + 100 - px0, y0 + 100 - py0, x1 + 100 - px0,
                   y1 + 100 - py0, 1);
        PixelSet want;
        for (const auto& p : lit(whole))
            if (p.first >= px0 && p.first <= px1 && p.second >= py0 && p.second <= py1)
                want.insert(p);
        ASSERT_EQ(lit(clipped), want) << x0 << "," << y0 << " " << x1 << "," << y1 << " pane "
                                      << px0 << "," << py0 << " " << px1 << "," << py1;
    }
}

// The first line is 4,000,000,000 wide and the second spans 2^32 - 1 on both axes, more than a
// signed 32-bit difference can hold. Equal extents keep the second an exact diagonal from (0, 0)
// to (15, 15) inside the pane.
TEST(RasterLine, FarEndpointsDoNotOverflow)
{
    Canvas c(16, 16);
    EXPECT_EQ(rasterLine(&c.pane, -2000000000, 3, 2000000000, 9, 1), RASTER_LINE_CLIPPED);
    EXPECT_EQ(lit(c).size(), 16u);
    Canvas d(16, 16);
    EXPECT_EQ(rasterLine(&d.pane, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1),
              RASTER_LINE_CLIPPED);
    EXPECT_EQ(lit(d).size(), 16u);
}

TEST(RasterEllipse, OutlineIsSymmetricAndTouchesItsAxes)
{
    // The centre is the middle of the canvas, so the mirror of a pixel is at 20 - x or 14 - y.
    Canvas c(21, 15);
    EXPECT_EQ(rasterEllipse(&c.pane, 10, 7, 8, 5, 1), RASTER_DONE);
    const PixelSet s = lit(c);
    for (const auto& p : s)
    {
        EXPECT_TRUE(s.count({20 - p.first, p.second})) << "mirror in x";
        EXPECT_TRUE(s.count({p.first, 14 - p.second})) << "mirror in y";
        EXPECT_LE(std::abs(p.first - 10), 8);
        EXPECT_LE(std::abs(p.second - 7), 5);
    }
    for (auto p : {std::pair{2, 7}, {18, 7}, {10, 2}, {10, 12}})
        EXPECT_TRUE(s.count(p)) << p.first << "," << p.second;
    EXPECT_FALSE(s.count({10, 7})) << "an outline, not a disc";
    // No gap: every column of the upper half holds a pixel.
    for (int x = 2; x <= 18; ++x)
    {
        bool found = false;
        for (int y = 0; y <= 7; ++y)
            found = found || s.count({x, y});
        EXPECT_TRUE(found) << x;
    }
}

TEST(RasterEllipse, DegenerateNegativeAndClipped)
{
    Canvas line(12, 5);
    // A zero vertical radius collapses the ellipse to the span from 5 - 3 to 5 + 3, seven pixels,
    // and the answer is the line's result code, not RASTER_DONE.
    EXPECT_EQ(rasterEllipse(&line.pane, 5, 2, 3, 0, 1), RASTER_LINE_DRAWN);
    EXPECT_EQ(line.rows()[2], "..1111111...");
    EXPECT_EQ(lit(line).size(), 7u);

    Canvas none(12, 5);
    // A negative radius on either axis counts as an empty shape; its sign is not dropped.
    EXPECT_EQ(rasterEllipse(&none.pane, 5, 2, -3, 2, 1), RASTER_EMPTY_SHAPE);
    EXPECT_EQ(rasterEllipse(&none.pane, 5, 2, 3, -1, 1), RASTER_EMPTY_SHAPE);
    EXPECT_TRUE(lit(none).empty());

    Canvas whole(40, 40);
    Canvas clipped(40, 40);
    clipped.clip(15, 10, 30, 25);
    rasterEllipse(&whole.pane, 20, 18, 12, 9, 1);
    // (5, 8) from the pane corner (15, 10) is the reference centre (20, 18).
    rasterEllipse(&clipped.pane, 5, 8, 12, 9, 1);
    PixelSet want;
    for (const auto& p : lit(whole))
        if (p.first >= 15 && p.first <= 30 && p.second >= 10 && p.second <= 25)
            want.insert(p);
    EXPECT_EQ(lit(clipped), want);
}

} // namespace
