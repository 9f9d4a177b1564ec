/// @file Drawing wrappers over the raster primitives, the hit test and shape compression.
#include "display/VFXDraw.h"

#include "core/mxassert.h"
#include "display/Raster.h"
#include "display/RasterTarget.h"
#include "display/ShapeTable.h"

#include <cstring>
#include <vector>

// Takes draws in screen coordinates, moves them to the origin of theRasterPane and passes them to
// the raster primitives. Scaled or rotated draws also borrow a work buffer, which must not be the
// picture being drawn into. The hit test draws the shape into testBuffer and looks at one pixel,
// and compressToShape scans a picture into a table in tempShapeBuffer. These buffers are shared
// and overwritten, so a returned pointer holds its result only until the next call that uses the
// same buffer.
uint8_t testBuffer[TEST_BUFFER_SIZE];

namespace
{

// Serves draws whose target is testBuffer, which therefore cannot be their work space.
uint8_t scaleWorkBuffer[SCALE_WORK_BUFFER_SIZE];
uint8_t tempShapeBuffer[TEMP_BUFFER_SIZE];
/// Work space for boxes that the fixed buffers cannot hold, or while drawing goes into
/// testBuffer itself.
std::vector<uint8_t> largeWork;

// Window and pane hold the last column and row, not the size, hence the - 1.
RasterWindow testWindow{testBuffer, TEST_BUFFER_WIDTH - 1, TEST_BUFFER_HEIGHT - 1, 1, 1};
const RasterPane testPane{&testWindow, 0, 0, TEST_BUFFER_WIDTH - 1, TEST_BUFFER_HEIGHT - 1};

/// Largest work space a transformed draw may take from the heap.
constexpr size_t MAX_LARGE_WORK = size_t(64) << 20;

// Answers 0 for a missing, empty or oversized shape. Each side is limited to 2^26 before
// multiplying, so the product is at most 2^52 and cannot overflow 64 bits.
size_t boxBytes(const void* table, int n)
{
    const uint8_t* shape = shapeAt(table, n);
    if (!shape)
        return 0;
    const ShapeHeader h = readShapeHeader(shape);
    if (h.isEmpty() || h.width() > int64_t(MAX_LARGE_WORK) || h.height() > int64_t(MAX_LARGE_WORK))
        return 0;
    return size_t(h.width()) * size_t(h.height());
}

/// A work buffer for a transformed draw of shape n onto target: the preferred one when
/// the box fits and the target is not that buffer itself, else the heap space.
uint8_t* workFor(const void* table, int n, const uint8_t* target, uint8_t* preferred,
                 size_t preferredSize, size_t& workSize)
{
    const size_t need = boxBytes(table, n);
    // A box above the heap limit also gets the preferred buffer, along with that buffer's real
    // size, so a huge header cannot force a huge allocation.
    if ((need <= preferredSize && target != preferred) || need > MAX_LARGE_WORK)
    {
        workSize = preferredSize;
        return preferred;
    }
    // The heap space only grows and is reused by later draws. Growing may move it, so a pointer
    // from an earlier call must not be kept.
    if (largeWork.size() < need)
        largeWork.resize(need);
    workSize = largeWork.size();
    return largeWork.data();
}

// Changes x and y in place and returns a copy of the pane: with x0 at 10, a screen x of 25 becomes
// 15.
RasterPane paneFromScreen(int& x, int& y)
{
    x -= theRasterPane.x0;
    y -= theRasterPane.y0;
    return theRasterPane;
}

/// The work buffer of a transformed draw onto the screen: testBuffer when it can be.
uint8_t* screenWork(const void* table, int n, const RasterPane& pane, size_t& workSize)
{
    return workFor(table, n, pane.window ? pane.window->bits : nullptr, testBuffer,
                   TEST_BUFFER_SIZE, workSize);
}

void drawTransformed(const void* table, int n, int x, int y, int angle, int32_t xScale,
                     int32_t yScale, bool translate)
{
    if (!table)
        return;
    RasterPane pane = paneFromScreen(x, y);
    size_t workSize = 0;
    uint8_t* work = screenWork(table, n, pane, workSize);
    rasterTransformShape(&pane, table, n, x, y, work, workSize, angle, xScale, yScale, translate);
}

} // namespace

void drawShape(const void* table, int n, int x, int y)
{
    if (!table)
        return;
    RasterPane pane = paneFromScreen(x, y);
    rasterDrawShape(&pane, table, n, x, y);
}

void drawShapeTranslated(const void* table, int n, int x, int y)
{
    if (!table)
        return;
    RasterPane pane = paneFromScreen(x, y);
    rasterDrawShapeTranslated(&pane, table, n, x, y);
}

void setTranslationTable(const uint8_t* table)
{
    // Call this before drawShapeTranslated or drawShapeScaledTranslated, which take no table
    // themselves; drawShapeRemapped is given its own.
    rasterSetTranslation(table);
}

void drawShapeScaled(const void* table, int n, int x, int y, int angle, int32_t xScale,
                     int32_t yScale)
{
    drawTransformed(table, n, x, y, angle, xScale, yScale, false);
}

