/// @file The money gump over the data set: the layout of slot grids, the money label's
/// colours and steps, the deal, ageing and restocking of pieces by the frame on the fake
/// clock, the deck pieces, and the presses and commands that put pieces on the pointer.
#include "dataset_harness.h"

#include "core/commands.h"
#include "core/debugFlags.h"
#include "ui/gameOptions.h"
#include "core/options.h"
#include "core/random.h"
#include "core/state.h"
#include "display/fonts.h"
#include "net/Player.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "ui/CombatGump.h"
#include "ui/PictureGump.h"
#include "ui/cursor.h"
#include "ui/look.h"
#include "ui/menu.h"
#include "ui/piecegump.h"
#include "world/forms.h"
#include "world/typeCounts.h"

#include <vector>

namespace
{

using namespace uitest;

// The rows fit columns = floor(sqrt(n) * w / h), raised to the minimum, and then as many rows as n
// needs. Two pieces in 200 x 20 give sqrt(2) * 10 = 14.1, so 14 columns. Sixteen in 80 x 40 give 4
// * 2 = 8 columns and 16 / 8 = 2 rows. Nine in 40 x 250 give 0.48, which the minimum lifts to one
// column, so nine rows.
TEST(SlotGridLayout, ColumnsFromTheSquareRootAndTheAspect)
{
    struct
    {
        int n;
        float w, h;
        int minColumns, minRows;
        int columns, rows;
    } cases[] = {
        {5, 40, 40, 1, 1, 2, 3}, // two columns of three rows hold five
        {4, 40, 40, 1, 1, 2, 2},
        {0, 40, 40, 1, 1, 1, 1},  // an empty grid still has a cell
        {3, 40, 250, 1, 6, 1, 6}, // a tall single column takes its minimum rows
        {9, 40, 250, 1, 6, 1, 9},
        {1, 40, 40, 5, 1, 5, 1},   // a single row takes its minimum columns
        {2, 200, 20, 1, 1, 14, 1}, // a wide box: columns by the aspect
        {16, 80, 40, 1, 1, 8, 2},
        {5, 40, 0, 1, 1, 2, 3}, // no height counts as square: no division by zero
    };
    for (const auto& c : cases)
    {
        int columns = 0, rows = 0;
        slotGridLayout(c.n, c.w, c.h, c.minColumns, c.minRows, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.n << " in " << c.w << " x " << c.h;
        EXPECT_EQ(rows, c.rows) << c.n << " in " << c.w << " x " << c.h;
        // The capacity is checked apart from the exact numbers, so a row added to the table with a
        // wrong expectation still cannot pass a grid that is too small for its pieces.
        EXPECT_GE(columns * rows, c.n);
    }
}

// Fixture for one player, id 1, with a squid that holds the pieces and a money gump with both
// grids attached. Tests change the squid's contents or the globals, run frames so that the gump
// deals, ages and restocks, and then read the forms or the cells. The form's value field has two
// meanings: the stock for a deck piece, the ageing stage for a bridge piece.
class MoneyGumpTest : public DataSetHarness
{
  protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        // Players, options and the deck are globals that outlive a test, so they are put back here
        // before the squid is made. Otherwise a temple or the computer player flag left by an
        // earlier test would change what is dealt.
        for (int id = 0; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        setMyPlayerId(1, 1);
        inBattleMode = 1;
        excludeAllTypes(1);
        fullDeck = 0;
        // A count of zero makes the next deal the first since the start, which gives canon 0
        // whatever the seed. A test of random canons has to set it to 1 first.
        bridgeDealCount = 0;
        bridgeDrawRate = 1;
        alwaysUseBridgeCanon = simpleBridgeReplace = inventoryLimit = 0;
        useProductTimers = 1;
        // With this flag at 0 a bridge is dealt on every frame; at 1 the deals keep to
        // bridgeDrawRate, which most of the timing below relies on.
        debugGeneratorTimer = 1;
        randomState = 55;
        resetGameOptions();
        getMyDeck()->clear();
        me = createPlayerSquid(1);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use me and
        // gump without checking them again.
        ASSERT_NE(me, 0);
        setMoney(5000);
        gump = createMoneyGump();
        ASSERT_NE(gump, nullptr);
        gump->attachGrids();
    }
    void TearDown() override
    {
        // The pointer may still carry a piece of this test's squid, so it lets go before the base
        // class tears the data down.
        clearCursorSid();
        inBattleMode = inFortMode = inEditMode = 0;
        fullDeck = 0;
        DataSetHarness::TearDown();
    }

    Squid& squid() { return *getSquid(me); }
    void giveTemple() { getPlayer(1)->setFirstTempleSid(me); }
    /// The content forms of the player with a bit of the mask, in list order.
    std::vector<ContentForm*> forms(int mask)
    {
        std::vector<ContentForm*> out;
        // Walks the sibling links from the squid's head, so a newly dealt bridge comes out last
        // and back() finds it. One shared bit of the mask is enough for a match. Call it again
        // after contents are added or destroyed, since the vector is a copy of the list at one
        // moment.
        for (int c = squid().head; c; c = getSquid(c)->next)
            if (ContentForm* f = getContentForm(c); f && (f->contentFlags & mask)) out.push_back(f);
        return out;
    }
    // Puts a deck piece straight into the squid without any deck entry, and returns its sid. That
    // is why tests which keep such a piece set fullDeck: a rebuild with it clear removes pieces
    // that have no providing entry.
    int deckPiece(int type, int stock)
    {
        return squid().addContainedType(type, 0, CFF_TELEPORT, addCLIENT, stock);
    }
    /// The cell of a form in either grid, or null.
    CombatGump* cellOf(int sid)
    {
        // The bridge grid is searched first, then the deck grid. A grid's children may be of other
        // gump types, so the type is compared before the cast. A piece added since the last layout
        // has no cell yet: run a frame or lay out the grid before asking.
        for (Gump* grid :
             {static_cast<Gump*>(gump->bridgeGrid), static_cast<Gump*>(gump->deckGrid)})
            for (Gump* c = grid->child; c; c = c->next)
                if (c->gumpType == GUMP_TYPE_COMBAT &&
                    static_cast<CombatGump*>(c)->contentSid == sid)
                    return static_cast<CombatGump*>(c);
        return nullptr;
    }
    // Delivers the selection command with the piece's sid and its cell's handle, with no mouse
    // involved. The assertion leaves only this helper when the cell is missing; the calling test
    // goes on.
    void selectCell(int sid)
    {
        CombatGump* cell = cellOf(sid);
        ASSERT_NE(cell, nullptr);
        deliver(cmdCanonGumpSelected, sid, cell->uniqueHandle);
    }

    int me = 0;
    MoneyGump* gump = nullptr;
};

TEST_F(MoneyGumpTest, TheLabelTakesItsColourFromTheShownValue)
{
    inBattleMode = 0;
    inFortMode = 1; // the label jumps to the money
    // Both sides of each limit are tried: ~r holds up to 1000, ~y from 1001 to 2000, ~w from 2001.
    // The colour code and the number are searched as one string, so the colour must stand directly
    // before the value.
    struct
    {
        float money;
        const char* colour;
    } cases[] = {{1000, "~r1000"}, {1001, "~y1001"}, {2000, "~y2000"}, {2001, "~w2001"}};
    for (const auto& c : cases)
    {
        setMoney(c.money);
        frame();
        EXPECT_NE(gump->labelText.find(c.colour), std::string::npos) << gump->labelText;
        EXPECT_NE(gump->labelText.find(formatString("~[I%d.3]", int(fortGumpType))),
                  std::string::npos);
    }
    // inFortMode is still 1 and the money still 2001, so the empty text shows that edit mode
    // overrides the fort display.
    inEditMode = 1;
    frame();
    EXPECT_EQ(gump->labelText, "") << "the editor shows no money";
}

TEST_F(MoneyGumpTest, TheShownValueCountsTowardTheMoneyInHundredsTensAndOnes)
{
    setMoney(0);
    frame();
    ASSERT_EQ(gump->shownMoney, 0);
    setMoney(1000);
    std::vector<int> steps;
    // The loop records the difference made by each frame. The limit of 200 ends it if the count
    // never arrives, and the size assertion after it then stops the test before the iterators
    // reach past the vector.
    for (int last = gump->shownMoney; gump->shownMoney != 1000 && steps.size() < 200;
         last = gump->shownMoney)
    {
        frame();
        steps.push_back(gump->shownMoney - last);
    }
    // The step shrinks with the gap. Seven hundreds bring 0 to 700; with 300 left, 27 tens bring
    // it to 970; with 30 left, 30 ones finish at 1000. That makes 64 frames.
    ASSERT_EQ(steps.size(), size_t(7 + 27 + 30));
    EXPECT_EQ(std::count(steps.begin(), steps.begin() + 7, 100), 7);
    EXPECT_EQ(std::count(steps.begin() + 7, steps.begin() + 34, 10), 27);
    EXPECT_EQ(std::count(steps.begin() + 34, steps.end(), 1), 30);

    setMoney(0);
    frame();
    EXPECT_EQ(gump->shownMoney, 900) << "down by the same steps";
}

TEST_F(MoneyGumpTest, AFlashHidesTheTextOnEveryOtherStep)
{
    // One frame fills the label first, so an empty text later can only come from the flash.
    frame();
    const std::string shown = gump->labelText;
    ASSERT_FALSE(shown.empty());
    flashMoneyGump();
    std::vector<bool> visible;
    for (int i = 0; i < 12; ++i)
    {
        // A flash has ten steps and a frame of 0.16 s spends one of them. The text is hidden on
        // steps 1, 3, 5, 7 and 9, so the last two of the twelve frames show it without a break.
        frame(0.16);
        visible.push_back(!gump->labelText.empty());
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, true, false, true, false, true, false, true, false,
                                          true, true, true}));
}

