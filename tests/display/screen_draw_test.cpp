/// @file The screen primitives and the drawing target: clipped fills, stipples,
/// pixels, outlines and copies; nested locks; the redirection into testBuffer.
#include "display/RasterTarget.h"
#include "display/VFXDraw.h"
#include "screen_fixture.h"

namespace
{

// Checks the drawing primitives by reading pixels back from the locked 8-bit surface. SetUp takes
// one lock and clears the screen, so a test starts at lock depth 1 with the clip on the full
// screen. px() and count() read through screenBits, so they need the lock and see whatever target
// is current. Counting a colour over the whole screen also finds pixels drawn outside the expected
// area.
class ScreenDraw : public ScreenFixture
{
protected:
    void SetUp() override
    {
        openScreen(false);
        ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
        lockDrawSurface();
        fillRectAll(0);
    }
    void TearDown() override
    {
        // A test may stop early with locks still held; they are released before the base closes
        // the screen.
        while (drawSurfaceLockDepth() > 0)
            unlockDrawSurface();
        ScreenFixture::TearDown();
    }
    static void fillRectAll(int colour)
    {
        // The fill obeys the clip, so the clip is opened first; it stays open, and callers set
        // their own afterwards.
        setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, colour);
    }
    static uint8_t px(int x, int y) { return screenBits[size_t(y) * screenPitch + x]; }
    /// The pixels of colour inside the screen, and their bounding box.
    static long count(int colour, ScreenRect* box = nullptr)
    {
        long n = 0;
        // Starts inside out, so the first pixel found sets all four edges; with no pixel found it
        // stays that way.
        ScreenRect b{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0};
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (px(x, y) == colour)
                {
                    ++n;
                    b = ScreenRect{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                                   std::max(b.bottom, y + 1)};
                }
        if (box)
            *box = b;
        return n;
    }
};

TEST_F(ScreenDraw, FillsAndPixelsStayInsideTheClip)
{
    struct Case
    {
        ScreenRect clip;
        ScreenRect fill;
        ScreenRect expected; ///< empty: nothing drawn
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, {10, 20, 30, 25}, {10, 20, 30, 25}},
        {{0, 0, 640, 480}, {30, 20, 10, 25}, {}}, // right <= left
        {{0, 0, 640, 480}, {10, 25, 30, 25}, {}}, // bottom <= top
        {{100, 100, 200, 150}, {0, 0, 640, 480}, {100, 100, 200, 150}},
        {{100, 100, 200, 150}, {300, 0, 400, 50}, {}},
        {{-50, -50, 900, 900}, {-10, 470, 5, 500}, {0, 470, 5, 480}}, // a clip beyond the screen
    };
    for (const Case& c : cases)
    {
        fillRectAll(0);
        setClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        fillRect(c.fill.left, c.fill.top, c.fill.right, c.fill.bottom, 5);
        ScreenRect box;
        const long n = count(5, &box);
        const long want = long(c.expected.right - c.expected.left) * (c.expected.bottom - c.expected.top);
        EXPECT_EQ(n, want) << c.fill.left << "," << c.fill.top;
        if (want)
        {
            EXPECT_EQ(box.left, c.expected.left);
            EXPECT_EQ(box.bottom, c.expected.bottom);
        }
    }

    fillRectAll(0);
    setClipRect(10, 10, 20, 20);
    fillRectStippled(0, 0, 640, 480, 6);
    EXPECT_EQ(count(6), 50);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            EXPECT_EQ(px(x, y) == 6, (x + y) % 2 == 1) << x << "," << y;
    // Column 9 is left of the clip and row 20 is its exclusive bottom edge, so only the third
    // pixel is drawn.
    setPixel(9, 15, 7);
    setPixel(15, 20, 7);
    setPixel(15, 19, 7);
    EXPECT_EQ(count(7), 1);
}

TEST_F(ScreenDraw, OutlinesHaveExclusiveRightAndBottomEdges)
{
    drawRectOutline(10, 10, 20, 15, 8);
    // Ten pixels in each of the top and bottom rows and three in each side between them, so the
    // corners count once.
    EXPECT_EQ(count(8), 2 * 10 + 2 * 3);
    for (auto [x, y] : {std::pair{10, 10}, {19, 10}, {10, 14}, {19, 14}})
        EXPECT_EQ(px(x, y), 8);
    EXPECT_EQ(px(20, 10), 0);
    EXPECT_EQ(px(10, 15), 0);

    // The screen versions ignore the clip and put it back.
    setClipRect(0, 0, 5, 5);
    drawScreenLine(100, 100, 109, 100, 9);
    drawScreenRectOutline(200, 200, 210, 210, 9);
    // The line includes its end point, 100 to 109, while the 10 x 10 outline has 2 * 10 + 2 * 8
    // pixels.
    EXPECT_EQ(count(9), 10 + 36);
    EXPECT_EQ(clipRect.right, 5);
    EXPECT_EQ(drawSurfaceLockDepth(), 1);
}

