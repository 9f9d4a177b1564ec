/// @file Screen modes: refused combinations with their messages, the surfaces and
/// configuration keys of each mode, the fall-back without full screen, and switches
/// between the window and full screen that keep showing the picture.
#include "core/BaseFile.h"
#include "core/ClientMain.h"
#include "core/InputEvent.h"
#include "core/UserInput.h"
#include "core/mxassert.h"
#include "display/Screen.h"
#include "display/pointer.h"
#include "gif_builder.h"
#include "screen_fixture.h"

#include <filesystem>

namespace
{

using ScreenModes = ScreenFixture;

// Drives setScreenMode through refused, granted and replaced requests and reads back the mode
// flags, the surface globals, the configuration keys and the displayed pixels. openScreen(true)
// gives a window that can go full screen; with openScreen(false), the null window, a full-screen
// request turns into the window fallback. A test calls it before setting configuration keys, as it
// clears them. The resulting mode may have bits added to or dropped from the request, so the tests
// look at screenModeFlags and not only at the return value.
TEST_F(ScreenModes, IllegalCombinationsAreRefusedWithTheirMessage)
{
    openScreen(true);
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
    const struct
    {
        int flags;
        const char* message;
    } cases[] = {
        {SM_BACK_BUFFER_DIB | SM_FLIPPING, "Illegal screen mode: flipping without DirectDraw\n"},
        {SM_BACK_BUFFER_DIB | SM_PARALLAX, "Illegal screen mode: parallax without clouds\n"},
        {SM_BACK_BUFFER_DIB | SM_ANIMATING, "Illegal screen mode: animating without clouds\n"},
        {SM_CLOUDS, "Illegal screen mode: no DirectDraw and no DIB\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        captureTrace();
        // Both entry points refuse: checkScreenMode answers false, and setScreenMode returns 0 and
        // leaves the current mode in force.
        EXPECT_FALSE(checkScreenMode(c.flags));
        EXPECT_EQ(setScreenMode(c.flags), 0);
        EXPECT_NE(traced().find(c.message), std::string::npos) << traced();
        // SM_FRAME_LOCK was not requested; setScreenMode added it when the DIB mode was set.
        EXPECT_EQ(screenModeFlags, SM_BACK_BUFFER_DIB | SM_FRAME_LOCK) << "the mode stays";
        closeTraceFile();
    }
    // The switching test below sets SM_DIRECT_DRAW alone with success, so the refusal here comes
    // from ddrawInstalled.
    ddrawInstalled = 0;
    captureTrace();
    EXPECT_FALSE(checkScreenMode(SM_DIRECT_DRAW));
    EXPECT_NE(traced().find("Illegal screen mode: DirectDraw without being installed\n"), std::string::npos);
}

TEST_F(ScreenModes, EachModeBuildsItsSurfacesAndWritesItsKeys)
{
    openScreen(true);
    struct Case
    {
        int requested;
        // The flags in force, not those requested: SM_FRAME_LOCK is added, and a window drops
        // SM_SOFTWARE_MOUSE, which is why the second case ends at 0x82 like the plain DIB mode in
        // the last.
        int flags;
        // Points at the global and not at the surface, because the surface it holds is only known
        // after the mode change.
        Surface** draw;
        Surface** present;
        bool fullScreen;
        const char* keys; ///< ddFullScreen, ddBackBufferDib, ddFlipping, ddParallax, ddSoftwareMouse
    };
    const Case cases[] = {
        {SM_BACK_BUFFER_DIB | SM_CLOUDS, 0x8A, &dibSurf, &windowSurf, false, "01000"},
        {SM_BACK_BUFFER_DIB | SM_SOFTWARE_MOUSE, 0x82, &dibSurf, &windowSurf, false, "01000"},
        {SM_DIRECT_DRAW | SM_CLOUDS, 0x89, &secSurf, &primarySurf, true, "10000"},
        {SM_DIRECT_DRAW | SM_FLIPPING | SM_BACK_BUFFER_DIB, 0x87, &dibSurf, &secSurf, true, "11100"},
        {SM_DIRECT_DRAW | SM_CLOUDS | SM_PARALLAX | SM_SOFTWARE_MOUSE, 0xD9, &mapSurf, &primarySurf, true, "10011"},
        {SM_BACK_BUFFER_DIB, 0x82, &dibSurf, &windowSurf, false, "01000"},
    };
    const char* keyNames[] = {"global.ddFullScreen", "global.ddBackBufferDib", "global.ddFlipping",
                              "global.ddParallax", "global.ddSoftwareMouse"};
    bool seenFullScreen = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        ASSERT_EQ(setScreenMode(c.requested), 1);
        EXPECT_EQ(screenModeFlags, c.flags);
        EXPECT_EQ(drawSurf, *c.draw);
        EXPECT_EQ(presentSurf, *c.present);
        EXPECT_EQ(window->isFullScreen(), c.fullScreen);
        // The separate map and cloud surfaces exist only for parallax drawn without the DIB. The
        // last case follows the parallax one and checks that both are null again after the switch.
        const bool parallaxLayers = (c.flags & SM_PARALLAX) && !(c.flags & SM_BACK_BUFFER_DIB);
        EXPECT_EQ(mapSurf != nullptr, parallaxLayers);
        EXPECT_EQ(cldSurf != nullptr, parallaxLayers);
        EXPECT_EQ(primarySurf != nullptr, c.fullScreen);
        if (mapSurf)
            EXPECT_EQ(mapSurf->transparentColour(), 255);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(std::string(getConfigString(keyNames[k])), std::string(1, c.keys[k])) << keyNames[k];
        // Measured when full screen is first entered.
        seenFullScreen = seenFullScreen || c.fullScreen;
        // The key stays at 1 once set: the last case is a window again and still expects it.
        EXPECT_STREQ(getConfigString("global.ddFourPage"), seenFullScreen ? "1" : "0");
        EXPECT_EQ(pointerHideCount(), 0) << "the pointer is visible after every change";
    }
    const int presents = window->presentCount();
    EXPECT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1) << "the current mode";
    EXPECT_EQ(window->presentCount(), presents) << "requesting the current mode changes nothing";
}