/// The money gump docked as the game screen's left bar docks it: as wide as the column,
/// up to the cross bar, with the board view beyond the bar.
TEST_F(MoneyGumpTest, TheWholeColumnIsRepaintedWhileTheLabelCounts)
{
    // The values grow and shrink in digits, at three column widths. Going from 6500 to 100 is the
    // case where a shorter text must clear what the longer one left on both sides.
    struct
    {
        int column;
        int from, to;
    } cases[] = {{80, 0, 6500}, {80, 6500, 100}, {130, 900, 1200}, {60, 10, 9999}};
    for (const auto& c : cases)
    {
        // The gump stays placed from the previous case, so it is taken out before it gets its new
        // width and is placed again.
        voidIfPlaced(gump);
        gump->setSize(float(c.column), float(SCREEN_HEIGHT - 80));
        gump->place(0, 0, rootGump, PLACE_NO_CLAMP);
        viewRect = ViewArea{c.column + 5, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        inBattleMode = 0;
        // Fort mode makes the label jump, so a single frame puts the starting value on screen.
        // Counting begins only after the switch to battle below.
        inFortMode = 1;
        setMoney(float(c.from));
        frame();
        inFortMode = 0; // in battle the shown value counts toward the money
        inBattleMode = 1;
        setMoney(float(c.to));
        // From 0 to 6500 takes 62 hundreds, 27 tens and 30 ones, 119 frames in all, so 400 leaves
        // room and still ends a count that got stuck.
        for (int i = 0; i < 400 && gump->shownMoney != c.to; ++i)
            frame();
        ASSERT_EQ(gump->shownMoney, c.to);
        const GumpRect label = gump->moneyLabel->screenRect();
        EXPECT_GE(label.left, 0);
        EXPECT_LE(label.right, c.column) << "the label stays inside the column";
        // This copy has to be taken before the screen is filled below, because it holds the result
        // of all the partial repaints.
        const std::vector<uint8_t> counted = pixels();

        // A fresh picture of the last value over a screen of one colour.
        constexpr uint8_t UNDRAWN = 251;
        std::fill_n(dibSurf->pixels(), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, UNDRAWN);
        fullFrame();
        // Two separate faults are counted over the gump's own area. A pixel that differs between
        // the counted and the fresh picture is a leftover of an earlier value. A pixel still at
        // 251 after a full frame was painted by nothing. Totals give one message per case instead
        // of thousands.
        int stale = 0, undrawn = 0;
        for (int y = 0; y < SCREEN_HEIGHT - 80; ++y)
            for (int x = 0; x < c.column; ++x)
            {
                const size_t at = size_t(y) * SCREEN_WIDTH + x;
                stale += counted[at] != pixel(x, y);
                undrawn += pixel(x, y) == UNDRAWN;
            }
        EXPECT_EQ(stale, 0) << "pixels of earlier values beside the label, column " << c.column << " from "
                            << c.from << " to " << c.to;
        EXPECT_EQ(undrawn, 0) << "column pixels nothing paints, column " << c.column;
    }
}

TEST_F(MoneyGumpTest, BridgesAreDealtToAPlayerWithATempleUntilTheGridIsFull)
{
    // The draw rate is 1 s, so a frame of 1.1 s is long enough for one deal. That nothing comes
    // here is due to the missing temple alone.
    frame(1.1);
    EXPECT_TRUE(forms(CFF_BRIDGE_PIECE).empty()) << "no temple, no bridges";

    giveTemple();
    frame(1.1);
    ASSERT_EQ(forms(CFF_BRIDGE_PIECE).size(), 1u);
    EXPECT_EQ(forms(CFF_BRIDGE_PIECE)[0]->getQ(), 0)
        << "the first deal since the start gives canon 0";
    frame(0.5);
    EXPECT_EQ(forms(CFF_BRIDGE_PIECE).size(), 1u) << "the next deal waits bridgeDrawRate seconds";
    // Five more deals would make six pieces, so the slot count from the reset options must be six
    // or less for the equality below to prove the limit. With an option value of 1 the grid has 2
    // * 1 + 2 = 4 slots.
    for (int i = 0; i < 5; ++i)
        frame(1.1);
    const int slots = 2 * globalBattleOptions.value(OPTION_BRIDGE_SLOTS) + 2;
    EXPECT_EQ(int(forms(CFF_BRIDGE_PIECE).size()), slots) << "never more than the grid's slots";
    EXPECT_NE(cellOf(forms(CFF_BRIDGE_PIECE)[0]->getSid()), nullptr)
        << "each dealt piece has its cell";

    getPlayer(1)->setFirstTempleSid(0);
    frame();
    EXPECT_TRUE(forms(CFF_BRIDGE_PIECE).empty()) << "a lost temple takes the bridges";
}

TEST_F(MoneyGumpTest, DealsFollowTheSeedTheDebugFlagAndTheFixedCanon)
{
    giveTemple();
    // Returns the canons of count deals made from one seed. The contents are emptied after each
    // deal, so the grid cannot fill up and stop the dealing. A frame that dealt nothing is
    // recorded as -1, which keeps the vector's length equal to count.
    auto dealt = [&](uint32_t seed, int count)
    {
        Squid::destroyContents(me, CFF_BRIDGE_PIECE);
        bridgeDealCount = 1; // past the deal that gives canon 0
        randomState = seed;
        std::vector<int> canons;
        for (int i = 0; i < count; ++i)
        {
            frame(1.1);
            const std::vector<ContentForm*> b = forms(CFF_BRIDGE_PIECE);
            canons.push_back(b.empty() ? -1 : b.back()->getQ());
            Squid::destroyContents(me, CFF_BRIDGE_PIECE);
        }
        return canons;
    };
    const std::vector<int> first = dealt(1234, 6);
    EXPECT_EQ(dealt(1234, 6), first) << "the same seed deals the same canons";
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 6) << "the canons vary";
    EXPECT_EQ(std::count(first.begin(), first.end(), -1), 0);

    // A value above zero replaces the random canon, so the seed 99 has no influence on these three
    // deals. Zero switches back to random canons.
    alwaysUseBridgeCanon = 3;
    for (int canon : dealt(99, 3))
        EXPECT_EQ(canon, 3);
    alwaysUseBridgeCanon = 0;

    Squid::destroyContents(me, CFF_BRIDGE_PIECE);
    debugGeneratorTimer = 0;
    // Two frames of 0.01 s are far below the 1 s draw rate, so two pieces can come only from the
    // per-frame dealing.
    frame(0.01);
    frame(0.01);
    EXPECT_EQ(forms(CFF_BRIDGE_PIECE).size(), 2u)
        << "with the first debug flag clear, a deal every frame";
    debugGeneratorTimer = 1;

    Squid::destroyContents(me, CFF_BRIDGE_PIECE);
    // The temple is still there, the timer flag is set again and 1.1 s pass, so the computer
    // player flag is the one thing left that holds the deal back.
    getPlayer(1)->flags |= PF_IS_AI;
    frame(1.1);
    EXPECT_TRUE(forms(CFF_BRIDGE_PIECE).empty()) << "a computer player is dealt none here";
}

