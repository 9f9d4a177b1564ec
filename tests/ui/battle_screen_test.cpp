/// @file The game screen over the generated types: where its bars and docked panels lie,
/// a bar dragged within its range and the board view that follows it, the moves of a
/// mode change, the bottom bar hidden and shown, and the root rebuilt.
#include "dataset_harness.h"

#include "core/state.h"
#include "display/soundPosition.h"
#include "net/chat.h"
#include "pieces/deck.h"
#include "ui/ChatGump.h"
#include "ui/battleScreen.h"
#include "ui/minimap.h"
#include "ui/piecegump.h"
#include "ui/uberGump.h"

#include <set>

namespace
{

using namespace uitest;

// Position and size rather than edges, so that one comparison checks a gump's whole place.
struct Box
{
    int x, y, w, h;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// GoogleTest finds this operator by the argument's type and prints both boxes when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

// A missing gump gives -1 in all four fields, so a comparison with a real place fails instead of
// reading through a null pointer.
Box boxOf(const Gump* g)
{
    return g ? Box{int(g->x), int(g->y), int(g->width), int(g->height)} : Box{-1, -1, -1, -1};
}

// viewRect holds edges, so the size is a difference: left 85 and right 640 give a width of 555.
Box viewBoxNow()
{
    return Box{viewRect.left, viewRect.top, viewRect.right - viewRect.left, viewRect.bottom - viewRect.top};
}

// Builds the game screen anew for each test. The mode flags are program-wide variables that
// outlive a test, so they are cleared on the way in, before the screen is laid out, and again on
// the way out.
class BattleScreenTest : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        inFortMode = inBattleMode = inMetamapMode = 0;
        fullDeck = 0;
        backdropName[0] = '\0';
        initUberGump();
        screen = battleScreen();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use screen
        // without a check of their own.
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(rootGump, screen);
    }
    void TearDown() override
    {
        inFortMode = inBattleMode = inMetamapMode = 0;
        fullDeck = 0;
        DataSetHarness::TearDown();
    }
    // Only delivers the command. A test sets the matching mode flags first, as the cases of
    // AModeChangeMovesThePanels do.
    static void modeChange(int mode) { deliver(cmdModeChange, 0, mode); }

    BattleScreenGump* screen = nullptr;
};

// The places fill a 640 x 480 screen without gaps. Across, the column of 80, the bar of 5 and the
// view of 555 make 640. Down the right side 384 + 5 + 91 make 480, and down the column 400 + 5 +
// 75 do.
TEST_F(BattleScreenTest, TheBarsAndPanelsTakeTheirPlaces)
{
    EXPECT_EQ(boxOf(screen->leftBar()), (Box{80, 0, 5, 480}));
    EXPECT_EQ(boxOf(screen->crossBar()), (Box{0, 400, 80, 5}));
    EXPECT_EQ(boxOf(screen->bottomBar()), (Box{85, 384, 555, 5}));
    EXPECT_EQ(boxOf(screen->minimap()), (Box{0, 405, 80, 75}));
    EXPECT_EQ(boxOf(screen->money()), (Box{0, 0, 80, 400}));
    EXPECT_EQ(boxOf(screen->chat()), (Box{85, 389, 555, 91}));
    EXPECT_EQ(viewBoxNow(), (Box{85, 0, 555, 384}));
    const PanelRect panel = battleScreenPanelRect();
    // The panel rectangle holds edges, so the last two numbers of these boxes are right and
    // bottom, not a size: 480 is 400 + 80.
    EXPECT_EQ((Box{panel.left, panel.top, panel.right, panel.bottom}), (Box{0, 400, 80, 480}));
    EXPECT_EQ(screen->chat()->getLookMessage(), std::string("Chat Window"));
    EXPECT_EQ(screen->chat()->getHelpName(), std::string("chatView"));
    EXPECT_EQ(reports(), 0);

    // Drawn: the bars' faces in their rows and columns, the minimap's black below the
    // cross bar.
    inBattleMode = 1;
    modeChange(3);
    updateMinimap();
    fullFrame();
    writeScreen("ui", "battle_screen");
    // Counts the different palette indices in a rectangle whose right and bottom edges are
    // excluded.
    auto distinct = [](int l, int t, int r, int b) {
        std::set<uint8_t> seen;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                seen.insert(pixel(x, y));
        return seen.size();
    };
    // A flat fill would give one colour, so more than three shows that the face was really drawn.
    EXPECT_GT(distinct(80, 0, 85, 480), 3u) << "the left bar's face";
    EXPECT_GT(distinct(85, 384, 640, 389), 3u) << "the bottom bar's face";
    EXPECT_GT(distinct(0, 400, 80, 405), 3u) << "the cross bar's face";
    EXPECT_EQ(pixel(40, 470), findNearestColor(0, 0, 0)) << "the minimap of an empty board";
}

