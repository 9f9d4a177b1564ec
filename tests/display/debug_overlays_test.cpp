/// @file The debug overlays on a fixture board: the 8-bit picture each one draws over a
/// rendered frame, letter by letter, and nothing anywhere else; nothing drawn and no
/// extra presentation while their switches are off; the contradictory spot bits
/// reported once a frame; the tile boxes of other debug code clipped to the view.
#include "core/debugOverlays.h"
#include "core/options.h"
#include "display/screenShot.h"
#include "renderer_fixture.h"
#include "world/graph.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

/// Overlay colours outside every index the fixture's pictures and background use, so
/// that each pixel an overlay writes can be told from the board.
constexpr int BLACK = 200, WHITE = 201, GREY = 202, YELLOW = 203, RED = 204, BLUE = 205, DEBUG0 = 210;
const std::map<int, char> kLetters = {{BLACK, 'K'}, {WHITE, 'W'}, {GREY, 'g'}, {YELLOW, 'Y'},
                                      {RED, 'R'},   {BLUE, 'B'},  {DEBUG0 + 7, '7'}};

class DebugOverlaysTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        openFixtureBoard(0, 0, 0);
        colorBlack = BLACK, colorWhite = WHITE, colorGrey = GREY, colorYellow = YELLOW;
        colorRed = RED, colorBlue = BLUE, colorTan = 206;
        for (int i = 0; i < NUM_DEBUG_COLORS; ++i)
            debugColors[i] = DEBUG0 + i;
        drawGraphNums = sidGridOverlay = spotOverlay = positionOverlay = 0;
    }
    void TearDown() override
    {
        drawGraphNums = sidGridOverlay = spotOverlay = positionOverlay = 0;
        closeFixtureBoard();
        RendererFixture::TearDown();
    }

public:
    using RendererFixture::place;
    /// An island piece at a whole tile, as terrain is laid, whose sid grid entry and
    /// spot byte the overlays read.
    MainSquid* isle(int x, int y, int graph = 0, int q = 0)
    {
        MainSquid* m = place(islandType, float(x), float(y));
        m->graphNum = uint8_t(graph);
        m->q = int16_t(q);
        return m;
    }

protected:
    /// The screen rectangle (x, y, w, h) of the frame after the overlay as letters: an
    /// overlay colour by its letter, every other pixel '.'. Anything the overlay changed
    /// outside the rectangle, or to a colour of its own, fails the test.
    std::vector<std::string> overlayPicture(const std::function<void()>& draw, int x0, int y0, int w, int h)
    {
        const std::vector<uint8_t> before = fullFrame();
        draw();
        const std::vector<uint8_t> after = pixels();
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
            {
                const uint8_t b = pixelAt(before, x, y), a = pixelAt(after, x, y);
                const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
                EXPECT_EQ(kLetters.count(b), 0u) << "the board uses an overlay colour at " << x << "," << y;
                if (a == b)
                    continue;
                EXPECT_TRUE(inside) << "drawn outside the expected area at " << x << "," << y;
                EXPECT_EQ(kLetters.count(a), 1u) << "colour " << int(a) << " at " << x << "," << y;
                if (inside && kLetters.count(a))
                    rows[size_t(y - y0)][size_t(x - x0)] = kLetters.at(a);
            }
        if (HasFailure())
            writeScreenGif("overlay_failure.gif", after.data(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH);
        return rows;
    }
};

struct OverlayCase
{
    const char* what;
    int* on;
    void (*draw)();
    std::function<void(DebugOverlaysTest&)> lay;
    int x, y, w, h;
    std::vector<std::string> picture;
};

