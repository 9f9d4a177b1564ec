/// @file The piece on the pointer over the data set: taking and giving back, the ghost's
/// hide count and squids, turning and snapping, the re-test and blink on the fake clock,
/// the refusal messages, drops onto the board and into a slot grid, and the draw
/// records the renderer gets.
#include "dataset_harness.h"

#include "core/options.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/fonts.h"
#include "display/pointer.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "ui/CombatGump.h"
#include "ui/cursor.h"
#include "ui/cursorState.h"
#include "ui/piecegump.h"
#include "world/MainSquid.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/typeCounts.h"

#include <set>

namespace
{

using namespace uitest;

constexpr int PLAIN = mogType; ///< one cell, no mana, no island of its own
// A piece whose ghost also brings one islandType and one islandStalagType squid, which the tests
// of ghost parts and draw records count.
constexpr int ISLAND_MAKER = sunCannonType;

// Puts player 1 into battle with a known purse of 5000 and a player squid that holds the forms to
// carry. Tests change shared globals such as the cursor, the options and the type table, so a test
// that needs an option switches it on itself.
class CursorTest : public DataSetHarness
{
  protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        initPointerShapes();
        // The player table is global, so it is reset before setMyPlayerId and createPlayerSquid
        // fill it. Otherwise a value left by an earlier test in the same process could reach this
        // one.
        for (int id = 0; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        setMyPlayerId(1, 1);
        inBattleMode = 1;
        excludeAllTypes(1);
        // With the snap off the ghost takes fractional board coordinates, and with the other
        // option off a refused place gives no MSG_CANNOT_PLACE. Tests that need either behaviour
        // set the option themselves.
        cursorSnapToGrid = cursorShowCannotPlace = 0;
        useProductTimers = 1;
        me = createPlayerSquid(1);
        ASSERT_NE(me, 0);
        setMoney(5000);
    }
    // The carried piece is given back first, because that works on squids, forms and the ghost,
    // which belong to the state the base class takes down afterwards.
    void TearDown() override
    {
        clearCursorSid();
        inBattleMode = inFortMode = 0;
        DataSetHarness::TearDown();
    }

    // Adds a form to the given container, or to the player squid when the container is 0, and
    // returns its sid. The default value of 3 matters to the restocking test, which expects the
    // replacement to hold 2.
    int form(int type, int flags = CFF_TELEPORT, int value = 3, int container = 0)
    {
        return getSquid(container ? container : me)
            ->addContainedType(type, 0, flags, addCLIENT, value);
    }
    /// The type's every place is legal: the placement test passes for unreal types.
    static void placeAnywhere(int type) { getType(type)->genus |= gNOT_REAL; }
    // Returns a copy of the filled part of the array, so that a list taken before a hide can still
    // be compared after the ghost has been rebuilt.
    std::vector<int> ghostSids() const
    {
        return std::vector<int>(cursor.sids, cursor.sids + cursor.numSids);
    }
    // Takes screen pixels. The pass after the move lets the interface handle it, so ghost
    // position, verdict and pointer image can be checked as soon as this returns.
    static void moveTo(int x, int y)
    {
        pointTo(x, y);
        pass();
    }
    // Looks at the direct children of the root and does not descend. A gump already marked dead
    // can still be linked there, so it is left out of the count.
    int gumpsOfType(int type)
    {
        int n = 0;
        for (Gump* c = rootGump->child; c; c = c->next)
            n += c->gumpType == type && !c->isDead();
        return n;
    }

    // Sid of the player squid, the default container for form().
    int me = 0;
};

// A carried form stays in its container and is merely marked unavailable, while its former flags
// are kept apart. CFF_NEW is added to the usual flag so that a restore to a fixed default would be
// noticed.
TEST_F(CursorTest, TakingAFormMarksItAndGivingItBackRestoresItsFlags)
{
    const int sid = form(PLAIN, CFF_TELEPORT | CFF_NEW);
    setCursorSid(sid, CUR_PAY_ON_DROP);
    EXPECT_EQ(cursorSid(), sid);
    EXPECT_TRUE(cursorGhostShown());
    EXPECT_EQ(cursorHideCount(), 0);
    EXPECT_TRUE(getContentForm(sid)->contentFlags & CFF_UNAVAILABLE);
    EXPECT_EQ(cursorSavedFlags(), CFF_TELEPORT | CFF_NEW);
    ASSERT_EQ(cursor.numSids, 1) << "one ghost squid for a piece of one cell";
    MainSquid* ghost = getMainSquid(cursor.sids[0]);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isAstral());
    EXPECT_TRUE(isClientSid(ghost->getSid()));
    EXPECT_EQ(ghost->getOwner(), 1);
    EXPECT_EQ(pointerImage(), POINTER_CARRYING);

