/// @file shapeToBuffer: frame size and hot spot from the frame header at the zoom, the
/// owner's colours, override drawing with the base frame and extra drawing, fallbacks.
#include "display/RasterTarget.h"
#include "display/ShapeToBuffer.h"
#include "display/VFXDraw.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Draws squids into buffers of their own and checks size, hot spot and pixels, first from
// hand-made SquidPicture descriptions and then through shapeToBuffer, which gets the description
// from a hook. The pictures come from BLOCK, whose two frames share no colour, so the pixels tell
// which frame was drawn. Hooks, type table and squid table are global, so the tests that change
// them put them back before they end.
FrameHeader frame(int w, int h, int hx, int hy)
{
    FrameHeader f;
    f.w = int16_t(w);
    f.h = int16_t(h);
    f.hx = int16_t(hx);
    f.hy = int16_t(hy);
    return f;
}

/// Two frames of a 4 x 3 picture with the hot spot (1, 2).
const std::vector<uint8_t> BLOCK = masterBlock({
    {frame(4, 3, 1, 2), shapeFromPicture({"1234", "5..6", "7788"}, 1, 2)},
    {frame(4, 3, 1, 2), shapeFromPicture({"9999", "9..9", "9999"}, 1, 2)},
});

struct Picture
{
    std::vector<uint8_t> pixels;
    int w = 0, h = 0, hx = 0, hy = 0;
};

// The block comes from the C allocator and belongs to the caller, so it is copied and released
// with std::free. Zoom is fixed point: 0x10000 is actual size, 0x20000 double.
Picture draw(int sid, const SquidPicture& p, int32_t zoom = 0x10000)
{
    Picture out;
    uint8_t* block = drawSquidPicture(sid, p, zoom, &out.w, &out.h, &out.hx, &out.hy);
    out.pixels.assign(block, block + out.w * out.h);
    std::free(block);
    return out;
}

// Borrows BLOCK, which lives as long as the program. The frame number is not checked, so tests can
// pass one outside 0 and 1.
SquidPicture squid(int frameNumber)
{
    SquidPicture p;
    p.shapes = BLOCK.data();
    p.frame = frameNumber;
    p.numFrames = 2;
    return p;
}

// Dots become 255, the colour the buffer is filled with before the drawing.
std::vector<uint8_t> picture(const std::vector<std::string>& rows)
{
    std::vector<uint8_t> out;
    for (const std::string& r : rows)
        for (char c : r)
            out.push_back(pictureColour(c, 255));
    return out;
}

TEST(ShapeToBuffer, FrameDrawnOn255WithTheFrameHeadersSizeAndHotSpot)
{
    SquidPicture p = squid(0);
    p.shapeOffsetX = 3;
    p.shapeOffsetY = -1;
    const Picture out = draw(7, p);
    EXPECT_EQ(out.w, 4);
    EXPECT_EQ(out.h, 3);
    EXPECT_EQ(out.hx, 1 + 3) << "moved by the type's shape offset";
    EXPECT_EQ(out.hy, 2 - 1);
    EXPECT_EQ(out.pixels, picture({"1234", "5..6", "7788"}));
}

TEST(ShapeToBuffer, OwnerColoursAndZoom)
{
    // Maps each colour to itself except 7, which becomes 20, the colour written as k. Only the two
    // 7s in the bottom row may change.
    std::vector<uint8_t> row(256);
    for (int i = 0; i < 256; ++i)
        row[size_t(i)] = uint8_t(i == 7 ? 20 : i);
    SquidPicture p = squid(0);
    p.colourRow = row.data();
    EXPECT_EQ(draw(7, p).pixels, picture({"1234", "5..6", "kk88"}));

    const Picture doubled = draw(7, p, 0x20000);
    EXPECT_EQ(doubled.w, 8);
    EXPECT_EQ(doubled.h, 6);
    EXPECT_EQ(doubled.hx, 2);
    EXPECT_EQ(doubled.hy, 4);
    EXPECT_EQ(doubled.pixels[0], 1);
    // At zoom 2 the picture's row 2 starts at row 4 of a buffer 8 wide, and its first pixel is a
    // 7.
    EXPECT_EQ(doubled.pixels[size_t(4 * 8)], 20) << "the owner's colours at zoom 2 too";
}

int extraCalls = 0;
int extraX = -1, extraY = -1;
// Records its arguments in globals and draws a single pixel, so the test sees both where it was
// called for and which buffer it reached.
void drawMark(int sid, int x, int y)
{
    ++extraCalls;
    extraX = x;
    extraY = y;
    drawLine(x, y, x, y, 42); // the extra drawing lands in the same buffer
}

