/// @file The real window on a real X display (Xvfb): screenshots taken by ImageMagick
/// in window mode, in full screen and back, compared pixel by pixel with the picture
/// drawn and its palette.
#include "picture_tools.h"
#include "screen_fixture.h"
#include "core/options.h"
#include "platform/system.h"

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

} // namespace
