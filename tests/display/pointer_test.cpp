/// @file The pointer: pictures from the data set with their colours, hot spots and
/// transparency; the software pointer's rectangle and drawing; exact visibility.
#include "core/BaseFile.h"
#include "display/Raster.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "picture_tools.h"
#include "platform/sdl_cursor.h"
#include "screen_fixture.h"

#include <array>
#include <cstring>
#include <sys/stat.h>

namespace
{

/// A picture of the test set: w x h indices, 254 where nothing is drawn.
struct TestPicture
{
    // The hot spot is the pixel of the picture that lies on the mouse position, counted from its
    // top left corner.
    int w = 0, h = 0, hotX = 0, hotY = 0;
    std::vector<uint8_t> bits;
};
constexpr uint8_t NONE = 254;

TestPicture arrow()
{
    TestPicture p{12, 20, 0, 0, std::vector<uint8_t>(12 * 20, NONE)};
    // Row y is min(y, 11) + 1 pixels wide, with 0 at both ends and 255 between. In row 5 pixels 0
    // and 5 are black and 1 to 4 white; row 19 is black throughout and closes the outline.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x <= std::min(y, 11); ++x)
            p.bits[size_t(y) * 12 + x] = (x == 0 || x == std::min(y, 11) || y == 19) ? 0 : 255;
    return p;
}

TestPicture cross()
{
    TestPicture p{32, 32, 16, 16, std::vector<uint8_t>(32 * 32, NONE)};
    for (int i = 0; i < 32; ++i)
    {
        p.bits[size_t(16) * 32 + i] = 103; // the colour the canvas was once filled with
        // Written after the row, so the crossing at (16, 16) is 7 and not 103. The cross covers 32
        // + 32 - 1 = 63 pixels.
        p.bits[size_t(i) * 32 + 16] = 7;
    }
    return p;
}

TestPicture oversized()
{
    // Larger than the 32 x 32 square of a pointer and filled to its edges, so that the cut shows.
    TestPicture p{40, 40, 5, 5, std::vector<uint8_t>(40 * 40, 9)};
    return p;
}

/// A shape table of 19 frames from the pictures (null: an empty frame).
std::vector<uint8_t> pointerTable(const std::array<const TestPicture*, 19>& pictures)
{
    // Eight bytes of version and count, then eight for each frame, of which only the first four
    // are filled, with the offset of the shape. The first shape thus starts at 8 + 8 * 19 = 160.
    std::vector<uint8_t> t(8 + 8 * 19, 0);
    std::memcpy(t.data(), "1.10", 4);
    shapePutI32(t.data() + 4, 19);
    // An empty frame is a single transparent pixel, so that its offset still leads to a real
    // shape.
    const uint8_t blank[1] = {NONE};
    for (int n = 0; n < 19; ++n)
    {
        const TestPicture* p = pictures[size_t(n)];
        int size = 0;
        const uint8_t* shape = p ? compressToShape(p->bits.data(), p->w, p->h, 0, 0, p->w, p->h, p->hotX, p->hotY,
                                                   NONE, &size, true)
                                 : compressToShape(blank, 1, 1, 0, 0, 1, 1, 0, 0, NONE, &size, true);
        // The offset is the size before the shape is appended, so it must be stored first. The
        // address is taken afresh each time because the insert below may move the vector.
        shapePutI32(t.data() + 8 + 8 * n, int32_t(t.size()));
        t.insert(t.end(), shape, shape + size);
    }
    return t;
}

class Pointer : public ScreenFixture
{
protected:
    TestPicture a = arrow(), c = cross(), big = oversized();

    void SetUp() override
    {
        setBasePath("");
        setSecondBasePath("");
        mkdir("d", 0755);
        // Frames not set here stay null and become empty ones; frame 10 is used below as such an
        // image.
        std::array<const TestPicture*, 19> pics{};
        pics[1] = &a;
        pics[2] = &c;
        pics[3] = &big;
        writeBytes("d/pointers.shp", pointerTable(pics));
    }

