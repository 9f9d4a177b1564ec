/// @file Rotated, scaled and remapped shape draws, and the trigonometry behind them.
#include "display/Raster.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Every pixel has its own colour and none is transparent, so a pixel that lands in the wrong place
// shows up. The 255 pixel sits on the hot spot, where it tells draws that keep 255 from those that
// treat it as a hole.
const std::vector<std::string> PICTURE = {
    "1234",
    "5#67",
    "89ab",
};
const int HOT_X = 1, HOT_Y = 1;

// Inclusive bounds of the lit pixels. The starting values lie beyond any canvas used here, so the
// first lit pixel replaces all four, and right == -1 afterwards means that nothing was drawn.
struct Box
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box litBox(const Canvas& c)
{
    Box b;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) != c.background)
            {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

int transform(Canvas& c, const std::vector<uint8_t>& shape, int x, int y, int angle, int32_t xs,
              int32_t ys, bool translate = false)
{
    std::vector<uint8_t> work(4096);
    return rasterTransformShape(&c.pane, shape.data(), 0, x, y, work.data(), work.size(), angle,
                                xs, ys, translate);
}

// Results are scaled by 65536 and rounded to the nearest: sin 60 degrees is 56755.84 and gives
// 56756. Angles outside one turn wrap, so -900 equals 2700 and 4500 equals 900.
TEST(RasterCosSin, QuadrantsOfTheTable)
{
    struct Case
    {
        int angle;
        int32_t cos, sin;
    } cases[] = {
        {0, 65536, 0},     {900, 0, 65536},   {1800, -65536, 0}, {2700, 0, -65536},
        {3600, 65536, 0},  {-900, 0, -65536}, {4500, 0, 65536},  {600, 32768, 56756},
        {2100, -56756, -32768},
    };
    for (const Case& c : cases)
    {
        // No case expects 1, so an output that is left unwritten fails even where the right answer
        // is 0.
        int32_t co = 1, si = 1;
        rasterCosSin(c.angle, &co, &si);
        EXPECT_EQ(co, c.cos) << c.angle;
        EXPECT_EQ(si, c.sin) << c.angle;
    }
    // The step of 37 shares no factor with 3600, so the samples fall at varied places within the
    // quadrants. Rounding to the nearest is off by 0.5 at most; the extra 0.01 allows for the
    // floating-point reference.
    for (int a = 0; a < 3600; a += 37)
    {
        int32_t co, si;
        rasterCosSin(a, &co, &si);
        EXPECT_NEAR(co, 65536.0 * std::cos(a * M_PI / 1800.0), 0.51) << a;
        EXPECT_NEAR(si, 65536.0 * std::sin(a * M_PI / 1800.0), 0.51) << a;
    }
}

// The offset from the centre is scaled, turned and added back: (13, 12) has the offset (3, 2),
// which becomes (6, 1) and so (16, 11). Scaling rounds down, but the turn rounds to the nearest:
// at 45 degrees the offset 4 becomes 2.83 on each axis and lands at 3.
TEST(RasterRotatePoint, ScalesThenRotatesAboutTheCentre)
{
    struct Case
    {
        RasterPoint src;
        int angle;
        int32_t xs, ys;
        RasterPoint want;
    } cases[] = {
        {{13, 10}, 0, 0x10000, 0x10000, {13, 10}},
        {{13, 10}, 900, 0x10000, 0x10000, {10, 13}},
        {{13, 10}, 1800, 0x10000, 0x10000, {7, 10}},
        {{13, 12}, 0, 0x20000, 0x8000, {16, 11}},
        {{9, 9}, 0, 0x8000, 0x8000, {9, 9}}, // floor(-1 / 2) = -1
        {{14, 10}, 450, 0x10000, 0x10000, {13, 13}},
    };
    for (const Case& c : cases)
    {
        RasterPoint out;
        rasterRotatePoint(c.src, out, {10, 10}, c.angle, c.xs, c.ys);
        EXPECT_EQ(out.x, c.want.x) << c.src.x << "," << c.src.y << " @" << c.angle;
        EXPECT_EQ(out.y, c.want.y) << c.src.x << "," << c.src.y << " @" << c.angle;
    }
}

TEST(RasterTransformShape, IdentityIsThePlainDraw)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    Canvas plain(10, 10), viaTransform(10, 10);
    rasterDrawShape(&plain.pane, shape.data(), 0, 4, 4);
    EXPECT_EQ(transform(viaTransform, shape, 4, 4, 0, 0x10000, 0x10000), RASTER_DONE);
    EXPECT_EQ(viaTransform.rows(), plain.rows());
    // The '#' on the hot spot lands on the draw position. Since the rows above are equal, the unit
    // transform keeps 255 as well, unlike the turned draws below, which leave a hole there.
    EXPECT_EQ(plain.at(4, 4), 255) << "the plain draw keeps 255";
}