    clearCursorSid();
    EXPECT_EQ(cursorSid(), 0);
    // An empty pointer rests at a hide count of 1, against 0 while the piece was carried with its
    // ghost shown.
    EXPECT_EQ(cursorHideCount(), 1);
    EXPECT_EQ(getContentForm(sid)->contentFlags, CFF_TELEPORT | CFF_NEW)
        << "the saved flags come back";
    EXPECT_TRUE(getSquid(cursor.sids[0])->isFree()) << "the ghost squids go";
    EXPECT_EQ(getMoney(), 5000.0f) << "putting back costs nothing";
}

TEST_F(CursorTest, PuttingBackAThrowAwayCopyOrATeleporter)
{
    // A copy of a world squid: carried with CUR_THROWAWAY, destroyed when put back, and
    // the squid it was made from stands again.
    Squid* made = createSquid(PLAIN, allocCLIENT);
    ASSERT_NE(made, nullptr);
    MainSquid* original = made->asMainSquid();
    original->popTo(40.0f, 40.0f, 0);
    carryCopyOfSid(original->getSid(), 0);
    const int copy = cursorSid();
    ASSERT_NE(copy, 0);
    EXPECT_TRUE(cursorFlags() & CUR_THROWAWAY);
    EXPECT_TRUE(original->isVoid()) << "the squid leaves the world while its copy is carried";
    clearCursorSid();
    EXPECT_TRUE(getSquid(copy)->isFree());
    EXPECT_FALSE(original->isVoid());

    // The same clearCursorSid call now keeps the form but charges for it. The sum starts from the
    // full 5000, so it also shows that putting back the throwaway copy above cost nothing.
    const int sid = form(PLAIN);
    setCursorSid(sid, CUR_TELEPORTER);
    clearCursorSid();
    EXPECT_EQ(getMoney(), 5000.0f - getTypeCost(PLAIN))
        << "a teleporter charges when it is put back";
    EXPECT_FALSE(getContentForm(sid)->isFree());
}

// Follows the count through 0, 1, 2, then back through 1 to 0 and one show too many. The ghost is
// visible at 0, so after two hides a single show leaves it hidden.
TEST_F(CursorTest, TheHideCountNestsAndKeepsOrRebuildsTheGhostSquids)
{
    setCursorSid(form(PLAIN), 0);
    const std::vector<int> first = ghostSids();
    EXPECT_EQ(hideCursorGhost(0), 1);
    EXPECT_EQ(pointerImage(), POINTER_PLAIN);
    EXPECT_FALSE(cursorGhostShown());
    EXPECT_EQ(hideCursorGhost(1), 2);
    showCursorGhost();
    EXPECT_FALSE(cursorGhostShown()) << "one show undoes one hide";
    showCursorGhost();
    EXPECT_TRUE(cursorGhostShown());
    EXPECT_EQ(ghostSids(), first) << "a plain piece's ghost squids are moved, not made again";
    showCursorGhost();
    EXPECT_EQ(cursorHideCount(), 0) << "a show never drives the count below 0";
    clearCursorSid();

    // A bridge: every hide destroys its ghost squids, every show makes them anew.
    const int bridge = form(bridgeType, CFF_BRIDGE_PIECE, 0);
    setCursorSid(bridge, 0);
    EXPECT_TRUE(cursorFlags() & CUR_BRIDGE);
    // The sids are copied before the hide because the show refills the cursor's array. Afterwards
    // only the number of squids is compared, as the new ones need not have the same sids.
    const std::vector<int> before = ghostSids();
    ASSERT_FALSE(before.empty());
    hideCursorGhost(1);
    // A destroyed squid may be free already or still be marked dead, and either state counts as
    // gone.
    for (int sid : before)
        EXPECT_TRUE(getSquid(sid)->isFree() || getSquid(sid)->isDead());
    showCursorGhost();
    EXPECT_EQ(ghostSids().size(), before.size());
    clearCursorSid();

    // A piece that makes its own island brings the island's two ghost parts.
    setCursorSid(form(ISLAND_MAKER), 0);
    // A multiset keeps duplicates, so a count of 1 proves that each island part was made exactly
    // once; a plain set would hide a second one.
    std::multiset<int> types;
    for (int sid : ghostSids())
        types.insert(getSquid(sid)->getType());
    EXPECT_EQ(types.count(islandType), 1u);
    EXPECT_EQ(types.count(islandStalagType), 1u);
    EXPECT_LT(cursor.numSids, MAX_CURSOR_SIDS);
}

