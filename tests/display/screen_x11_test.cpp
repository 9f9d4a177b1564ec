/// @file The real window on a real X display (Xvfb): screenshots taken by ImageMagick
/// in window mode, in full screen and back, compared pixel by pixel with the picture
/// drawn and its palette.
#include "picture_tools.h"
#include "screen_fixture.h"
#include "core/options.h"
#include "platform/system.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace
{

constexpr int DISPLAY_W = 1280, DISPLAY_H = 1024;

/// Differing pixels between the screenshot's rectangle at (x0, y0) and the picture
/// scaled by scale through the palette shown.
long screenshotDiffers(const RgbPicture& shot, int x0, int y0, int scale, const std::vector<uint8_t>& picture)
{
    if (shot.width < x0 + SCREEN_WIDTH * scale || shot.height < y0 + SCREEN_HEIGHT * scale)
        return -1;
    long bad = 0;
    for (int y = 0; y < SCREEN_HEIGHT * scale; ++y)
        for (int x = 0; x < SCREEN_WIDTH * scale; ++x)
        {
            const LogPaletteEntry& e = logicalPalette[picture[size_t(y / scale) * SCREEN_WIDTH + x / scale]];
            const uint8_t* p = &shot.rgb[(size_t(y0 + y) * shot.width + x0 + x) * 3];
            bad += p[0] != e.red || p[1] != e.green || p[2] != e.blue;
        }
    return bad;
}

class ScreenOnX : public ScreenFixture
{
protected:
    std::vector<uint8_t> picture = std::vector<uint8_t>(SCREEN_WIDTH * SCREEN_HEIGHT);

    /// Draws the picture as the renderer would after a mode change and shows it.
    void showPicture(int seed)
    {
        paintPattern(picture.data(), SCREEN_WIDTH, seed);
        lockDrawSurface();
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            std::copy_n(&picture[size_t(y) * SCREEN_WIDTH], SCREEN_WIDTH, screenBits + size_t(y) * screenPitch);
        unlockDrawSurface();
        presentScreen();
        flipScreen();
    }

    /// The X display as ImageMagick sees it, once the server has drawn everything.
    static RgbPicture screenshot(const char* name)
    {
        PlatformEvent e;
        for (int i = 0; i < 10; ++i)
        {
            platformSleepMs(50);
            while (mainWindowEvents(e))
            {
            }
        }
        EXPECT_TRUE(run(std::string("import -window root -depth 8 ppm:") + name));
        return readPpm(name);
    }
    static bool mainWindowEvents(PlatformEvent& e) { return screenWindow() && screenWindow()->pollEvent(e); }

    /// Paints new pixels into a set of rectangles (overlapping ones, single pixels,
    /// the picture's corners and edges, one reaching past them) and presents only those.
    void changeRectangles(int seed)
    {
        struct Box
        {
            int left, top, right, bottom;
        };
        const Box boxes[] = {{0, 0, 1, 1},         {639, 479, 640, 480}, {100, 100, 260, 180}, {200, 150, 330, 300},
                             {0, 240, 640, 241},   {600, 0, 700, 40},    {317, 0, 318, 480},   {-20, 400, 50, 520}};
        lockDrawSurface();
        for (const Box& b : boxes)
            for (int y = std::max(b.top, 0); y < std::min(b.bottom, SCREEN_HEIGHT); ++y)
                for (int x = std::max(b.left, 0); x < std::min(b.right, SCREEN_WIDTH); ++x)
                {
                    const uint8_t v = uint8_t((x * 7 + y * 11 + seed) % 253 + 1);
                    picture[size_t(y) * SCREEN_WIDTH + x] = v;
                    screenBits[size_t(y) * screenPitch + x] = v;
                }
        unlockDrawSurface();
        lockBackBuffer();
        for (const Box& b : boxes)
            presentRect(b.left, b.top, b.right, b.bottom);
        unlockBackBuffer();
    }
};

TEST_F(ScreenOnX, WindowAndFullScreenShowThePictureOnARealDisplay)
{
    if (!std::getenv("CIRROVEX_X11_CHILD"))
    {
        // The parent starts this test again inside a virtual X server of known size.
        ASSERT_TRUE(haveTool("xvfb-run") && haveTool("import")) << "tools/setup.sh installs xvfb and imagemagick";
        const std::string self = platformExecutablePath();
        // A server number of its own, so that tests starting X servers at once do not race.
        const std::string command = "xvfb-run -a -n " + std::to_string(200 + getpid() % 500) + " -s '-screen 0 " +
                                    std::to_string(DISPLAY_W) + "x" + std::to_string(DISPLAY_H) +
                                    "x24' env SDL_VIDEODRIVER=x11 CIRROVEX_X11_CHILD=1 '" + self +
                                    "' --gtest_filter=ScreenOnX.* > child.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << capture("cat child.txt");
        return;
    }
    openScreen(true);
    initWindowPos = 1; // top left
    ASSERT_FALSE(window->isNull());
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB | SM_CLOUDS), 1);
    showPicture(1);
    RgbPicture shot = screenshot("window.ppm");
    ASSERT_EQ(shot.width, DISPLAY_W);
    EXPECT_EQ(screenshotDiffers(shot, 0, 0, 1, picture), 0) << "the window at the top left";

    ASSERT_EQ(setScreenMode(SM_DIRECT_DRAW | SM_CLOUDS), 1);
    ASSERT_TRUE(window->isFullScreen());
    showPicture(2);
    shot = screenshot("full.ppm");
    const int scale = std::min(DISPLAY_W / SCREEN_WIDTH, DISPLAY_H / SCREEN_HEIGHT);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(screenshotDiffers(shot, (DISPLAY_W - SCREEN_WIDTH * scale) / 2, (DISPLAY_H - SCREEN_HEIGHT * scale) / 2,
                                scale, picture),
              0)
        << "whole pixels, centred";
    EXPECT_EQ(shot.rgb[0] + shot.rgb[1] + shot.rgb[2], 0) << "black around the picture";

    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB | SM_CLOUDS), 1);
    showPicture(3);
    shot = screenshot("again.ppm");
    EXPECT_EQ(screenshotDiffers(shot, 0, 0, 1, picture), 0) << "back in the window";
    initWindowPos = 0;
}

