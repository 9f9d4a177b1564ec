/// @file Palettes: both file sizes, the fixed black and white ends, refused files,
/// nearest colours with their ties, the named colours, and the black-out on a switch.
#include "core/exceptions.h"
#include "core/mxassert.h"
#include "picture_tools.h"
#include "screen_fixture.h"

namespace
{

// Both file builders take their colours from component, so the two formats must give the same
// palette when loaded. Any difference comes from the reading and not from the data.
class Palettes : public ScreenFixture
{
protected:
    /// Colour i := (i, 255 - i, i / 2) but entry 0 white and 255 black.
    static uint8_t component(int i, int c)
    {
        // The ends are the reverse of the fixed black and white, so a loader that simply copied
        // the file would fail the test.
        if (i == 0)
            return 255;
        if (i == 255)
            return 0;
        return uint8_t(c == 0 ? i : c == 1 ? 255 - i : i / 2);
    }
    // Eight leading bytes and 256 * 3 colour bytes make 776.
    static std::vector<uint8_t> rgbFile()
    {
        std::vector<uint8_t> f = {'J', 'A', 'S', 'C', 'P', 'A', 'L', 0};
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                f.push_back(component(i, c));
        return f;
    }
    // Each entry is blue, green, red and then its own index. The changing fourth byte would show
    // up in the comparison if it were taken for a colour. The size is 256 * 4 = 1024.
    static std::vector<uint8_t> quadFile()
    {
        std::vector<uint8_t> f;
        for (int i = 0; i < 256; ++i)
            f.insert(f.end(), {component(i, 2), component(i, 1), component(i, 0), uint8_t(i)});
        return f;
    }
    static std::vector<uint8_t> entries()
    {
        std::vector<uint8_t> q(1024);
        getPaletteEntries(0, 256, q.data());
        return q;
    }
};

TEST_F(Palettes, BothFileSizesLoadAlikeWithBlackAndWhiteEnds)
{
    openScreen(false);
    writeBytes("a.col", rgbFile());
    writeBytes("b.col", quadFile());
    ASSERT_EQ(rgbFile().size(), 776u);
    ASSERT_EQ(quadFile().size(), 1024u);
    loadPalette("a.col");
    const std::vector<uint8_t> first = entries();
    EXPECT_EQ(paletteLoaded, 1);
    loadPalette("b.col");
    EXPECT_EQ(entries(), first) << "the header and the fourth bytes are not colours";
    for (int i : {1, 77, 254})
    {
        // For entry 77 the colour is (77, 178, 38), with blue at byte 308 and red at byte 310.
        EXPECT_EQ(first[size_t(4 * i + 2)], component(i, 0));
        EXPECT_EQ(first[size_t(4 * i + 1)], component(i, 1));
        EXPECT_EQ(first[size_t(4 * i)], component(i, 2));
        EXPECT_EQ(logicalPalette[i].red, component(i, 0));
        EXPECT_EQ(logicalPalette[i].flags, PC_NOCOLLAPSE);
    }
    for (const uint8_t* e : {&first[0], &first[4 * 255]})
        EXPECT_EQ(e[0] + e[1] + e[2], e == &first[0] ? 0 : 3 * 255);
    EXPECT_EQ(logicalPalette[0].red, 0);
    EXPECT_EQ(logicalPalette[255].blue, 255);
    EXPECT_EQ(logicalPalette[0].flags, 0);
}

TEST_F(Palettes, AFileOfAnotherLengthKeepsTheColours)
{
    openScreen(false);
    writeBytes("a.col", rgbFile());
    loadPalette("a.col");
    const std::vector<uint8_t> before = entries();
    std::vector<uint8_t> bad = rgbFile();
    // One byte less makes 775, which matches neither accepted size. That is reported once, while a
    // missing file throws; both leave the palette as it was.
    bad.pop_back();
    writeBytes("bad.col", bad);
    const int reports = assertReportCount;
    loadPalette("bad.col");
    EXPECT_EQ(assertReportCount, reports + 1);
    EXPECT_EQ(entries(), before);
    EXPECT_THROW(loadPalette("missing.col"), EX_UNABLE_TO_OPEN_FILE);
    EXPECT_EQ(entries(), before);
}

TEST_F(Palettes, NearestColoursKeepTheLowerIndexOnTies)
{
    openScreen(false);
    uint8_t quads[1024] = {};
    // Entries 10 and 20 are equally far from (100, 100, 100); entry 30 is pure red.
    auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        quads[4 * i] = b;
        quads[4 * i + 1] = g;
        quads[4 * i + 2] = r;
    };
    // The filler is a strong green, far from every colour searched for below, so only the entries
    // set afterwards can win.
    for (int i = 1; i < 255; ++i)
        set(i, 10, 200, 10);
    set(10, 90, 100, 100);
    set(20, 110, 100, 100);
    set(30, 255, 0, 0);
    set(40, 250, 250, 250);
    setPalette(0, 256, quads, 1);
    EXPECT_EQ(findNearestColor(100, 100, 100), 10);
    EXPECT_EQ(findNearestColor(0, 0, 0), 0);
    // Entry 255 is zero in quads, yet white finds it and not the close (250, 250, 250) at 40,
    // which shows that the white end was put in place.
    EXPECT_EQ(findNearestColor(255, 255, 255), 255);
    computeNamedColors();
    EXPECT_EQ(colorRed, 30);
    EXPECT_EQ(colorBlack, 0);
    EXPECT_EQ(colorWhite, 255);
    EXPECT_EQ(colorPanelWhite, 255);
    EXPECT_EQ(colorIvory, 40);
    EXPECT_EQ(debugColors[1], colorRed);
    EXPECT_EQ(debugColors[8], colorGrey);
    EXPECT_EQ(moodBackgroundColors[2], colorRed);
    EXPECT_EQ(moodBackgroundColors[4], colorPaleGrey);
}

