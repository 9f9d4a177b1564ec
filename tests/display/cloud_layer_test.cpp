/// @file The cloud layer: the picture from its GIF or a plain sky, the drift and its row
/// flags, tiled drawing by rows, and the cloud flash's palette fade.
#include "core/ConfigInterface.h"
#include "core/Kernel.h"
#include "core/clock.h"
#include "core/options.h"
#include "display/cloudFlash.h"
#include "display/screenShot.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{

// Adjacent pixels in a row differ by 7 or 11 steps of colour, never by 0, so a shift of one pixel
// shows at once. Values stay within 18 indices from CLOUD_LOW_COLOR: x = 1, y = 2 gives offset 13,
// and x = 3, y = 0 gives 21 % 18 = 3.
std::vector<uint8_t> patternedSky(int size = CLOUD_SIZE)
{
    std::vector<uint8_t> sky(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            sky[size_t(y) * size + x] = uint8_t(CLOUD_LOW_COLOR + (x * 7 + y * 3) % 18);
    return sky;
}

class CloudLayerTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        openRenderer(SM_BACK_BUFFER_DIB | SM_CLOUDS);
        // The image is dropped on both sides of setCloudSettings, because that call can build an
        // image itself. Each test then starts with none and can name its sky file first.
        freeCloudImage();
        setCloudSettings("");
        freeCloudImage();
        cloudSpeed = 2;
    }
    void TearDown() override
    {
        // cloudSpeed is a global that a test may change, so it is put back for whatever runs next.
        cloudSpeed = 2;
        RendererFixture::TearDown();
    }
    /// The sky written by the GIF writer under a name, and named by "CloudFileSpec".
    static void useSkyFile(const char* name, const std::vector<uint8_t>& sky, int size, const char* setting)
    {
        // A failed ASSERT here leaves this helper, not the calling test, which goes on without the
        // setting.
        ASSERT_TRUE(writeScreenGif(name, sky.data(), size, size, size));
        theConfiguration.append((std::string("CloudFileSpec = ") + setting).c_str());
    }
    // Copies the bytes, so a snapshot taken before a drift step stays as it was. The cloud image
    // must exist when this is called.
    static std::vector<uint8_t> image() { return std::vector<uint8_t>(cloudImage(), cloudImage() + CLOUD_BYTES); }
};

TEST_F(CloudLayerTest, TheSkyComesFromItsGifOrIsPlain)
{
    createCloudImage();
    EXPECT_EQ(image(), std::vector<uint8_t>(CLOUD_BYTES, CLOUD_LOW_COLOR)) << "no file named";
    cloudDriftStep();
    EXPECT_EQ(image(), std::vector<uint8_t>(CLOUD_BYTES, CLOUD_LOW_COLOR)) << "drifting changes nothing visible";

    const std::vector<uint8_t> sky = patternedSky();
    useSkyFile("sky.gif", sky, CLOUD_SIZE, "sky.gif");
    // The plain image from above is still held. It is freed so that createCloudImage builds a new
    // one from the file just named.
    freeCloudImage();
    createCloudImage();
    EXPECT_EQ(image(), sky) << "loaded pixel-exact, its colour table ignored";

    useSkyFile("small.gif", patternedSky(256), 256, "small.gif");
    // useSkyFile appended to a configuration that already names sky.gif. Clearing it leaves
    // small.gif as the one entry.
    theConfiguration.clear();
    theConfiguration.append("CloudFileSpec = small.gif");
    freeCloudImage();
    createCloudImage();
    EXPECT_EQ(image(), std::vector<uint8_t>(CLOUD_BYTES, CLOUD_LOW_COLOR)) << "another size gives the plain sky";
}

TEST_F(CloudLayerTest, ThePaletteNameChoosesTheSkyWhenTheSpecAsksForIt)
{
    const std::vector<uint8_t> sky = patternedSky();
    useSkyFile("clouds_battle.gif", sky, CLOUD_SIZE, "clouds_{local.1}.gif");
    cloudSpeed = 0;
    // No createCloudImage follows: setting the name has to load the picture itself. "battle" takes
    // the place of {local.1}, which gives clouds_battle.gif.
    setCloudSettings("battle");
    EXPECT_STREQ(cloudSettingsName(), "battle");
    EXPECT_EQ(image(), sky);
    freeCloudImage();
    setCloudSettings("fort");
    EXPECT_EQ(image(), std::vector<uint8_t>(CLOUD_BYTES, CLOUD_LOW_COLOR)) << "no sky of that name";
}