TEST_F(MoneyGumpTest, BridgesAgeFromFreshToCrackedToSound)
{
    giveTemple();
    // The rate sets the wait after a deal, not before the first one. At 1000 s the first piece
    // still comes, and no second one joins it while it ages.
    bridgeDrawRate = 1000;
    frame(1.1);
    ASSERT_EQ(forms(CFF_BRIDGE_PIECE).size(), 1u);
    ContentForm* piece = forms(CFF_BRIDGE_PIECE)[0];
    EXPECT_EQ(piece->value, 1) << "a fresh piece starts its sixty tenths";
    // Sixty tenths are 6 s. After 5.0 s the piece is still at stage 1, and after 6.1 s it has gone
    // on to 2.
    frame(5.0);
    EXPECT_EQ(piece->value, 1);
    frame(1.1);
    EXPECT_EQ(piece->value, 2);

    Squid::destroyContents(me, CFF_BRIDGE_PIECE);
    simpleBridgeReplace = 1;
    // The last deal pushed the next one 1000 s ahead. Zero makes it due at once, so the following
    // frame deals.
    gump->nextDeal = 0;
    frame();
    ASSERT_EQ(forms(CFF_BRIDGE_PIECE).size(), 1u);
    EXPECT_EQ(forms(CFF_BRIDGE_PIECE)[0]->value, 2) << "simple replacement skips the cracked stage";

    Squid::destroyContents(me, CFF_BRIDGE_PIECE);
    simpleBridgeReplace = 0;
    gump->nextDeal = 0;
    frame();
    piece = forms(CFF_BRIDGE_PIECE)[0];
    // The 7 s below are longer than the 6 s of the first stage, so a piece that aged on the
    // pointer would show 2.
    setCursorSid(piece->getSid(), 0);
    frame(7.0);
    EXPECT_EQ(piece->value, 1) << "a piece on the pointer does not age";
}

