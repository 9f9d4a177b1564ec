/// @file One squid on the screen: owner colours, silhouettes, shadows, banners, the
/// paralysis mark, selection marks with the hit-point bar, and the hit test.
#include "display/VFXDraw.h"
#include "display/palette.h"
#include "renderer_fixture.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/playerColors.h"
#include "net/Player.h"

#include <gtest/gtest.h>

namespace
{

// Puts one or two squids on the fixture board and checks pixels against values worked out by hand
// from the fixture's shapes and tables. Tiles are 16 x 11 pixels and the view stays at scroll 0,
// 0, so a squid at (10, 10) has its hot spot at pixel (160, 110). Most tests change a squid's
// fields or a global switch and read the next full frame; the shadow and type-frame tests fill the
// surface themselves and call the drawing function between lock and unlock. Those switches outlive
// a frame, so the order of the checks within a test matters.
class RendererSquidTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        openFixtureBoard(0x80, 0x40, 0x20);
        // Set after openFixtureBoard, which puts the start colour back. The three tables flip
        // different bits, so over background 3 an abstract squid gives 35 (3 ^ 0x20) and a ghost
        // 67 (3 ^ 0x40).
        backgroundColor = 3;
    }
    void TearDown() override
    {
        // Goes first because it frees the player tables through the types, before the base class
        // takes down the screen.
        closeFixtureBoard();
        RendererFixture::TearDown();
    }

    /// The 12 x 20 piece's picture at its screen hot spot (sx, sy) in a frame.
    static std::vector<uint8_t> pieceArea(const std::vector<uint8_t>& frame, int sx, int sy)
    {
        std::vector<uint8_t> out;
        // The piece's hot spot is (6, 18), so for (160, 110) this reads rows 92 to 111 and columns
        // 154 to 165. Byte i of the result is picture pixel (i % 12, i / 12).
        for (int y = sy - 18; y < sy + 2; ++y)
            for (int x = sx - 6; x < sx + 6; ++x)
                out.push_back(pixelAt(frame, x, y));
        return out;
    }
};

TEST_F(RendererSquidTest, PiecesShowTheirOwnersColourSlotAndSilhouettes)
{
    MainSquid* p = place(priestType, 10.0f, 10.0f, 3);
    // Hot spot at (160, 110); the body runs 228..245 inside a frame of colour 20.
    struct Case
    {
        const char* what;
        uint8_t set;
        int slot;
        // Takes the picture's colour and the background. In the slot cases 228..237 become one
        // flat colour and 238..245 run down the slot's ramp: 238 takes entry 7, 245 entry 0, while
        // the outline's 20 stays. The silhouette cases ignore the picture's colour.
        int (*expected)(int colour, int background);
    } cases[] = {
        {"owner's slot", 0, 3, [](int c, int) { return c >= 228 && c <= 245 ? (c <= 237 ? 195 : slotRamps[3][245 - c]) : c; }},
        {"another slot", 0, 5, [](int c, int) { return c >= 228 && c <= 245 ? (c <= 237 ? 189 : slotRamps[5][245 - c]) : c; }},
        {"abstract", sfABSTRACT, 3, [](int, int b) { return b ^ 0x20; }},
        {"invisible, seen by its owner", sfINVISIBLE, 3, [](int, int b) { return b ^ 0x40; }},
    };
    // Repeats the fixture's body formula, row by row, in the order pieceArea reads.
    const std::vector<uint8_t> shape = [] {
        std::vector<uint8_t> v;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 12; ++x)
                v.push_back(uint8_t((x == 0 || y == 0 || x == 11) ? 20 : 228 + (x + y) % 18));
        return v;
    }();
    for (const Case& c : cases)
    {
        p->stateFlags = uint8_t((p->stateFlags & ~(sfABSTRACT | sfINVISIBLE)) | c.set);
        // The local player owns the piece in these cases, since an invisible squid shows as a
        // ghost to its owner; the slot is varied instead of the owner.
        p->owner = uint8_t(myPlayerId());
        colorSlots[myPlayerId()] = c.slot;
        const std::vector<uint8_t> got = pieceArea(fullFrame(), 160, 110);
        for (size_t i = 0; i < shape.size(); ++i)
            ASSERT_EQ(got[i], c.expected(shape[i], 3)) << c.what << " at " << i % 12 << "," << i / 12;
    }
    // The invisible flag is still set from the last case, so the whole 12 x 20 area, 240 pixels,
    // must be background.
    p->owner = uint8_t(myPlayerId() + 1);
    EXPECT_EQ(pieceArea(fullFrame(), 160, 110), std::vector<uint8_t>(240, 3)) << "invisible to everyone else";
    p->stateFlags &= ~sfINVISIBLE;
    p->owner = 0;
    EXPECT_EQ(pieceArea(fullFrame(), 160, 110), shape) << "owner 0 draws the picture's own colours";
    hideBuildings = 1;
    EXPECT_EQ(pieceArea(fullFrame(), 160, 110), shape) << "a priest is no building";
    place(sunFactoryType, 20.0f, 20.0f, 1);
    const std::vector<uint8_t> ghosted = fullFrame();
    EXPECT_EQ(pixelAt(ghosted, 320, 210), 3 ^ 0x40) << "buildings are hidden as ghosts";
}

