/// @file The renderer tests' fixture: the screen on the null window in a chosen mode,
/// a fresh renderer state, a squid table with board indexes, and frame capture.
#pragma once

#include "core/mxassert.h"
#include "core/state.h"
#include "net/Player.h"
#include "display/Screen.h"
#include "display/Renderer.h"
#include "display/ShapeCache.h"
#include "display/cloudLayer.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "raster_fixture.h"
#include "screen_fixture.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

/// Shapes of the fixture types, made from code so that frames stay the same.
namespace rendertest
{

/// A w x h picture of colour(x, y) (0 is transparent) with the hot spot (hx, hy), as a
/// frame of a master block: header and shape.
template <class Colour>
std::pair<FrameHeader, std::vector<uint8_t>> frameOf(int w, int h, int hx, int hy, Colour colour)
{
    std::vector<std::string> rows;
    Canvas c(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.at(x, y) = uint8_t(colour(x, y));
    const int size = rasterScanShape(&c.pane, 0, hx, hy, nullptr, 0);
    std::vector<uint8_t> table(size_t(size > 0 ? size : 0));
    rasterScanShape(&c.pane, 0, hx, hy, table.data(), table.size());
    FrameHeader f;
    f.w = int16_t(w), f.h = int16_t(h), f.hx = int16_t(hx), f.hy = int16_t(hy);
    f.tileW = float(w) / 16, f.tileH = float(h) / 11;
    f.tileHotX = float(hx) / 16, f.tileHotY = float(hy) / 11;
    return {f, table};
}

/// The block is kept unchanged from here on, as the shape database keeps its blocks, so
/// that the type's frames draw as the game's do; the type's earlier block is let go.
inline void setShapes(int typeNum, const std::vector<uint8_t>& block, int numFrames)
{
    RiftType* t = getType(typeNum);
    forgetImmutableShapes(t->shapes);
    adoptImmutableShapes(block.data(), block.size());
    t->shapes = block.data();
    t->shapesSize = block.size();
    t->numFrames = numFrames;
}

/// Island tiles (9 frames, one colour run each), bridges in the player range, a piece
/// in the player range with shadow frames, a factory, a small unit, banners and the
/// paralysis mark.
inline void installTypes()
{
    static std::vector<uint8_t> tile, bridge, piece, factory, unit, banner, paralyze;
    if (tile.empty())
    {
        std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> frames;
        for (int f = 0; f < 9; ++f)
            frames.push_back(frameOf(16, 11, 16, 11, [f](int x, int y) { return 30 + 10 * f + (x + y) % 7; }));
        tile = masterBlock(frames);
        bridge = masterBlock({frameOf(16, 11, 16, 11, [](int x, int y) { return 228 + (x + 2 * y) % 18; })});
        auto body = [](int x, int y) { return (x == 0 || y == 0 || x == 11) ? 20 : 228 + (x + y) % 18; };
        auto shadow = [](int x, int y) { return (x + y) % 3 ? 1 : 0; };
        piece = masterBlock({frameOf(12, 20, 6, 18, body), frameOf(12, 20, 6, 18, [](int x, int y) { return 60 + y; }),
                             frameOf(20, 6, 2, 3, shadow), frameOf(20, 6, 2, 3, shadow)});
        factory = masterBlock({frameOf(40, 30, 20, 28, [](int x, int y) { return y < 10 ? 150 + x % 5 : 160 + y % 9; })});
        unit = masterBlock({frameOf(5, 5, 2, 4, [](int x, int y) { return (x + y) % 2 ? 90 : 91; })});
        std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> flags;
        for (int f = 0; f < 8; ++f)
            flags.push_back(frameOf(6, 8, 3, 8, [f](int x, int y) { return x < 2 ? 21 : 100 + f; }));
        banner = masterBlock(flags);
        paralyze = masterBlock({frameOf(3, 3, 1, 1, [](int, int) { return 5; }),
                                frameOf(7, 3, 3, 1, [](int x, int) { return 6 + x % 2; })});
    }
    resetTypeTable();
    auto define = [](int typeNum, const std::vector<uint8_t>& block, int frames, uint32_t genus, uint32_t flags,
                     int foot, int depth) {
        setShapes(typeNum, block, frames);
        RiftType* t = getType(typeNum);
        t->genus = genus;
        t->typeFlags = flags;
        t->footX = t->footY = foot;
        t->depth = depth;
    };
    // Not surfaces: the board tests need no connectivity graphs.
    define(islandType, tile, 9, gISLAND, TYPE_FLAG_CREATES_ISLAND, 1, 100);
    define(bridgeType, bridge, 1, gBRIDGE, 0, 1, 100);
    define(priestType, piece, 2, gPRIEST | gWALKER, TYPE_FLAG_HAS_HIT_POINTS | TYPE_FLAG_SHADOW, 1, 0);
    define(sunFactoryType, factory, 1, gFACTORY, TYPE_FLAG_HAS_HIT_POINTS, 3, 5);
    define(dudeType, unit, 1, gGUY, 0, 1, -1);
    define(playerBannerType, banner, 8, 0, 0, 1, 0);
    define(bombParalyzeType, paralyze, 2, 0, 0, 1, 0);
    getType(priestType)->maxHitPoints = 40;
    getType(sunFactoryType)->maxHitPoints = 100;
    getType(bombParalyzeType)->defaultFrame = 1;
}

} // namespace rendertest

class RendererFixture : public ScreenFixture
{
protected:
    /// The screen in the mode, the renderer at scroll 0, 0 with an empty dirty list;
    /// full-screen modes need the real (dummy-driver) window.
    void openRenderer(int mode, bool realWindow = false)
    {
        setMyPlayerId(1, 1);
        openScreen(realWindow);
        ASSERT_EQ(setScreenMode(mode), 1);
        createRenderer();
        r = theRenderer;
        r->resetView();
        r->dirtyCount = 0;
        r->scrolled = r->fullPresent = false;
        redrawAll = 0;
        noMergeDirtyRects = fillDirtyRects = showDirtyRects = hideBuildings = 0;
        backgroundColor = START_BACKGROUND_COLOR;
        parallaxDivisor = DEFAULT_PARALLAX_DIVISOR;
        viewRect = ViewArea{};
        viewBox = ViewBox{};
        reportsAtStart = assertReportCount;
    }

