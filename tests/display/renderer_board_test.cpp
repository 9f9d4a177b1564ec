/// @file A fixture board laid out from the generated data set, drawn by the renderer in
/// the battle palette: every piece shows inside its own picture rectangle, and the
/// frame is written to render_board.gif in the build tree for people to look at.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "display/ColorSort.h"
#include "display/palette.h"
#include "display/screenShot.h"
#include "renderer_fixture.h"
#include "world/shapeDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

// Compares frames with and without a piece, so the pixels that differ are the ones the piece put
// on the screen. SetUp loads types, palette and colour tables before it opens an empty board; the
// test then lays two islands, a bridge and eight pieces and keeps one full frame as the reference.
// Piece by piece it collects the rectangles of the invalidation, takes the piece off, draws again
// and puts it back where it was, which the last comparison with the reference confirms.
const fs::path buildDir = CIRROVEX_BINARY_DIR;

class RendererBoardTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(buildDir / "d" / "_shapes.shp")) << "build the data target first";
        openRenderer(SM_BACK_BUFFER_DIB | SM_CLOUDS);
        theConfiguration.beginSection("board test");
        theConfiguration.append("CloudFileSpec = \"d\\clouds.gif\"");
        setBasePath(buildDir.c_str());
        setSecondBasePath(nullptr);
        initTypes();
        loadPalette("d\\battle.col");
        initColorSort();
        buildPlayerTables();
        buildColorTables();
        openBoard();
        inBattleMode = 1;
    }
    void TearDown() override
    {
        inBattleMode = 0;
        closeBoard();
        resetTypeTable(); // the records point into the database closed next
        masterShapeDatabase.close();
        setBasePath("");
        RendererFixture::TearDown();
    }

    MainSquid* placeFrame(int typeNum, float x, float y, int owner, int frame)
    {
        // A negative frame stands for the type's default frame. EXPECT_NE is used because the
        // ASSERT forms return void and do not compile in a function with a result.
        MainSquid* m = place(typeNum, x, y, owner, frame < 0 ? getType(typeNum)->defaultFrame : frame);
        EXPECT_NE(m, nullptr) << getType(typeNum)->name;
        return m;
    }

    /// Isle ground of w x h tiles from (x, y), its edge tiles and an island block.
    void layOutIsland(int x0, int y0, int w, int h)
    {
        const RiftType* isle = getType(isleType);
        const int inner = isle->defaultFrame;
        // A negative answer must become frame 0 here: placeFrame would take it as a request for
        // the default frame, and the rim would look like the inside.
        const int edge = std::max(0, isle->tryFindFrame('J', 'P', 0));
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                const bool rim = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
                placeFrame(isleType, float(x), float(y), 0, rim ? edge : inner);
            }
    }
};

TEST_F(RendererBoardTest, PiecesShowInsideTheirPictureRectanglesAndTheFrameIsWrittenOut)
{
    layOutIsland(3, 4, 16, 12);
    layOutIsland(26, 6, 10, 9);
    for (int x = 19; x < 26; ++x)
        placeFrame(bridgeType, float(x), 9.0f, 1, -1);
    placeFrame(islandType, 30.5f, 19.5f, 2, 1);

    struct Piece
    {
        int typeNum;
        float x, y;
        int owner;
    } layout[] = {
        {priestType, 6.5f, 7.5f, 1},      {sunCannonType, 10.0f, 8.0f, 1}, {residenceType, 14.5f, 12.5f, 1},
        {sunFactoryType, 30.0f, 11.0f, 2}, {windBalloonType, 22.0f, 5.0f, 2}, {dudeType, 8.5f, 13.0f, 0},
        {sunWalkerType, 33.0f, 8.5f, 3},   {altarType, 12.0f, 6.0f, 3},
    };
    std::vector<MainSquid*> pieces;
    for (const Piece& p : layout)
        pieces.push_back(placeFrame(p.typeNum, p.x, p.y, p.owner, -1));
    // Selects the cannon, so that the loop below also covers an invalidation with DR_SELECTED.
    pieces[1]->setSelected(true);
    ASSERT_EQ(reports(), 0);

    // One tile right and two down, at 16 x 11 pixels a tile, so marks that ignored the scroll
    // would miss the drawn pixels.
    r->setViewPixels(16, 22);
    const std::vector<uint8_t> board = fullFrame();
    const fs::path out = buildDir / "render_board.gif";
    EXPECT_TRUE(writeScreenGif(out.c_str(), board.data(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH));

    for (MainSquid* p : pieces)
    {
        // What the squid's invalidation marks must hold every pixel it draws.
        r->dirtyCount = 0;
        invalidateSquidFrame(p->getType(), p->getFrame(), p->x, p->y, p->isSelected() ? DR_SELECTED : 0);
        // A copy, taken before the full redraw below uses the same dirty list.
        const std::vector<DirtyRect> marked = live();
        p->depop(0);
        const std::vector<uint8_t> without = fullFrame();
        int changed = 0, outside = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (pixelAt(board, x, y) != pixelAt(without, x, y))
                {
                    ++changed;
                    bool inside = false;
                    // Right and bottom are exclusive: a rectangle from 10 to 20 holds columns 10
                    // to 19. One mark around the pixel is enough.
                    for (const DirtyRect& d : marked)
                        inside = inside || (x >= d.left && x < d.right && y >= d.top && y < d.bottom);
                    outside += !inside;
                }
        EXPECT_GT(changed, 8) << p->getTypeName() << " is drawn";
        EXPECT_EQ(outside, 0) << p->getTypeName() << " stays inside the rectangles its invalidation marks";
        // The next piece is compared with the same reference, so this one must be back in its old
        // place first.
        p->popTo(p->x, p->y, 0);
    }
    EXPECT_EQ(fullFrame(), board) << "the same board draws the same frame";
    EXPECT_EQ(reports(), 0);
}

} // namespace
