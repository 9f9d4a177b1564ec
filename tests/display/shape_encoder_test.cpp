/// @file The data tools' shape encoder: pictures round-trip through whole tables, with and
/// without frame headers.
#include "display/Raster.h"
#include "display/ShapeTable.h"
#include "raster_fixture.h"
#include "tools/shape_encoder/ShapeEncoder.h"

#include <gtest/gtest.h>

namespace
{

// Encodes small character pictures with the data tools' encoder, gathers them in a
// ShapeTableWriter and draws the finished table back, so that a loss on either side shows as a
// differing canvas. The pictures share one table per frame-header setting, which ties a shape's
// index to the order of the add calls. Canvases start out filled with T, because a draw leaves
// transparent pixels untouched. A second test encodes part of a wider picture, where pitch and
// width differ.
const uint8_t T = 103; // the transparent colour of the pictures, as the pointer images use

struct Case
{
    const char* name;
    std::vector<std::string> rows;
    int hotX, hotY;
};

// The last case is one row of 432 columns. Its run of 130 exceeds the 127 pixels one run token can
// hold, and its gap of 300 exceeds the 255 of one skip, so both must be split.
const Case CASES[] = {
    {"one pixel", {"5"}, 0, 0},
    {"full rows", {"123456789", "999999999", "abcdefghi"}, 4, 1},
    {"empty rows inside", {"1...2", ".....", ".....", "3...4"}, 2, 3},
    {"runs of 255", {"#####..###", "#.#.#.#.#.", "##########"}, 9, 2},
    {"hot spot outside the picture", {"..77..", ".7..7."}, -3, 8},
    {"nothing visible", {"....", "...."}, 1, 1},
    {"long runs and gaps", {std::string(130, '3') + std::string(300, '.') + "12"}, 0, 0},
};

// Borrows the canvas's pixels, so c must outlive the encoding. The width is given twice, the
// second time as the pitch.
ShapePicture pictureOf(const Canvas& c, const Case& k)
{
    return ShapePicture{c.pixels.data(), c.width, c.height, c.width, T, k.hotX, k.hotY};
}

TEST(ShapeEncoderTool, TablesOfPicturesRoundTrip)
{
    for (bool frameHeaders : {false, true})
    {
        ShapeTableWriter writer(frameHeaders);
        std::vector<const Case*> order;
        for (const Case& k : CASES)
        {
            Canvas source(int(k.rows[0].size()), int(k.rows.size()), T);
            source.paint(k.rows, 0, 0, T);
            const ShapePicture p = pictureOf(source, k);
            FrameHeader f = pictureFrameHeader(p);
            // The count is read before the add, so tileW tags shape n with n; reading it back
            // shows that headers and shapes stay paired.
            f.tileW = float(writer.count());
            EXPECT_EQ(writer.add(encodeShape(p), f), int(order.size()));
            order.push_back(&k);
        }
        const std::vector<uint8_t> table = writer.bytes();
        ASSERT_TRUE(validateShapeTable(table.data(), table.size(), frameHeaders, "written"));
        ASSERT_EQ(shapeTableCount(table.data()), int(order.size()));
        for (size_t n = 0; n < order.size(); ++n)
        {
            const Case& k = *order[n];
            const int w = int(k.rows[0].size()), h = int(k.rows.size());
            Canvas drawn(w, h, T);
            // Drawing with the hot spot where the picture had it restores the picture.
            const int result = rasterDrawShape(&drawn.pane, table.data(), int(n), k.hotX, k.hotY);
            Canvas want(w, h, T);
            want.paint(k.rows, 0, 0, T);
            EXPECT_EQ(drawn.rows(), want.rows()) << k.name;
            // The std::string makes this compare text; two char pointers would compare addresses.
            EXPECT_EQ(result, std::string(k.name) == "nothing visible" ? RASTER_EMPTY_SHAPE : RASTER_DONE)
                << k.name;
            if (frameHeaders)
            {
                const FrameHeader f = readFrameHeader(table.data(), int(n));
                EXPECT_EQ(f.w, w) << k.name;
                EXPECT_EQ(f.h, h) << k.name;
                EXPECT_EQ(f.hx, k.hotX) << k.name;
                EXPECT_EQ(f.hy, k.hotY) << k.name;
                EXPECT_EQ(f.tileW, float(n)) << k.name;
            }
        }
    }
}

TEST(ShapeEncoderTool, EncodesAWindowOfAWiderPicture)
{
    Canvas source(10, 3, T);
    source.paint({"1234567890", "abcdefghij", "..zz..zz.."}, 0, 0, T);
    // The left 4 columns of rows 1 and 2, read with the picture's pitch of 10.
    const ShapePicture p{source.pixels.data() + 10, 4, 2, 10, T, 0, 0};
    ShapeTableWriter writer(false);
    writer.add(encodeShape(p));
    const std::vector<uint8_t> table = writer.bytes();
    Canvas drawn(4, 2, T);
    rasterDrawShape(&drawn.pane, table.data(), 0, 0, 0);
    EXPECT_EQ(drawn.rows(), (std::vector<std::string>{"abcd", "..zz"}));
    // Width 11 at pitch 10 would make neighbouring rows share a pixel; the refusal comes back as
    // an empty vector.
    EXPECT_TRUE(encodeShape(ShapePicture{source.pixels.data(), 11, 3, 10, T, 0, 0}).empty())
        << "a pitch shorter than the width is refused";
}

} // namespace
