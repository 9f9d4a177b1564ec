/// @file Image: allocation, compression with and without trim, deep copies, release.
#include "core/mxassert.h"
#include "display/Image.h"
#include "display/Raster.h"
#include "display/ShapeTable.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

// Each tuple is x, y, value, and a later tuple overwrites an earlier one at the same place. With w
// = 10, {3, 5, 9} lands at offset 53. The buffer comes from calloc, and the tests pass it to
// compress without freeing it themselves.
uint8_t* picture(int w, int h, std::initializer_list<std::tuple<int, int, uint8_t>> pixels)
{
    uint8_t* bits = static_cast<uint8_t*>(std::calloc(size_t(w) * h, 1));
    for (auto [x, y, v] : pixels)
        bits[size_t(y) * w + x] = v;
    return bits;
}

/// Draws the image's shape with its hot spot (bottom-right pixel) at (w - 1, h - 1).
std::vector<std::string> drawn(const Image& im, int w, int h)
{
    Canvas c(w, h, 0);
    // Placing the hot spot at (width - 1, height - 1) brings the image's top-left pixel to (0, 0)
    // of the canvas.
    rasterDrawShape(&c.pane, im.shape, 0, im.width - 1, im.height - 1);
    return c.rows();
}

TEST(Image, TrimKeepsUpToTheLastColumnAndRowWithAPixel)
{
    Image im;
    // The only pixel is at column 3, row 5, so the trimmed size is 3 + 1 by 5 + 1. The blank
    // columns to its left and the rows above it stay.
    ASSERT_TRUE(im.compress(picture(10, 10, {{3, 5, 9}}), 10, 10, true));
    EXPECT_EQ(im.width, 4);
    EXPECT_EQ(im.height, 6);
    EXPECT_EQ(im.imageBits, nullptr);
    ASSERT_NE(im.shape, nullptr);
    EXPECT_TRUE(validateShapeTable(im.shape, size_t(im.shapeSize), false, "image"));
    const ShapeHeader h = readShapeHeader(im.shape + 16);
    EXPECT_EQ(h.originX, 3) << "hot spot on the bottom-right pixel";
    EXPECT_EQ(h.originY, 5);
    EXPECT_EQ(h.xmin, 0);
    EXPECT_EQ(h.ymax, 0);
    EXPECT_EQ(drawn(im, 4, 6).back(), "...9");

    Image blank;
    // With no pixel to trim to, the size stops at 1 by 1 and does not become zero.
    ASSERT_TRUE(blank.compress(picture(7, 3, {}), 7, 3, true));
    EXPECT_EQ(blank.width, 1);
    EXPECT_EQ(blank.height, 1);
}

TEST(Image, WithoutTrimTheSizeStays)
{
    Image im;
    ASSERT_TRUE(im.compress(picture(6, 4, {{1, 1, 2}, {2, 1, 3}}), 6, 4, false));
    EXPECT_EQ(im.width, 6);
    EXPECT_EQ(im.height, 4);
    EXPECT_EQ(drawn(im, 6, 4), (std::vector<std::string>{"......", ".23...", "......", "......"}));
}

TEST(Image, PicturesLargerThanTheShapeBufferStillCompress)
{
    const int w = 160, h = 120; // a noisy island picture: about 19 KB of shape
    uint8_t* bits = static_cast<uint8_t*>(std::malloc(size_t(w) * h));
    // The values run from 1 to 97 and are never 0, so every pixel has to be drawn for the canvas
    // to match. Neighbours in a row always differ, which leaves no runs to shorten.
    for (int i = 0; i < w * h; ++i)
        bits[i] = uint8_t(1 + (i * 131) % 97);
    std::vector<uint8_t> original(bits, bits + w * h);
    Image im;
    ASSERT_TRUE(im.compress(bits, w, h, false));
    EXPECT_GT(im.shapeSize, 8192);
    Canvas c(w, h, 0);
    rasterDrawShape(&c.pane, im.shape, 0, w - 1, h - 1);
    EXPECT_EQ(c.pixels, original);
}

TEST(Image, CopyIsDeepAndReleaseZeroes)
{
    Image a;
    ASSERT_TRUE(a.allocate(3, 2));
    a.imageBits[4] = 8;
    Image b(a);
    ASSERT_NE(b.imageBits, a.imageBits);
    EXPECT_EQ(b.imageBits[4], 8);
    EXPECT_EQ(b.width, 3);

    Image c;
    ASSERT_TRUE(c.compress(picture(2, 2, {{1, 1, 4}}), 2, 2, false));
    // b holds raw bits and c holds a shape, so the assignment has to drop the one as well as
    // duplicate the other.
    b = c;
    EXPECT_EQ(b.imageBits, nullptr);
    ASSERT_NE(b.shape, c.shape);
    EXPECT_EQ(b.shapeSize, c.shapeSize);
    EXPECT_EQ(std::memcmp(b.shape, c.shape, size_t(c.shapeSize)), 0);

    b.release();
    EXPECT_EQ(b.shape, nullptr);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.shapeSize, 0);
}

TEST(Image, RefusesToReplaceHeldBits)
{
    Image im;
    ASSERT_TRUE(im.allocate(2, 2));
    uint8_t* held = im.imageBits;
    const int reports = assertReportCount;
    EXPECT_FALSE(im.allocate(4, 4));
    EXPECT_FALSE(im.compress(picture(2, 2, {{0, 0, 1}}), 2, 2, false));
    // Each refused call, allocate and then compress, adds exactly one report, and the held bits
    // and size stay as they were.
    EXPECT_EQ(assertReportCount, reports + 2);
    EXPECT_EQ(im.imageBits, held);
    EXPECT_EQ(im.width, 2);
}

} // namespace