TEST_F(CloudLayerTest, EachDriftStepMovesEverySixteenthStretchAndFlagsTheRowsItChanged)
{
    const std::vector<uint8_t> sky = patternedSky();
    useSkyFile("sky.gif", sky, CLOUD_SIZE, "sky.gif");
    createCloudImage();
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    // A full draw followed by the end of the frame clears the row flags, so any flag seen later
    // comes from the drift step.
    drawClouds(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0);
    endCloudFrame();
    for (int row = 0; row < CLOUD_SIZE; ++row)
        ASSERT_FALSE(cloudRowDirty(row));

    std::vector<uint8_t> before = image();
    cloudDriftStep();
    EXPECT_EQ(cloudPhase(), 1);
    const std::vector<uint8_t> after = image();
    std::vector<uint8_t> expected = before;
    // The last byte has no right neighbour and takes the first pixel of the sky. This comes before
    // the moves, since a stretch that reaches the end of the image pulls in this byte.
    expected[CLOUD_BYTES - 1] = expected[0];
    for (int r = 8; r < CLOUD_SIZE; r += 16) // phase 1 starts at stretch 8
    {
        // Both limits stop at the last byte. A stretch starting beyond it gets n = 0 and moves
        // nothing.
        const int p = std::min(r * CLOUD_STRETCH, CLOUD_BYTES - 1);
        const int n = std::min(p + CLOUD_STRETCH, CLOUD_BYTES - 1) - p;
        // Shifts the stretch left by one pixel: its first value is lost and the byte just after it
        // is copied into its end. Source and destination overlap, hence memmove.
        std::memmove(expected.data() + p, expected.data() + p + 1, size_t(std::max(0, n)));
    }
    EXPECT_EQ(after, expected);
    std::set<int> changedRows;
    for (int i = 0; i < CLOUD_BYTES; ++i)
        if (before[i] != after[i])
            changedRows.insert(i / CLOUD_SIZE);
    // The last row is expected to be flagged whatever its pixels show, because every step writes
    // the wrap byte there.
    for (int row = 0; row < CLOUD_SIZE; ++row)
        EXPECT_EQ(cloudRowDirty(row), changedRows.count(row) == 1 || row == CLOUD_SIZE - 1) << "row " << row;
    EXPECT_FALSE(cloudRowDirty(8 + 16)) << "stretch 24 covers rows 46 to 48, not 24";
    // The scroll of 300 brings the sum to 46 + CLOUD_SIZE, which wraps to sky row 46.
    EXPECT_TRUE(isCloudRowChanged(46 - 300 + CLOUD_SIZE, 300)) << "screen row plus scroll, wrapped";

    // Sixteen steps move every stretch once.
    for (int i = 0; i < 15; ++i)
        cloudDriftStep();
    EXPECT_EQ(cloudPhase(), 0);
    // Stretch 0 has had its single turn, so the first pixel now shows what was the second.
    EXPECT_EQ(image()[0], before[1]);
}