TEST_F(CursorTest, TurningAndSnapping)
{
    setCursorSid(form(PLAIN), 0);
    std::vector<int> turns;
    // The rotation wraps at 8: steps of 2 from 0 give 2, 4, 6, and then 8, which becomes 0. The
    // step of -2 afterwards goes from 0 to 6 and not to a negative value.
    for (int i = 0; i < 4; ++i)
    {
        rotateCursorPiece(2);
        turns.push_back(cursorRotation());
    }
    EXPECT_EQ(turns, (std::vector<int>{2, 4, 6, 0})) << "four quarter turns come back to the start";
    rotateCursorPiece(-2);
    EXPECT_EQ(cursorRotation(), 6);
    EXPECT_TRUE(cursorGhostShown()) << "a turn shows the ghost again";

    cursorSnapToGrid = 1;
    // Collects the distinct snapped points. The loop visits x = 300, 303, 306, 309, 312 and 315,
    // six pointer places within 15 pixels, which may cross one tile border and so give two points
    // at most.
    std::set<std::pair<float, float>> points;
    for (int x = 300; x < 316; x += 3)
    {
        moveTo(x, 200);
        EXPECT_EQ(cursor.ghost.x, std::floor(cursor.ghost.x));
        EXPECT_EQ(cursor.ghost.y, std::floor(cursor.ghost.y));
        points.insert({cursor.ghost.x, cursor.ghost.y});
    }
    EXPECT_LE(points.size(), 2u) << "within one tile's width the ghost moves at most once";
    cursorSnapToGrid = 0;
    // Depends on pixel 301 falling on a fractional board x. A pixel that happened to lie on a
    // whole coordinate would fail the check below even with the snap off, so choose with care when
    // changing the number.
    moveTo(301, 200);
    EXPECT_NE(cursor.ghost.x, std::floor(cursor.ghost.x))
        << "without the snap the point follows every pixel";
}

TEST_F(CursorTest, TheGhostFollowsThePointerInTheFrame)
{
    setCursorSid(form(PLAIN), 0);
    moveTo(200, 150);
    fullFrame();
    const std::vector<uint8_t> at200 = pixels();
    moveTo(400, 300);
    fullFrame();
    const std::vector<uint8_t> at400 = pixels();
    // Counts the pixels that differ between both frames in a square of 60 by 60, that is 3600
    // pixels, around the centre. It checks no bounds, so a centre must lie at least 30 pixels
    // inside the screen.
    auto differences = [&](int cx, int cy)
    {
        int n = 0;
        for (int y = cy - 30; y < cy + 30; ++y)
            for (int x = cx - 30; x < cx + 30; ++x)
                n += at200[size_t(y) * SCREEN_WIDTH + x] != at400[size_t(y) * SCREEN_WIDTH + x];
        return n;
    };
    EXPECT_GT(differences(200, 150), 40) << "the ghost left its first place";
    EXPECT_GT(differences(400, 300), 40) << "and is drawn at the pointer";
    EXPECT_EQ(differences(100, 400), 0) << "nothing else changed";
}

