/// @file Drawing wrappers in screen coordinates, the test-buffer hit test, and
/// compressToShape.
#include "core/mxassert.h"
#include "display/RasterTarget.h"
#include "display/VFXDraw.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

namespace
{

/// A 16 x 12 screen made current, with the clip (4, 3)..(11, 8) inclusive.
struct Screen : ::testing::Test
{
    Canvas screen{16, 12};
    // Both globals are copied as the fixture is constructed, before SetUp replaces them.
    RasterWindow savedWindow = theRasterWindow;
    RasterPane savedPane = theRasterPane;

    void SetUp() override
    {
        theRasterWindow = screen.window;
        // The pane must point at the global window, not at the canvas's own, and its corners are
        // inclusive.
        theRasterPane = RasterPane{&theRasterWindow, 4, 3, 11, 8};
    }
    void TearDown() override
    {
        // The canvas dies with the fixture, so the globals must stop referring to its pixels here.
        theRasterWindow = savedWindow;
        theRasterPane = savedPane;
    }
};

// The # is a pixel of colour 255. A plain draw writes it like any other colour, while the remapped
// draw leaves it out.
const std::vector<std::string> PICTURE = {"123", "4#5", "678"};

TEST_F(Screen, WrappersTakeScreenCoordinatesAndClipToThePane)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, 1, 1);
    // The hot spot is the centre pixel, so placing it at (4, 3) puts the top row and the left
    // column outside the pane. What remains is # and 5 above 7 and 8.
    drawShape(shape.data(), 0, 4, 3);   // crosses the pane's top-left corner
    drawShape(nullptr, 0, 8, 6);        // a null table draws nothing
    drawLine(0, 7, 15, 7, 9);           // clipped to columns 4..11
    // The silhouette turns what lies under it into 3, its 255 pixel is a hole, and it
    // stops at the pane's right edge.
    drawShapeRemapped(shape.data(), 0, 10, 7, std::vector<uint8_t>(256, 3).data());
    const std::vector<std::string> expected = {
        "................",
        "................",
        "................",
        "....#5..........",
        "....78..........",
        "................",
        ".........333....",
        "....99999393....",
        ".........333....",
        "................",
        "................",
        "................",
    };
    EXPECT_EQ(screen.rows(), expected);
}

TEST_F(Screen, TranslatedAndScaledWrappers)
{
    const std::vector<uint8_t> shape = shapeFromPicture(PICTURE, 1, 1);
    std::vector<uint8_t> table(256);
    // An identity table except that 1 becomes 7, so a translated pixel can be told from a plain
    // one.
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i == 1 ? 7 : i);
    setTranslationTable(table.data());
    drawShapeTranslated(shape.data(), 0, 6, 5);
    // With the hot spot (1, 1) at (6, 5), the picture's corner 1 lands on (5, 4) and turns into 7.
    EXPECT_EQ(screen.at(5, 4), 7);
    EXPECT_EQ(screen.at(6, 5), 255) << "opaque in the translated draw";
    // Angles are in tenths of a degree and 0x10000 is scale 1. Half a turn moves the corner 1 from
    // one pixel up and left of the hot spot to one pixel down and right, at (11, 6).
    drawShapeScaledTranslated(shape.data(), 0, 10, 5, 1800, 0x10000, 0x10000);
    EXPECT_EQ(screen.at(11, 6), 7) << "turned half round, translated";
    // Drawn over the same place, the plain version must replace the 7 with 1, which shows that it
    // ignores the table.
    drawShapeScaled(shape.data(), 0, 10, 5, 1800, 0x10000, 0x10000);
    EXPECT_EQ(screen.at(11, 6), 1);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i);
    // The translation table is global and TearDown does not restore it, so the identity is set
    // again for later tests.
    setTranslationTable(table.data());
}

