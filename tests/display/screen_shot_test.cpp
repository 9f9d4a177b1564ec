/// @file Screen shots: the name search (and its end), the GIF in the colours of the
/// palette now shown, read back by ImageMagick and netpbm; loading GIF pictures by name.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "display/RasterTarget.h"
#include "display/gifReader.h"
#include "display/palette.h"
#include "display/screenShot.h"
#include "picture_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

/// A 640 x 480 drawing surface with a pitch of 648, and a known palette.
class ScreenShots : public ::testing::Test
{
protected:
    std::vector<uint8_t> surface = std::vector<uint8_t>(648 * 480, 0);
    RasterWindow saved = theRasterWindow;

    void SetUp() override
    {
        setBasePath("");
        setSecondBasePath("");
        theConfiguration.clear();
        theConfiguration.append("GifOutSpec = {GifOutName}");
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 648; ++x)
                surface[size_t(y) * 648 + x] = uint8_t(x < 640 ? (x / 3 + y) & 255 : 7);
        theRasterWindow = RasterWindow{surface.data(), 647, 479, 1, 1};
        setPaletteColours(0);
    }
    void TearDown() override
    {
        theRasterWindow = saved;
        theConfiguration.clear();
    }

    /// Palette entry i := (i + shift, 2i, 255 - i) in the 4-byte order of the palette.
    static void setPaletteColours(int shift)
    {
        uint8_t quads[1024];
        for (int i = 0; i < 256; ++i)
        {
            quads[4 * i] = uint8_t(255 - i);
            quads[4 * i + 1] = uint8_t(2 * i);
            quads[4 * i + 2] = uint8_t(i + shift);
            quads[4 * i + 3] = 0;
        }
        setPalette(0, 256, quads, 1);
    }

    /// Entry i of the palette set with shift; entries 0 and 255 are always black and white.
    static std::vector<uint8_t> paletteRgb(uint8_t i, int shift)
    {
        if (i == 0 || i == 255)
            return {i, i, i};
        return {uint8_t(i + shift), uint8_t(2 * i), uint8_t(255 - i)};
    }

    /// The surface's 640 x 480 picture through the palette set with shift.
    std::vector<uint8_t> expectedRgb(int shift) const
    {
        std::vector<uint8_t> rgb;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
            {
                const std::vector<uint8_t> c = paletteRgb(surface[size_t(y) * 648 + x], shift);
                rgb.insert(rgb.end(), c.begin(), c.end());
            }
        return rgb;
    }
};

TEST_F(ScreenShots, NameSearchSkipsTakenNamesAndAlwaysEnds)
{
    // The counter runs on through the whole program run: the first shot shows where.
    ASSERT_TRUE(takeScreenShot());
    int n = -1;
    ASSERT_EQ(std::sscanf(getConfigString("GifOutName"), "pic%d.gif", &n), 1);
    const auto name = [](int i) { return "pic" + std::to_string(i) + ".gif"; };
    EXPECT_TRUE(fs::exists(name(n)));
    writeBytes(name(n + 1).c_str(), {1});
    writeBytes(name(n + 2).c_str(), {1});
    ASSERT_TRUE(takeScreenShot());
    EXPECT_TRUE(fs::exists(name(n + 3)));
    ASSERT_TRUE(takeScreenShot());
    EXPECT_TRUE(fs::exists(name(n + 4)));
    EXPECT_EQ(readBytes(name(n + 1).c_str()).size(), 1u) << "taken names are left alone";
    EXPECT_STREQ(getConfigString("GifOutName"), name(n + 4).c_str());

    // A "GifOutSpec" that ignores the name and points at an existing file gives up.
    writeBytes("fixed.gif", {1});
    theConfiguration.clear();
    theConfiguration.append("GifOutSpec = fixed.gif");
    EXPECT_FALSE(takeScreenShot());
    EXPECT_EQ(readBytes("fixed.gif").size(), 1u);

    // Without the key the shot reports it and writes nothing.
    theConfiguration.clear();
    theConfiguration.append("other = 1");
    const int reports = assertReportCount;
    EXPECT_FALSE(takeScreenShot());
    EXPECT_EQ(assertReportCount, reports + 1);

    // The counter is never reset: the next name follows the ones already tried.
    theConfiguration.clear();
    theConfiguration.append("GifOutSpec = {GifOutName}");
    ASSERT_TRUE(takeScreenShot());
    EXPECT_FALSE(fs::exists(name(n + 5)));
    EXPECT_TRUE(fs::exists(name(n + 8)));
}