TEST_F(CursorTest, TheVerdictIsRetestedEveryFifthOfASecondAndTheNotesBlink)
{
    setCursorSid(form(PLAIN), 0);
    moveTo(320, 240);
    ASSERT_FALSE(cursor.placeOk) << "no ground of the player's own under it";
    // The type becomes legal while the pointer stays put, so nothing but the timed test can change
    // the verdict. After 0.1 s the old one still stands; after 0.1 + 0.11 = 0.21 s the fifth of a
    // second is over.
    placeAnywhere(PLAIN);
    advance(0.1);
    updateCursor();
    EXPECT_FALSE(cursor.placeOk) << "the verdict waits for its next test";
    advance(0.11);
    updateCursor();
    EXPECT_TRUE(cursor.placeOk);
    EXPECT_TRUE(cursor.dropOk);

    // The starting phase depends on the time already spent, so the test compares with it and does
    // not assume on or off. Two flips, each after 0.51 s, must lead back to it.
    const bool phase = cursor.blinkOn;
    advance(0.51);
    updateCursor();
    EXPECT_NE(cursor.blinkOn, phase) << "the blink flips every half second";
    advance(0.51);
    updateCursor();
    EXPECT_EQ(cursor.blinkOn, phase);
    // Brings the blink to its off phase when necessary, since a move that switches the notes on
    // can be seen only from there.
    if (cursor.blinkOn)
    {
        advance(0.51);
        updateCursor();
    }
    ASSERT_FALSE(cursor.blinkOn);
    moveTo(330, 250);
    updateCursor();
    EXPECT_TRUE(cursor.blinkOn) << "a move shows the notes at once";
    advance(0.3);
    updateCursor();
    EXPECT_TRUE(cursor.blinkOn) << "and the next blink is half a second after the move";
}

// The table fixes which reason wins when several apply. In the second row place and mana both
// fail, but the option is off, so mana is reported; in the last row everything fails, yet the
// missing connection silences the rest.
TEST_F(CursorTest, TheRefusalMessageByTheVerdict)
{
    setCursorSid(form(PLAIN), 0);
    struct
    {
        bool showCannotPlace, placeOk, manaOk, islandControlled, mustConnect, connectedOk;
        int message;
    } cases[] = {
        {true, false, true, true, false, true, MSG_CANNOT_PLACE},
        {false, false, false, true, false, true, MSG_NO_ENERGY},
        {false, false, true, false, false, true, MSG_NOT_CONTROLLED},
        {false, false, true, true, false, true, MSG_NONE},
        {true, false, false, false, true, false,
         MSG_NONE}, // a piece that must connect says nothing
    };
    // The verdict fields are written straight into the cursor and read back with no update in
    // between, because a new placement test would overwrite them. The carried piece only keeps the
    // pointer from being empty.
    for (const auto& c : cases)
    {
        cursorShowCannotPlace = c.showCannotPlace;
        cursor.placeOk = c.placeOk;
        cursor.manaOk = c.manaOk;
        cursor.islandControlled = c.islandControlled;
        cursor.connectedOk = c.connectedOk;
        cursor.dropOk = false;
        cursor.flags = c.mustConnect ? CUR_MUST_CONNECT : 0;
        EXPECT_EQ(cursorMessageIndex(), c.message)
            << c.showCannotPlace << c.placeOk << c.manaOk << c.islandControlled << c.mustConnect;
    }
}

TEST_F(CursorTest, ADropOnTheBoardChargesOnceAndARefusedPlaceDoesNothing)
{
    const int sid = form(PLAIN);
    setCursorSid(sid, CUR_PAY_ON_DROP);
    moveTo(320, 240);
    dropCursorPiece();
    EXPECT_EQ(cursorSid(), sid) << "an illegal place keeps the piece on the pointer";
    EXPECT_EQ(getMoney(), 5000.0f);

    // Neither a move nor an updateCursor call comes between this change and the drop, so the drop
    // has to judge the place afresh and cannot rely on the verdict of the last move.
    placeAnywhere(PLAIN);
    dropCursorPiece();
    EXPECT_EQ(cursorSid(), 0);
    EXPECT_TRUE(getSquid(sid)->isFree()) << "the lay takes the carried form";
    EXPECT_EQ(getMoney(), 5000.0f - getTypeCost(PLAIN)) << "charged exactly once";
    EXPECT_EQ(gumpsOfType(GUMP_TYPE_AMOUNT), 1) << "with its rising amount";
    EXPECT_EQ(pointerImage(), POINTER_PLAIN);
    dropCursorPiece();
    EXPECT_EQ(getMoney(), 5000.0f - getTypeCost(PLAIN)) << "nothing is left to drop";

    // The amount rises ever faster and goes once it leaves the screen.
    Gump* amount = nullptr;
    for (Gump* c = rootGump->child; c; c = c->next)
        if (c->gumpType == GUMP_TYPE_AMOUNT) amount = c;
    ASSERT_NE(amount, nullptr);
    // Screen y grows downwards, so a rising gump has negative steps. If it went up 5 in the first
    // half second and 9 in the second, the check would compare -9 with -5.
    const float y0 = amount->y;
    frame(0.5);
    const float y1 = amount->y;
    frame(0.5);
    EXPECT_LT(amount->y - y1, y1 - y0) << "it rises faster";
    // The limit of 200 frames, 20 seconds on the clock, keeps a gump that never leaves from
    // hanging the test. The amount pointer must not be used after this loop, as its gump may be
    // gone.
    for (int i = 0; i < 200 && gumpsOfType(GUMP_TYPE_AMOUNT); ++i)
        frame(0.1);
    EXPECT_EQ(gumpsOfType(GUMP_TYPE_AMOUNT), 0);
}