TEST_F(MoneyGumpTest, DeckPiecesRestockUpToTheLimit)
{
    // The piece starts with no stock and has no entry in the empty deck. The checks follow the
    // clock from the first restock: 10 s later still one piece, at 31 s two, at 62 s still two
    // because of the limit.
    const int sid = deckPiece(sunCannonType, 0);
    fullDeck = 1;
    inventoryLimit = 2;
    globalBattleOptions.bytes[OPTION_RESTOCK_SPEED] = 0; // slow
    frame();
    EXPECT_EQ(getContentForm(sid)->value, 1) << "the first restock comes at once";
    frame(10.0);
    EXPECT_EQ(getContentForm(sid)->value, 1);
    frame(21.0);
    EXPECT_EQ(getContentForm(sid)->value, 2) << "the next after 30 s at the slow speed";
    frame(31.0);
    EXPECT_EQ(getContentForm(sid)->value, 2) << "never above inventoryLimit";
    useProductTimers = 0;
    // The stock is emptied as well, so the limit cannot be what stops the restock; 31 s would be
    // enough for one at the slow speed.
    getContentForm(sid)->value = 0;
    frame(31.0);
    EXPECT_EQ(getContentForm(sid)->value, 0) << "without product timers nothing restocks";
}

TEST_F(MoneyGumpTest, DeckPiecesFollowTheDeck)
{
    giveTemple();
    Deck& deck = *getMyDeck();
    // The third argument is what separates the entries: 1 provides the piece, 0 lists the type
    // without providing it. The rebuild creates what is provided and missing, and removes pieces
    // that no providing entry backs.
    deck.addEntry(sunCannonType, 1, 1, Deck::UNLIMITED);
    deck.addEntry(windArcherType, 1, 0, Deck::UNLIMITED); // present, providing nothing
    const int orphan = deckPiece(rainCannonType, 3);
    const int archer = deckPiece(windArcherType, 3);
    gump->rebuildDeckPieces();
    EXPECT_TRUE(getContentForm(orphan)->isFree()) << "a piece of no entry goes";
    EXPECT_TRUE(getContentForm(archer)->isFree()) << "and one whose entry provides nothing";
    ASSERT_NE(squid().findContainedType(CFF_TELEPORT, sunCannonType, 0), 0);
    EXPECT_EQ(getContentForm(squid().findContainedType(CFF_TELEPORT, sunCannonType, 0))->value,
              DECK_PIECE_STOCK);
    // A second rebuild over an unchanged deck must find the piece it made before and add no
    // duplicate.
    gump->rebuildDeckPieces();
    EXPECT_EQ(squid().countContainedType(CFF_TELEPORT, sunCannonType), 1) << "one piece per entry";

    fullDeck = 1;
    const int kept = deckPiece(rainCannonType, 3);
    gump->rebuildDeckPieces();
    EXPECT_FALSE(getContentForm(kept)->isFree()) << "the full deck keeps every piece";

    // fullDeck is still 1 here, so this shows that the temple rule for bridges comes before the
    // rule that a full deck keeps its pieces.
    getPlayer(1)->setFirstTempleSid(0);
    const int bridge = deckPiece(bridgeType, 1);
    gump->rebuildDeckPieces();
    EXPECT_TRUE(getContentForm(bridge)->isFree()) << "a bridge deck piece needs a temple";
}