TEST_F(CloudLayerTest, RowsStayChangedUntilDrawnAndTheFrameEnds)
{
    createCloudImage();
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    EXPECT_TRUE(cloudAllDirty());
    endCloudFrame();
    EXPECT_TRUE(cloudAllDirty()) << "nothing drawn yet";
    drawClouds(0, 0, 10, 10, 0, 0);
    endCloudFrame();
    EXPECT_FALSE(cloudAllDirty()) << "whole tiles were drawn";

    cloudDriftStep(); // phase 1: stretch 8 covers rows 15 to 17
    // The sky is plain here, so the move leaves the pixel values equal. The flag records that the
    // row was moved, not that its colours differ.
    ASSERT_TRUE(cloudRowDirty(15));
    EXPECT_TRUE(isCloudRowChanged(15, 0));
    endCloudFrame();
    EXPECT_TRUE(cloudRowDirty(15)) << "not drawn";
    // Zero differs from the cloud colour, so a row left undrawn can be told from a drawn one.
    std::memset(dibSurf->pixels(), 0, size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    drawClouds(0, 0, 100, 100, 0, 0);
    EXPECT_EQ(dibSurf->pixels()[15 * SCREEN_WIDTH + 3], CLOUD_LOW_COLOR) << "the changed row is drawn";
    EXPECT_EQ(dibSurf->pixels()[14 * SCREEN_WIDTH + 3], 0) << "unchanged rows are not";
    EXPECT_TRUE(cloudRowDirty(15)) << "until the frame ends";
    endCloudFrame();
    EXPECT_FALSE(cloudRowDirty(15));
    markCloudsDirty();
    EXPECT_TRUE(cloudAllDirty());
}

TEST_F(CloudLayerTest, ScreenPointsShowTheSkyPixelAtTheirOffsetInsideTheRectangleOnly)
{
    const std::vector<uint8_t> sky = patternedSky();
    useSkyFile("sky.gif", sky, CLOUD_SIZE, "sky.gif");
    createCloudImage();
    std::memset(dibSurf->pixels(), 1, size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    // A tiny clip away from the drawn rectangle shows that drawClouds clips to its own arguments
    // and then restores the caller's clip.
    setClipRect(5, 6, 7, 8);
    // Across the rectangle x + ox runs from 800 to 1319 and y + oy from 535 to 984, so the modulo
    // in the expected value matters.
    const int ox = 700, oy = 515;
    drawClouds(100, 20, 620, 470, ox, oy);
    EXPECT_EQ(clipRect.left, 5) << "the clip is put back";
    const uint8_t* bits = dibSurf->pixels();
    for (int y = 0; y < SCREEN_HEIGHT; y += 7)
        for (int x = 0; x < SCREEN_WIDTH; x += 5)
        {
            const bool inside = x >= 100 && x < 620 && y >= 20 && y < 470;
            const uint8_t want = inside ? sky[size_t((y + oy) % CLOUD_SIZE) * CLOUD_SIZE + (x + ox) % CLOUD_SIZE] : 1;
            ASSERT_EQ(bits[size_t(y) * SCREEN_WIDTH + x], want) << x << "," << y;
        }
}

TEST_F(CloudLayerTest, TheRendererRedrawsABandWhoseRowsChanged)
{
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB | SM_CLOUDS | SM_ANIMATING), 1);
    fullFrame();
    // Each frame drifts the sky; a band of 30 rows with a changed row is redrawn.
    int bands = 0;
    // Sixteen drift steps are a full cycle of phases, which gives every stretch a turn to touch a
    // band.
    for (int frame = 0; frame < 16; ++frame)
    {
        renderFrame();
        for (const DirtyRect& d : live())
            bands += d.left == 0 && d.right == SCREEN_WIDTH && d.bottom - d.top == 30;
        rendererPresent();
    }
    EXPECT_GT(bands, 0);
}

TEST_F(CloudLayerTest, WithParallaxTheSkyHasASurfaceOfItsOwnAndScrollsSlowerThanTheBoard)
{
    // SetUp opened a renderer without parallax, so it is shut down before another is opened with
    // different flags.
    shutdownScreen();
    openRenderer(SM_DIRECT_DRAW | SM_CLOUDS | SM_PARALLAX, true);
    ASSERT_NE(cldSurf, nullptr);
    const std::vector<uint8_t> sky = patternedSky();
    useSkyFile("sky.gif", sky, CLOUD_SIZE, "sky.gif");
    freeCloudImage();
    auto cloudAt = [](int x, int y) { return cldSurf->pixels()[size_t(y) * cldSurf->pitch + x]; };
    auto skyAt = [&](int x, int y, int ox, int oy) {
        return sky[size_t((y + oy) % CLOUD_SIZE) * CLOUD_SIZE + (x + ox) % CLOUD_SIZE];
    };
    fullFrame();
    EXPECT_EQ(drawSurf->pixels()[100 * drawSurf->pitch + 100], 255) << "the board is keyed where nothing stands";
    EXPECT_EQ(cloudAt(100, 100), skyAt(100, 100, 0, 0));

    // A scroll of 45 pixels moves the sky 3, and the strip it uncovers is drawn anew.
    r->scrollBy(45, 0);
    nextFrame();
    nextFrame();
    EXPECT_EQ(publishedView.scrollPixX, 45);
    // A shift of 3 uncovers columns 637 to 639. Column 636 is the last one carried over from the
    // old picture, and 639 lies in the new strip.
    for (int x : {0, 300, 636, 639})
        EXPECT_EQ(cloudAt(x, 50), skyAt(x, 50, 3, 0)) << x;
    EXPECT_EQ(drawSurf->pixels()[100 * drawSurf->pitch + 100], 255);
}