TEST_F(CursorTest, ADropIntoAGridMovesTheFormAndRestocksItsSource)
{
    // A grid of another container that takes deck pieces, under the pointer.
    Squid* store = createSquid(PLAIN, allocCLIENT);
    ASSERT_NE(store, nullptr);
    // The grid accepts by one flag and shows by another: acceptedMask lets deck pieces in, and the
    // view mask becomes the flags of the form dropped there.
    auto* grid = new SlotGridGump(2, 2, CFF_PRODUCT);
    grid->acceptedMask = CFF_TELEPORT;
    grid->setSize(120, 100);
    grid->attachToSid(store->getSid());
    // With its size of 120 by 100 the grid covers x 400 to 520 and y 300 to 400, so the pointer at
    // (460, 350) is in its middle and (200, 150) is well outside.
    grid->place(400, 300, rootGump, 0);

    const int sid = form(PLAIN, CFF_TELEPORT, 3);
    setCursorSid(sid, CUR_PAY_ON_DROP);
    moveTo(200, 150);
    EXPECT_EQ(cursorLegalGumpHandle(), 0);
    moveTo(460, 350);
    EXPECT_EQ(cursorLegalGumpHandle(), grid->uniqueHandle) << "the grid cares about the piece";
    EXPECT_TRUE(cursor.placeOk && cursor.dropOk);
    EXPECT_EQ(pointerImage(), POINTER_OVER_TAKER);

    // The single ghost squid of this piece gives two draw records, with neighbouring orders placed
    // relative to the depth of the gump under the pointer.
    int records = collectCursorDrawItems(0, 0, 0, 0, theRenderer->drawList.data(), 10);
    ASSERT_EQ(records, 2);
    EXPECT_EQ(theRenderer->drawList[0].order, grid->depth - 9)
        << "the ghost is drawn just above the gump";
    EXPECT_EQ(theRenderer->drawList[1].order, grid->depth - 10);

    // This drop goes through press and release as a player's click would, whereas the refused one
    // further down calls dropCursorPiece directly.
    press(460, 350);
    release(460, 350);
    pass();
    EXPECT_EQ(cursorSid(), 0);
    ContentForm* moved = getContentForm(sid);
    EXPECT_EQ(moved->getParentSid(), store->getSid());
    EXPECT_EQ(moved->contentFlags, CFF_PRODUCT) << "the form takes the grid's view mask";
    EXPECT_EQ(getMoney(), 5000.0f) << "a drop into a gump charges nothing";
    // The carried form itself moved into the store under its old sid, so the player squid is
    // searched for a replacement. The form began with the value 3, and the new one holds one less.
    const int restocked = getSquid(me)->findContainedType(CFF_TELEPORT, PLAIN, 0);
    ASSERT_NE(restocked, 0) << "the source gets a new deck piece";
    EXPECT_EQ(getContentForm(restocked)->value, 2);

    // A grid whose view mask meets the form's flags refuses it: the piece goes back.
    grid->viewMask = CFF_TELEPORT;
    setCursorSid(restocked, 0);
    moveTo(460, 350);
    // The grid still counts as the legal gump under the pointer, so the refusal comes at the drop
    // and not while hovering.
    ASSERT_EQ(cursorLegalGumpHandle(), grid->uniqueHandle);
    dropCursorPiece();
    EXPECT_EQ(cursorSid(), 0);
    EXPECT_EQ(getContentForm(restocked)->getParentSid(), me);
    EXPECT_EQ(getContentForm(restocked)->contentFlags, CFF_TELEPORT);
}

