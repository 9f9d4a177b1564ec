/// @file The minimap over the generated types: its dirty cells and the fall-back to a
/// full redraw, the cells an update draws, the colours of ground, bridges and metamap
/// islands, and the gump's clicks, unit orders and drags with edge scrolling.
#include "dataset_harness.h"

#include "core/selection.h"
#include "core/state.h"
#include "ui/minimap.h"
#include "world/MainSquid.h"

namespace
{

using namespace uitest;

// Each test starts with a minimap that is open, fully drawn and free of marks, so the counts in
// the tests start from zero.
class MinimapTest : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        inMetamapMode = 0;
        toggleMinimap();
        // A fatal failure in SetUp() makes the test framework skip the test body, which uses the
        // gump without checking it again.
        ASSERT_NE(minimapGump(), nullptr);
        updateMinimap(); // the first update makes the image and draws it all
        ASSERT_EQ(minimapDirtyCount(), 0);
    }
    void TearDown() override
    {
        inMetamapMode = 0;
        setCursorMode(CURSOR_NORMAL);
        // Tests set bits on the board directly, and the board outlives the test.
        Spot::clear();
        DataSetHarness::TearDown();
    }

    // The image is stored row by row, one byte per pixel, and a pixel covers two board units each
    // way: board point (20, 30) is pixel (10, 15). Nothing checks the range, so callers have to
    // stay within the image.
    static uint8_t at(int px, int py) { return minimapImage()[size_t(py) * MINIMAP_SIZE + size_t(px)]; }
    // Pixels are palette indices, so colours are compared through the nearest entry and not by
    // their components.
    static int green() { return findNearestColor(22, 255, 22); }

    /// A squid of the type put into the world at a board point.
    static MainSquid* popped(int type, float bx, float by)
    {
        Squid* s = createSquid(type, allocCLIENT);
        MainSquid* m = s ? getMainSquid(s->getSid()) : nullptr;
        if (m)
            m->popTo(bx, by, 0);
        return m;
    }
};

// A cell is 4 board units wide, so 8.0 and 11.9 share cell 2 while 3.9 and 4.0 fall into cells 0
// and 1. The list holds a hundred cells; one more is not stored but asks for a full redraw. Points
// off the board are dropped, including -0.5, which plain truncation would turn into cell 0.
TEST_F(MinimapTest, MarksKeepOneEntryPerCellAndFallBackToAFullRedraw)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<float, float>> marks;
        int entries;
        bool full;
    };
    std::vector<std::pair<float, float>> hundred, hundredAndOne;
    for (int i = 0; i < 101; ++i)
    {
        // Walks the cells row by row, 64 to a row, so no two points share one: number 63 is at
        // (253.5, 2) and number 64 at (1.5, 6).
        const std::pair<float, float> p{float(i % 64) * 4 + 1.5f, float(i / 64) * 4 + 2.0f};
        if (i < 100)
            hundred.push_back(p);
        hundredAndOne.push_back(p);
    }
    const Case cases[] = {
        {"two points of one cell", {{8.0f, 8.0f}, {11.9f, 10.5f}}, 1, false},
        {"neighbouring cells", {{3.9f, 0.0f}, {4.0f, 0.0f}}, 2, false},
        {"a hundred cells", hundred, 100, false},
        {"the hundred and first cell", hundredAndOne, 100, true},
        {"points off the board", {{-10000.0f, -10000.0f}, {-0.5f, 3.0f}, {256.0f, 1.0f}, {1.0f, 300.0f}}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& [x, y] : c.marks)
            markMinimapDirty(x, y, 0);
        EXPECT_EQ(minimapDirtyCount(), c.entries);
        EXPECT_EQ(minimapFullRedrawPending(), c.full);
        // Updating empties the list and settles a pending full redraw, so the next case starts
        // clean.
        updateMinimap();
        EXPECT_EQ(minimapDirtyCount(), 0);
    }
}

TEST_F(MinimapTest, AHiddenMinimapCollectsNoMarks)
{
    Gump* g = minimapGump();
    g->makeVoid();
    g->flags &= ~GF_SHOWN;
    g->reposition();
    markMinimapDirty(10, 10, 0);
    EXPECT_EQ(minimapDirtyCount(), 0);
}

TEST_F(MinimapTest, AnUpdateDrawsOnlyTheMarkedCells)
{
    Spot::orBits(20, 30, 0x2);  // marked below
    Spot::orBits(100, 30, 0x2); // changed, never marked
    // Not the changed point itself but another one of its cell, which is enough: both lie in cell
    // (5, 7).
    markMinimapDirty(21.5f, 31.0f, 0);
    // The counter keeps running across updates, so the test compares differences.
    const int before = minimapCellsDrawn;
    updateMinimap();
    EXPECT_EQ(minimapCellsDrawn - before, 1);
    EXPECT_EQ(at(10, 15), green());
    EXPECT_EQ(at(50, 15), findNearestColor(0, 0, 0)) << "a cell nobody marked is not redrawn";

    requestMinimapFullRedraw();
    updateMinimap();
    // Still measured from the first count, hence the 1 for the marked cell on top of the whole
    // grid.
    EXPECT_EQ(minimapCellsDrawn - before, 1 + MINIMAP_CELLS * MINIMAP_CELLS);
    EXPECT_EQ(at(50, 15), green());
}