TEST_F(MoneyGumpTest, SelectingAPieceChecksMoneyAndStockBeforeTheCarry)
{
    fullDeck = 1;
    const int cheap = deckPiece(sunCannonType, 1);
    const int empty = deckPiece(windArcherType, 0);
    // A restock would fill the archer's empty stock during the frames below and make it
    // selectable, so the next restock of both types is moved out of reach.
    for (int type : {int(sunCannonType), int(windArcherType)})
        gump->restockTime[type] = now() + 1000.0; // no restock during the test

    // One less than the cost is the closest amount that must be refused. The full ten flash steps
    // can be read afterwards because no frame has run since the command.
    setMoney(getTypeCost(sunCannonType) - 1);
    frame();
    selectCell(cheap);
    EXPECT_EQ(cursorSid(), 0) << "an unaffordable piece stays";
    EXPECT_EQ(gump->flashSteps, 10) << "and the money flashes";
    EXPECT_TRUE(transientGumpOpen()) << "with its look pop-up";
    // The pop-up is closed so that the next check of transientGumpOpen can only be met by a new
    // one.
    killTransientGumps();

    setMoney(5000);
    frame();
    selectCell(empty);
    EXPECT_EQ(cursorSid(), 0) << "a piece out of stock stays";
    EXPECT_TRUE(transientGumpOpen());
    killTransientGumps();

    selectCell(cheap);
    EXPECT_EQ(cursorSid(), cheap);
    EXPECT_EQ(cursorFlags(), CUR_PAY_ON_DROP | 0x01)
        << "a deck piece is paid for when it is dropped";
    EXPECT_TRUE(getContentForm(cheap)->contentFlags & CFF_UNAVAILABLE);
    // Taking the piece changes the form at once, but the cell's picture is looked up after a
    // frame, when the cell has taken over the new state.
    frame();
    const PictureGump* picture = nullptr;
    for (Gump* c = cellOf(cheap)->child; c && !picture; c = c->next)
        if (c->gumpType == GUMP_TYPE_PICTURE) picture = static_cast<PictureGump*>(c);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pictureFlags, uint32_t(CELL_STYLE_CARRIED))
        << "the cell shows its piece taken";

    selectCell(empty);
    EXPECT_EQ(cursorSid(), cheap) << "nothing is taken while a piece is carried";
    clearCursorSid();
    EXPECT_FALSE(getContentForm(cheap)->contentFlags & CFF_UNAVAILABLE)
        << "the piece is given back";
}