TEST(RasterTransformShape, QuarterTurnCoversTheSwappedBoxWith255Transparent)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    Canvas c(12, 12);
    EXPECT_EQ(transform(c, shape, 5, 5, 900, 0x10000, 0x10000), RASTER_DONE);
    // A 4 x 3 box turned by 90 degrees: x' = -y, y' = x about the hot spot.
    const std::vector<std::string> expected = {
        "............",
        "............",
        "............",
        "............",
        "....851.....",
        "....9.2.....",
        "....a63.....",
        "....b74.....",
        "............",
        "............",
        "............",
        "............",
    };
    EXPECT_EQ(c.rows(), expected);
}

TEST(RasterTransformShape, HalfTurnAndDoubleScale)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    Canvas turned(12, 12);
    // Offsets change sign on both axes, so columns -1 to 2 about the hot spot become -2 to 1,
    // canvas columns 3 to 6, and the bottom picture row comes out on top, reversed.
    transform(turned, shape, 5, 5, 1800, 0x10000, 0x10000);
    EXPECT_EQ(turned.rows()[4], "...ba98.....");
    EXPECT_EQ(turned.rows()[5], "...76.5.....");
    EXPECT_EQ(turned.rows()[6], "...4321.....");

    Canvas doubled(16, 16);
    transform(doubled, shape, 6, 6, 0, 0x20000, 0x20000);
    // The corner pixels are mapped, not the outer edges of the box, so four columns at double
    // scale cover 2 * 3 + 1 = 7 pixels, not 8.
    const Box b = litBox(doubled);
    // Corners at 2 * (offset from the hot spot): -2 .. +4 around (6, 6).
    EXPECT_EQ(b.left, 4);
    EXPECT_EQ(b.top, 4);
    EXPECT_EQ(b.right, 10);
    EXPECT_EQ(b.bottom, 8);
    // Texels are sampled at their centres: 1 once, then 2 twice along the top row.
    EXPECT_EQ(doubled.at(4, 4), 1);
    EXPECT_EQ(doubled.at(5, 4), 2);
    EXPECT_EQ(doubled.at(6, 4), 2);
    EXPECT_EQ(doubled.at(4, 5), 5);

    // A zero scale on one axis leaves no area, so the draw reports an empty shape and touches
    // nothing.
    Canvas flat(16, 16);
    EXPECT_EQ(transform(flat, shape, 6, 6, 0, 0x10000, 0), RASTER_EMPTY_SHAPE);
    EXPECT_EQ(litBox(flat).right, -1);
}

// With fractional scales of 1.5 and 1.25 and oblique angles, a texel choice that depended on where
// the pane cuts the shape would show as a differing pixel. The positions put the shape across the
// pane's edges as well as within it.
TEST(RasterTransformShape, ClippedEqualsUnclippedInsideThePane)
{
    const std::vector<uint8_t> shape = shapeFromPicture({"123456", "7#89ab", "cdefgh", "ijklmn"}, 2, 1);
    for (int angle : {150, 900, 1234, 2700, 3300})
        for (int x : {3, 8, 14, 19})
            for (int y : {3, 9, 16})
            {
                Canvas whole(24, 24);
                Canvas clipped(24, 24);
                clipped.clip(6, 6, 16, 14);
                transform(whole, shape, x, y, angle, 0x18000, 0x14000);
                transform(clipped, shape, x - 6, y - 6, angle, 0x18000, 0x14000);
                ASSERT_TRUE(sameInsidePane(clipped, whole, 6, 6, 16, 14))
                    << angle << " at " << x << "," << y;
            }
}

