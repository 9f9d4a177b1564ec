/// @file The placement test on one fixture board: a table of pieces and points over own,
/// unowned, enemy and unjoined islands, rims, bridges, provisional squids and ghosts.
#include "island_fixture.h"

#include "core/options.h"
#include "world/graph.h"
#include "world/placement.h"
#include "core/state.h"
#include "net/Player.h"
#include "world/forms.h"

#include <tuple>

#include "display/raster_fixture.h"

namespace
{

using namespace islandtest;

// Piece types of the table, given their shapes in SetUp.
constexpr int tRimIsle = isleBigType; ///< isle frames keyed with the rim flag
constexpr int tCannon = sunCannonType; ///< 2 x 2 emplacement, drops on isles
constexpr int tWalker = sunWalkerType;
constexpr int tBalloon = sunBalloonType;
constexpr int tFactory = sunFactoryType; ///< 3 x 3 here
constexpr int tPriest = priestType;
constexpr int tBomb = bombExplodeSmallType;
constexpr int tGeyser = geyserType;
constexpr int tFarm = edgeFarmType; ///< not a piece
constexpr int tGhostOnly = flareType; ///< not real

/// Makes a squid one its owner's pieces are laid from: it stands in the owner's list
/// and delivers every ground type of the board.
MainSquid* deliverer(MainSquid* m)
{
    addPlayerSquid(m->getOwner(), m->getSid());
    for (int t : {tIsle, tRimIsle, tBridge})
        m->addContainedType(t, 0, CFF_PRODUCT, 0, 0);
    return m;
}

/// Graphs kept, fresh players, allies counting as own and no building beyond an
/// enemy's bridge.
class PlacementBoardTest : public IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        graphsInUse = 1;
        initGraphs();
        initPlayers();
        superAlly = 1;
        buildOnEnemyBridge = 0;
    }

    void TearDown() override
    {
        initPlayers();
        buildOnEnemyBridge = 0;
        IslandBoardTest::TearDown();
    }
};

class PlacementTest : public PlacementBoardTest
{
protected:
    void SetUp() override
    {
        PlacementBoardTest::SetUp();
        defineType(tRimIsle, gISLAND, TYPE_FLAG_SURFACE, 1, 1);
        giveLetterFrames(tRimIsle, FRAME_RIM);
        const uint32_t drop = TYPE_FLAG_MAY_DROP_ON_ISLE;
        defineType(tCannon, gEMPLACEMENT | gGUN, drop, 2, 2);
        defineType(tWalker, gWALKER, drop, 1, 1);
        defineType(tBalloon, gBALLOON, drop, 1, 1);
        defineType(tFactory, gFACTORY, drop, 3, 3);
        defineType(tPriest, gPRIEST, drop, 1, 1);
        defineType(tBomb, gBOMB, drop, 1, 1);
        defineType(tGeyser, gGEYSER, drop, 1, 1);
        defineType(tFarm, gEDGE_FARM, drop, 1, 1);
        defineType(tGhostOnly, gNOT_REAL, 0, 1, 1);
        for (int t : {tCannon, tWalker, tBalloon, tFactory, tBomb, tGeyser, tPriest})
            getType(t)->group = grMISC;
        giveLetterFrames(tBomb);

        // A: player 1's island with a rim row and the player's dude; B: unowned, joined
        // to A by a bridge of player 1; C: player 2's island; D: unowned, joined to
        // nothing; E and F: two islands of player 1 side by side.
        islandAt(20, 20, 12, 11, 1, 1);
        for (int x = 20; x < 32; ++x)
            lay(tRimIsle, x, 31, 'A', 1);
        islandAt(40, 20, 8, 8, 2, 0);
        for (int x = 32; x < 40; ++x)
            lay(tBridge, x, 25, 'K')->setOwner(1);
        islandAt(60, 20, 8, 8, 3, 2);
        islandAt(40, 40, 8, 8, 4, 0);
        islandAt(80, 80, 4, 4, 5, 1);
        islandAt(84, 80, 4, 4, 6, 1);
        for (auto [x, y, owner] : {std::tuple{30.0f, 30.0f, 1}, {86.0f, 83.0f, 1}, {66.0f, 26.0f, 2}})
        {
            MainSquid* dude = popNew(squidtest::tDude, x, y);
            dude->setOwner(owner);
            deliverer(dude);
        }
        reportsAtStart = assertReportCount;
    }

    void TearDown() override
    {
        getType(tFarm)->shapes = nullptr;
        getType(tFarm)->shapesSize = 0;
        getType(tFarm)->numFrames = 0;
        server = 1;
        PlacementBoardTest::TearDown();
    }