TEST_F(BattleScreenTest, DraggingTheBottomBarResizesTheBoardViewWithinItsRange)
{
    struct Case
    {
        int pointerY;
        int barY;
    };
    // The bar is held 2 pixels below its top, so pointer 302 puts it at 300 and 200 at 198.
    // Pointer 10 would give 8 and 470 would give 468, but the bar stops at 25 and at 455.
    const Case cases[] = {{302, 300}, {10, 25}, {470, 455}, {200, 198}};
    UberGump* bar = screen->bottomBar();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pointerY);
        // The cases share one bar and each starts where the last one left it, so the grab point is
        // taken from its present place: the second press is at 302.
        const int grabY = int(bar->y) + 2;
        press(300, grabY);
        pass();
        ASSERT_EQ(captureGump(), bar);
        pointTo(300, c.pointerY);
        pass();
        release(300, c.pointerY);
        pass();
        EXPECT_EQ(captureGump(), nullptr);
        EXPECT_EQ(int(bar->y), c.barY);
        EXPECT_EQ(viewBoxNow(), (Box{85, 0, 555, c.barY}));
        // The chat window takes what is left below the bar: a bar at 300 puts it at 305 with a
        // height of 175.
        EXPECT_EQ(boxOf(screen->chat()), (Box{85, c.barY + 5, 555, 480 - c.barY - 5}));
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(BattleScreenTest, TheLeftBarCannotBeDraggedAndItsMovesCarryTheColumn)
{
    UberGump* bar = screen->leftBar();
    press(82, 200);
    pass();
    pointTo(120, 200);
    pass();
    release(120, 200);
    pass();
    EXPECT_EQ(int(bar->x), 80) << "only the bottom bar follows the pointer";

    voidIfPlaced(bar);
    // Moved by code, the bar carries its neighbours along. The column becomes 120 wide and the
    // view starts at 120 + 5 with 640 - 125 = 515 pixels, while the heights stay as they were.
    bar->place(120, 0, screen, 0);
    EXPECT_EQ(viewBoxNow(), (Box{125, 0, 515, 384}));
    EXPECT_EQ(boxOf(screen->bottomBar()), (Box{125, 384, 515, 5}));
    EXPECT_EQ(boxOf(screen->crossBar()), (Box{0, 400, 120, 5}));
    EXPECT_EQ(boxOf(screen->minimap()), (Box{0, 405, 120, 75}));
    EXPECT_EQ(boxOf(screen->money()), (Box{0, 0, 120, 400}));
    EXPECT_EQ(boxOf(screen->chat()), (Box{125, 389, 515, 91}));
}