void drawShapeScaledTranslated(const void* table, int n, int x, int y, int angle, int32_t xScale,
                               int32_t yScale)
{
    drawTransformed(table, n, x, y, angle, xScale, yScale, true);
}

void drawShapeRemapped(const void* table, int n, int x, int y, const uint8_t* colourTable)
{
    if (!table)
        return;
    RasterPane pane = paneFromScreen(x, y);
    rasterRemapShape(&pane, table, n, x, y, colourTable);
}

void drawLine(int x0, int y0, int x1, int y1, int colour)
{
    RasterPane pane = paneFromScreen(x0, y0);
    // paneFromScreen has moved only the first end, so the second is moved here by the same origin.
    x1 -= pane.x0;
    y1 -= pane.y0;
    rasterLine(&pane, x0, y0, x1, y1, colour);
}

void drawEllipse(int x, int y, int radius, int colour)
{
    RasterPane pane = paneFromScreen(x, y);
    rasterEllipse(&pane, x, y, radius, radius - 1, colour);
}

uint8_t* drawShapeToTestBuffer(const void* table, int n, int x, int y, int angle, int32_t xScale,
                               int32_t yScale)
{
    // The hot spot is forced into the buffer; shapeHitTest repeats the same shift for its point.
    x = x < 0 ? 0 : (x >= TEST_BUFFER_WIDTH ? TEST_BUFFER_WIDTH - 1 : x);
    y = y < 0 ? 0 : (y >= TEST_BUFFER_HEIGHT ? TEST_BUFFER_HEIGHT - 1 : y);
    // The whole buffer is reset on each call, since pixels left from an earlier shape would count
    // as hits.
    std::memset(testBuffer, 255, sizeof testBuffer);
    if (!table)
        return testBuffer;
    // An upright draw at unit scale needs no work buffer and skips the transform.
    if (angle == 0 && xScale == RASTER_UNIT_SCALE && yScale == RASTER_UNIT_SCALE)
    {
        rasterDrawShape(&testPane, table, n, x, y);
    }
    else
    {
        size_t workSize = 0;
        uint8_t* work =
            workFor(table, n, testBuffer, scaleWorkBuffer, SCALE_WORK_BUFFER_SIZE, workSize);
        rasterTransformShape(&testPane, table, n, x, y, work, workSize, angle, xScale, yScale,
                             false);
    }
    return testBuffer;
}

bool shapeHitTest(int px, int py, const void* table, int n, int x, int y, int angle,
                  int32_t xScale, int32_t yScale)
{
    if (!table)
        return false;
    // The point moves with the hot spot when drawShapeToTestBuffer clamps it.
    int64_t tx = px, ty = py;
    // Keeps the distance between point and hot spot: x -5 and px -2 give hot spot 0 and tx 3. The
    // 64-bit values keep extreme coordinates from overflowing.
    if (x < 0)
        tx -= x;
    else if (x >= TEST_BUFFER_WIDTH)
        tx = tx - x + TEST_BUFFER_WIDTH - 1;
    if (y < 0)
        ty -= y;
    else if (y >= TEST_BUFFER_HEIGHT)
        ty = ty - y + TEST_BUFFER_HEIGHT - 1;
    const uint8_t* bits = drawShapeToTestBuffer(table, n, x, y, angle, xScale, yScale);
    // A point beyond the buffer is a miss, even where the shape itself would extend that far.
    if (tx < 0 || ty < 0 || tx >= TEST_BUFFER_WIDTH || ty >= TEST_BUFFER_HEIGHT)
        return false;
    // 255 is the background, so a shape pixel of that colour also counts as a miss.
    return bits[ty * TEST_BUFFER_WIDTH + tx] != 255;
}

const uint8_t* compressToShape(const uint8_t* bits, int width, int height, int left, int top,
                               int w, int h, int hotX, int hotY, int transparent, int* size,
                               bool withoutHead)
{
    // Set first, so that each failing return leaves a size of 0.
    if (size)
        *size = 0;
    if (!bits || width <= 0 || height <= 0)
        return nullptr;
    // The scanner only reads the picture.
    RasterWindow window{const_cast<uint8_t*>(bits), width - 1, height - 1, 1, 1};
    // Pane corners are inclusive: left 10 and w 4 cover columns 10 to 13.
    const RasterPane pane{&window, left, top, left + w - 1, top + h - 1};
    const int bytes = rasterScanShape(&pane, transparent, hotX, hotY, tempShapeBuffer,
                                      sizeof tempShapeBuffer);
    // A result that fills the buffer exactly is refused too.
    if (!MX_ASSERT_TEXT(0 < bytes && bytes < TEMP_BUFFER_SIZE, "0 < size && size < TEMP_BUFFER_SIZE"))
        return nullptr;
    // Without the head the pointer starts at the shape header, past marker, count and directory
    // entry: a table of 100 bytes is reported as 84. Either way it points into tempShapeBuffer,
    // which the caller must not free.
    if (withoutHead)
    {
        if (size)
            *size = bytes - SHAPE_TABLE_HEAD_SIZE;
        return tempShapeBuffer + SHAPE_TABLE_HEAD_SIZE;
    }
    if (size)
        *size = bytes;
    return tempShapeBuffer;
}