// The type is legal everywhere, which leaves the missing connection as the reason for the refusal.
// The form lies in a source squid at (30, 30) instead of the player squid, because the connection
// is judged from the container.
TEST_F(CursorTest, APieceThatMustConnectIsRefusedAwayFromItsSourcesGraph)
{
    placeAnywhere(PLAIN);
    Squid* source = createSquid(PLAIN, allocCLIENT);
    ASSERT_NE(source, nullptr);
    source->asMainSquid()->popTo(30.0f, 30.0f, 0);
    setCursorSid(form(PLAIN, CFF_TELEPORT, 3, source->getSid()), CUR_MUST_CONNECT);
    moveTo(320, 240);
    EXPECT_FALSE(cursor.connectedOk);
    EXPECT_FALSE(cursor.dropOk);
    EXPECT_EQ(cursorMessageIndex(), MSG_NONE);
    dropCursorPiece();
    EXPECT_NE(cursorSid(), 0);
}

TEST_F(CursorTest, AFormDestroyedWhileCarriedEmptiesThePointerAndASidReusedLaterIsLeftAlone)
{
    const int sid = form(PLAIN);
    setCursorSid(sid, 0);
    getSquid(sid)->destroySquid(0);
    EXPECT_EQ(cursorSid(), 0) << "the pointer lets go of a form that goes";
    // The new form may receive the sid just released. Had the pointer kept that sid, the clear
    // below would write the old CFF_TELEPORT over the new form's CFF_PRODUCT.
    const int reused = form(PLAIN, CFF_PRODUCT, 1);
    clearCursorSid();
    EXPECT_EQ(getContentForm(reused)->contentFlags, CFF_PRODUCT);
    EXPECT_FALSE(getContentForm(reused)->isFree());
}

TEST_F(CursorTest, IslandPartsAreDrawnOnlyWhereTheyWouldMakeAnIsland)
{
    setCursorSid(form(ISLAND_MAKER), 0);
    moveTo(320, 240);
    // Each ghost squid can give two records, as the counts below show, so the buffer has twice the
    // room of the cursor's sid array.
    DrawRecord list[MAX_CURSOR_SIDS * 2];
    auto islandRecords = [&]
    {
        const int n = collectCursorDrawItems(0, 0, 0, 0, list, MAX_CURSOR_SIDS * 2);
        int parts = 0;
        for (int i = 0; i < n; ++i)
        {
            const int type = static_cast<MainSquid*>(list[i].item)->getType();
            parts += type == islandType || type == islandStalagType;
        }
        return parts;
    };
    EXPECT_EQ(islandRecords(), 0) << "not while the place is refused";
    placeAnywhere(ISLAND_MAKER);
    // Hiding and showing has the place tested again at once, without moving the pointer or waiting
    // for the timed test.
    hideCursorGhost(1);
    showCursorGhost();
    ASSERT_TRUE(cursor.placeOk);
    EXPECT_EQ(islandRecords(), 4) << "two records for each of the two parts over open sky";
    // Rounds a positive coordinate up to a whole tile: 12.0 stays 12, while 12.3 becomes 13.2999
    // and is cut to 13. The bit must land on the tile the ghost covers, or the parts would still
    // be drawn.
    const int tx = int(cursor.ghost.x + 0.9999f), ty = int(cursor.ghost.y + 0.9999f);
    Spot::orBits(tx, ty, 0x2);
    EXPECT_EQ(islandRecords(), 0) << "none where an island already is";
}