TEST_F(Screen, EllipseUsesRadiusAndRadiusMinusOne)
{
    drawEllipse(8, 6, 3, 1);
    const std::vector<std::string> rows = screen.rows();
    // The cut starts at column 4, so the two pixels are at x = 5 and x = 11, three either side of
    // the centre.
    EXPECT_EQ(rows[6].substr(4, 8), ".1.....1") << "half-axis 3 across";
    EXPECT_EQ(rows[4][8], '1') << "half-axis 2 up";
    EXPECT_EQ(rows[8][8], '1');
    EXPECT_EQ(rows[3][8], '.');
    drawEllipse(8, 6, 0, 1);
    EXPECT_EQ(screen.rows(), rows) << "radius 0 gives a negative half-axis: nothing";
}

TEST_F(Screen, ScaledDrawOfAShapeLargerThanTheWorkBuffers)
{
    // 300 x 150 = 45000 bytes: more than testBuffer holds.
    std::vector<std::string> big(150, std::string(300, '2'));
    big[0][0] = '5';
    const std::vector<uint8_t> shape = shapeFromPicture(big, 0, 0);
    // The whole canvas is opened up so that its far corner can be checked.
    theRasterPane = RasterPane{&theRasterWindow, 0, 0, 15, 11};
    // 0x8000 is half scale: the shape becomes 150 x 75 and still covers the 16 x 12 canvas.
    drawShapeScaled(shape.data(), 0, 0, 0, 0, 0x8000, 0x8000);
    EXPECT_EQ(screen.at(0, 0), 5);
    EXPECT_EQ(screen.at(15, 11), 2);
}

TEST_F(Screen, ScaledDrawWhileDrawingIntoTestBufferItself)
{
    const std::vector<uint8_t> shape = shapeFromPicture({"1234", "5678"}, 0, 0);
    // The window takes the last column and row, not the width and height.
    RasterWindow onTest{testBuffer, TEST_BUFFER_WIDTH - 1, TEST_BUFFER_HEIGHT - 1, 1, 1};
    // A known fill makes stray writes to the target visible at its corner below.
    std::fill(testBuffer, testBuffer + TEST_BUFFER_SIZE, 200);
    theRasterPane = RasterPane{&onTest, 0, 0, 199, 199};
    drawShapeScaled(shape.data(), 0, 100, 100, 0, 0x20000, 0x20000);
    EXPECT_EQ(testBuffer[100 * 200 + 100], 1);
    // At double scale, source column 3 starts at 100 + 3 * 2 = 106, and source row 1 starts at
    // 102.
    EXPECT_EQ(testBuffer[100 * 200 + 106], 4);
    EXPECT_EQ(testBuffer[102 * 200 + 100], 5);
    EXPECT_EQ(testBuffer[0], 200) << "the work was not done inside the target";
}

