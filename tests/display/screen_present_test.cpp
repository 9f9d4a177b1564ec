/// @file Presentation: only the given rectangles reach the display, the map layer is
/// composed over the clouds through its key 255, flipping shows the back buffer,
/// scrolling moves pixels, and a palette change shows at once.
#include "display/Screen.h"
#include "ui/Gump.h"
#include "screen_fixture.h"

#include <cstring>

namespace
{

using ScreenPresent = ScreenFixture;

// Reads one palette index straight from the surface's memory. Nothing is clamped, so x and y must
// lie on the surface.
uint8_t at(const Surface* s, int x, int y)
{
    // Rows are pitch bytes apart, which may be more than the width; the cast makes the product
    // size_t before it is used as an index.
    return s->pixels()[size_t(y) * s->pitch + x];
}

TEST_F(ScreenPresent, OnlyThePresentedRectangleReachesTheDisplay)
{
    openScreen(true);
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
    presentScreen();
    // Index 0 everywhere stands for the cleared screen and is also the base of the picture
    // expected later.
    std::vector<uint8_t> before(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    EXPECT_EQ(outputDiffers(before.data(), SCREEN_WIDTH), 0) << "the cleared screen";

    // The pattern is drawn into the DIB only, so the display still shows the cleared screen until
    // a rectangle is presented.
    paintPattern(dibSurf->pixels(), dibSurf->pitch, 0);
    const int presents = window->presentCount();
    presentRect(-20, 100, 50, 130); // clamped to the screen
    EXPECT_EQ(window->presentCount(), presents + 1) << "alone, a rectangle goes out at once";
    // Right and bottom are exclusive and the left edge of -20 is cut to 0, so columns 0 to 49 of
    // rows 100 to 129 change, 50 bytes a row. Everything else must still be the cleared screen.
    std::vector<uint8_t> expected = before;
    for (int y = 100; y < 130; ++y)
        std::memcpy(&expected[size_t(y) * SCREEN_WIDTH], dibSurf->pixels() + size_t(y) * SCREEN_WIDTH, 50);
    EXPECT_EQ(outputDiffers(expected.data(), SCREEN_WIDTH), 0);
    EXPECT_EQ(clipRect.right, SCREEN_WIDTH) << "presenting leaves the clip at the screen";

    // A batch goes out once at its end.
    lockBackBuffer();
    // Inside the lock the two distant rectangles only collect; the count stays at presents + 1
    // until the unlock sends both as a single present.
    presentRect(0, 0, 10, 10);
    presentRect(600, 400, 640, 480);
    EXPECT_EQ(window->presentCount(), presents + 1);
    unlockBackBuffer();
    EXPECT_EQ(window->presentCount(), presents + 2);
}

TEST_F(ScreenPresent, TheMapLayerIsComposedOverTheCloudsThroughKey255)
{
    openScreen(true);
    ASSERT_EQ(setScreenMode(SM_DIRECT_DRAW | SM_CLOUDS | SM_PARALLAX), 1);
    cldSurf->fillBlt(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 40, 0);
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    lockDrawSurface();
    // The map is all key except for a square covering 100 to 199 both ways, so (150, 150) tests a
    // covered pixel and (50, 50) one where the cloud value 40 must come through.
    fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 255);
    fillRect(100, 100, 200, 200, 70);
    unlockDrawSurface();
    presentRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    EXPECT_EQ(at(primarySurf, 150, 150), 70);
    EXPECT_EQ(at(primarySurf, 50, 50), 40) << "the clouds show where the map has 255";

    // While a full-screen gump is shown the map layer goes out whole, without its key.
    Gump gump(0, SCREEN_WIDTH, SCREEN_HEIGHT, GF_UNLISTED | GF_SHOWN);
    // Both layers keep their contents and only the gump's flag differs, so the change from 40 to
    // 255 at (50, 50) comes from the full-screen state alone.
    gump.setFullScreen(true);
    presentRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    gump.setFullScreen(false);
    EXPECT_EQ(at(primarySurf, 50, 50), 255);

    // The cloud layer is its own drawing target while locked.
    lockCloudSurface();
    // The nested lockDrawSurface and the fill act on whatever drawSurf points to, so they reach
    // the clouds and not the map. The unlocks follow in reverse order, after which the map is the
    // target again.
    EXPECT_EQ(drawSurf, cldSurf);
    lockDrawSurface();
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    fillRect(0, 0, 10, 10, 41);
    unlockDrawSurface();
    unlockCloudSurface();
    EXPECT_EQ(drawSurf, mapSurf);
    EXPECT_EQ(screenBits, nullptr);
    EXPECT_EQ(at(cldSurf, 5, 5), 41);
}

TEST_F(ScreenPresent, FlippingShowsTheBackBufferOnlyAtTheFlip)
{
    openScreen(true);
    ASSERT_EQ(setScreenMode(SM_DIRECT_DRAW | SM_BACK_BUFFER_DIB | SM_FLIPPING), 1);
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    lockDrawSurface();
    fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 12);
    unlockDrawSurface();
    // With flipping on, presenting reaches only secSurf; the primary surface keeps its old
    // contents until flipScreen.
    presentScreen();
    EXPECT_EQ(at(secSurf, 5, 5), 12);
    EXPECT_NE(at(primarySurf, 5, 5), 12) << "not shown before the flip";
    flipScreen();
    EXPECT_EQ(at(primarySurf, 5, 5), 12);
    std::vector<uint8_t> expected(SCREEN_WIDTH * SCREEN_HEIGHT, 12);
    EXPECT_EQ(outputDiffers(expected.data(), SCREEN_WIDTH), 0);
    // After the flip the back buffer holds the older frame; a scroll of the DIB back
    // buffer brings the shown one back into it.
    EXPECT_NE(at(secSurf, 5, 5), 12);
    // A scroll by 0, 0 shifts no pixel, so the 12 found in secSurf afterwards can only have been
    // copied from the shown frame.
    scrollScreenRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0);
    EXPECT_EQ(at(secSurf, 5, 5), 12);
}

