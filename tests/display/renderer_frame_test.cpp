/// @file The renderer's frames on a fixture board: golden frames at several scroll
/// positions and a zoom, scrolling that moves pixels, and dirty-rectangle redraws that
/// equal a full redraw pixel for pixel after random changes.
#include "core/ConfigInterface.h"
#include "display/screenShot.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>

namespace
{

class RendererFrameTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        openFixtureBoard(0xFF, 0xFF, 0xFF);
        layOutBoard();
    }
    void TearDown() override
    {
        closeFixtureBoard();
        RendererFixture::TearDown();
    }

    /// An island of 14 x 9 tiles with a bridge, pieces of three owners, a factory,
    /// units, a selected piece and a paralysed one.
    void layOutBoard()
    {
        for (int ty = 0; ty < 9; ++ty)
            for (int tx = 0; tx < 14; ++tx)
                place(islandType, float(4 + tx), float(4 + ty), 0, (tx * 3 + ty) % 9);
        for (int tx = 18; tx < 26; ++tx)
            place(bridgeType, float(tx), 8.0f, 2);
        pieces.push_back(place(priestType, 6.5f, 6.5f, 1));
        pieces.push_back(place(priestType, 9.0f, 7.25f, 2, 1));
        pieces.push_back(place(priestType, 12.5f, 11.0f, 3));
        pieces.push_back(place(priestType, 21.0f, 8.0f, 3));
        pieces.push_back(place(sunFactoryType, 14.0f, 9.0f, 2));
        pieces.push_back(place(dudeType, 8.0f, 10.5f));
        pieces.push_back(place(dudeType, 8.25f, 10.5f));
        pieces[1]->setSelected(true);
        pieces[1]->hitPoints = 15;
        pieces[2]->stateFlags |= sfPARALYZED;
        for (MainSquid* p : pieces)
            ASSERT_NE(p, nullptr);
    }

    std::vector<MainSquid*> pieces;
};

TEST_F(RendererFrameTest, GoldenFramesScrolledByWholeAndPartialTilesAndZoomed)
{
    struct Case
    {
        const char* what;
        int x, y;
        int zoom;
        uint64_t hash;
    } cases[] = {
        {"at the origin", 0, 0, ZOOM_ONE, 5098934958711538704ull},
        {"one tile right and down", 16, 11, ZOOM_ONE, 3577868370671900240ull},
        {"part of a tile", 21, 14, ZOOM_ONE, 16519633552180855370ull},
        // The zoom scales tiles and frame rectangles of the view; pictures keep their size.
        {"zoomed", 0, 0, 2 * ZOOM_ONE, 5098934958711538704ull},
    };
    for (const Case& c : cases)
    {
        r->targetZoom = c.zoom;
        r->present();
        r->setViewPixels(c.x, c.y);
        const std::vector<uint8_t> frame = fullFrame();
        char hash[32];
        std::snprintf(hash, sizeof hash, "0x%016" PRIx64, frameHash(frame));
        EXPECT_EQ(frameHash(frame), c.hash) << c.what << ": " << hash;
        if (frameHash(frame) != c.hash)
        {
            const std::string name = std::string("golden_") + std::to_string(c.x) + "_" + std::to_string(c.zoom) + ".gif";
            writeScreenGif(name.c_str(), frame.data(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH);
        }
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(RendererFrameTest, AFrameScrolledByPartOfATileIsTheFrameBeforeMoved)
{
    r->setViewPixels(16, 11);
    const std::vector<uint8_t> before = fullFrame();
    r->setViewPixels(16 + 5, 11 + 3);
    const std::vector<uint8_t> after = fullFrame();
    for (int y = 0; y < SCREEN_HEIGHT - 3; ++y)
        for (int x = 0; x < SCREEN_WIDTH - 5; ++x)
            ASSERT_EQ(pixelAt(after, x, y), pixelAt(before, x + 5, y + 3)) << x << "," << y;
}

/// Changes that go through the world's own invalidations, and view moves.
void randomChange(std::mt19937& rng, std::vector<MainSquid*>& pieces, Renderer& r)
{
    MainSquid* s = pieces[rng() % pieces.size()];
    switch (rng() % 6)
    {
    case 0:
    case 1:
    {
        const float x = 5.0f + float(rng() % 1600) / 100, y = 5.0f + float(rng() % 800) / 100;
        s->depop(0);
        s->popTo(x, y, 0);
        break;
    }
    case 2:
        if (s->getType() == priestType)
            s->setFrame(s->getFrame() ^ 1, 0);
        break;
    case 3:
        s->draw();
        s->setSelected(!s->isSelected());
        s->hitPoints = int16_t(rng() % 45);
        s->draw();
        break;
    case 4:
        r.scrollBy(int(rng() % 41) - 20, int(rng() % 31) - 15);
        break;
    default:
        // The paralysis mark is drawn inside the frames of pieces, not of the small units.
        if (s->getType() != priestType)
            break;
        s->draw();
        s->stateFlags ^= sfPARALYZED;
        s->draw();
        break;
    }
}

TEST_F(RendererFrameTest, DirtyRedrawsEqualAFullRedrawAfterRandomChanges)
{
    // A sky with a pattern in every row and column, so that wrong offsets show.
    std::vector<uint8_t> sky(CLOUD_BYTES);
    for (int y = 0; y < CLOUD_SIZE; ++y)
        for (int x = 0; x < CLOUD_SIZE; ++x)
            sky[size_t(y) * CLOUD_SIZE + x] = uint8_t(CLOUD_LOW_COLOR + (x / 3 + y / 5) % 18);
    ASSERT_TRUE(writeScreenGif("sky.gif", sky.data(), CLOUD_SIZE, CLOUD_SIZE, CLOUD_SIZE));
    theConfiguration.append("CloudFileSpec = sky.gif");
    ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB | SM_CLOUDS), 1);
    r->setViewPixels(40, 30);
    fullFrame();

    std::mt19937 rng(12);
    for (int step = 0; step < 150; ++step)
    {
        const int changes = 1 + int(rng() % 3);
        for (int c = 0; c < changes; ++c)
            randomChange(rng, pieces, *r);
        nextFrame();                                  // draws the changes, then scrolls
        const std::vector<uint8_t> dirty = nextFrame(); // draws what the scroll uncovered
        const std::vector<uint8_t> full = fullFrame();
        ASSERT_EQ(firstDifference(dirty, full), "") << "step " << step;
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(RendererFrameTest, OpaqueRectanglesKeepTheirPixelsAndTheFillSwitchShowsRectangles)
{
    fullFrame();
    uint8_t* bits = dibSurf->pixels();
    std::memset(bits + 100 * SCREEN_WIDTH + 100, 7, 50);
    r->addDirtyRect(90, 95, 160, 110, DR_OPAQUE);
    nextFrame();
    EXPECT_EQ(bits[100 * SCREEN_WIDTH + 120], 7) << "gumps cover an opaque rectangle: no background, no board";

    // The fill shows where terrain covers a rectangle: the rows are left out and no
    // background is drawn there; elsewhere the background covers the fill.
    colorRed = 201;
    fillDirtyRects = 1;
    r->addDirtyRect(160, 44, 180, 60, 0);
    r->addDirtyRect(300, 20, 320, 30, 0);
    const std::vector<uint8_t> filled = nextFrame();
    EXPECT_EQ(pixelAt(filled, 170, 50), 201);
    EXPECT_EQ(pixelAt(filled, 305, 25), START_BACKGROUND_COLOR);
    fillDirtyRects = 0;
}

} // namespace