TEST_F(CursorTest, ABridgeGhostLinksConnectorsToTheIslandBesideIt)
{
    // A piece of island ground, and the bridge ghost on each of its four sides in turn.
    Squid* made = createSquid(isleType, allocCLIENT);
    ASSERT_NE(made, nullptr);
    MainSquid* isle = made->asMainSquid();
    // A negative first frame is raised to 0 before the cast, since -1 as uint8_t would turn into
    // frame 255.
    isle->frame = uint8_t(std::max(0, getType(isleType)->firstFrameOf[0]));
    isle->popTo(40.0f, 40.0f, 0);
    setCursorSid(getSquid(me)->addContainedType(bridgeType, 0, CFF_BRIDGE_PIECE, addCLIENT, 0), 0);
    // Counts the connectors of a ghost built at the given point. The coordinate is set between
    // hide and show, because a bridge's ghost squids are made anew on the show, and so the pointer
    // need not move.
    auto connectorsAt = [&](float x, float y, std::vector<int>* sids)
    {
        hideCursorGhost(1);
        cursor.ghost = BoardCoord{x, y};
        showCursorGhost();
        int n = 0;
        for (int sid : ghostSids())
            if (getSquid(sid)->getType() == bridgeConnectorType)
            {
                ++n;
                EXPECT_TRUE(getSquid(sid)->isAstral());
                if (sids) sids->push_back(sid);
            }
        return n;
    };
    std::vector<int> made1;
    int beside = 0;
    // Tries (41, 40), (39, 40), (40, 41) and (40, 39) around the isle at (40, 40). The sum needs
    // to reach just 1, so the test leaves open which sides can join.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        beside += connectorsAt(40.0f + float(dx), 40.0f + float(dy), &made1);
    EXPECT_GE(beside, 1) << "the ghost shows where it would join the island";
    EXPECT_TRUE(isle->isInWorld()) << "the island piece itself is left as it was";
    EXPECT_EQ(connectorsAt(60.0f, 60.0f, nullptr), 0) << "none away from the island";
    // A sid from an earlier ghost may have been given to a new squid since, so one that is alive
    // again passes as long as it is no connector.
    for (int sid : made1)
        EXPECT_TRUE(getSquid(sid)->isFree() || getSquid(sid)->isDead() ||
                    getSquid(sid)->getType() != bridgeConnectorType)
            << "the connectors go with the ghost they were made for";
    EXPECT_LT(cursor.numSids, MAX_CURSOR_SIDS);
}

} // namespace

TEST_F(CursorTest, AWalkingSourceConnectsThroughTheGroundItStandsOn)
{
    // Two blocks of ground apart, and a priest on the first: the priest, a walker, has no
    // graph of its own, so the ground under it decides.
    const int graphsWereInUse = graphsInUse;
    // The switch is set before initGraphs and put back with a second initGraphs at the end. The
    // checks in between are EXPECTs, which do not return early; a failing ASSERT would skip the
    // restoring and affect later tests.
    graphsInUse = 1;
    initGraphs();
    // Lays two squares of 5 by 5 tiles, from 40 to 44 and from 60 to 64 on both axes, with open
    // sky between them.
    for (int x0 : {40, 60})
        for (int y = x0; y < x0 + 5; ++y)
            for (int x = x0; x < x0 + 5; ++x)
            {
                MainSquid* isle = createSquid(isleType, allocCLIENT)->asMainSquid();
                isle->frame = uint8_t(std::max(0, getType(isleType)->firstFrameOf[0]));
                isle->popTo(float(x), float(y), 0);
            }
    // The graphs are built once all the ground lies, so that each block is seen whole.
    rebuildGraphs(true);
    MainSquid* priest = createSquid(priestType, allocCLIENT)->asMainSquid();
    priest->setOwner(1);
    priest->popTo(42.5f, 42.5f, 0);
    placeAnywhere(PLAIN);
    setCursorSid(form(PLAIN, CFF_TELEPORT, 3, priest->getSid()), CUR_MUST_CONNECT);
    struct Case
    {
        float x, y;
        bool connected;
    } cases[] = {{43.0f, 43.0f, true}, {63.0f, 63.0f, false}, {52.0f, 52.0f, false}};
    // The priest stands at (42.5, 42.5) on the first block. A ghost at (43, 43) shares that
    // ground, (63, 63) is on the other block, and (52, 52) touches neither, so only the first
    // connects.
    for (const Case& c : cases)
    {
        cursor.ghost = BoardCoord{c.x, c.y};
        EXPECT_EQ(cursorConnectionTest(), c.connected) << c.x << "," << c.y;
    }
    clearCursorSid();
    graphsInUse = graphsWereInUse;
    initGraphs();
}
