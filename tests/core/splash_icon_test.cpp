/// @file The start-up picture and the program icon: which icon file the window gets,
/// in its own colours; the splash centred on black, clipped, or black alone when its
/// file is missing or bad; and the painted splash as the window shows it.
#include "core/BaseFile.h"
#include "core/ClientMain.h"
#include "platform/window.h"

#include "display/gifColours.h"
#include "display/gif_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Works on files written below the current directory and on a window without a screen. The window
// is also the global mainWindow, through which the code under test reaches it.
class SplashIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With both base paths empty, the names "d/..." are resolved against the current
        // directory, where write() puts its files.
        setBasePath("");
        setSecondBasePath("");
        fs::create_directories("d/pictures");
        window = createNullWindow(640, 480);
        mainWindow = window.get();
    }
    void TearDown() override
    {
        freeSplash();
        // mainWindow does not own the window, so it is cleared before the fixture's unique_ptr
        // destroys it.
        mainWindow = nullptr;
    }

    static void write(const char* path, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before anything loads it. An existing file is overwritten, but the directory must be
        // there.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    /// A picture of w x h whose pixel (x, y) is base + x + y * w, in the builder's
    /// 256 colours (entry i is (i, 3i, 255 - i)).
    static std::vector<uint8_t> picture(int w, int h, int base)
    {
        GifBuilder b;
        b.width = w;
        b.height = h;
        b.globalColours = 256;
        std::vector<uint8_t> px(size_t(w) * size_t(h));
        // Indices wrap at 256: with base 250, pixel 5 gets 255 and pixel 6 gets 0.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t(base + int(i));
        return b.literal(px);
    }

    std::unique_ptr<PlatformWindow> window;
};

// Has the signature of a GIF but ends after 13 bytes, before any picture, so loading it must fail.
const std::vector<uint8_t> kBroken = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0};

TEST_F(SplashIconTest, WindowGetsTheLargerIconThatReadsInItsOwnColours)
{
    struct Case
    {
        const char* what;
        bool large, largeBroken, small;
        int expectedSide; ///< 0: no icon
    };
    // The large icon is 4 x 4 and the small one 2 x 2, so the side of the window's icon tells
    // which file was used.
    const Case cases[] = {
        {"both", true, false, true, 4},
        {"only the small one", false, false, true, 2},
        {"a bad large one", true, true, true, 2},
        {"none", false, false, false, 0},
        {"only a bad one", true, true, false, 0},
    };
    for (const Case& c : cases)
    {
        fs::remove("d/icon64.gif");
        fs::remove("d/icon32.gif");
        if (c.large)
            write("d/icon64.gif", c.largeBroken ? kBroken : picture(4, 4, 250));
        if (c.small)
            write("d/icon32.gif", picture(2, 2, 1));
        // A window keeps its last icon when it gets no new one, so each case needs a fresh window.
        // Assigning destroys the old one, and mainWindow must be pointed at the new one before it
        // is used again.
        window = createNullWindow(640, 480);
        mainWindow = window.get();
        setProgramIcon();
        ASSERT_EQ(window->iconWidth(), c.expectedSide) << c.what;
        ASSERT_EQ(window->iconHeight(), c.expectedSide) << c.what;
        ASSERT_EQ(window->iconPixels().size(), size_t(c.expectedSide * c.expectedSide * 4)) << c.what;
        if (c.expectedSide == 2)
        {
            // The pixels have the indices 1 to 4; index 1 gives red 1, green 3, blue 254 and full
            // alpha.
            const std::vector<uint8_t> expected = {1, 3, 254, 255, 2, 6, 253, 255, 3, 9, 252, 255, 4, 12, 251, 255};
            EXPECT_EQ(window->iconPixels(), expected) << c.what;
        }
        if (c.expectedSide == 4)
        {
            const std::vector<uint8_t>& px = window->iconPixels();
            EXPECT_EQ(px[4 * 5 + 3], 0) << "pixel 5 is index 255, the transparent colour";
            EXPECT_EQ(px[4 * 0 + 0], 250);
            EXPECT_EQ(px[4 * 0 + 3], 255);
        }
    }
}

TEST_F(SplashIconTest, WindowRefusesIconsOfImpossibleSizes)
{
    const std::vector<uint8_t> rgba(4 * 300 * 300, 9);
    // The real and the null window must follow the same rules, so that tests on the null one hold
    // for both.
    std::unique_ptr<PlatformWindow> windows[] = {createPlatformWindow(640, 480), createNullWindow(640, 480)};
    for (auto& w : windows)
    {
        // A valid icon goes first, so that there is something for the refused ones to leave in
        // place: 2 x 2 pixels of four bytes, 16 in all.
        w->setIcon(rgba.data(), 2, 2);
        for (const auto& [width, height] : {std::pair{0, 2}, {2, -1}, {PlatformWindow::MAX_ICON_SIDE + 1, 2}})
            w->setIcon(rgba.data(), width, height);
        w->setIcon(nullptr, 2, 2);
        EXPECT_EQ(w->iconWidth(), 2) << "a refused icon keeps the last one";
        EXPECT_EQ(w->iconPixels().size(), 16u);
    }
}

