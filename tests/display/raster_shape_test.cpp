/// @file Plain and translated shape draws: golden pixels, clipping at every edge of the
/// pane, pane origins, result codes and the copied translation table.
#include "display/Raster.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

namespace
{

const std::vector<std::string> PICTURE = {
    "..1111..",
    ".2....3.",
    "#4#..555",
    "66666666",
    "7.8.9.a.",
};
// Hot spot (3, 2): the box spans x - 3 .. x + 4 and y - 2 .. y + 2.
const int HOT_X = 3, HOT_Y = 2;

std::vector<uint8_t> identityTable()
{
    std::vector<uint8_t> t(256);
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(i);
    return t;
}

TEST(RasterDrawShape, GoldenPixelsWithColour255Opaque)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    Canvas c(12, 7);
    EXPECT_EQ(rasterDrawShape(&c.pane, shape.data(), 0, 5, 3), RASTER_DONE);
    const std::vector<std::string> expected = {
        "............",
        "....1111....",
        "...2....3...",
        "..#4#..555..",
        "..66666666..",
        "..7.8.9.a...",
        "............",
    };
    EXPECT_EQ(c.rows(), expected);
}

TEST(RasterDrawShape, TranslatedDrawMapsEveryDrawnPixel)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    std::vector<uint8_t> table = identityTable();
    table[6] = 9;
    table[255] = 1;
    table[0] = 33; // transparent pixels are not drawn, so this must not show
    rasterSetTranslation(table.data());
    table[7] = 2; // later changes to the caller's table do not count
    Canvas c(8, 5);
    EXPECT_EQ(rasterDrawShapeTranslated(&c.pane, shape.data(), 0, HOT_X, HOT_Y), RASTER_DONE);
    const std::vector<std::string> expected = {
        "..1111..", ".2....3.", "141..555", "99999999", "7.8.9.a.",
    };
    EXPECT_EQ(c.rows(), expected);
    rasterSetTranslation(identityTable().data());
}

/// Draws the shape on a large canvas and on one whose pane cuts it; the clipped draw
/// must equal the large one inside the pane and leave everything outside untouched.
void expectClippedEqualsUnclipped(bool translated, int x, int y, int px0, int py0, int px1,
                                  int py1)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    const int size = 24;
    Canvas whole(size, size);
    Canvas clipped(size, size);
    clipped.clip(px0, py0, px1, py1);
    // Primitive coordinates are relative to the pane origin.
    auto draw = [&](Canvas& c, int dx, int dy) {
        return translated ? rasterDrawShapeTranslated(&c.pane, shape.data(), 0, dx, dy)
                          : rasterDrawShape(&c.pane, shape.data(), 0, dx, dy);
    };
    draw(whole, x, y);
    const int result = draw(clipped, x - px0, y - py0);
    EXPECT_TRUE(sameInsidePane(clipped, whole, px0, py0, px1, py1)) << "shape at " << x << "," << y;
    const bool boxMeetsPane =
        x - HOT_X <= px1 && x + 4 >= px0 && y - HOT_Y <= py1 && y + 2 >= py0;
    EXPECT_EQ(result, boxMeetsPane ? RASTER_DONE : RASTER_OUTSIDE) << x << "," << y;
}

TEST(RasterDrawShape, ClippedDrawsEqualTheUnclippedDrawInsideThePane)
{
    // Pane 6..17 x 5..15; the shape crosses each edge, each corner, sits inside, and lies
    // just outside.
    const int px0 = 6, py0 = 5, px1 = 17, py1 = 15;
    struct Pos
    {
        int x, y;
    } positions[] = {
        {11, 10}, // inside
        {6, 10},  {4, 10}, {9, 10},  // left edge
        {17, 10}, {15, 10}, {20, 10}, // right edge
        {11, 5},  {11, 4}, {11, 7},  // top edge
        {11, 15}, {11, 17}, {11, 13}, // bottom edge
        {6, 5},   {17, 5}, {6, 15},  {17, 15}, // corners
        {2, 10},  {22, 10}, {11, 2}, {11, 18}, // just outside
        {0, 0},   {23, 23},
    };
    for (bool translated : {false, true})
        for (const Pos& p : positions)
            expectClippedEqualsUnclipped(translated, p.x, p.y, px0, py0, px1, py1);
}

TEST(RasterDrawShape, PaneLargerThanTheWindowIsClampedToIt)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    std::vector<uint8_t> memory(8 * 6 + 16, 77); // guard bytes after the window
    RasterWindow w{memory.data(), 7, 5, 1, 1};
    RasterPane pane{&w, -3, -2, 50, 40};
    // Pane origin (-3, -2): shape hot spot at window (1, 1) so that the box leaves the
    // window at the top and left.
    EXPECT_EQ(rasterDrawShape(&pane, shape.data(), 0, 4, 3), RASTER_DONE);
    for (size_t i = 48; i < memory.size(); ++i)
        EXPECT_EQ(memory[i], 77);
    const std::vector<uint8_t> firstRows = {
        77, 77, 77, 77, 3,  77, 77, 77, // picture row 1; its '2' lies left of the window
        255, 77, 77, 5, 5, 5, 77, 77,   // row 2 from its third column
        6,  6,  6,  6,  6,  6,  77, 77, // row 3
        8,  77, 9,  77, 10, 77, 77, 77, // row 4
    };
    EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + 32), firstRows);
}

TEST(RasterDrawShape, ResultCodes)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, HOT_X, HOT_Y);
    const std::vector<uint8_t> empty = shapeFromPicture({"...."}, 0, 0);
    Canvas c(10, 10);
    EXPECT_EQ(rasterDrawShape(&c.pane, shape.data(), 0, 40, 4), RASTER_OUTSIDE);
    EXPECT_EQ(rasterDrawShape(&c.pane, shape.data(), 0, 4, -3), RASTER_OUTSIDE);
    EXPECT_EQ(rasterDrawShape(&c.pane, empty.data(), 0, 4, 4), RASTER_EMPTY_SHAPE);
    EXPECT_EQ(rasterDrawShape(&c.pane, shape.data(), 1, 4, 4), RASTER_EMPTY_SHAPE)
        << "no shape 1 in the table";
    c.clip(5, 5, 4, 9);
    EXPECT_EQ(rasterDrawShape(&c.pane, shape.data(), 0, 4, 4), RASTER_EMPTY_PANE);
    c.clip(12, 0, 20, 9);
    EXPECT_EQ(rasterDrawShape(&c.pane, shape.data(), 0, 4, 4), RASTER_EMPTY_PANE);
    RasterWindow none{c.pixels.data(), -1, 9, 1, 1};
    RasterPane p{&none, 0, 0, 9, 9};
    EXPECT_EQ(rasterDrawShape(&p, shape.data(), 0, 4, 4), RASTER_EMPTY_WINDOW);
    EXPECT_EQ(rasterDrawShape(nullptr, shape.data(), 0, 4, 4), RASTER_EMPTY_WINDOW);
    for (uint8_t v : c.pixels)
        EXPECT_EQ(v, c.background);
}

TEST(RasterWipePane, FillsExactlyTheClampedPane)
{
    Canvas c(6, 5);
    c.clip(4, -2, 9, 1);
    EXPECT_EQ(rasterWipePane(&c.pane, 3), RASTER_DONE);
    const std::vector<std::string> expected = {"....33", "....33", "......", "......", "......"};
    EXPECT_EQ(c.rows(), expected);
    c.clip(7, 0, 9, 4);
    EXPECT_EQ(rasterWipePane(&c.pane, 3), RASTER_EMPTY_PANE);
}

} // namespace