// The pictures: 'K' black, 'W' white, 'g' grey, 'Y' yellow, 'R' red, 'B' blue, '7' the
// debug colour of graph 7, '.' the board as the renderer drew it. Tiles are 16 x 11.
TEST_F(DebugOverlaysTest, EachOverlayDrawsItsPictureOverTheRenderedBoardAndNothingElse)
{
    const OverlayCase cases[] = {
        {"graphs of the surface squids: 0 black, none white, 7 its debug colour; a unit none",
         &drawGraphNums, drawGraphOverlay,
         [](DebugOverlaysTest& t) {
             t.isle(3, 3, 0);
             t.isle(4, 3, NO_GRAPH);
             t.isle(5, 3, 7);
             getType(islandType)->typeFlags |= TYPE_FLAG_SURFACE;
             t.place(dudeType, 3.5f, 2.5f);
         },
         32, 22, 48, 11,
         {
             "KKKKKKKKKKKKKKKKWWWWWWWWWWWWWWWW7777777777777777",
             "KKKKKKKKKKKKKKKKWWWWWWWWWWWWWWWW7777777777777777",
             "KKKKKKKKKKKKKKKKWWWWWWWWWWWWWWWW7777777777777777",
             "KKK..........KKKWWW..........WWW777..........777",
             "KKK..........KKKWWW..........WWW777..........777",
             "KKK..........KKKWWW..........WWW777..........777",
             "KKK..........KKKWWW..........WWW777..........777",
             "KKK..........KKKWWW..........WWW777..........777",
             "KKKKKKKKKKKKKKKKWWWWWWWWWWWWWWWW7777777777777777",
             "KKKKKKKKKKKKKKKKWWWWWWWWWWWWWWWW7777777777777777",
             "KKKKKKKKKKKKKKKKWWWWWWWWWWWWWWWW7777777777777777",
         }},
        {"sid grid: spot bit 0x40 white, 0x80 black, grey inside for a squid with q bit 0; "
         "a squid without either bit none",
         &sidGridOverlay, drawSidGridOverlay,
         [](DebugOverlaysTest& t) {
             t.isle(3, 3, 0, 1);
             t.isle(4, 3, 0, 0);
             t.isle(5, 3, 0, 1);
             Spot::orBits(3, 3, 0x40);
             Spot::orBits(4, 3, 0x80);
             Spot::orBits(6, 3, 0x40);
         },
         32, 22, 64, 11,
         {
             "WWWWWWWWWWWWWWWWKKKKKKKKKKKKKKKK................WWWWWWWWWWWWWWWW",
             "WWWWWWWWWWWWWWWWKKKKKKKKKKKKKKKK................WWWWWWWWWWWWWWWW",
             "WWWWWWWWWWWWWWWWKKKKKKKKKKKKKKKK................WWWWWWWWWWWWWWWW",
             "WWWggggggggggWWWKKK..........KKK................WWW..........WWW",
             "WWWggggggggggWWWKKK..........KKK................WWW..........WWW",
             "WWWggggggggggWWWKKK..........KKK................WWW..........WWW",
             "WWWggggggggggWWWKKK..........KKK................WWW..........WWW",
             "WWWggggggggggWWWKKK..........KKK................WWW..........WWW",
             "WWWWWWWWWWWWWWWWKKKKKKKKKKKKKKKK................WWWWWWWWWWWWWWWW",
             "WWWWWWWWWWWWWWWWKKKKKKKKKKKKKKKK................WWWWWWWWWWWWWWWW",
             "WWWWWWWWWWWWWWWWKKKKKKKKKKKKKKKK................WWWWWWWWWWWWWWWW",
         }},
        {"spots: a structure's inside yellow, even over ground; ground red; other bits none",
         &spotOverlay, drawSpotOverlay,
         [](DebugOverlaysTest&) {
             Spot::orBits(3, 3, 0x08);
             Spot::orBits(4, 3, 0x04);
             Spot::orBits(5, 3, 0x10);
             Spot::orBits(6, 3, 0x0A);
         },
         32, 22, 64, 11,
         {
             "YYYYYYYYYYYYYYYYRRRRRRRRRRRRRRRR................YYYYYYYYYYYYYYYY",
             "YYYYYYYYYYYYYYYYRRRRRRRRRRRRRRRR................YYYYYYYYYYYYYYYY",
             "YYYYYYYYYYYYYYYYRRRRRRRRRRRRRRRR................YYYYYYYYYYYYYYYY",
             "YYY..........YYYRRR..........RRR................YYY..........YYY",
             "YYY..........YYYRRR..........RRR................YYY..........YYY",
             "YYY..........YYYRRR..........RRR................YYY..........YYY",
             "YYY..........YYYRRR..........RRR................YYY..........YYY",
             "YYY..........YYYRRR..........RRR................YYY..........YYY",
             "YYYYYYYYYYYYYYYYRRRRRRRRRRRRRRRR................YYYYYYYYYYYYYYYY",
             "YYYYYYYYYYYYYYYYRRRRRRRRRRRRRRRR................YYYYYYYYYYYYYYYY",
             "YYYYYYYYYYYYYYYYRRRRRRRRRRRRRRRR................YYYYYYYYYYYYYYYY",
         }},
        {"positions: a tile centred on each squid's point, growing outwards (56,39) and (84,39)",
         &positionOverlay, drawPositionOverlay,
         [](DebugOverlaysTest& t) {
             t.place(dudeType, 3.5f, 3.5f);
             t.place(dudeType, 5.25f, 3.5f);
         },
         44, 30, 52, 20,
         {
             "....................................................",
             "....................................................",
             "..BBBBBBBBBBBBBBBBBBBB........BBBBBBBBBBBBBBBBBBBB..",
             "..BBBBBBBBBBBBBBBBBBBB........BBBBBBBBBBBBBBBBBBBB..",
             "..BBBBBBBBBBBBBBBBBBBB........BBBBBBBBBBBBBBBBBBBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBB..............BBB........BBB..............BBB..",
             "..BBBBBBBBBBBBBBBBBBBB........BBBBBBBBBBBBBBBBBBBB..",
             "..BBBBBBBBBBBBBBBBBBBB........BBBBBBBBBBBBBBBBBBBB..",
             "..BBBBBBBBBBBBBBBBBBBB........BBBBBBBBBBBBBBBBBBBB..",
             "....................................................",
             "....................................................",
             "....................................................",
         }},
    };
    for (const OverlayCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        openBoard();
        c.lay(*this);
        *c.on = 1;
        const int presents = window->presentCount();
        const std::vector<std::string> picture = overlayPicture(c.draw, c.x, c.y, c.w, c.h);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(window->presentCount(), presents + 2) << "the frame, then the overlay's own";
        *c.on = 0;
        getType(islandType)->typeFlags &= ~TYPE_FLAG_SURFACE;
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(DebugOverlaysTest, WithEverySwitchOffTheFrameStaysAsRenderedAndIsNotPresentedAgain)
{
    isle(3, 3, 5, 1);
    getType(islandType)->typeFlags |= TYPE_FLAG_SURFACE;
    place(dudeType, 6.5f, 6.5f);
    Spot::orBits(3, 3, 0x40 | 0x80 | 0x08);
    const std::vector<uint8_t> before = fullFrame();
    const int presents = window->presentCount();
    for (void (*draw)() : {drawGraphOverlay, drawSidGridOverlay, drawSpotOverlay, drawPositionOverlay})
        draw();
    EXPECT_EQ(firstDifference(pixels(), before), "");
    EXPECT_EQ(window->presentCount(), presents);
    EXPECT_EQ(reports(), 0) << "the contradictory tile is not even looked at";
    getType(islandType)->typeFlags &= ~TYPE_FLAG_SURFACE;
}

TEST_F(DebugOverlaysTest, BothSidGridSpotBitsAreReportedOnceAFrameAndDrawnBlack)
{
    Spot::orBits(3, 3, 0x40 | 0x80);
    sidGridOverlay = 1;
    const std::vector<std::string> picture = overlayPicture(drawSidGridOverlay, 32, 22, 16, 11);
    EXPECT_EQ(picture.front(), "KKKKKKKKKKKKKKKK");
    EXPECT_EQ(picture[5], "KKK..........KKK");
    EXPECT_EQ(reports(), 1);
    drawSidGridOverlay();
    EXPECT_EQ(reports(), 2) << "again in the next frame";
}

TEST_F(DebugOverlaysTest, TileBoxesFollowTheScrollAndStayInsideTheView)
{
    MainSquid* unit = place(dudeType, 3.5f, 3.5f);
    const int freeSid = place(dudeType, 9.5f, 9.5f)->getSid();
    getSquid(freeSid)->destroySquid(0);

    // The squid's tile, and nothing for sids that name no live squid.
    std::vector<std::string> picture = overlayPicture(
        [&] {
            for (int sid : {0, freeSid, -4, numSquids, 40000, unit->getSid()})
                highlightSquid(sid);
        },
        48, 33, 16, 11);
    EXPECT_EQ(picture.front(), "YYYYYYYYYYYYYYYY");
    EXPECT_EQ(picture[4], "YYY..........YYY");

    // Scrolled by a tile and a half: the box moves with the board.
    r->setViewPixels(24, 11);
    picture = overlayPicture([] { drawDebugTileBox(3.5f, 3.5f, colorRed); }, 24, 22, 16, 11);
    EXPECT_EQ(picture.back(), "RRRRRRRRRRRRRRRR");

    // Scrolled by half a tile, the column after the last visible one shows in part.
    r->setViewPixels(8, 0);
    Spot::orBits(41, 3, 0x08);
    spotOverlay = 1;
    picture = overlayPicture(drawSpotOverlay, 632, 22, 8, 11);
    spotOverlay = 0;
    EXPECT_EQ(picture.front(), "YYYYYYYY");
    EXPECT_EQ(picture[5], "YYY.....") << "its right side lies beyond the screen";
    fullFrame();

    // At the edges of a smaller view the outlines are cut, and a box off the board or
    // beyond the view draws nothing.
    r->setViewPixels(0, 0);
    viewRect = ViewArea{20, 0, 600, 480};
    picture = overlayPicture(
        [] {
            drawDebugTileBox(2.0f, 3.0f, colorRed);
            drawDebugTileBox(-3.0f, -3.0f, colorRed);
            drawDebugTileBox(39.0f, 3.0f, colorRed);
        },
        16, 22, 16, 11);
    EXPECT_EQ(picture.front(), "....RRRRRRRRRRRR");
    EXPECT_EQ(picture[4], ".............RRR") << "its left side lies outside";
    EXPECT_EQ(reports(), 0);
}

} // namespace