TEST(RasterTransformShape, TranslatedAndRemapped)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i == 1 ? 20 : i);
    rasterSetTranslation(table.data());
    Canvas translated(8, 8);
    transform(translated, shape, 3, 3, 1800, 0x10000, 0x10000, true);
    // The half turn moves the 1 from offset (-1, -1) to (1, 1), and the table turns it into 20.
    EXPECT_EQ(translated.at(4, 4), 20);
    // The translation table outlives the test, so the identity is put back for whatever draws
    // next.
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i);
    rasterSetTranslation(table.data());

    // The remap recolours what lies under the silhouette; the shape's 255 pixel is a
    // hole, and the shape's own colours do not matter.
    Canvas under(8, 8, 3);
    // Only colour 3, the canvas fill, maps to 4. Looking up another colour, such as the shape's
    // own 1, would leave a 0 in the picture.
    std::vector<uint8_t> darken(256, 0);
    darken[3] = 4;
    std::vector<uint8_t> work(64);
    EXPECT_EQ(rasterTransformShapeRemap(&under.pane, shape.data(), 0, 2, 2, work.data(),
                                        work.size(), 0, 0x10000, 0x10000, darken.data()),
              RASTER_DONE);
    const std::vector<std::string> expected = {
        "........", ".4444...", ".4.44...", ".4444...", "........", "........", "........",
        "........",
    };
    EXPECT_EQ(under.rows(), expected);
}

TEST(RasterTransformShape, TheUntransformedSilhouetteNeedsNoWorkBuffer)
{
    // Inside, cut on each side, and outside the pane: the draw without a work buffer
    // leaves what the unit transform leaves, with the same result.
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    // This map is its own inverse: 3 becomes 252 and a second pass would restore 3, so a pixel
    // remapped twice shows up as a missing one.
    std::vector<uint8_t> darken(256);
    for (int i = 0; i < 256; ++i)
        darken[size_t(i)] = uint8_t(255 - i);
    // The box spans x - 1 to x + 2 and y - 1 to y + 1 against a pane of 0 to 6. At x = -2 it
    // covers -3 to 0 and keeps a single column, at x = 7 it keeps only column 6, and at y = 9 it
    // misses the pane.
    const struct
    {
        int x, y;
    } places[] = {{3, 3}, {0, 3}, {7, 3}, {3, 0}, {3, 6}, {-2, 3}, {3, 9}};
    std::vector<uint8_t> work(64);
    for (const auto& p : places)
    {
        Canvas a(8, 7, 3), b(8, 7, 3);
        a.clip(0, 0, 6, 6);
        b.clip(0, 0, 6, 6);
        EXPECT_EQ(rasterRemapShape(&a.pane, shape.data(), 0, p.x, p.y, darken.data()),
                  rasterTransformShapeRemap(&b.pane, shape.data(), 0, p.x, p.y, work.data(), work.size(), 0,
                                            0x10000, 0x10000, darken.data()))
            << p.x << "," << p.y;
        EXPECT_EQ(a.rows(), b.rows()) << p.x << "," << p.y;
    }
}