TEST_F(RendererSquidTest, ShadowsRemapWhatIsUnderThemAndGoWithTheirSquid)
{
    for (int s = 0; s < NUM_COLOR_SLOTS; ++s)
        colorSlots[s] = 0;
    MainSquid* p = place(priestType, 10.0f, 10.0f, 0);
    // A record made by hand draws the shadow alone. In a full frame the piece itself could cover
    // the pixels under test.
    DrawRecord shadow{p->x, p->y, p, 0, DK_SQUID, DRF_SHADOW};
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    struct Case
    {
        const char* what;
        uint8_t flags;
        int hide;
        bool drawn;
    } cases[] = {{"plain", 0, 0, true},
                 {"abstract", sfABSTRACT, 0, false},
                 {"invisible", sfINVISIBLE, 0, false},
                 {"buildings hidden", 0, 1, false}};
    for (const Case& c : cases)
    {
        p->stateFlags = uint8_t((p->stateFlags & ~(sfABSTRACT | sfINVISIBLE)) | c.flags);
        hideBuildings = c.hide;
        std::memset(dibSurf->pixels(), 9, size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
        lockDrawSurface();
        drawSquidRecord(shadow);
        unlockDrawSurface();
        // The shadow frame is 20 x 6 with the hot spot (2, 3), dotted: (x + y) % 3 != 0.
        EXPECT_EQ(pixelAt(pixels(), 160 - 2 + 1, 110 - 3), c.drawn ? (9 ^ 0x80) : 9) << c.what;
        // Picture pixel (0, 0) has (0 + 0) % 3 == 0 and is transparent, whereas (1, 0) above is a
        // dot and turns 9 into 137.
        EXPECT_EQ(pixelAt(pixels(), 160 - 2, 110 - 3), 9) << c.what << ": a hole of the dots";
    }
    hideBuildings = 0;
}

TEST_F(RendererSquidTest, SelectionMarksAndTheHitPointBarInTheOwnersColours)
{
    MainSquid* p = place(priestType, 10.0f, 10.0f, 2);
    p->setSelected(true);
    // left 154, top 92, right 166, bottom 112; qW 3, qH 4; bar from 149 at 83..90.
    struct Case
    {
        int hp;
        int colour;
        // The bar has 19 inner columns from 150 and the maximum is 40 points: 20 points fill 19 *
        // 20 / 40 = 9 columns, 10 points fill 4, both rounded down. With 0 points this is column
        // 149, the black frame.
        int filledTo; ///< last column of the bar colour
    } cases[] = {{40, 14, 150 + 19 - 1}, {20, 13, 150 + 9 - 1}, {10, 12, 150 + 4 - 1}, {0, 11, 149}};
    for (const Case& c : cases)
    {
        p->hitPoints = int16_t(c.hp);
        const std::vector<uint8_t> f = fullFrame();
        EXPECT_EQ(pixelAt(f, 149, 83), 11) << "the bar's black frame";
        EXPECT_EQ(pixelAt(f, 150, 85), c.hp ? c.colour : 11) << c.hp;
        EXPECT_EQ(pixelAt(f, c.filledTo, 85), c.hp ? c.colour : 11) << c.hp;
        EXPECT_EQ(pixelAt(f, c.filledTo + 1, 85), 11) << c.hp;
    }
    const std::vector<uint8_t> f = fullFrame();
    const int mark = selectionColors[2];
    // The corner marks reach qH up (112 - 4 = 108) and qW inwards (154 + 3 = 157, 166 - 3 = 163).
    for (auto [x, y] : {std::pair{154, 112}, {154, 108}, {157, 112}, {166, 112}, {163, 112}, {155, 111}, {165, 111}})
        EXPECT_EQ(pixelAt(f, x, y), mark) << x << "," << y;
    EXPECT_EQ(lastSelectedSquidDrawn, p->getSid());
    inMetamapMode = 1;
    EXPECT_NE(pixelAt(fullFrame(), 154, 112), mark) << "no marks in the meta world";
    inMetamapMode = 0;
}

TEST_F(RendererSquidTest, BannersInBattleAndTheParalysisMark)
{
    MainSquid* tile = place(islandType, 10.0f, 10.0f, 2, 8);
    colorSlots[2] = 5;
    inBattleMode = 1;
    bannerMode = 1;
    // The tile's hot spot is (160, 110); the banner frame slot - 1 stands there, 6 x 8 from (157, 102).
    EXPECT_EQ(pixelAt(fullFrame(), 160, 105), 100 + 4);
    bannerMode = 0;
    // The tile covers columns 144 to 159, so column 160 shows the background once the banner is
    // gone.
    EXPECT_EQ(pixelAt(fullFrame(), 160, 105), 3) << "banners off";
    bannerMode = 1;
    inBattleMode = 0;
    EXPECT_EQ(pixelAt(fullFrame(), 160, 105), 3) << "only in battle";
    tile->owner = 0;

    MainSquid* p = place(priestType, 20.0f, 20.0f, 0);
    p->stateFlags |= sfPARALYZED;
    // The mark (7 x 3, hot spot (3, 1)) at (320 - 0, 220 - 0): the footprint is 1 x 1.
    const std::vector<uint8_t> f = fullFrame();
    // Frame 1, the mark's default frame, starts at 320 - 3, 220 - 1 and alternates 6 and 7; frame
    // 0 would show 5.
    EXPECT_EQ(pixelAt(f, 317, 219), 6);
    EXPECT_EQ(pixelAt(f, 318, 219), 7);
}

TEST_F(RendererSquidTest, AStoredPixelPositionThatDisagreesIsReported)
{
    MainSquid* p = place(dudeType, 10.0f, 10.0f);
    // Moves the stored pixel column away from the one that belongs to x, without touching x
    // itself.
    p->pixelX = uint16_t(p->pixelX + 1);
    fullFrame();
    EXPECT_GE(reports(), 1);
}

TEST_F(RendererSquidTest, HitTestIsPixelExactOrTheBoxForOpaqueTypes)
{
    MainSquid* p = place(priestType, 10.0f, 10.0f);
    getType(priestType)->hotFootX = 2;
    const int flags = screenModeFlags;
    // The picture spans (152, 92)..(163, 111) once the hot foot moves it 2 left.
    std::memset(testBuffer, 7, TEST_BUFFER_SIZE);
    EXPECT_EQ(p->hitTest(151, 100), 0);
    EXPECT_EQ(p->hitTest(155, 91), 0);
    EXPECT_EQ(testBuffer[0], 7) << "a point left of or above the frame draws nothing";
    EXPECT_EQ(p->hitTest(152, 92), 1);
    EXPECT_EQ(p->hitTest(163, 111), 1);
    EXPECT_EQ(p->hitTest(164, 100), 0) << "beyond the picture";
    // The hit test may change the screen mode flags while it draws into the test buffer, and must
    // put them back.
    EXPECT_EQ(screenModeFlags, flags) << "the drawing context is back";

    MainSquid* unit = place(dudeType, 20.0f, 20.0f);
    // The 5 x 5 unit (hot spot (2, 4)) at (320, 220) is a checkerboard of two colours, all opaque.
    EXPECT_EQ(unit->hitTest(318, 216), 1);
    // Switches the type to the box test. The body has no transparent pixels, so the same edges
    // must come out.
    getType(priestType)->typeFlags |= TYPE_FLAG_OPAQUE_COLLIDE;
    EXPECT_EQ(p->hitTest(163, 111), 1);
    EXPECT_EQ(p->hitTest(164, 111), 0);
    EXPECT_EQ(reports(), 0);
}

TEST_F(RendererSquidTest, ATypeFrameIsDrawnAtItsHotFootAndScaledByTheZoom)
{
    RiftType* type = getType(priestType);
    type->hotFootX = 2;
    type->hotFootY = 3;
    setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    auto drawn = [](auto draw) {
        std::memset(dibSurf->pixels(), 3, size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
        lockDrawSurface();
        draw();
        unlockDrawSurface();
        // Returns a copy, so that pictures from several draws can be compared after the surface is
        // filled again.
        return pixels();
    };
    const std::vector<uint8_t> blank(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, 3);
    struct Case
    {
        int zoom;
        // Zoom is 16.16 fixed point: 0x18000 is 1.5, so the hot foot (2, 3) becomes (3, 4), with
        // 4.5 cut to 4.
        int dx, dy; ///< the hot foot times the zoom
    } cases[] = {{0x10000, 2, 3}, {0x20000, 4, 6}, {0x18000, 3, 4}};
    for (const Case& c : cases)
    {
        r->setZoom(c.zoom);
        const auto got = drawn([&] { MainSquid::drawTypeFrame(200, 150, type, 1); });
        const auto want = drawn([&] {
            if (c.zoom == 0x10000)
                drawShape(type->shapes, 1, 200 - c.dx, 150 - c.dy);
            else
                drawShapeScaled(type->shapes, 1, 200 - c.dx, 150 - c.dy, 0, c.zoom, c.zoom);
        });
        // Without this check two empty pictures would pass as equal.
        EXPECT_NE(got, blank) << c.zoom;
        EXPECT_EQ(firstDifference(got, want), "") << c.zoom;
        const auto unmoved = drawn([&] { drawShapeScaled(type->shapes, 1, 200, 150, 0, c.zoom, c.zoom); });
        EXPECT_NE(got, unmoved) << c.zoom;
    }
    r->setZoom(0x10000);
    // The block does hold a frame 2, a shadow picture, but numFrames is 2, so it must not be drawn
    // as an ordinary frame.
    EXPECT_EQ(drawn([&] { MainSquid::drawTypeFrame(200, 150, type, 2); }), blank) << "beyond numFrames";
    EXPECT_EQ(drawn([&] { MainSquid::drawTypeFrame(200, 150, type, -1); }), blank);
    EXPECT_EQ(drawn([&] { MainSquid::drawTypeFrame(200, 150, getType(bombExplodeSmallType), 0); }), blank)
        << "a type without shapes";
    type->hotFootX = type->hotFootY = 0;
}

} // namespace