TEST_F(ScreenModes, FullScreenOpensOnTheStartUpPicture)
{
    // The paths are global, so they are saved here and put back at the end for the tests that
    // follow.
    const std::string base = getBasePath(), second = getSecondBasePath();
    setBasePath("");
    setSecondBasePath("");
    std::filesystem::create_directories("d/pictures");
    GifBuilder gif;
    gif.width = 6;
    gif.height = 4;
    gif.globalColours = 256;
    std::vector<uint8_t> picture(24);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(100 + i);
    const std::vector<uint8_t> file = gif.literal(picture);
    std::ofstream("d/pictures/splash.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), long(file.size()));
    loadSplash();
    std::vector<uint8_t> splash(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    drawSplash(splash.data(), SCREEN_WIDTH, SCREEN_WIDTH, SCREEN_HEIGHT);
    // A 6 x 4 picture centred on 640 x 480 starts at (317, 238), so (320, 240) is column 3 of its
    // row 2, byte 2 * 6 + 3.
    ASSERT_EQ(splash[size_t(240) * SCREEN_WIDTH + 320], 100 + 2 * 6 + 3) << "the picture sits in the middle";

    openScreen(true);
    for (int flags : {SM_DIRECT_DRAW | SM_CLOUDS, SM_DIRECT_DRAW | SM_FLIPPING | SM_BACK_BUFFER_DIB})
    {
        // Going through the window first makes both modes enter full screen anew; a switch from
        // one full-screen mode to the other would not test the opening.
        ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
        ASSERT_EQ(setScreenMode(flags), 1);
        ASSERT_NE(primarySurf, nullptr);
        const uint8_t* shown = primarySurf->pixels();
        EXPECT_TRUE(std::equal(splash.begin(), splash.end(), shown)) << flags;
    }
    freeSplash();
    std::filesystem::remove("d/pictures/splash.gif");
    setBasePath(base.c_str());
    setSecondBasePath(second.c_str());
}

TEST_F(ScreenModes, FullScreenWithoutADisplayBecomesTheWindowFallback)
{
    openScreen(false);
    EXPECT_EQ(ddrawInstalled, 0);
    // The call answers 1 although full screen is not possible: the whole request, flipping and
    // mouse included, is replaced by the fallback.
    ASSERT_EQ(setScreenMode(SM_DIRECT_DRAW | SM_FLIPPING | SM_SOFTWARE_MOUSE), 1);
    EXPECT_EQ(screenModeFlags, SM_WINDOW_FALLBACK);
    EXPECT_EQ(drawSurf, dibSurf);
    EXPECT_EQ(primarySurf, nullptr);
}

TEST_F(ScreenModes, EnterSwitchesToFullScreenOnlyWhereFullScreenIsPossible)
{
    struct Case
    {
        const char* what;
        bool realWindow;
        bool fullScreen;
    } cases[] = {
        {"a window that can cover the display", true, true},
        {"the window without a display", false, false},
    };
    for (const Case& c : cases)
    {
        openScreen(c.realWindow);
        // Set after openScreen, which clears the configuration. 11 is SM_DIRECT_DRAW,
        // SM_BACK_BUFFER_DIB and SM_CLOUDS together, 1 + 2 + 8.
        setConfigString("workingFullScreenFlags", "11");
        ASSERT_EQ(setScreenMode(SM_WINDOW_FALLBACK), 1) << c.what;
        const int changes = screenModeChangeCount;
        toggleFullScreen();
        EXPECT_EQ((screenModeFlags & SM_DIRECT_DRAW) != 0, c.fullScreen) << c.what;
        EXPECT_EQ(screenModeChangeCount - changes, c.fullScreen ? 1 : 0) << c.what << ": a change is tried only where possible";
        // The next round opens a new screen, so this one is closed before its window is destroyed.
        shutdownScreen();
        window.reset();
    }
}

TEST_F(ScreenModes, AnAssertionReportLeavesFullScreenSoThatItsDialogCanBeSeen)
{
    openScreen(true);
    installAssertHooks();
    for (int flags : {SM_DIRECT_DRAW | SM_CLOUDS, SM_WINDOW_FALLBACK})
    {
        ASSERT_EQ(setScreenMode(flags), 1);
        ASSERT_EQ(screenModeFlags & SM_DIRECT_DRAW, flags & SM_DIRECT_DRAW);
        MX_ASSERT_TEXT(false, "a failed check");
        // SM_FRAME_LOCK is masked out because setScreenMode adds it on its own.
        EXPECT_EQ(screenModeFlags & ~SM_FRAME_LOCK, SM_BACK_BUFFER_DIB | SM_CLOUDS)
            << "shown in the window of screen mode 10, from " << flags;
    }
    // The hooks are global; resetting them keeps later assertions from reaching for this test's
    // screen.
    assertHooks = AssertHooks{};
}

TEST_F(ScreenModes, SwitchesKeepShowingThePictureScaledByWholePixels)
{
    openScreen(true);
    int dw = 0, dh = 0;
    ASSERT_TRUE(platformDesktopSize(dw, dh));
    for (int flags : std::initializer_list<int>{SM_BACK_BUFFER_DIB, SM_DIRECT_DRAW,
                                                SM_DIRECT_DRAW | SM_BACK_BUFFER_DIB | SM_FLIPPING,
                                                SM_DIRECT_DRAW | SM_CLOUDS | SM_PARALLAX, SM_BACK_BUFFER_DIB | SM_CLOUDS})
    {
        SCOPED_TRACE(flags);
        ASSERT_EQ(setScreenMode(flags), 1);
        // What the renderer does after every change: draw the whole frame and show it.
        lockDrawSurface();
        ASSERT_NE(screenBits, nullptr);
        // The flags serve as the seed, so each mode has a picture of its own and one left over
        // from the mode before would show. paintPattern yields 1 to 251, so the map's transparent
        // 255 does not occur.
        paintPattern(screenBits, screenPitch, flags);
        unlockDrawSurface();
        // The clouds show only through transparent map pixels; as the pattern has none, the 9 must
        // not replace any of it.
        if (cldSurf)
            cldSurf->fillBlt(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 9, 0);
        presentScreen();
        // A flipping mode presents into secSurf, so the picture reaches the display only with the
        // flip.
        flipScreen();
        std::vector<uint8_t> expected(SCREEN_WIDTH * SCREEN_HEIGHT);
        paintPattern(expected.data(), SCREEN_WIDTH, flags);
        int scale = 0;
        // Zero also covers the black border around the scaled picture, and -1, nothing to read,
        // fails.
        EXPECT_EQ(outputDiffers(expected.data(), SCREEN_WIDTH, &scale), 0);
        std::vector<uint32_t> out;
        int w = 0, h = 0;
        ASSERT_TRUE(window->readOutput(out, w, h));
        if (flags & SM_DIRECT_DRAW)
        {
            EXPECT_EQ(w, dw);
            EXPECT_EQ(h, dh);
            // A desktop of 1920 x 1080, for example, gives min(3, 2) = 2.
            EXPECT_EQ(scale, std::max(1, std::min(dw / SCREEN_WIDTH, dh / SCREEN_HEIGHT)));
        }
        else
        {
            EXPECT_EQ(w, SCREEN_WIDTH);
            EXPECT_EQ(h, SCREEN_HEIGHT);
        }
    }
}

TEST_F(ScreenModes, TheScreenModeCommandsFlipTheAskedBitsAndKeepWhatWorked)
{
    openScreen(true);
    clearInputEvents();
    ASSERT_EQ(setScreenMode(SM_WINDOW_FALLBACK), 1);
    // Hides the fixture's window of the same name; from here on it means the flags of the window
    // mode.
    const int window = screenModeFlags;
    struct Step
    {
        const char* what;
        // For a mode change p holds the bits to flip, so the same SM_DIRECT_DRAW leads into full
        // screen in the first step and out again in the third.
        int command, p;
        bool fullScreen;
        int startInFullScreen;
    };
    const Step steps[] = {
        {"into full screen", cmdScreenModeChange, SM_DIRECT_DRAW, true, 1},
        {"kept as the working full screen", cmdAcceptScreenModeChange, 0, true, 1},
        {"back to the window", cmdScreenModeChange, SM_DIRECT_DRAW, false, 0},
        {"a window takes no parallax", cmdScreenModeChange, SM_PARALLAX, false, 0},
    };
    int working = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        const int changes = screenModeChangeCount;
        postCommand(s.command, 0, s.p);
        processInput();
        EXPECT_EQ((screenModeFlags & SM_DIRECT_DRAW) != 0, s.fullScreen);
        EXPECT_EQ(getConfigInt("startInFullScreen"), s.startInFullScreen);
        if (s.command == cmdScreenModeChange)
        {
            // The parallax step counts as a change too, though it ends in the window mode it began
            // with.
            EXPECT_EQ(screenModeChangeCount - changes, 1);
        }
        if (s.command == cmdAcceptScreenModeChange)
        {
            working = screenModeFlags;
            EXPECT_EQ(getConfigInt("workingFullScreenFlags"), working);
        }
    }
    // Makes sure that the accept step stored a real mode; otherwise the last check could compare 0
    // with 0.
    EXPECT_NE(working, 0);
    EXPECT_EQ(screenModeFlags, window) << "the window mode is the one it left";
    postCommand(cmdAcceptScreenModeChange, 0, 0);
    processInput();
    EXPECT_EQ(getConfigInt("workingFullScreenFlags"), working) << "a window is never kept as the full screen";
    clearInputEvents();
}

} // namespace