    void islandAt(int x0, int y0, int w, int h, int id, int owner)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                lay(tIsle, x, y, 'A', id)->setOwner(owner);
    }

    int check(int typeNum, float x, float y, int player = 1, int strict = 0, int canon = 0, int rotation = 0)
    {
        return getType(typeNum)->checkPlacement(canon, x, y, rotation, player, strict);
    }
};

TEST_F(PlacementTest, PiecesOverIslandsBridgesAndOwners)
{
    struct Case
    {
        const char* what;
        int type;
        float x, y;
        int player;
        int legal;
        int badOwner;
    } cases[] = {
        {"not real: anywhere", tGhostOnly, 1.0f, 1.0f, 1, 1, 0},
        {"walker on its own island", tWalker, 25, 25, 1, 1, 0},
        {"walker on an unowned island", tWalker, 44, 24, 1, 0, 1},
        {"factory on an unowned island", tFactory, 44, 24, 1, 1, 0},
        {"cannon on its own island", tCannon, 25, 25, 1, 1, 0},
        {"cannon half on the rim", tCannon, 25, 31, 1, 0, 0},
        {"cannon on an unowned joined island", tCannon, 44, 24, 1, 1, 0},
        {"cannon on an island joined to nothing", tCannon, 44, 44, 1, 0, 0},
        {"cannon for the wrong player", tCannon, 25, 25, 2, 0, 0},
        {"cannon on the enemy's island", tCannon, 64, 24, 1, 0, 0},
        {"cannon over two islands", tCannon, 84, 81, 1, 0, 0},
        {"cannon on one of them", tCannon, 83, 81, 1, 1, 0},
        {"cannon on a bridge", tCannon, 35, 25, 1, 0, 0},
        {"cannon in the sky", tCannon, 100, 100, 1, 0, 0},
        {"bomb on the bridge", tBomb, 35, 25, 1, 1, 0},
        {"bridge above the island", tBridge, 25, 19, 1, 1, 0},
        {"bridge beside the island, not turned", tBridge, 32, 22, 1, 0, 0},
        {"bridge on an isle", tBridge, 25, 22, 1, 0, 0},
        {"bridge far out in the sky", tBridge, 120, 120, 1, 0, 0},
        {"geyser on an island joined to nothing", tGeyser, 44, 44, 1, 1, 0},
        {"not a piece, joined to nothing", tFarm, 44, 44, 1, 1, 0},
        {"not a piece on the enemy's tile", tFarm, 64, 24, 1, 0, 0},
        {"priest on the enemy's tile", tPriest, 64, 24, 1, 1, 0},
        {"priest on its own island", tPriest, 25, 25, 1, 1, 0},
        {"balloon on the enemy's island", tBalloon, 64, 24, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(check(c.type, c.x, c.y, c.player), c.legal) << c.what;
        EXPECT_EQ(lastPlacementBadOwner, c.badOwner) << c.what;
    }
    EXPECT_EQ(reports(), 0);

    // The rim: a type that may drop on rims too.
    getType(tCannon)->typeFlags |= TYPE_FLAG_MAY_DROP_ON_RIM;
    EXPECT_EQ(check(tCannon, 25, 31), 1) << "drops on rims";
    EXPECT_EQ(check(tBridge, 32, 22, 1, 0, 0, 2), 1) << "a quarter turn makes it run east";
    // Enemy bridges: only with "buildOnEnemyBridge" (and a squid of the player beyond).
    lay(tBridge, 63, 19, 'J')->setOwner(2);
    EXPECT_EQ(check(tBridge, 63, 18), 0) << "beyond the enemy's bridge";
    buildOnEnemyBridge = 1;
    MainSquid* beyond = popNew(squidtest::tDude, 62.0f, 22.0f);
    beyond->setOwner(1);
    deliverer(beyond);
    EXPECT_EQ(check(tBridge, 63, 18), 1);
}

TEST_F(PlacementTest, ABridgePassesOverTheUndersideHangingBelowAnIsland)
{
    defineType(fringeType, gFRINGE, 0, 1, 1);
    popNew(fringeType, 26.0f, 19.0f)->setOwner(1);
    for (int strict : {0, 1})
    {
        EXPECT_EQ(check(tBridge, 26, 19, 1, strict), 1) << "strict " << strict;
        EXPECT_EQ(check(tBalloon, 26, 19, 1, strict), 0) << "a balloon still needs ground";
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(PlacementTest, BoardMargin)
{
    // Pictures 40 x 20 pixels: a margin of 2 tiles (40 / 16 = 2.5).
    FrameHeader picture;
    picture.w = 40, picture.h = 20, picture.hx = 20, picture.hy = 10;
    static const std::vector<uint8_t> block = masterBlock({{picture, std::vector<uint8_t>(16)}});
    getType(tFarm)->shapes = block.data();
    getType(tFarm)->shapesSize = block.size();
    getType(tFarm)->numFrames = 1;
    for (int y = 100; y < 103; ++y)
        for (int x : {1, 2, 3, 253, 254, 255})
            lay(tIsle, x, y, 'A', 7);
    struct
    {
        float x;
        int legal;
    } cases[] = {{1.5f, 0}, {2.0f, 1}, {254.0f, 1}, {254.5f, 0}};
    for (auto c : cases)
        EXPECT_EQ(check(tFarm, c.x, 101), c.legal) << c.x;
}

TEST_F(PlacementTest, ProvisionalSquidsAndGhosts)
{
    MainSquid* provisional = make(squidtest::tDude, allocCLIENT);
    provisional->popTo(26.0f, 26.0f, 0);
    server = 1;
    EXPECT_EQ(check(tCannon, 26, 26), 1) << "the game server lays over a client's provisional squids";
    server = 0;
    EXPECT_EQ(check(tCannon, 26, 26), 0) << "a client refuses them";
    EXPECT_EQ(placementBlockMap[1][1], 1) << "and marks the tile for the local player";
    server = 1;
    provisional->destroySquid(0);

    MainSquid* ghost = popNew(squidtest::tDude, 23.0f, 23.0f);
    ghost->stateFlags |= sfABSTRACT;
    EXPECT_EQ(check(tCannon, 23, 23), 1) << "a construction ghost";
    EXPECT_EQ(check(tCannon, 23, 23, 1, 1), 0) << "not when strict";

    // A balloon shares with anything unless strict.
    popNew(tCannon, 28.0f, 28.0f)->setOwner(1);
    EXPECT_EQ(check(tBalloon, 28, 28), 1);
    EXPECT_EQ(check(tBalloon, 28, 28, 1, 1), 0);
    EXPECT_EQ(check(tWalker, 28, 28), 1) << "a walker passes pieces unless strict";
    EXPECT_EQ(check(tWalker, 28, 28, 1, 1), 0);
}

TEST_F(PlacementTest, BlockedTileMapAndLegalSpots)
{
    EXPECT_EQ(check(tWalker, 31, 22), 1);
    // Element (a, b) is the tile (x1 + 1 - a, y1 + 1 - b).
    EXPECT_EQ(placementBlockMap[0][1], 1) << "tile (32, 22) has no ground";
    EXPECT_EQ(placementBlockMap[2][1], 0) << "tile (30, 22) is the player's island";
    EXPECT_EQ(check(tWalker, 31, 22, 2), 0);
    EXPECT_EQ(placementBlockMap[0][1], 1) << "another player's test leaves the map as it was";

    // The first point of the footprint at which the piece is legal.
    BoardCoord spot = getType(tCannon)->findLegalSpot(0, 83, 80, 0, 1, 0);
    EXPECT_EQ(spot.x, 83.0f);
    spot = getType(tCannon)->findLegalSpot(0, 84, 80, 0, 1, 0);
    EXPECT_EQ(spot.x, 85.0f) << "84 straddles the two islands";
    spot = getType(tCannon)->findLegalSpot(0, 100, 100, 0, 1, 0);
    EXPECT_TRUE(spot == invalidCoord);

    // Footprints too large for the map keep their writes inside it.
    getType(tBridge)->footX = getType(tBridge)->footY = 5;
    check(tBridge, 32, 22, 1, 0, 7);
    getType(tBridge)->footX = getType(tBridge)->footY = 1;
    EXPECT_EQ(reports(), 0);
}

TEST_F(PlacementTest, TheBlockedTileMapMarksTheSkyAndIslandsOfOwnersWhoAreNoFriends)
{
    // Element (a, 1) is the tile (x + 1 - a, 22) of a walker tested at (x, 22): a = 2 the
    // tile to the left (sky), a = 1 the tile itself, a = 0 the one to the right.
    struct Case
    {
        const char* what;
        float x;
        int superAllyOn, allied, editMode;
        uint8_t left, itself, right;
    } cases[] = {
        {"the player's own island", 21, 1, 0, 0, 0, 0, 0},
        {"an unowned island: no owner is no other owner", 40, 1, 0, 0, 1, 0, 0},
        {"an enemy's island", 60, 1, 0, 0, 1, 1, 1},
        {"an ally's island with superAlly", 60, 1, 1, 0, 1, 0, 0},
        {"an ally's island without superAlly", 60, 0, 1, 0, 1, 1, 1},
        {"an enemy's island in the fort editor", 60, 1, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        superAlly = c.superAllyOn;
        getPlayer(2)->allyMask = c.allied ? 1u << 1 : 0u;
        inEditMode = c.editMode;
        check(tWalker, c.x, 22);
        EXPECT_EQ(placementBlockMap[2][1], c.left) << c.what;
        EXPECT_EQ(placementBlockMap[1][1], c.itself) << c.what;
        EXPECT_EQ(placementBlockMap[0][1], c.right) << c.what;
    }
    getPlayer(2)->allyMask = 0;
    inEditMode = 0;
    superAlly = 1;
}

TEST_F(PlacementTest, PiecesOnBridgesMustBeSquare)
{
    EXPECT_EQ(check(tBomb, 35, 25), 1);
    EXPECT_EQ(reports(), 0);
    getType(tBomb)->footX = 2;
    check(tBomb, 35, 25);
    EXPECT_EQ(reports(), 2) << "once for each bridge piece under the 2 x 1 bomb";
}

} // namespace

/// A fort as it is made for a new player: the home island and the other islands of the
/// board have owners only in the island list, and nothing of the player stands anywhere,
/// so the player's list of squids is empty.
class NewFortPlacementTest : public PlacementBoardTest
{
protected:
    void SetUp() override
    {
        PlacementBoardTest::SetUp();
        const uint32_t drop = TYPE_FLAG_MAY_DROP_ON_ISLE;
        defineType(tCannon, gEMPLACEMENT | gGUN, drop, 2, 2);
        defineType(tTemple, gVORTEX | gEMPLACEMENT, drop, 3, 3);
        for (int t : {tCannon, tTemple})
            getType(t)->group = grMISC;
        // home: player 1's; far: nobody's, joined to nothing; joined: nobody's, joined
        // to home by a bridge of player 1; theirs: player 2's.
        home = islandAt(20, 20, 10, 10, 1);
        far = islandAt(50, 20, 8, 8, 0);
        joined = islandAt(20, 40, 8, 8, 0);
        for (int y = 30; y < 40; ++y)
            lay(tBridge, 24, y, 'J')->setOwner(1);
        theirs = islandAt(70, 20, 8, 8, 2);
    }

    int islandAt(int x0, int y0, int w, int h, int owner)
    {
        const int id = islandList.addIsland(owner, -1);
        islandList.setRect(id, float(x0), float(y0), float(x0 + w - 1), float(y0 + h - 1));
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                lay(tIsle, x, y, 'A', id);
        return id;
    }

    static constexpr int tCannon = sunCannonType;
    static constexpr int tTemple = windVortexType;
    int home = 0, far = 0, joined = 0, theirs = 0;
};

TEST_F(NewFortPlacementTest, OwnGroundNeedsNothingOfThePlayerStandingOnIt)
{
    ASSERT_EQ(findPlayerSquidOnIsland(1, 0, 25, 25), 0) << "the player's list is empty";
    struct
    {
        const char* what;
        int type;
        float x, y;
        int player;
        int legal;
    } cases[] = {
        {"the first temple on the home island", tTemple, 24, 24, 1, 1},
        {"a cannon on the home island", tCannon, 27, 27, 1, 1},
        {"a cannon on an island joined to nothing", tCannon, 54, 24, 1, 0},
        {"a cannon on an island a bridge joins to home", tCannon, 24, 44, 1, 1},
        {"a cannon on another player's island", tCannon, 74, 24, 1, 0},
        {"that player on their own island", tCannon, 74, 24, 2, 1},
        {"that player on the home island", tCannon, 27, 27, 2, 0},
        {"a player without an island", tCannon, 27, 27, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getType(c.type)->checkPlacement(0, c.x, c.y, 0, c.player, 0), c.legal) << c.what;

    // Taking the bridge down leaves the joined island on its own again.
    for (int y = 30; y < 40; ++y)
        getMainSquid(getGridSid(24, y))->destroySquid(0);
    EXPECT_EQ(getType(tCannon)->checkPlacement(0, 24, 44, 0, 1, 0), 0) << "the bridge is gone";
    EXPECT_EQ(reports(), 0);
}

TEST_F(NewFortPlacementTest, AnySquidOfThePlayersListJoinsItsGround)
{
    // A squid of the player's list that delivers nothing laid here still makes the
    // island it stands on the player's.
    MainSquid* outpost = popNew(squidtest::tDude, 54.0f, 24.0f);
    outpost->setOwner(1);
    addPlayerSquid(1, outpost->getSid());
    EXPECT_EQ(getType(tCannon)->checkPlacement(0, 52, 22, 0, 1, 0), 1);
    EXPECT_EQ(getType(tCannon)->checkPlacement(0, 54, 22, 0, 2, 0), 0) << "not for another player";
    EXPECT_EQ(findPlayerSquidOnIsland(1, tCannon, 52, 22), 0) << "delivering a type still asks for that type";
}