TEST_F(ScreenDraw, MemoryPicturesAreCopiedWithinTheClip)
{
    std::vector<uint8_t> pic(20 * 10);
    for (size_t i = 0; i < pic.size(); ++i)
        pic[i] = (i % 3 == 0) ? 255 : uint8_t(i % 50 + 1);
    setClipRect(105, 0, 640, 480);
    screenBltFromBuffer(100, 50, pic.data(), 20, 2, 1, 12, 6); // 10 x 5 from (2, 1)
    EXPECT_EQ(px(104, 50), 0) << "left of the clip";
    // The clip hides the first five columns, so column 105 shows source column 2 + 5 of row 1.
    // That byte, index 27, is 255, and the plain copy writes it like any other value.
    EXPECT_EQ(px(105, 50), pic[1 * 20 + 2 + 5]);
    EXPECT_EQ(px(109, 54), pic[5 * 20 + 2 + 9]);
    EXPECT_EQ(px(110, 50), 0);
    EXPECT_EQ(px(105, 55), 0);

    fillRectAll(77);
    screenBltFromBufferWithClear(0, 0, pic.data(), 20, 0, 0, 20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // 255 is see-through in this copy and leaves the 77 below; the picture's other values
            // end at 50.
            const uint8_t s = pic[size_t(y) * 20 + x];
            EXPECT_EQ(px(x, y), s == 255 ? 77 : s);
        }
    // A source rectangle that starts before the picture takes only what is in it.
    fillRectAll(0);
    // The pointer is at byte 105, so there are bytes before it, but source rows and columns below
    // 0 are still cut; the picture's corner lands at 300 + 5.
    screenBltFromBuffer(300, 300, pic.data() + 20 * 5 + 5, 20, -5, -5, 5, 5);
    EXPECT_EQ(px(305, 305), pic[20 * 5 + 5]);
    EXPECT_EQ(px(304, 305), 0);
}

TEST_F(ScreenDraw, LocksNestAndPublishTheTarget)
{
    unlockDrawSurface();
    EXPECT_EQ(screenBits, nullptr);
    EXPECT_EQ(theRasterWindow.bits, nullptr);
    lockDrawSurface();
    lockDrawSurface();
    EXPECT_EQ(screenBits, dibSurf->pixels());
    EXPECT_EQ(theRasterWindow.bits, dibSurf->pixels());
    // The raster window and pane hold inclusive last coordinates, while clipRect's right and
    // bottom are exclusive: 40 becomes y1 = 39.
    EXPECT_EQ(theRasterWindow.xMax, SCREEN_WIDTH - 1);
    EXPECT_EQ(theRasterWindow.yMax, SCREEN_HEIGHT - 1);
    unlockDrawSurface();
    EXPECT_EQ(screenBits, dibSurf->pixels()) << "still locked once";
    setClipRect(10, 20, 30, 40);
    EXPECT_EQ(theRasterPane.x0, 10);
    EXPECT_EQ(theRasterPane.y1, 39);
    {
        // The new clip is cut with the old one, giving (10, 30)-(30, 40); leaving the block puts
        // the old clip back.
        ClipSaver inner(ScreenRect{0, 30, 100, 100}, true);
        EXPECT_EQ(clipRect.top, 30);
        EXPECT_EQ(clipRect.right, 30);
    }
    EXPECT_EQ(clipRect.top, 20);
}

TEST_F(ScreenDraw, DrawingCanBeRedirectedIntoTheTestBuffer)
{
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    const int flags = screenModeFlags;
    DrawTargetSave save;
    save.redirectToTestBuffer();
    EXPECT_EQ(screenModeFlags, 0);
    EXPECT_EQ(screenBits, testBuffer);
    EXPECT_EQ(testBuffer[0], 255);
    fillRect(-10, -10, 300, 5, 3); // goes into the test buffer, clipped to it
    drawLine(0, 10, 250, 10, 4);
    // count() reads through screenBits, so the screen must be the target again before it is used
    // below.
    save.restore();
    // The buffer has rows of 200 bytes: 199 is the last column of row 0, and 200 * 5 starts row 5,
    // just under the fill.
    EXPECT_EQ(testBuffer[199], 3);
    EXPECT_EQ(testBuffer[200 * 10 + 199], 4);
    EXPECT_EQ(testBuffer[200 * 5], 255);
    EXPECT_EQ(screenModeFlags, flags);
    EXPECT_EQ(screenBits, dibSurf->pixels());
    EXPECT_EQ(clipRect.right, SCREEN_WIDTH);
    EXPECT_EQ(count(3) + count(4), 0) << "the screen is untouched";
}

} // namespace