TEST_F(ScreenShots, ShotsUseThePaletteNowShownAndReadBackInOtherTools)
{
    ASSERT_TRUE(haveTool("giftopnm") && haveTool("identify"));
    ASSERT_TRUE(writeScreenGif("first.gif", surface.data(), 640, 480, 648));
    setPaletteColours(100); // a palette switch, as on entering a battle
    ASSERT_TRUE(writeScreenGif("second.gif", surface.data(), 640, 480, 648));

    EXPECT_EQ(capture("identify -format '%w %h %m' first.gif"), "640 480 GIF");
    for (auto [file, shift] : {std::pair{"first.gif", 0}, {"second.gif", 100}})
    {
        ASSERT_TRUE(run(std::string("giftopnm ") + file + " > ref.ppm"));
        const RgbPicture netpbm = readPpm("ref.ppm");
        ASSERT_EQ(netpbm.width, 640);
        ASSERT_EQ(netpbm.height, 480);
        EXPECT_TRUE(netpbm.rgb == expectedRgb(shift)) << file;
        ASSERT_TRUE(run(convertTool() + " " + file + " -depth 8 ppm:im.ppm"));
        EXPECT_TRUE(readPpm("im.ppm").rgb == expectedRgb(shift)) << file << " in ImageMagick";
    }
}

TEST_F(ScreenShots, ShotOfASmallSurfaceTakesWhatIsThere)
{
    std::vector<uint8_t> small(100 * 50, 9);
    theRasterWindow = RasterWindow{small.data(), 99, 49, 1, 1};
    ASSERT_TRUE(takeScreenShot());
    const std::vector<uint8_t> gif = readBytes(getConfigString("GifOutName"));
    EXPECT_EQ(gifImageSize(gif.data(), gif.size()), uint32_t(100 << 16 | 50));
    theRasterWindow = RasterWindow{};
    EXPECT_FALSE(takeScreenShot()) << "no drawing surface";
}

TEST(GifLoading, LoadsByNameThroughTheFileLayer)
{
    setBasePath("");
    setSecondBasePath("");
    std::vector<uint8_t> bits(32 * 8);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = uint8_t(i);
    writeScreenGif("load.gif", bits.data(), 32, 8, 32);
    int w = 0, h = 0;
    uint8_t* pixels = loadGifImage("load.gif", &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 8);
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), pixels));
    std::free(pixels);

    writeBytes("broken.gif", {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, 0x2C});
    EXPECT_EQ(loadGifImage("broken.gif", &w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(loadGifImage("absent.gif", &w, &h), nullptr);
}

} // namespace

namespace
{

TEST_F(ScreenShots, FrameCaptureKeepsAThousandFramesAndWritesThemAsBmp)
{
    ASSERT_TRUE(haveTool("bmptopnm"));
    theConfiguration.append("GifSequenceName = cap");
    std::vector<uint8_t> small(8 * 4, 0);
    theRasterWindow = RasterWindow{small.data(), 7, 3, 1, 1};
    captureFrame();
    startFrameCapture();
    for (int i = 0; i < 1200; ++i)
    {
        for (size_t p = 0; p < small.size(); ++p)
            small[p] = uint8_t(i + p);
        captureFrame();
    }
    EXPECT_EQ(writeFrameCapture(), 1000);
    EXPECT_EQ(frameCaptureOn, 0);
    EXPECT_TRUE(fs::exists("cap000.bmp"));
    EXPECT_TRUE(fs::exists("cap999.bmp"));
    EXPECT_FALSE(fs::exists("cap1000.bmp"));
    captureFrame();
    EXPECT_EQ(writeFrameCapture(), 0) << "nothing is captured while the flag is off";

    // Frame 999 holds the values 999 + p, shown through the palette.
    ASSERT_TRUE(run("bmptopnm cap999.bmp > frame.ppm"));
    const RgbPicture frame = readPpm("frame.ppm");
    ASSERT_EQ(frame.width, 8);
    ASSERT_EQ(frame.height, 4);
    std::vector<uint8_t> want;
    for (size_t p = 0; p < small.size(); ++p)
    {
        const std::vector<uint8_t> c = paletteRgb(uint8_t(999 + p), 0);
        want.insert(want.end(), c.begin(), c.end());
    }
    EXPECT_TRUE(frame.rgb == want);
}

} // namespace