    void TearDown() override
    {
        if (r)
        {
            r->resetView();
            r->dirtyCount = 0;
            r->scrolled = r->fullPresent = false;
        }
        redrawAll = 0;
        hideBuildings = 0;
        freeCloudImage();
        ScreenFixture::TearDown();
    }

    /// The fixture types on an empty board in the window mode, the priest and the bridge
    /// in player colours, and silhouette tables that flip the given bits.
    void openFixtureBoard(int shadowBits, int ghostBits, int abstractBits)
    {
        openRenderer(SM_BACK_BUFFER_DIB);
        rendertest::installTypes();
        openBoard();
        resetPlayerColorSlots();
        for (int i = 0; i < 256; ++i)
        {
            shadowTable[i] = uint8_t(i ^ shadowBits);
            ghostTable[i] = uint8_t(i ^ ghostBits);
            abstractTable[i] = uint8_t(i ^ abstractBits);
        }
        makeRampTables(priestType);
        makeRampTables(bridgeType);
        // The colours of the selection marks and hit-point bars, whatever palette ran last.
        colorBlack = 11, colorRed = 12, colorYellow = 13, colorLeafGreen = 14;
    }
    void closeFixtureBoard()
    {
        inBattleMode = 0;
        bannerMode = 1;
        closeBoard();
        freePlayerTables(priestType);
        freePlayerTables(bridgeType);
        resetTypeTable();
    }

    /// An empty squid table and board indexes (types as they are).
    static void openBoard()
    {
        server = boss = 1;
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();
    }
    static void closeBoard()
    {
        server = boss = 0;
        initSquids(0);
    }

    MainSquid* place(int typeNum, float x, float y, int owner = 0, int frame = 0)
    {
        Squid* s = createSquid(typeNum, allocSERVER);
        MainSquid* m = s ? s->asMainSquid() : nullptr;
        if (!m)
            return nullptr;
        m->owner = uint8_t(owner);
        m->frame = uint8_t(frame);
        m->popTo(x, y, 0);
        return m;
    }

    /// Everything redrawn and presented; answers the drawing surface's pixels.
    std::vector<uint8_t> fullFrame()
    {
        invalidateAll();
        return nextFrame();
    }
    /// One frame of the renderer (what is dirty) and its present.
    std::vector<uint8_t> nextFrame()
    {
        renderFrame();
        rendererPresent();
        return pixels();
    }
    static std::vector<uint8_t> pixels()
    {
        const uint8_t* p = dibSurf->pixels();
        return std::vector<uint8_t>(p, p + size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    }
    static uint8_t pixelAt(const std::vector<uint8_t>& frame, int x, int y)
    {
        return frame[size_t(y) * SCREEN_WIDTH + x];
    }
    /// 64-bit FNV-1a of a frame.
    static uint64_t frameHash(const std::vector<uint8_t>& frame)
    {
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : frame)
            h = (h ^ b) * 1099511628211ull;
        return h;
    }
    /// The first differing pixel of two frames as text, or "".
    static std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return "pixel " + std::to_string(i % SCREEN_WIDTH) + "," + std::to_string(i / SCREEN_WIDTH) + " is " +
                       std::to_string(a[i]) + ", not " + std::to_string(b[i]);
        return a.size() == b.size() ? "" : "sizes differ";
    }

    /// The rectangle (left, top, width, height) of a frame as rows of characters: the
    /// background colour as '.', each colour of the legend as its character, any
    /// other colour as '?'.
    static std::string picture(const std::vector<uint8_t>& frame, int left, int top, int width, int height,
                               const std::map<int, char>& legend)
    {
        std::string out;
        for (int y = top; y < top + height; ++y)
        {
            for (int x = left; x < left + width; ++x)
            {
                const int c = pixelAt(frame, x, y);
                const auto it = legend.find(c);
                out += c == backgroundColor ? '.' : (it != legend.end() ? it->second : '?');
            }
            out += '\n';
        }
        return out;
    }

    /// Pixels outside the rectangle that are not the background.
    static int paintedOutside(const std::vector<uint8_t>& frame, int left, int top, int width, int height)
    {
        int n = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if ((x < left || x >= left + width || y < top || y >= top + height) &&
                    pixelAt(frame, x, y) != backgroundColor)
                    ++n;
        return n;
    }

    std::vector<DirtyRect> live() const
    {
        std::vector<DirtyRect> out;
        for (int i = 0; i < r->dirtyCount; ++i)
            if (!(r->dirty[i].flags & DR_DEAD))
                out.push_back(r->dirty[i]);
        return out;
    }
    int reports() const { return assertReportCount - reportsAtStart; }

    Renderer* r = nullptr;
    int reportsAtStart = 0;
};