TEST(ShapeToBuffer, OverrideDrawUsesTheBaseFrameThenTheExtraDrawing)
{
    SquidPicture p = squid(0);
    p.overrideDraw = true;
    p.baseFrame = 1;
    p.drawExtra = drawMark;
    extraCalls = 0;
    Picture out = draw(7, p);
    EXPECT_EQ(extraCalls, 1);
    EXPECT_EQ(extraX, 1);
    EXPECT_EQ(extraY, 2);
    std::vector<uint8_t> expected = picture({"9999", "9..9", "9999"});
    // The mark belongs on the hot spot (1, 2), which in a buffer 4 wide is index 9. Frame 0 is
    // asked for, so the 9s around it can only come from base frame 1.
    expected[2 * 4 + 1] = 42;
    EXPECT_EQ(out.pixels, expected);

    p.baseFrame = -1;
    out = draw(7, p);
    EXPECT_EQ(extraCalls, 2);
    EXPECT_EQ(out.pixels[0], 255) << "no frame, only the extra drawing";
    EXPECT_EQ(out.pixels[2 * 4 + 1], 42);
}

// Stands in for the world's squids: false means there is no such squid, which is what leads to the
// placeholder.
bool describe(int sid, SquidPicture& out)
{
    if (sid != 7)
        return false;
    out = squid(1);
    return true;
}

TEST(ShapeToBuffer, SquidsThatCannotBeDrawnGetAnEmptyPlaceholder)
{
    // A copy, since theRasterPane is the global the drawing redirects and has to restore.
    const RasterPane pane = theRasterPane;
    shapeToBufferHooks.describeSquid = describe;
    int w, h, hx, hy;
    for (int sid : {0, 99})
    {
        uint8_t* block = shapeToBuffer(sid, &w, &h, &hx, &hy);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 8);
        EXPECT_EQ(hx, 4);
        EXPECT_EQ(hy, 4);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(block[i], 255);
        std::free(block);
    }
    uint8_t* block = shapeToBuffer(7, &w, &h, &hx, &hy);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(block[0], 9);
    std::free(block);
    // The world test below relies on this default hook to find its squid.
    shapeToBufferHooks.describeSquid = describeWorldSquid;

    // With two frames, 2 and -1 are just outside the range; the default SquidPicture has no frame
    // set up for it at all. Passed directly to draw, they bypass the hook.
    for (SquidPicture p : {squid(2), squid(-1), SquidPicture{}})
    {
        const Picture out = draw(7, p);
        EXPECT_EQ(out.w, 8) << "frame " << p.frame;
    }
    EXPECT_EQ(theRasterPane.window, pane.window) << "the drawing target is put back";
    EXPECT_EQ(theRasterPane.x1, pane.x1);
}

} // namespace

#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/RiftTypeTable.h"
#include "world/squidTable.h"

namespace
{

// The row is built once and kept static, because the caller goes on reading through the pointer
// after the return. Null means no recolouring.
const uint8_t* ownerThreeColours(int typeNum, int owner)
{
    static std::vector<uint8_t> row = [] {
        std::vector<uint8_t> r(256);
        for (int i = 0; i < 256; ++i)
            r[size_t(i)] = uint8_t(i == 9 ? 4 : i);
        return r;
    }();
    return owner == 3 && typeNum == dudeType ? row.data() : nullptr;
}

TEST(ShapeToBuffer, WorldSquidsComeFromTheSquidTable)
{
    resetTypeTable();
    RiftType* type = getType(dudeType);
    type->shapes = BLOCK.data();
    type->numFrames = 2;
    type->hotFootX = 2;
    type->baseFrame = 0;
    initSquids(NUM_SQUIDS);
    MainSquid* squid = getMainSquid(createSquid(dudeType, allocCLIENT)->getSid());
    ASSERT_NE(squid, nullptr);
    squid->frame = 1;
    squid->owner = 3;
    shapeToBufferHooks.ownerColours = ownerThreeColours;

    int w, h, hx, hy;
    uint8_t* block = shapeToBuffer(squid->getSid(), &w, &h, &hx, &hy);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(hx, 1 + 2) << "moved by hotFootX";
    EXPECT_EQ(std::vector<uint8_t>(block, block + 12), picture({"4444", "4..4", "4444"}));
    std::free(block);

    // Frame 0 contains no 9, so the owner's colours, still in force, leave it unchanged.
    squid->stateFlags |= sfOVDRAW; // the type's base frame, 0, stands in
    block = shapeToBuffer(squid->getSid(), &w, &h, &hx, &hy);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 12), picture({"1234", "5..6", "7788"}));
    std::free(block);

    block = shapeToBuffer(0, &w, &h, &hx, &hy);
    EXPECT_EQ(w, 8) << "sid 0 is no squid";
    std::free(block);
    shapeToBufferHooks.ownerColours = nullptr;
    resetTypeTable();
    initSquids(0);
}

} // namespace