    /// Frame n of the pointer table drawn on a 64 x 64 canvas of 200 with its hot spot at (16, 16).
    static std::vector<uint8_t> drawn(int n)
    {
        // None of the pictures contains colour 200, so a pixel that still has it was not drawn.
        std::vector<uint8_t> canvas(64 * 64, 200);
        // The window is given by its last column and row, 63, and not by its size.
        RasterWindow w{canvas.data(), 63, 63, 1, 1};
        const RasterPane pane{&w, 0, 0, 63, 63};
        rasterDrawShape(&pane, pointerShapes(), n, 16, 16);
        return canvas;
    }
};

TEST_F(Pointer, PicturesKeepTheirColoursHotSpotsAndTransparency)
{
    openScreen(false);
    initPointerShapes();
    ASSERT_NE(pointerShapes(), nullptr);
    EXPECT_EQ(shapeTableCount(pointerShapes()), 19);
    for (const auto& [image, pic] : {std::pair{1, &a}, {2, &c}, {3, &big}})
    {
        SCOPED_TRACE(image);
        // Starts at a value no picture has, so a hot spot that is not filled in is noticed.
        int hx = -1, hy = -1;
        pointerHotSpot(image, hx, hy);
        EXPECT_EQ(hx, pic->hotX);
        EXPECT_EQ(hy, pic->hotY);
        const std::vector<uint8_t> canvas = drawn(image);
        long wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // The picture's pixel here, as far as its 32 x 32 square reaches.
                const int px = x - 16 + hx, py = y - 16 + hy;
                // Canvas pixel 16 shows the picture's hot spot column. For the oversized one, with
                // its hot spot at 5, column 0 lands on canvas 11 and column 31, the last one kept,
                // on 42.
                const bool in = px >= 0 && py >= 0 && px < std::min(pic->w, 32) && py < std::min(pic->h, 32);
                const uint8_t want = in && pic->bits[size_t(py) * pic->w + px] != NONE
                                         ? pic->bits[size_t(py) * pic->w + px]
                                         : 200;
                wrong += canvas[size_t(y) * 64 + x] != want;
            }
        EXPECT_EQ(wrong, 0) << "black at the corner, white, 103 and the clip to 32 x 32 all survive";
    }
    const std::vector<uint8_t> none = drawn(10);
    EXPECT_EQ(std::count(none.begin(), none.end(), 200), 64 * 64) << "an image the data set lacks is empty";

    // A file that is not a shape table gives empty pictures.
    writeBytes("d/pointers.shp", {'1', '.', '1', '0', 19, 0, 0, 0, 0xFF});
    // The file names a version and 19 frames but ends after nine bytes, before the first offset is
    // complete. Loading it must also drop the pictures of the good file.
    initPointerShapes();
    const std::vector<uint8_t> bad = drawn(1);
    EXPECT_EQ(std::count(bad.begin(), bad.end(), 200), 64 * 64);
}