TEST_F(ScreenOnX, ChangedRectanglesShowWhatTheWholePictureShows)
{
    if (!std::getenv("CIRROVEX_X11_CHILD"))
        GTEST_SKIP() << "runs inside the virtual X server that the test above starts";
    openScreen(true);
    initWindowPos = 1;
    ASSERT_FALSE(window->isNull());
    // In the window and in full screen (scaled twice), what the changed rectangles
    // leave on the display is what presenting the whole picture again shows.
    for (int mode : {SM_BACK_BUFFER_DIB | SM_CLOUDS, SM_DIRECT_DRAW | SM_CLOUDS})
    {
        SCOPED_TRACE(mode);
        ASSERT_EQ(setScreenMode(mode), 1);
        showPicture(4);
        screenshot("before.ppm");
        changeRectangles(9);
        const RgbPicture byRectangles = screenshot("rectangles.ppm");
        representScreen();
        const RgbPicture whole = screenshot("whole.ppm");
        ASSERT_EQ(byRectangles.width, whole.width);
        EXPECT_TRUE(byRectangles.rgb == whole.rgb);
        const int scale = window->isFullScreen() ? 2 : 1;
        const int x0 = scale == 1 ? 0 : (DISPLAY_W - SCREEN_WIDTH * 2) / 2;
        const int y0 = scale == 1 ? 0 : (DISPLAY_H - SCREEN_HEIGHT * 2) / 2;
        EXPECT_EQ(screenshotDiffers(byRectangles, x0, y0, scale, picture), 0);
    }
    initWindowPos = 0;
}

} // namespace