TEST_F(ScreenPresent, ScrollingMovesTheContentsAgainstTheView)
{
    openScreen(true);
    struct Case
    {
        int mode;
        int dx, dy;
        // False when no pixel has a source within the rectangle (a shift of 100 equals its width,
        // one of 60 its height) or when the shift is zero; the contents must then stay as they
        // were.
        bool moves;
    };
    const Case cases[] = {
        {SM_BACK_BUFFER_DIB, 3, 2, true},     {SM_BACK_BUFFER_DIB, -4, -1, true},
        {SM_BACK_BUFFER_DIB, 100, 0, false},  {SM_BACK_BUFFER_DIB, 0, -60, false},
        {SM_DIRECT_DRAW, 5, -3, true},        {SM_DIRECT_DRAW, -2, 7, true},
        {SM_DIRECT_DRAW, 0, 0, false},
    };
    const int x = 20, y = 30, w = 100, h = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.dx << "," << c.dy);
        ASSERT_EQ(setScreenMode(c.mode), 1);
        // Taken after the mode change, because the mode decides which surface is drawn on.
        Surface* s = drawSurf;
        paintPattern(s->pixels(), s->pitch, 0);
        std::vector<uint8_t> before(s->pixels(), s->pixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
        scrollScreenRect(x, y, w, h, c.dx, c.dy);
        // The meaning of moved depends on the case: with moves set it counts pixels that arrived
        // correctly, otherwise pixels that changed and should not have.
        long moved = 0, changedOutside = 0;
        for (int py = 0; py < SCREEN_HEIGHT; ++py)
            for (int px = 0; px < SCREEN_WIDTH; ++px)
            {
                const bool inside = px >= x && px < x + w && py >= y && py < y + h;
                // The view moves by (dx, dy), so a pixel now shows what lay at its own position
                // plus that shift. With 3, 2 the pixel at (20, 30) takes the old value of (23,
                // 32).
                const int sx = px + c.dx, sy = py + c.dy;
                const bool fromInside = sx >= x && sx < x + w && sy >= y && sy < y + h;
                const uint8_t now = at(s, px, py);
                // Strips uncovered by the scroll, whose source lies outside the rectangle, are
                // counted in neither total, so their contents are left open.
                if (!inside)
                    changedOutside += now != before[size_t(py) * SCREEN_WIDTH + px];
                else if (fromInside && c.moves)
                    moved += now == before[size_t(sy) * SCREEN_WIDTH + sx];
                else if (!c.moves)
                    moved += now != before[size_t(py) * SCREEN_WIDTH + px];
            }
        EXPECT_EQ(changedOutside, 0);
        if (c.moves)
            EXPECT_EQ(moved, long(w - std::abs(c.dx)) * (h - std::abs(c.dy)));
        else
            EXPECT_EQ(moved, 0);
    }
}

TEST_F(ScreenPresent, APaletteChangeShowsOnTheWholeScreenAtOnce)
{
    openScreen(true);
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
    paintPattern(dibSurf->pixels(), dibSurf->pitch, 0);
    presentScreen();
    const int presents = window->presentCount();
    // No present call follows, so the one extra present must come from the palette change itself.
    applyTestPalette(60);
    EXPECT_EQ(window->presentCount(), presents + 1);
    EXPECT_EQ(outputDiffers(dibSurf->pixels(), dibSurf->pitch), 0) << "every pixel in the new colours";
    EXPECT_EQ(shown(0), 0xFF000000u);
    EXPECT_EQ(shown(255), 0xFFFFFFFFu);
}

TEST_F(ScreenPresent, MemoryPicturesGoStraightToTheDisplay)
{
    openScreen(true);
    std::vector<uint8_t> picture(64 * 32);
    // Values run from 20 to 219, clear of the background's index 0 and of 255.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i % 200 + 20);
    for (int mode : std::initializer_list<int>{SM_BACK_BUFFER_DIB, SM_DIRECT_DRAW | SM_BACK_BUFFER_DIB})
    {
        SCOPED_TRACE(mode);
        ASSERT_EQ(setScreenMode(mode), 1);
        presentScreen(); // black
        setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        // The 64 x 32 picture starts at (600, 460) on a 640 x 480 screen, so only its first 40
        // columns and 20 rows fit. Source rows still step by the full 64 bytes.
        presentBuffer(600, 460, picture.data(), 64, 0, 0, 64, 32);
        std::vector<uint8_t> expected(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                expected[size_t(460 + y) * SCREEN_WIDTH + 600 + x] = picture[size_t(y) * 64 + x];
        EXPECT_EQ(outputDiffers(expected.data(), SCREEN_WIDTH), 0) << "clipped at the screen's edge";
    }
}

} // namespace