TEST_F(Pointer, TheSoftwarePointerFollowsTheMouseAndDrawsOnlyWhenVisible)
{
    openScreen(true);
    initPointerShapes();
    ASSERT_EQ(setScreenMode(SM_DIRECT_DRAW | SM_SOFTWARE_MOUSE), 1);
    EXPECT_FALSE(platformCursorShown()) << "the system does not draw it";
    moveSoftwarePointer(100, 80);
    // The image changes after the move and the mouse stays where it is, so the rectangle has to be
    // worked out again from the new hot spot.
    setPointerShape(2);
    int l, t, r, b;
    softwarePointerRect(l, t, r, b);
    EXPECT_EQ(l, 100 - 16) << "the rectangle follows the new image's hot spot at once";
    EXPECT_EQ(t, 80 - 16);
    EXPECT_EQ(r - l, 32);
    EXPECT_EQ(b - t, 32);

    // Counts the pixels drawn on a screen cleared to 0; both colours of the cross differ from 0.
    // The sign tells the place: without colour 7 at (100, 80) the count comes back negative, so a
    // misplaced cross cannot pass for a right one. The pixels are read before the surface is
    // unlocked.
    auto drawnPixels = [] {
        setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        lockDrawSurface();
        fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
        drawSoftwarePointer();
        long n = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                n += screenBits[size_t(y) * screenPitch + x] != 0;
        const bool centre = screenBits[size_t(80) * screenPitch + 100] == 7;
        unlockDrawSurface();
        return centre ? n : -n;
    };
    EXPECT_EQ(drawnPixels(), 63) << "the cross, centred on the mouse";
    showPointer(false);
    showPointer(false);
    // One show takes back one hide, so one hide is still open and nothing is drawn.
    showPointer(true);
    EXPECT_EQ(drawnPixels(), 0) << "two hides need two shows";
    showPointer(true);
    EXPECT_EQ(drawnPixels(), 63);
    // With false the pointer is handed to the system as a plain arrow and the software one stops
    // drawing; with true the software pointer is back with the same image and place.
    resetPointer(false);
    EXPECT_TRUE(pointerArrowShown());
    EXPECT_TRUE(platformCursorShown()) << "the desktop's arrow while a system dialog is up";
    EXPECT_EQ(drawnPixels(), 0);
    resetPointer(true);
    EXPECT_FALSE(platformCursorShown());
    EXPECT_EQ(drawnPixels(), 63);
    // Setting the current image again changes nothing.
    moveSoftwarePointer(300, 200);
    setPointerShape(2);
    softwarePointerRect(l, t, r, b);
    EXPECT_EQ(l, 300 - 16);
}

TEST_F(Pointer, TheSystemPointerIsShownExactlyWhenTheHideCountAllows)
{
    openScreen(true);
    initPointerShapes();
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
    EXPECT_EQ(pointerImage(), 1);
    // A hide adds one to the count and a show takes one off, and the pointer is visible at 0 or
    // below. Shows can run ahead: at -1 the next hide only brings the count to 0 and the pointer
    // stays.
    const struct
    {
        bool show;
        int count;
        bool shown;
    } steps[] = {{false, 1, false}, {false, 2, false}, {true, 1, false}, {true, 0, true},
                 {true, -1, true},  {false, 0, true},  {false, 1, false}};
    for (const auto& s : steps)
    {
        showPointer(s.show);
        EXPECT_EQ(pointerHideCount(), s.count);
        EXPECT_EQ(platformCursorShown(), s.shown) << s.count;
    }
    // The steps end with a count of 1, so the reset really has a hide to clear.
    resetPointerShow();
    EXPECT_EQ(pointerHideCount(), 0);
    EXPECT_TRUE(platformCursorShown());
    setPointerShape(3);
    EXPECT_EQ(pointerImage(), 3);

    // The system pointer's picture is made in the colours now shown.
    std::vector<uint32_t> argb(POINTER_SIZE * POINTER_SIZE);
    // The second palette shows that the picture is made anew from the indices; colours kept from
    // the first round would no longer match.
    for (int shift : {0, 5})
    {
        applyTestPalette(shift);
        ASSERT_TRUE(pointerArgb(2, argb.data()));
        // Column 3 is away from the crossing, where the pixel would be colour 7.
        EXPECT_EQ(argb[size_t(16) * 32 + 3], shown(103)) << "the row of colour 103";
        EXPECT_EQ(argb[size_t(3) * 32 + 16], shown(7));
        EXPECT_EQ(argb[0], 0u) << "transparent";
        ASSERT_TRUE(pointerArgb(1, argb.data()));
        // Index 0 is a real colour in the arrow and must not be mistaken for the transparent
        // pixel, which is a plain 0 in the result.
        EXPECT_EQ(argb[0], shown(0)) << "the arrow's black tip";
        EXPECT_EQ(argb[size_t(5) * 32 + 2], shown(255));
    }
    EXPECT_FALSE(pointerArgb(10, argb.data())) << "an image without a picture";
}

} // namespace