TEST_F(Palettes, CountZeroAppliesAllEntriesAndWithoutApplyLoadsNone)
{
    openScreen(true);
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
    uint8_t quads[1024];
    // The values wrap at 256 and so differ between neighbours. Entry 200 starts at byte 800: 10400
    // mod 256 gives a blue of 160, and its red at byte 802 is 186.
    for (int i = 0; i < 1024; ++i)
        quads[i] = uint8_t(i * 13);
    setPalette(0, 0, quads, 1);
    const std::vector<uint8_t> now = entries();
    EXPECT_EQ(now[4 * 200], quads[4 * 200]);
    EXPECT_EQ(logicalPalette[200].red, quads[4 * 200 + 2]);

    uint8_t other[4] = {1, 2, 3, 0};
    const int presents = window->presentCount();
    setPalette(200, 1, other, 0);
    EXPECT_EQ(logicalPalette[200].red, 3) << "the logical palette takes it";
    EXPECT_EQ(entries(), now) << "the current palette does not";
    EXPECT_EQ(window->presentCount(), presents);

    uint8_t zeros[1024] = {};
    // The ends are disturbed by hand, so the checks below can tell restored values from values
    // never touched.
    logicalPalette[0].red = logicalPalette[255].red = 9;
    setPalette(0, 0, zeros, 0);
    // The zeros passed in would have made this 0; the 3 is left from the single entry set above.
    EXPECT_EQ(logicalPalette[200].red, 3) << "count 0 without apply loads no entry";
    EXPECT_EQ(logicalPalette[100].red, quads[4 * 100 + 2]);
    EXPECT_EQ(logicalPalette[0].red, 0) << "only the fixed ends";
    EXPECT_EQ(logicalPalette[255].red, 255);
    EXPECT_EQ(entries(), now);
}

TEST_F(Palettes, ABlackOutClearsTheScreenBeforeTheNewColours)
{
    openScreen(true);
    writeBytes("a.col", rgbFile());
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
    // A pattern is shown first, because a screen that was already black would pass the check
    // without any clearing.
    paintPattern(dibSurf->pixels(), dibSurf->pitch, 3);
    presentScreen();
    loadPalette("a.col", 1);
    std::vector<uint8_t> black(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    EXPECT_EQ(outputDiffers(black.data(), SCREEN_WIDTH), 0);
    // The drawing surface has to be cleared as well as the output, or the next present would bring
    // the old picture back in the new colours.
    EXPECT_EQ(dibSurf->pixels()[1000], 0);
}

} // namespace