TEST_F(SplashIconTest, DataSetIconHasAClearOutlineAroundItsPicture)
{
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(loadGifRgba(CIRROVEX_BINARY_DIR "/d/icon64.gif", rgba, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    EXPECT_EQ(rgba[3], 0) << "the corner is clear";
    // Four bytes a pixel with alpha last: this is the alpha of pixel (32, 32), as rgba[3] is that
    // of the corner.
    EXPECT_EQ(rgba[4 * (32 * 64 + 32) + 3], 255) << "the middle is opaque";
}

TEST_F(SplashIconTest, SplashIsCentredOnBlackAndClippedToTheTarget)
{
    struct Case
    {
        const char* what;
        int w, h;           ///< the splash picture (0: no file)
        int left, top;      ///< where its pixel (0, 0) lands in the 8 x 6 target
    };
    // The offset is half the difference, rounded down: width 3 in 8 gives 5 / 2 = 2, and width 12
    // gives -2, which cuts two columns on each side.
    const Case cases[] = {
        {"smaller", 4, 2, 2, 2},
        {"odd sizes", 3, 3, 2, 1},
        {"as large", 8, 6, 0, 0},
        {"larger: the middle shows", 12, 10, -2, -2},
        {"missing", 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        fs::remove("d/pictures/splash.gif");
        if (c.w)
            write("d/pictures/splash.gif", picture(c.w, c.h, 1));
        // Drops the picture of the case before, so that the missing file is tested against an
        // empty splash.
        freeSplash();
        loadSplash();
        // A pitch wider than the target: the bytes beyond each row stay untouched.
        std::vector<uint8_t> target(10 * 6, 77);
        drawSplash(target.data(), 10, 8, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
            {
                // Turns a target pixel into a picture pixel. For the 12 x 10 picture, target (0,
                // 0) shows picture pixel (2, 2), whose value is 1 + 2 + 2 * 12 = 27.
                const int px = x - c.left, py = y - c.top;
                // Index 0 is the fill around the picture. The target starts as 77, so a 0 shows
                // that the pixel was really written.
                int expected = 0;
                if (x >= 8)
                    expected = 77;
                else if (c.w && px >= 0 && py >= 0 && px < c.w && py < c.h)
                    expected = uint8_t(1 + px + py * c.w);
                ASSERT_EQ(target[size_t(y * 10 + x)], expected) << c.what << " at " << x << "," << y;
            }
    }
}

TEST_F(SplashIconTest, BadSplashFileLeavesTheSplashBlack)
{
    write("d/pictures/splash.gif", picture(4, 2, 1));
    loadSplash();
    // The good picture is already loaded, without freeSplash() in between, so the failing load
    // itself has to discard it.
    write("d/pictures/splash.gif", kBroken);
    loadSplash();
    std::vector<uint8_t> target(8 * 6, 77);
    drawSplash(target.data(), 8, 8, 6);
    EXPECT_EQ(target, std::vector<uint8_t>(8 * 6, 0)) << "a bad file replaces an earlier picture with none";
    // Nothing is checked after these two calls; they only have to return without touching memory
    // they should not.
    drawSplash(nullptr, 8, 8, 6);
    drawSplash(target.data(), 4, 8, 6); // a pitch narrower than a row: nothing
}

TEST_F(SplashIconTest, PaintedSplashShowsThePictureInItsColours)
{
    window = createPlatformWindow(640, 480);
    ASSERT_FALSE(window->isNull()) << "the dummy driver opens a real window";
    mainWindow = window.get();
    std::vector<uint8_t> file = picture(2, 2, 40);
    // The colour table starts at byte 13 with three bytes an entry, so entry 77 lies at 244 to
    // 246. The picture uses only 40 to 43 and keeps its colours.
    for (int k = 0; k < 3; ++k)
        file[13 + 3 * 77 + size_t(k)] = 0; // entry 77 black: the darkest, so the fill
    write("d/pictures/splash.gif", file);
    loadSplash();
    paintSplash();
    std::vector<uint32_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(window->readOutput(out, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // Masks off the top byte, leaving red, green and blue from high to low.
    auto at = [&](int x, int y) { return out[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu; };
    // A 2 x 2 picture in 640 x 480 starts at (638 / 2, 478 / 2) = (319, 239). Its last pixel, at
    // (320, 240), has index 40 + 1 + 2 = 43.
    EXPECT_EQ(at(319, 239), (40u << 16) | (120u << 8) | 215u) << "colour 40 of the picture, at the centre";
    EXPECT_EQ(at(320, 240), (43u << 16) | (129u << 8) | 212u);
    EXPECT_EQ(at(0, 0), 0u) << "black around it";
    EXPECT_EQ(at(639, 479), 0u);
    EXPECT_EQ(window->presentCount(), 1);
}

} // namespace