class CloudFlashTest : public CloudLayerTest
{
protected:
    void SetUp() override
    {
        CloudLayerTest::SetUp();
        uint8_t quads[1024];
        // All three channels are equal, so their order in an entry does not matter. Only index 230
        // is bright enough for a flash of 64 to reach the limit.
        for (int i = 0; i < 256; ++i)
            quads[4 * i] = quads[4 * i + 1] = quads[4 * i + 2] = uint8_t(i == 230 ? 230 : 100), quads[4 * i + 3] = 0;
        setPalette(0, 256, quads, 1);
        // The tests move this clock by hand, so the number of steps that have passed is exact.
        frameNow = 1000.0;
    }
    static int redOf(int index)
    {
        uint8_t q[4];
        getPaletteEntries(index, 1, q);
        return q[2];
    }
};

TEST_F(CloudFlashTest, AFlashBrightensTheCloudColoursAndFadesBackInSixtyFourSteps)
{
    screenModeFlags |= SM_DIRECT_DRAW; // the palette changes only in full screen
    CloudFlashProcess flash(64);
    flash.start();
    EXPECT_EQ(flash.workingEntries[4 * (230 - CLOUD_LOW_COLOR) + 2], 255) << "230 + 64 stops at 255";
    EXPECT_EQ(flash.workingEntries[4 * 0], 164);
    EXPECT_DOUBLE_EQ(flash.stepTime, 0.5 / 64);
    // One and a half steps pass, so exactly one is due and rounding cannot tip the count either
    // way.
    frameNow += 0.5 / 64 * 1.5;
    flash.tick();
    EXPECT_EQ(flash.stepsLeft, 63);
    // The fade counts down from the capped 255, not from 294, so one step gives 254.
    EXPECT_EQ(redOf(230), 254) << "shown at once";
    EXPECT_EQ(redOf(10), 100) << "outside the cloud range";
    frameNow += 0.5;
    flash.stepsLeft = 2; // keep the process from ending inside the test
    // Far more than two steps are due, but the count stops at 0. The end restores the loaded 230
    // at once, where two single steps would have left 252.
    flash.tick();
    EXPECT_EQ(flash.stepsLeft, 0);
    EXPECT_EQ(redOf(230), 230) << "the loaded colours are back";
    screenModeFlags &= ~SM_DIRECT_DRAW;
}

TEST_F(CloudFlashTest, InAWindowAFlashLeavesThePaletteAndEndsWithinAFrame)
{
    initKernel();
    openBoard();
    MainSquid* me = place(dudeType, 10.0f, 10.0f);
    auto* flash = new CloudFlashProcess(0x40);
    const int pid = flash->initProcess(paletteFlasherProcessType, me->getSid(), 0, pfCLIENT_POP);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(redOf(230), 230);
    // 64 steps of 1/3840 s make 1/60 s. The extra millisecond puts the clock past the last step.
    frameNow += 1.0 / 60 + 0.001;
    runProcesses();
    // The process is gone after this run, so the test looks it up by pid and no longer uses the
    // flash pointer.
    EXPECT_EQ(getProcess(pid), nullptr) << "64 steps of 1/3840 s are over";
    EXPECT_EQ(redOf(230), 230) << "never shown in a window";
    startCloudFlash(0);
    EXPECT_EQ(countProcesses(), 0) << "no local player, no flash";
    initKernel();
    closeBoard();
}

} // namespace