// A quarter turn makes the 4 x 3 box 3 x 4, which needs 12 bytes. With 11 the draw must be refused
// before anything is written to the buffer or the canvas; the bytes past the twelfth act as
// guards.
TEST(RasterTransformShape, RefusesABoxLargerThanTheWorkBuffer)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    Canvas c(10, 10);
    std::vector<uint8_t> work(12 + 8, 0xEE);
    EXPECT_EQ(rasterTransformShape(&c.pane, shape.data(), 0, 4, 4, work.data(), 11, 900, 0x10000,
                                   0x10000, false),
              RASTER_WORK_TOO_SMALL);
    for (uint8_t v : work)
        EXPECT_EQ(v, 0xEE);
    EXPECT_EQ(litBox(c).right, -1);
    EXPECT_EQ(rasterTransformShape(&c.pane, shape.data(), 0, 4, 4, work.data(), 12, 900, 0x10000,
                                   0x10000, false),
              RASTER_DONE);
    EXPECT_EQ(work[12], 0xEE) << "exactly width * height bytes are used";
    EXPECT_EQ(rasterTransformShape(&c.pane, shape.data(), 0, 40, 4, work.data(), 12, 900,
                                   0x10000, 0x10000, false),
              RASTER_OUTSIDE);
}

} // namespace

namespace
{

/// A random picture: transparent gaps, runs, single pixels and pixels of colour 255.
std::vector<std::string> randomPicture(uint32_t& seed, int w, int h)
{
    // The comma operator advances the caller's seed first and then yields 15 of its upper bits.
    // Unsigned arithmetic makes the wrap well defined.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char colours[] = ".....123456789#abcz";
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
    for (std::string& row : rows)
        for (size_t x = 0; x < row.size();)
        {
            // The - 1 leaves out the string's terminating zero. The five dots among the 19
            // characters make gaps more frequent than any single colour.
            const char c = colours[next() % (sizeof colours - 1)];
            const size_t run = 1 + next() % 5;
            // A run is cut at the end of the row, and about one pixel in four is drawn afresh to
            // break it up.
            for (size_t k = 0; k < run && x < row.size(); ++k, ++x)
                row[x] = next() % 4 == 0 ? colours[next() % (sizeof colours - 1)] : c;
        }
    return rows;
}

TEST(RasterTransformShape, UnitRemapsEqualTheGeneralScanOfTheSameQuad)
{
    // A remap at angle 0 and unit scale is drawn straight from the shape; a full turn
    // gives the same quad through the work buffer and the scan. Both must leave the same
    // pixels and answer the same, whole, clipped, cut at the pane's edges and outside,
    // for boxes of one row or one column too.
    std::vector<uint8_t> darken(256);
    for (int i = 0; i < 256; ++i)
        darken[size_t(i)] = uint8_t(i / 2 + 1);
    // The seed carries over from round to round, so a failing round is reached again only by
    // running the ones before it.
    uint32_t seed = 77;
    for (int round = 0; round < 400; ++round)
    {
        const int w = 1 + int(seed % 9), h = 1 + int((seed >> 8) % 7);
        const std::vector<uint8_t> shape = shapeFromPicture(randomPicture(seed, w, h), int(seed % 3), int(seed % 2));
        // x runs from -5 to 16 and y from -5 to 14 around a 14 x 12 canvas, so boxes can hang over
        // any side or miss it entirely.
        const int x = int(seed % 22) - 5, y = int((seed >> 4) % 20) - 5;
        Canvas fast(14, 12), general(14, 12);
        for (Canvas* c : {&fast, &general})
        {
            for (int i = 0; i < 14 * 12; ++i)
                c->pixels[size_t(i)] = uint8_t(100 + i % 50);
            if (round % 2)
                c->clip(2, 1, 10, 9);
        }
        // The largest picture is 9 x 7, a box of 63 bytes, so the general route is not refused for
        // lack of room.
        std::vector<uint8_t> work(256);
        auto draw = [&](Canvas& c, int angle) {
            return rasterTransformShapeRemap(&c.pane, shape.data(), 0, x, y, work.data(), work.size(), angle,
                                             RASTER_UNIT_SCALE, RASTER_UNIT_SCALE, darken.data());
        };
        const int fastResult = draw(fast, 0);
        const int generalResult = draw(general, RASTER_FULL_TURN);
        ASSERT_EQ(fastResult, generalResult) << "round " << round;
        ASSERT_EQ(fast.rows(), general.rows()) << "round " << round;
    }
}

} // namespace