TEST_F(MoneyGumpTest, SelectBridgeTakesTheSlotAndFlushEmptiesTheDeck)
{
    giveTemple();
    // Two frames deal two bridges. Slots count from zero in list order, so slot 1 is the second of
    // them and slot 7 is empty.
    frame(1.1);
    frame(1.1);
    const std::vector<ContentForm*> bridges = forms(CFF_BRIDGE_PIECE);
    ASSERT_EQ(bridges.size(), 2u);
    deliver(cmdSelectBridge, 7, 7);
    EXPECT_EQ(cursorSid(), 0) << "an empty slot gives nothing";
    deliver(cmdSelectBridge, 1, 1);
    EXPECT_EQ(cursorSid(), bridges[1]->getSid());
    EXPECT_EQ(cursorFlags(), CUR_BRIDGE);
    clearCursorSid();

    // The pointer was freed above, so both bridges are back in their grid. The flush then removes
    // the deck pieces even with fullDeck set, which protects them only from a rebuild.
    fullDeck = 1;
    deckPiece(sunCannonType, 1);
    deckPiece(windArcherType, 1);
    deliver(cmdFlushStuffGump, 0, 0);
    EXPECT_TRUE(forms(CFF_TELEPORT).empty());
    EXPECT_EQ(forms(CFF_BRIDGE_PIECE).size(), 2u) << "the bridges stay";
}