TEST_F(MinimapTest, BridgesComeAndGoAndMetamapIslandsFillBlocks)
{
    MainSquid* bridge = popped(bridgeType, 40.5f, 60.5f);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(minimapDirtyCount(), 1) << "putting a bridge into the world marks its cell";
    updateMinimap();
    EXPECT_EQ(at(20, 30), findNearestColor(255, 255, 22));
    // No mark is set by hand before the update, so taking the bridge out has to mark the cell
    // itself; otherwise the old colour would stay.
    bridge->depop(0);
    updateMinimap();
    EXPECT_EQ(at(20, 30), findNearestColor(0, 0, 0));

    inMetamapMode = 1;
    MainSquid* battle = popped(battleIslandType, 83.0f, 41.0f);
    MainSquid* home = popped(playerIslandType, 12.0f, 12.0f);
    ASSERT_TRUE(battle && home);
    ASSERT_EQ(battle->hashLevel, 3) << "a battle island lies in the widest cells";
    requestMinimapFullRedraw();
    updateMinimap();
    // (83, 41) is pixel (41, 20); the block starts at the even pixel (40, 20).
    for (auto [px, py] : {std::pair{40, 20}, {41, 20}, {40, 21}, {41, 21}})
        EXPECT_EQ(at(px, py), green()) << px << "," << py;
    EXPECT_EQ(at(42, 20), findNearestColor(0, 0, 0));
    EXPECT_EQ(at(6, 6), findNearestColor(255, 22, 255));
}

TEST_F(MinimapTest, AClickMovesTheViewUnlessAnOrderIsBeingGiven)
{
    MinimapGump* g = minimapGump();
    g->makeVoid();
    g->place(0, 0, rootGump, 0);
    theRenderer->targetX = theRenderer->targetY = 0;

    // In order mode the click goes to the order: the cursor returns to normal, the view stays and
    // no drag begins. The same press afterwards moves the view.
    setCursorMode(CURSOR_UNIT_ORDER);
    press(30, 40);
    release(30, 40);
    pass();
    EXPECT_EQ(getCursorMode(), CURSOR_NORMAL) << "the order was given";
    EXPECT_EQ(theRenderer->targetX, 0) << "an order leaves the view";
    EXPECT_EQ(g->dragging, 0);

    press(30, 40);
    pass();
    EXPECT_EQ(g->dragging, 1);
    EXPECT_EQ(captureGump(), g);
    // Pixel 30 is board column 60, at 16 screen pixels per column; row 40 is board row 80 at 11
    // per row. Half the screen is taken off to put that point in the middle.
    EXPECT_EQ(theRenderer->targetX, 60 * 16 - SCREEN_WIDTH / 2);
    EXPECT_EQ(theRenderer->targetY, 80 * 11 - SCREEN_HEIGHT / 2);
    release(30, 40);
    pass();
    EXPECT_EQ(g->dragging, 0);
    EXPECT_EQ(captureGump(), nullptr);
}

TEST_F(MinimapTest, ADragAtTheRightEdgeScrollsUntilTheImageEnds)
{
    MinimapGump* g = minimapGump();
    g->makeVoid();
    g->setSize(48, 48);
    g->place(10, 10, rootGump, 0);
    g->scrollX = g->scrollY = 0;
    press(20, 20);
    pass();
    ASSERT_EQ(g->dragging, 1);
    // Five pixels past the right edge at x = 58 but within the height, so only the horizontal
    // scroll may move.
    pointTo(10 + 48 + 5, 30);
    std::vector<int> steps;
    // Each idle call scrolls one step while the pointer rests outside; the repeats go on past the
    // image's end to show that the scroll stops there.
    for (int i = 0; i < 25; ++i)
    {
        g->idle();
        steps.push_back(g->scrollX);
    }
    EXPECT_EQ(steps[0], MINIMAP_EDGE_STEP);
    EXPECT_EQ(steps[1], 2 * MINIMAP_EDGE_STEP);
    EXPECT_EQ(steps.back(), MINIMAP_SIZE - 48);
    EXPECT_EQ(g->scrollY, 0);
    // The pointer at x = 63 is 53 pixels into the gump at x = 10. Adding the scroll gives the
    // image pixel, times 2 the board column, times 16 the screen pixels.
    EXPECT_EQ(theRenderer->targetX, (g->scrollX + 53) * 2 * 16 - SCREEN_WIDTH / 2) << "the view follows the pointer";
    release(63, 30);
    pass();
    EXPECT_EQ(g->dragging, 0);
}

TEST_F(MinimapTest, TheWindowFollowsTheViewAndAFullSizedOneNeverScrolls)
{
    MinimapGump* g = minimapGump();
    viewRect = ViewArea{85, 0, 640, 384};
    theRenderer->setViewTiles(150.0f, 120.0f);
    updateMinimap();
    EXPECT_EQ(g->scrollX, 0);
    EXPECT_EQ(g->scrollY, 0);

    g->makeVoid();
    g->setSize(80, 75);
    g->place(0, 405, rootGump, 0);
    theRenderer->setViewTiles(150.0f, 121.0f);
    theRenderer->setViewTiles(150.0f, 120.0f);
    requestMinimapFullRedraw();
    updateMinimap();
    // The frame is 555 / 32 = 17 by 384 / 22 = 17 pixels from ((85 / 16 + 150) / 2,
    // 120 / 2) = (77, 60); the window of 80 x 75 keeps it in the middle.
    EXPECT_EQ(g->scrollX, 77 - 31);
    // The margins are whole numbers: (80 - 17) / 2 = 31 across and (75 - 17) / 2 = 29 down, which
    // gives a scroll of 46 and 31.
    EXPECT_EQ(g->scrollY, 60 - 29);
    // Centring here would ask for a scroll of (5 + 250) / 2 - 31 = 96 across, more than the image
    // has left beyond the window.
    theRenderer->setViewTiles(250.0f, 250.0f);
    updateMinimap();
    EXPECT_EQ(g->scrollX, MINIMAP_SIZE - 80) << "held at the image's end";
    EXPECT_EQ(g->scrollY, MINIMAP_SIZE - 75);
}

} // namespace
