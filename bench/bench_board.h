/// @file The board the renderer benchmarks draw: the screen on a window of SDL's dummy
/// driver, island tiles over most of the view, pieces with shadows and units on them.
#pragma once

#include "core/ConfigInterface.h"
#include "core/state.h"
#include "display/Raster.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/ShapeCache.h"
#include "display/ShapeTable.h"
#include "display/cloudLayer.h"
#include "platform/window.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace benchboard
{

/// One frame of a master block: the frame header and a w x h picture of colour(x, y).
template <class Colour>
void addFrame(std::vector<uint8_t>& block, std::vector<int>& offsets, int w, int h, int hx, int hy, Colour colour)
{
    std::vector<uint8_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = uint8_t(colour(x, y));
    // Window and pane bounds are inclusive, hence w - 1 and h - 1.
    RasterWindow window{pixels.data(), w - 1, h - 1, 1, 1};
    const RasterPane pane{&window, 0, 0, w - 1, h - 1};
    // The first call has no buffer and only yields the size; the second writes the table into a
    // buffer of that size.
    std::vector<uint8_t> table(size_t(rasterScanShape(&pane, 0, hx, hy, nullptr, 0)));
    rasterScanShape(&pane, 0, hx, hy, table.data(), table.size());
    FrameHeader f;
    f.w = int16_t(w), f.h = int16_t(h), f.hx = int16_t(hx), f.hy = int16_t(hy);
    // Size in tiles of 16 by 11 pixels: a frame 24 wide and 30 high is 1.5 by about 2.7 tiles.
    f.tileW = float(w) / 16, f.tileH = float(h) / 11;
    uint8_t head[FRAME_HEADER_SIZE];
    writeFrameHeader(head, f);
    block.insert(block.end(), head, head + FRAME_HEADER_SIZE);
    // The offset is taken after the frame header goes in, so it points at the shape data with the
    // header directly before it. It is relative to the body; finishBlock() adds the size of the
    // directory.
    offsets.push_back(int(block.size()));
    block.insert(block.end(), table.begin() + SHAPE_TABLE_HEAD_SIZE, table.end());
}

// Puts marker, frame count and directory before the body. Entries count from the start of the
// block, so each offset is shifted by head. offsets must come from the addFrame() calls that
// filled this body.
inline std::vector<uint8_t> finishBlock(const std::vector<uint8_t>& body, const std::vector<int>& offsets)
{
    const int head = SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * int(offsets.size());
    std::vector<uint8_t> block(size_t(head), 0);
    std::memcpy(block.data(), SHAPE_TABLE_MARKER, 4);
    shapePutI32(&block[4], int32_t(offsets.size()));
    for (size_t i = 0; i < offsets.size(); ++i)
        shapePutI32(&block[SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * i], head + offsets[i]);
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

/// The screen on the null window, the renderer, island tiles over most of the view and
/// pieces with shadows and units on them.
struct Board
{
    // Created before the constructor body runs and destroyed after the destructor body, so the
    // screen has its window from initScreen() to shutdownScreen().
    std::unique_ptr<PlatformWindow> window = openWindow();
    std::vector<uint8_t> tiles, pieces, units;
    std::vector<MainSquid*> movers;

    static std::unique_ptr<PlatformWindow> openWindow()
    {
        // The final 0 keeps a driver already set in the environment. The variable must be set
        // before the window is created.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        return createPlatformWindow(SCREEN_WIDTH, SCREEN_HEIGHT);
    }

    Board()
    {
        theConfiguration.clear();
        theConfiguration.beginSection("renderer bench");
        initScreen(window.get());
        initDibSection();
        setScreenMode(SM_BACK_BUFFER_DIB | SM_CLOUDS);
        createRenderer();
        // Must come before define(), whose entries it would otherwise wipe.
        resetTypeTable();
        std::vector<uint8_t> body;
        std::vector<int> at;
        addFrame(body, at, 16, 11, 16, 11, [](int x, int y) { return 30 + (x * 3 + y) % 20; });
        tiles = finishBlock(body, at);
        body.clear(), at.clear();
        auto piece = [](int x, int y) { return (x + y) % 9 == 0 ? 0 : 228 + (x * y) % 18; };
        auto shadow = [](int x, int y) { return (x + y) % 2; };
        // The order matters: the block holds the piece first and its shadow second, though
        // define() sets numFrames to 1.
        addFrame(body, at, 24, 30, 12, 27, piece);
        addFrame(body, at, 30, 8, 4, 4, shadow);
        pieces = finishBlock(body, at);
        body.clear(), at.clear();
        addFrame(body, at, 7, 9, 3, 8, [](int x, int y) { return 90 + x; });
        units = finishBlock(body, at);
        // The types keep raw pointers into these vectors, so from here on the three blocks must
        // not be resized or reassigned.
        define(islandType, tiles, gISLAND, 0, 100);
        define(priestType, pieces, gPRIEST, TYPE_FLAG_SHADOW, 0);
        define(dudeType, units, gGUY, 0, -1);

        server = boss = 1;
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();
        // Leaves rectangular holes in the ground, for example x 18 to 26 with y 3 to 6, where 18 /
        // 9 + 3 / 7 = 2.
        for (int y = 3; y < 40; ++y)
            for (int x = 2; x < 40; ++x)
                if ((x / 9 + y / 7) % 3 != 2)
                    place(islandType, float(x), float(y));
        // The x values repeat after 36 pieces and the y values after 34, so together only after
        // 612, and no two of the 300 share a spot. They fill movers first, so code using its first
        // 50 entries gets priestType only.
        for (int i = 0; i < 300; ++i)
            movers.push_back(place(priestType, 3.0f + float(i * 7 % 36), 4.0f + float(i * 13 % 34) + 0.5f));
        for (int i = 0; i < 200; ++i)
            movers.push_back(place(dudeType, 2.5f + float(i * 11 % 37), 3.5f + float(i * 5 % 36)));
        // Draws the whole view once, so this cost falls in the setup and not in a timed frame.
        invalidateAll();
        renderFrame();
        rendererPresent();
    }
    // The blocks are given back while their vectors still exist, since members are destroyed only
    // after this body.
    ~Board()
    {
        for (const std::vector<uint8_t>* block : {&tiles, &pieces, &units})
            forgetImmutableShapes(block->data());
        server = boss = 0;
        initSquids(0);
        resetTypeTable();
        freeCloudImage();
        shutdownScreen();
    }

    // Stores the address of the block without copying it, so the caller must keep the vector alive
    // and unchanged.
    static void define(int typeNum, const std::vector<uint8_t>& block, uint32_t genus, uint32_t flags, int depth)
    {
        // The blocks stay unchanged while the board lives, as the shape database's do.
        adoptImmutableShapes(block.data(), block.size());
        RiftType* t = getType(typeNum);
        t->shapes = block.data();
        t->shapesSize = block.size();
        t->numFrames = 1;
        t->genus = genus;
        t->typeFlags = flags;
        t->depth = depth;
    }
    // Needs the squid table, hash and spot map set up first, as the constructor does. The squid is
    // used without a null test, so the table must have room for it.
    static MainSquid* place(int typeNum, float x, float y)
    {
        MainSquid* m = createSquid(typeNum, allocSERVER)->asMainSquid();
        m->popTo(x, y, 0);
        return m;
    }
};

} // namespace benchboard