TEST_F(MoneyGumpTest, CellsPassPressesUpAndOpenTheInfoMenu)
{
    fullDeck = 1;
    const int sid = deckPiece(sunCannonType, 2);
    // Without timers the stock stays at two, and the left press at the end finds a piece to take.
    useProductTimers = 0;
    frame();
    CombatGump* cell = cellOf(sid);
    ASSERT_NE(cell, nullptr);
    const GumpRect r = cell->screenRect();
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;

    press(cx, cy, RIGHT);
    release(cx, cy, RIGHT);
    frame();
    EXPECT_FALSE(noMenuGumps()) << "a right press opens the piece's info menu";
    // The menu is closed and the kill list flushed before the left press, so the press meets the
    // cell and not the menu above it.
    killTransientGumps();
    flushGumpKillList();

    press(cx, cy);
    release(cx, cy);
    frame();
    EXPECT_EQ(cursorSid(), sid) << "a left press takes the piece through the money gump";
}

TEST_F(MoneyGumpTest, ANewFormBlinksFourTimesThenStays)
{
    fullDeck = 1;
    const int sid = deckPiece(sunCannonType, 2);
    getContentForm(sid)->contentFlags |= CFF_NEW;
    // The flag is set before the layout makes the cell. Laying out the grid directly, and calling
    // idle by hand below, gives exactly one blink step for each 0.11 s. Four changes, hidden,
    // shown, hidden, shown, use up the blink.
    gump->deckGrid->layout();
    CombatGump* cell = cellOf(sid);
    ASSERT_NE(cell, nullptr);
    std::vector<bool> shown;
    for (int i = 0; i < 6; ++i)
    {
        advance(0.11);
        cell->idle();
        shown.push_back(cell->flags & GF_SHOWN);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, true, true}));
    EXPECT_FALSE(getContentForm(sid)->contentFlags & CFF_NEW)
        << "the flag is cleared after the blink";
}

TEST_F(MoneyGumpTest, ThePieceChoiceOffersTheEntriesThatProvideInAFramedGrid)
{
    EXPECT_EQ(openPieceChoice(), nullptr) << "an empty deck offers nothing";
    Deck& deck = *getMyDeck();
    for (int type : {int(sunCannonType), int(windArcherType), int(rainCannonType), int(mogType),
                     int(sunArcherType)})
        deck.addEntry(type, 1, 1, Deck::UNLIMITED);
    deck.addEntry(thunderCannonType, 1, 0, Deck::UNLIMITED); // present, providing nothing
    squid().addContainedType(thunderCannonType, 0, CFF_CHOICE, addCLIENT, 0); // left from before
    Gump* dialog = openPieceChoice();
    ASSERT_NE(dialog, nullptr);
    // Six entries less the one providing nothing leave five. The thunder cannon form put in
    // beforehand would make a sixth if opening the choice did not clear the old ones.
    EXPECT_EQ(forms(CFF_CHOICE).size(), 5u) << "one entry per providing type, the old ones gone";
    EXPECT_EQ(topDialog(), dialog);
    SlotGridGump* grid = nullptr;
    for (Gump* c = dialog->child; c; c = c->next)
        if (c->gumpType == GUMP_TYPE_SLOT_GRID) grid = static_cast<SlotGridGump*>(c);
    ASSERT_NE(grid, nullptr);
    // Rows come from the root here, while slotGridLayout takes columns from it. Two rows of two
    // would hold only four, so a third column is added and six cells serve five pieces.
    EXPECT_EQ(grid->rows, 2) << "floor(sqrt(5)) rows";
    EXPECT_EQ(grid->columns, 3) << "and columns until they hold five";
    EXPECT_FLOAT_EQ(grid->cellWidth, 3 * rendererTileWidth());
    EXPECT_FLOAT_EQ(grid->cellHeight, 4 * rendererTileHeight());
    const GumpRect r = dialog->screenRect();
    int vx, vy, vw, vh;
    rendererViewBoxArea(vx, vy, vw, vh);
    // One pixel of tolerance covers the halves lost in the integer divisions.
    EXPECT_NEAR((r.left + r.right) / 2, vx + vw / 2, 1) << "centred in the board view";
    fullFrame();
    writeScreen("pointer", "pieceChoice"); // to look at
    // Three pixels inside the corner lies on the dialog's border, away from the cells, so the
    // press closes the choice without picking a piece.
    press(r.left + 3, r.top + 3);
    pass();
    flushGumpKillList();
    EXPECT_EQ(topDialog(), nullptr) << "a left press closes it";
}

} // namespace