TEST_F(BattleScreenTest, AModeChangeMovesThePanels)
{
    struct Case
    {
        const char* what;
        int fort, battle, meta, full;
        int mode;
        Box leftBar, crossBar, view;
        bool mapShown, moneyShown;
    };
    // The order matters, since each row starts from the layout the previous one left. In a fort
    // without the full deck the left bar lies at -5, just off the screen: the column has no width
    // and the view takes all 640 pixels, yet map and money keep their shown flag. In the meta
    // world the cross bar goes to 480, below the last row, and both panels are hidden.
    const Case cases[] = {
        {"fort without the full deck", 1, 0, 0, 0, 1, {-5, 0, 5, 480}, {0, 400, 0, 5}, {0, 0, 640, 384}, true, true},
        {"fort with the full deck", 1, 0, 0, 1, 1, {80, 0, 5, 480}, {0, 400, 80, 5}, {85, 0, 555, 384}, true, true},
        {"battle", 0, 1, 0, 0, 3, {80, 0, 5, 480}, {0, 400, 80, 5}, {85, 0, 555, 384}, true, true},
        {"meta world", 0, 0, 1, 0, 4, {170, 0, 5, 480}, {0, 480, 170, 5}, {175, 0, 465, 384}, false, false},
        {"back to battle", 0, 1, 0, 0, 3, {80, 0, 5, 480}, {0, 400, 80, 5}, {85, 0, 555, 384}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        inFortMode = c.fort, inBattleMode = c.battle, inMetamapMode = c.meta, fullDeck = c.full;
        // Read before the change so that exactly one view move is expected from each. This holds
        // even from the full fort to battle, where the view's box stays the same.
        const int moves = theRenderer->viewMoves;
        modeChange(c.mode);
        EXPECT_EQ(boxOf(screen->leftBar()), c.leftBar);
        EXPECT_EQ(boxOf(screen->crossBar()), c.crossBar);
        EXPECT_EQ(viewBoxNow(), c.view);
        EXPECT_EQ((screen->minimap()->flags & GF_SHOWN) != 0, c.mapShown);
        EXPECT_EQ((screen->money()->flags & GF_SHOWN) != 0, c.moneyShown);
        EXPECT_EQ(theRenderer->viewMoves, moves + 1);
        EXPECT_EQ(boxOf(screen->bottomBar()).x, c.view.x) << "the bottom bar starts at the view";
    }
    // A point 40 pixels left of the view is still heard, 41 pixels is not.
    EXPECT_TRUE(isAudible(ScreenPos{viewRect.left - 40, 100}));
    // The last case leaves the view's left edge at 85, so x 45 is heard and x 44 is not.
    EXPECT_FALSE(isAudible(ScreenPos{viewRect.left - 41, 100}));
    EXPECT_EQ(reports(), 0);
}

TEST_F(BattleScreenTest, TheBottomBarHidesShowsAndTakesARequestedHeight)
{
    UberGump* bar = screen->bottomBar();
    deliver(cmdRequestGumpHeight, 0, 120);
    // The requested height is the chat window's; the bar's own 5 pixels come on top, which puts
    // the bar at 355.
    EXPECT_EQ(int(bar->y), 480 - 120 - 5);
    EXPECT_EQ(hideChatGump(), 1) << "the screen answers for the chat window";
    // A hidden bar lies just below the last row, so the view gets the full height of 480.
    EXPECT_EQ(int(bar->y), 480);
    EXPECT_EQ(viewBoxNow(), (Box{85, 0, 555, 480}));
    // The value 2 flips between hidden and shown, while 1 asks for shown. The place from before
    // the hiding, 355, has to survive both kinds of return.
    deliver(cmdToggleBottomGump, 0, 2);
    EXPECT_EQ(int(bar->y), 355) << "back where it was";
    deliver(cmdToggleBottomGump, 0, 1);
    EXPECT_EQ(int(bar->y), 355) << "showing a shown bar leaves it";
    deliver(cmdToggleBottomGump, 0, 2);
    EXPECT_EQ(int(bar->y), 480);
    showChatGump();
    EXPECT_EQ(int(bar->y), 355);
}

TEST_F(BattleScreenTest, ARebuiltRootHasItsPanelsAgainAndTheOldOnesGo)
{
    // Handles are kept instead of pointers because the rebuild destroys these gumps; looking up an
    // old handle then gives null, where an old pointer would dangle.
    const int oldMoney = findMoneyGump()->uniqueHandle;
    const int oldChat = chatGump()->uniqueHandle;
    // A gump that is no part of the screen, to show that the rebuild clears everything under the
    // old root.
    ProbeGump* stray = probe("stray", 300, 100, 20, 20);
    const int strayHandle = stray->uniqueHandle;
    rebuildRootGump();
    BattleScreenGump* again = battleScreen();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rootGump, again);
    EXPECT_EQ(findGump(strayHandle), nullptr);
    EXPECT_EQ(findGump(oldMoney), nullptr);
    EXPECT_NE(findMoneyGump(), nullptr);
    EXPECT_NE(chatGump()->uniqueHandle, oldChat);
    EXPECT_EQ(boxOf(again->chat()), (Box{85, 389, 555, 91}));
    EXPECT_EQ(boxOf(again->minimap()), (Box{0, 405, 80, 75}));
    EXPECT_TRUE(isMinimapGump(again->minimap()));
    EXPECT_EQ(reports(), 0) << traced();
}

TEST_F(BattleScreenTest, TheFirstRootsChildrenMoveUnderTheScreen)
{
    // SetUp has already put the screen in place, so the gumps are shut down and started again to
    // get a root from before initUberGump. The probe made under it must then change its parent but
    // keep its place.
    shutdownGumps();
    initGumps();
    ProbeGump* early = probe("early", 200, 150, 30, 30);
    initUberGump();
    EXPECT_EQ(early->parent, battleScreen());
    EXPECT_EQ(boxOf(early), (Box{200, 150, 30, 30}));
    EXPECT_EQ(rootGump, battleScreen());
    EXPECT_EQ(reports(), 0) << traced();
}

} // namespace