TEST(TestBuffer, HotSpotIsClampedAndTheHitTestFollowsIt)
{
    const std::vector<uint8_t> shape = shapeFromPicture({"12", "34"}, 0, 0);
    // The hot spot (250, -10) is pulled to the nearest buffer pixel, (199, 0). The 1 and the 3 fit
    // into the last column; the 2 and the 4 would need column 200 and are cut.
    const uint8_t* bits = drawShapeToTestBuffer(shape.data(), 0, 250, -10, 0, 0x10000, 0x10000);
    EXPECT_EQ(bits, testBuffer);
    EXPECT_EQ(bits[0 * 200 + 199], 1) << "drawn at (199, 0)";
    EXPECT_EQ(bits[1 * 200 + 199], 3);
    EXPECT_EQ(bits[0 * 200 + 198], 255);

    struct Case
    {
        // The tested point, then the shape's hot spot. Clamping the hot spot moves the point by
        // the same amount: for (250, -9) with the shape at (250, -10) the shift is (-51, 10),
        // giving (199, 1), where the 3 lies.
        int px, py, x, y;
        bool hit;
    } cases[] = {
        {250, -10, 250, -10, true},  // the hot spot itself, after the shift
        {250, -9, 250, -10, true},
        {251, -10, 250, -10, false}, // right of the clamped hot spot: outside the buffer
        {-5, -5, -5, -5, true},
        {-6, -5, -5, -5, false},     // left of the buffer after the shift
        {40, 40, 40, 40, true},
        {41, 41, 40, 40, true},
        {42, 41, 40, 40, false},     // beside the shape
        {40, 39, 40, 40, false},
        {100000, 5, 100000, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shapeHitTest(c.px, c.py, shape.data(), 0, c.x, c.y, 0, 0x10000, 0x10000), c.hit)
            << c.px << "," << c.py << " shape at " << c.x << "," << c.y;
    EXPECT_FALSE(shapeHitTest(0, 0, nullptr, 0, 0, 0, 0, 0x10000, 0x10000));
}

TEST(TestBuffer, HitTestTreats255AsTransparentWhateverTheScanColour)
{
    // Scanned with transparent colour 103, so its 255 pixel is an ordinary colour.
    Canvas source(3, 1, 103);
    source.at(0, 0) = 1;
    source.at(1, 0) = 255;
    // The first call has no destination and only yields the size; the second writes into a buffer
    // of that size.
    const int size = rasterScanShape(&source.pane, 103, 0, 0, nullptr, 0);
    std::vector<uint8_t> shape(static_cast<size_t>(size));
    rasterScanShape(&source.pane, 103, 0, 0, shape.data(), shape.size());
    EXPECT_TRUE(shapeHitTest(10, 10, shape.data(), 0, 10, 10, 0, 0x10000, 0x10000));
    EXPECT_FALSE(shapeHitTest(11, 10, shape.data(), 0, 10, 10, 0, 0x10000, 0x10000));
    EXPECT_FALSE(shapeHitTest(12, 10, shape.data(), 0, 10, 10, 0, 0x10000, 0x10000));
    // Turned by 90 degrees the 255 pixel lies below the hot spot, still transparent.
    EXPECT_TRUE(shapeHitTest(10, 10, shape.data(), 0, 10, 10, 900, 0x10000, 0x10000));
    EXPECT_FALSE(shapeHitTest(10, 11, shape.data(), 0, 10, 10, 900, 0x10000, 0x10000));
}

TEST(CompressToShape, WithAndWithoutTheTableHead)
{
    const uint8_t pixels[] = {
        0, 0, 0, 0, //
        0, 6, 7, 0, //
        0, 0, 8, 0, //
    };
    int size = 0;
    const uint8_t* table = compressToShape(pixels, 4, 3, 1, 1, 3, 2, 1, 1, 0, &size, false);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(size, 40 + 4 + 5);
    // Copied before the next call, so that the comparison does not depend on the returned memory
    // staying unchanged.
    const std::vector<uint8_t> copy(table, table + size);
    Canvas c(4, 3, 0);
    rasterDrawShape(&c.pane, copy.data(), 0, 2, 2);
    EXPECT_EQ(c.rows(), (std::vector<std::string>{"....", ".67.", "..8."}));

    int bare = 0;
    const uint8_t* shape = compressToShape(pixels, 4, 3, 1, 1, 3, 2, 1, 1, 0, &bare, true);
    ASSERT_NE(shape, nullptr);
    // The bare form is the same shape without the 16 bytes of table head: 49 - 16 = 33 bytes.
    EXPECT_EQ(bare, size - 16);
    EXPECT_EQ(std::vector<uint8_t>(shape, shape + bare),
              std::vector<uint8_t>(copy.begin() + 16, copy.end()));
}

TEST(CompressToShape, RefusesAShapeThatDoesNotFitTheBuffer)
{
    // The values run from 1 to 251, so no pixel has the transparent colour 0, and neighbours
    // differ (1, 139, 26), so there are no runs to shorten.
    std::vector<uint8_t> noise(100 * 100);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(1 + (i * 7919) % 251);
    const int reports = assertReportCount;
    // Starts at a non-zero value so that the check below shows the failed call cleared it.
    int size = 5;
    EXPECT_EQ(compressToShape(noise.data(), 100, 100, 0, 0, 100, 100, 0, 0, 0, &size, false),
              nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(assertReportCount, reports + 1);
    EXPECT_EQ(compressToShape(nullptr, 10, 10, 0, 0, 5, 5, 0, 0, 0, &size, false), nullptr);
}

} // namespace
