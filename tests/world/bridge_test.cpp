/// @file Bridge pieces on small boards: crack stages and the edit cycle, the chain walk
/// over a closed ring and an open chain, weakening, the sweep, breaks and the delayed
/// fall, the destroy refusal, links and owners with island tiles, island drops (of a
/// tile a bridge took, too) and the removal of markers without a tile.
#include "squid_fixture.h"

#include "core/IntList.h"
#include "core/options.h"
#include "net/packetCatalogue.h"
#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/typeCounts.h"
#include "world/bridge.h"
#include "world/frameLookup.h"
#include "world/islandTile.h"
#include "core/Kernel.h"
#include "core/clock.h"
#include "display/playerColors.h"

using namespace squidtest;

namespace
{

/// Bridge frames: every letter A..P plain (variant 1), then J and K cracked (variant
/// 11, flag cracked) and J hard (variant 2, flag hard).
void giveBridgeFrames()
{
    // The order of the pushes fixes the frame numbers the tests compare: the letters A to P become
    // frames 0 to 15, cracked J 16, cracked K 17 and hard J 18. A key added anywhere but at the
    // end shifts the frames behind it and breaks the constants below.
    RiftType& t = *getType(tBridge);
    t.frameKeys.clear();
    auto add = [&](int letter, int variant, int flags) {
        FrameKey k;
        k.k[0] = static_cast<uint8_t>(letter);
        k.k[1] = 'P';
        k.k[2] = static_cast<uint8_t>(variant);
        k.k[3] = static_cast<uint8_t>(flags);
        t.frameKeys.push_back(k);
    };
    for (int letter = 'A'; letter <= 'P'; ++letter)
        add(letter, 1, 0);
    add('J', 11, FRAME_CRACKED);
    add('K', 11, FRAME_CRACKED);
    add('J', 2, FRAME_HARD);
    // The frame count is set and the tables are built after the last key is in, because the tests
    // look frames up both by key and through firstFrameOf.
    t.numFrames = static_cast<int>(t.frameKeys.size());
    t.buildOrientationTables();
}

// Positions in the key list above: 16 follows the sixteen plain letters, and 18 comes after
// cracked J and cracked K.
constexpr int FRAME_CRACKED_J = 16, frameHardJ = 18;

// The plain frames stand first and in alphabetical order, so the distance from 'A' is the frame
// number: J gives 9 and K gives 10. Valid for 'A' to 'P'.
int plainFrame(int letter)
{
    return letter - 'A';
}

class BridgeTest : public SquidTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as giveBridgeFrames() writes into an entry of the type
        // table. noBridgeDeath is a global that some tests raise, so each test starts with it at
        // 0.
        SquidTest::SetUp();
        giveBridgeFrames();
        registerBridgeClasses();
        noBridgeDeath = 0;
    }
    void TearDown() override
    {
        // The factories registered for this fixture are taken out and the kernel is set up anew
        // before the base fixture tears down its own state, so that neither reaches the next test.
        TearDownTiles();
        setSquidFactory(tBridge, nullptr);
        setSquidFactory(bridgeConnectorType, nullptr);
        initKernel();
        SquidTest::TearDown();
    }
    // Makes a bridge of player 1 and puts it on the board. Frame and owner are set before popTo(),
    // because entering the world already links the piece to its neighbours by its letter and
    // owner. The cast relies on registerBridgeClasses() having run in SetUp().
    Bridge* piece(float x, float y, int frame)
    {
        MainSquid* m = make(tBridge);
        m->frame = static_cast<uint8_t>(frame);
        m->setOwner(1);
        m->popTo(x, y, pfDONT_TRANSMIT);
        return static_cast<Bridge*>(m);
    }
    // Takes the open sides as a bit mask, so that a test can write SIDE_EAST | SIDE_SOUTH instead
    // of the letter that stands for that corner.
    Bridge* letterPiece(float x, float y, int sides) { return piece(x, y, plainFrame(sidesLetter(sides))); }

    /// Island tiles (3 x 3 land pieces with their stalactite) and their noIsland markers.
    void useIslandTiles()
    {
        // To be called before islandTile(). Tests that do not call it use tIsle as a plain island
        // piece without markers or stalactite. The flag set at the end tells the teardown that
        // there are two more factories to remove.
        registerIslandTileClasses();
        defineType(tIsle, gISLAND_THREE_BY_THREE, 0, 3, 3);
        defineType(noIslandType, gISLAND, TYPE_FLAG_SURFACE, 1, 1);
        tilesInUse = true;
    }
    /// The nine markers of the owner under a tile at (x, y), then the tile itself.
    MainSquid* islandTile(float x, float y, int owner, int allocFlags = allocCLIENT, std::vector<int>* markers = nullptr)
    {
        // The point (x, y) is the tile's last column and row, and the markers run back from it: a
        // tile at (30.5, 30.5) covers 28.5 to 30.5 both ways. Its middle column is therefore x -
        // 1, and the row just below it is y + 1.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                MainSquid* m = make(noIslandType);
                m->setOwner(owner);
                m->popTo(x - static_cast<float>(i), y - static_cast<float>(j), pfDONT_TRANSMIT);
                if (markers)
                    markers->push_back(m->getSid());
            }
        // The tile comes after its markers, so it finds its ground in place. The stalactite is not
        // made here: the tests look it up at the tile's own point once the tile stands.
        MainSquid* tile = make(tIsle, allocFlags);
        tile->setOwner(owner);
        tile->popTo(x, y, pfDONT_TRANSMIT);
        return tile;
    }
    void TearDownTiles()
    {
        // Without useIslandTiles() these factories were not registered by this fixture, so they
        // are left alone.
        if (!tilesInUse)
            return;
        setSquidFactory(tIsle, nullptr);
        setSquidFactory(islandStalagType, nullptr);
    }
    bool tilesInUse = false;
};

TEST_F(BridgeTest, CrackStagesAndTheEditCycle)
{
    Bridge* b = piece(20.5f, 20.5f, plainFrame('J'));
    const int sid = b->getSid();
    // The expected range is wider than the one that shows a crack: stages 1 to 6 count as cracked,
    // while 0, 7 and 8 do not.
    for (int stage = 0; stage <= 8; ++stage)
    {
        b->setStage(stage);
        EXPECT_EQ(Bridge::isCracked(sid), stage >= 1 && stage <= 6) << stage;
    }
    EXPECT_EQ(b->getStage(), 8);
    // The edit cycle below has to start from a piece that does not count as cracked.
    b->setStage(0);

    Bridge::update(sid); // plain -> hard
    EXPECT_EQ(b->getFrame(), frameHardJ);
    EXPECT_TRUE(Bridge::isHardFrame(sid));
    Bridge::update(sid); // hard -> cracked: the hard variant 2 has no cracked picture, so plain
    EXPECT_EQ(b->getFrame(), Bridge::hasCrackedFrame(sid) ? FRAME_CRACKED_J : getType(tBridge)->tryFindFrame('J', 'P', 2));
    // The frame is written directly, so that setCracked() starts from plain J whatever the cycle
    // has left. It then has to change both the picture, from 9 to 16, and the stage, to 4.
    b->frame = plainFrame('J');
    EXPECT_EQ(Bridge::setCracked(sid), 1);
    EXPECT_EQ(b->getFrame(), FRAME_CRACKED_J);
    EXPECT_EQ(b->getStage(), CRACK_SHOW_STAGE - 1);
    Bridge::update(sid); // cracked -> plain
    EXPECT_EQ(b->getFrame(), plainFrame('J'));
    EXPECT_EQ(b->getStage(), 0);
    // Sid 0 stands for no squid, and both queries answer 0 for it.
    EXPECT_EQ(Bridge::isCracked(0), 0);
    EXPECT_EQ(Bridge::hasCrackedFrame(0), 0);
}

TEST_F(BridgeTest, TheChainWalkEndsOnAClosedRingAndReachesEveryPieceOfAnOpenChain)
{
    // A closed ring of four corners.
    const int nw = letterPiece(20.5f, 20.5f, SIDE_EAST | SIDE_SOUTH)->getSid();
    const int ne = letterPiece(21.5f, 20.5f, SIDE_WEST | SIDE_SOUTH)->getSid();
    const int se = letterPiece(21.5f, 21.5f, SIDE_WEST | SIDE_NORTH)->getSid();
    const int sw = letterPiece(20.5f, 21.5f, SIDE_EAST | SIDE_NORTH)->getSid();
    // The walk works on globals: the caller clears the list, enters the starting piece itself and
    // resets both flags. Anything left from an earlier walk would count as part of this chain.
    bridgeChainList.clear();
    bridgeChainList.add(nw);
    chainBroken = 0;
    nearEnd = 0;
    Bridge::collectChain(nw, 0, 0);
    EXPECT_EQ(chainBroken, 0);
    for (int sid : {nw, ne, se, sw})
        EXPECT_TRUE(bridgeChainList.contains(sid)) << sid;
    // The ring has four pieces, so the bound leaves room for one repeated entry, such as the start
    // met again, but not for a second lap.
    EXPECT_LE(bridgeChainList.count, 5);

    // An open zigzag of corners whose far end is a straight with nothing beyond: the
    // walk reaches the end and finds the chain broken.
    const int a = letterPiece(40.5f, 40.5f, SIDE_EAST | SIDE_SOUTH)->getSid();
    const int b = letterPiece(41.5f, 40.5f, SIDE_WEST | SIDE_SOUTH)->getSid();
    const int c = letterPiece(41.5f, 41.5f, SIDE_NORTH | SIDE_EAST)->getSid();
    const int d = letterPiece(42.5f, 41.5f, SIDE_WEST | SIDE_SOUTH)->getSid();
    const int e = piece(42.5f, 42.5f, plainFrame('J'))->getSid();
    bridgeChainList.clear();
    bridgeChainList.add(b);
    chainBroken = 0;
    nearEnd = 0;
    Bridge::collectChain(b, 0, 0);
    EXPECT_EQ(chainBroken, 1);
    for (int sid : {a, b, c, d})
        EXPECT_TRUE(bridgeChainList.contains(sid)) << sid;
    EXPECT_TRUE(bridgeChainList.contains(e)); // the loose end is part of the broken chain
}

TEST_F(BridgeTest, ABreakReplacesAJoinedStraightByItsEndPieceAndDropsALooseOne)
{
    struct Case
    {
        // A case with a nonzero endLetter expects a piece to survive. The letter itself is
        // compared when replaced is true; otherwise the old frame must still be there.
        int frame;
        bool islands; ///< island pieces at both ends of the piece
        int endLetter; ///< 0: the piece is destroyed
        bool replaced;
    } cases[] = {
        {plainFrame('K'), true, 'M', true}, // broken from the east: keeps its west side
        {plainFrame('K'), false, 0, false},
        {frameHardJ, true, 'N', false}, // a hard piece only gets stage 4
    };
    float row = 20.5f;
    for (const Case& c : cases)
    {
        // The letter decides the axis on which the holding islands stand. Hard J has the letter J
        // in its key too, so it gets its islands to the north and south like a plain one.
        const bool northSouth = getType(tBridge)->frameKeys[c.frame].k[0] == 'J';
        if (c.islands)
            for (float d : {-1.0f, 1.0f})
            {
                MainSquid* isle = make(tIsle);
                isle->setOwner(1);
                isle->popTo(northSouth ? 20.5f : 20.5f + d, northSouth ? row + d : row, pfDONT_TRANSMIT);
            }
        Bridge* b = piece(20.5f, row, c.frame);
        const int oldSid = b->getSid();
        const int tileY = static_cast<int>(row);
        // The point of the break lies both east and south of the piece, so one call serves both
        // axes: for K the x of 25.0 against 20.5 means the east side is lost, for J the larger y
        // means the south.
        Bridge::collapse(oldSid, 25.0f, row + 10.0f);
        // The piece is looked up by its place and not by oldSid, as a replacement is a new squid
        // with a new sid. With nothing left there the lookup gives null, which is what the loose
        // case expects.
        Bridge* now = static_cast<Bridge*>(getMainSquid(findSquid(BoardCoord(20.5f, row), tBridge)));
        if (c.endLetter == 0)
        {
            EXPECT_EQ(now, nullptr);
            EXPECT_TRUE(getSquid(oldSid)->isFree());
        }
        else
        {
            ASSERT_NE(now, nullptr) << c.frame;
            EXPECT_EQ(now->getSid() != oldSid, c.replaced);
            EXPECT_EQ(now->getStage(), CRACK_SHOW_STAGE - 1);
            EXPECT_EQ(now->getOwner(), 1);
            // For the letter M this is index 12, the plain M, since firstFrameOf is indexed from
            // 'A'.
            const int expectedFrame = c.replaced ? getType(tBridge)->firstFrameOf[c.endLetter - 'A'] : c.frame;
            EXPECT_EQ(now->getFrame(), expectedFrame);
            EXPECT_EQ(getGridSid(20, tileY), now->getSid());
        }
        // Ten rows between the cases keep one case's islands and pieces from being neighbours of
        // the next.
        row += 10.0f;
    }
}

TEST_F(BridgeTest, WeakeningCracksAtFiveToFourAndDestroysAtZeroOnTheServer)
{
    Bridge* b = piece(20.5f, 20.5f, plainFrame('J'));
    b->setStage(7);
    // 7 - 2 leaves 5, a stage that isCracked() already accepts, yet the picture stays plain. The
    // step from 5 to 4 is the one that changes it.
    Bridge::weaken(b->getSid(), 2);
    EXPECT_EQ(b->getStage(), 5);
    EXPECT_EQ(b->getFrame(), plainFrame('J'));
    Bridge::weaken(b->getSid(), 1);
    EXPECT_EQ(b->getStage(), 4);
    EXPECT_EQ(b->getFrame(), FRAME_CRACKED_J);
    // The sid is kept because the next call destroys the piece. Taking 9 from stage 4 goes below
    // zero, which has to end like reaching zero exactly.
    const int sid = b->getSid();
    Bridge::weaken(sid, 9);
    EXPECT_EQ(getGridSid(20, 20), 0);
    // The slot may be freed at once or still be marked dead, and either will do. What must hold at
    // once is that the grid cell is empty.
    EXPECT_TRUE(getSquid(sid)->isFree() || getSquid(sid)->isDead());

    // A lone piece at stage 0 falls at its next visit (0 - 1 gives 0).
    Bridge* lone = piece(30.5f, 30.5f, plainFrame('K'));
    Bridge::visit(lone->getSid());
    EXPECT_EQ(getGridSid(30, 30), 0);
}

TEST_F(BridgeTest, TheSweepSpreadsTheServerSidsOverThePeriod)
{
    // Time and step are fixed by hand to make the distance exact. The first tick ends 40 past
    // 6000, the position the later reset returns to. At 0.05 a tick, a period of 10 has 200 ticks,
    // and 200 steps of 40 cover 8000 sids.
    frameGameTime = 100.0;
    frameDelta = 0.05;
    resetBridgeTimers();
    Bridge::tick();
    EXPECT_EQ(bridgeSweep.position, 6040);
    // At 110 the period is over: the sweep returns to its start without also advancing in that
    // tick, and the next reset is set 10 later.
    frameGameTime = 110.0;
    Bridge::tick();
    EXPECT_EQ(bridgeSweep.position, 6000);
    EXPECT_EQ(bridgeSweep.nextReset, 120.0);
    // Without the boss role the tick must leave the sweep alone. The position stays at 6000
    // instead of moving on by another step.
    boss = 0;
    Bridge::tick();
    EXPECT_EQ(bridgeSweep.position, 6000);
}

TEST(IslandTileFrame, ShowsTheColourSlotOnlyInBattle)
{
    // This test runs without the fixture, so it saves and restores the battle mode itself.
    const int saved = inBattleMode;
    inBattleMode = 1;
    colorSlots[2] = 3;
    // Owner 2 with colour slot 3 shows frame 2. Frame 8 is the answer for no owner, for the
    // numbers 9 and -1 outside the player range, and for everyone once the battle mode is off.
    EXPECT_EQ(getIslandTileFrame(2), 2);
    EXPECT_EQ(getIslandTileFrame(0), 8);
    EXPECT_EQ(getIslandTileFrame(9), 8);
    EXPECT_EQ(getIslandTileFrame(-1), 8);
    inBattleMode = 0;
    EXPECT_EQ(getIslandTileFrame(2), 8);
    inBattleMode = saved;
}

TEST_F(BridgeTest, AnIslandDropRecordDropsTheIslandOnAClientOnlyFromTheGameServer)
{
    useIslandTiles();
    // The tile has a client sid on every peer; a tile with a server sid is the server's
    // own squid, which a client leaves to the server's destroy record.
    struct Case
    {
        int from;
        float x;
        int tileAlloc;
        bool dropped, tileDropped;
    } cases[] = {{3, 30.0f, allocCLIENT, false, false},
                 {GAME_SERVER_ID, 50.0f, allocCLIENT, true, true},
                 {GAME_SERVER_ID, 70.0f, allocSERVER, true, false}};
    for (const Case& c : cases)
    {
        // Each case builds its own tile as the server would, so the three differ in the sender and
        // in the kind of sid the tile has.
        std::vector<int> markers;
        const int sid = islandTile(c.x, 30.0f, 2, c.tileAlloc, &markers)->getSid();
        const int stalag = findSquid(BoardCoord(c.x, 30.0f), islandStalagType);
        ASSERT_NE(stalag, 0);
        // The roles change just around the packet handler and are put back before the checks, so
        // that the next case can again build its island as the server.
        server = 0; // the record reaches a client
        boss = 0;
        uint8_t record[MxDropIsland::FIXED_SIZE];
        writeDropIslandRecord(record, c.x, 30.0f, 0, 2);
        handleDropIslandPacket(c.from, nullptr, MxPacket::at(record));
        server = 1;
        boss = 1;
        // In the last case the tile keeps its slot while its stalactite and markers go, which is
        // why the tile has an expectation of its own.
        EXPECT_EQ(getSquid(sid)->isFree(), c.tileDropped) << c.x;
        EXPECT_EQ(getSquid(stalag)->isFree(), c.dropped) << c.x;
        for (int m : markers)
            EXPECT_EQ(getSquid(m)->isFree(), c.dropped) << c.x;
    }
    // The record from the wrong sender is dropped silently as well: ignoring it is not an error
    // worth a report.
    EXPECT_EQ(reports(), 0);
}

TEST_F(BridgeTest, AFallWaitsForTheNextTickAndRepeatsOnTheServerWhileThePieceStands)
{
    initKernel();
    frameGameTime = 100.0;
    // The island to the south is the one that goes, so a broken J keeps its north side and becomes
    // N, frame 13.
    const int endN = getType(tBridge)->firstFrameOf['N' - 'A'];
    struct Case
    {
        const char* what;
        int frame;
        int isBoss, noDeath;
        bool replaced, pendingAfter;
        // Stage 4 shows that the fall was carried out, and 0 that the piece was not touched.
        int stageAfter;
    } cases[] = {
        {"a straight piece breaks into the end that keeps its hold", plainFrame('J'), 1, 0, true, false, 4},
        {"a hard piece keeps its frame and the message comes again", frameHardJ, 1, 0, false, true, 4},
        {"a client ends the message at once", plainFrame('J'), 0, 0, false, false, 0},
        {"noBridgeDeath keeps the message waiting", plainFrame('J'), 1, 1, false, true, 0},
    };
    float column = 20.5f;
    for (const Case& c : cases)
    {
        for (float d : {-1.0f, 1.0f})
            popNew(tIsle, column, 40.5f + d)->setOwner(1);
        Bridge* b = piece(column, 40.5f, c.frame);
        const int sid = b->getSid();
        // The message is sent while this peer is still the server. The roles and noBridgeDeath
        // change afterwards, so each case tests how the waiting message is handled and not whether
        // it is sent.
        Bridge::scheduleFall(sid, column, 41.5f); // the island below goes
        EXPECT_TRUE(Bridge::isFallPending(sid)) << c.what;
        EXPECT_EQ(b->getFrame(), c.frame) << "nothing before the next tick: " << c.what;
        boss = server = c.isBoss;
        noBridgeDeath = c.noDeath;
        runProcesses();
        // Read from the grid, because a piece that broke has been replaced under a new sid. The
        // cell is the whole part of the position: 20.5 and 40.5 give cell (20, 40).
        Bridge* now = static_cast<Bridge*>(getMainSquid(getGridSid(static_cast<int>(column), 40)));
        ASSERT_NE(now, nullptr) << c.what;
        EXPECT_EQ(now->getSid() != sid, c.replaced) << c.what;
        EXPECT_EQ(now->getFrame(), c.replaced ? endN : c.frame) << c.what;
        EXPECT_EQ(now->getStage(), c.stageAfter) << c.what;
        EXPECT_EQ(Bridge::isFallPending(now->getSid()), c.pendingAfter) << c.what;
        // Applies to the hard piece. Its stage is already 4, so a repeated message would leave no
        // trace. Setting it to 0 first makes the second visit visible, once the clock has moved
        // on.
        if (c.pendingAfter && !c.noDeath)
        {
            now->setStage(0);
            frameGameTime += 0.02;
            runProcesses();
            EXPECT_EQ(now->getStage(), 4) << "the next frame brings the message again: " << c.what;
        }
        // The next case builds its islands and piece as the server again, with deaths allowed.
        boss = server = 1;
        noBridgeDeath = 0;
        column += 10.0f;
    }
}

TEST_F(BridgeTest, ALostIslandTileLetsItsBridgesFallAtTheNextTickUnlessTheDropIsQuiet)
{
    useIslandTiles();
    initKernel();
    frameGameTime = 100.0;
    for (int quiet : {0, 1})
    {
        // The two rounds stand 30 columns apart, so what the quiet drop leaves standing cannot
        // hold or touch the other round's bridge.
        const float x = quiet ? 60.5f : 30.5f;
        islandTile(x, 30.5f, 1);
        Bridge* b = piece(x - 1.0f, 31.5f, plainFrame('J')); // below the tile's middle column
        const int sid = b->getSid();
        // The owner passed is the tile's own. The loud drop must leave a pending fall behind but
        // not destroy the bridge itself; that happens in runProcesses(), where no island is left
        // at either end and the piece goes without a replacement.
        dropIsland(x, 30.5f, quiet ? pfQUIET_DROP : 0, 1);
        EXPECT_EQ(Bridge::isFallPending(sid), !quiet) << quiet;
        EXPECT_FALSE(getSquid(sid)->isFree()) << "the piece waits for the tick";
        runProcesses();
        EXPECT_EQ(getSquid(sid)->isFree(), !quiet) << "with nothing left to hold, it falls: " << quiet;
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(BridgeTest, AHardPieceOrAnyPieceUnderNoBridgeDeathStaysOnAGraphOfFiveOnTheServer)
{
    // Graphs are switched on and set up before the first piece is placed, since the refusal
    // depends on the size of the graph that the pieces form as they are popped.
    graphsInUse = 1;
    initGraphs();
    struct Case
    {
        const char* what;
        int frame;
        int length; ///< pieces in the chain, the tested one in the middle
        int isBoss, editMode, abstract, noDeath;
        bool refused;
    } cases[] = {
        {"hard, graph of five", frameHardJ, 5, 1, 0, 0, 0, true},
        {"plain", plainFrame('J'), 5, 1, 0, 0, 0, false},
        {"plain under noBridgeDeath", plainFrame('J'), 5, 1, 0, 0, 1, true},
        {"hard, graph of four", frameHardJ, 4, 1, 0, 0, 0, false},
        {"hard, in the fort editor", frameHardJ, 5, 1, 1, 0, 0, false},
        {"hard, not the game server", frameHardJ, 5, 0, 0, 0, 0, false},
        {"hard, abstract", frameHardJ, 5, 1, 0, 1, 0, false},
    };
    float column = 20.5f;
    for (const Case& c : cases)
    {
        std::vector<Bridge*> chain;
        // The tested piece is the third from the top. The others are plain, so the hard frame
        // belongs to the piece that is to be destroyed and to no neighbour.
        for (int i = 0; i < c.length; ++i)
            chain.push_back(piece(column, 40.5f + static_cast<float>(i), i == 2 ? c.frame : plainFrame('J')));
        Bridge* b = chain[2];
        ASSERT_NE(getGraph(b->getSid()), nullptr) << c.what;
        // Confirms the premise of the case: the whole chain is one graph of exactly the given
        // length, not joined to a chain from another case.
        ASSERT_EQ(getGraph(b->getSid())->numSurface, c.length) << c.what;
        // The modes are changed after the chain stands, so all cases build their graph under the
        // same conditions and differ just in the destroy.
        boss = c.isBoss;
        inEditMode = c.editMode;
        noBridgeDeath = c.noDeath;
        if (c.abstract)
            b->stateFlags |= sfABSTRACT;
        b->destroySquid(pfSERVER_POP);
        // A refused destroy leaves the squid in its slot, so the test reads isFree() the other way
        // round.
        EXPECT_EQ(!b->isFree(), c.refused) << c.what;
        boss = 1;
        inEditMode = 0;
        noBridgeDeath = 0;
        column += 10.0f;
    }
}

TEST_F(BridgeTest, APieceBesideAnUnownedIslandTileLinksToItAndGivesItTheBridgesOwner)
{
    useIslandTiles();
    struct Case
    {
        const char* what;
        int tileOwner, bridgeOwner;
        bool abstract;
        int ownerAfter, reportsMade;
    } cases[] = {
        {"an unowned tile takes the bridge's owner", 0, 1, false, 1, 0},
        {"an owned tile keeps its owner", 2, 1, false, 2, 0},
        {"an abstract piece gives nothing", 0, 1, true, 0, 0},
        {"a bridge without an owner is reported", 0, 0, false, 0, 1},
    };
    float x = 30.5f; // tile centres, as the pieces' own
    for (const Case& c : cases)
    {
        std::vector<int> markers;
        MainSquid* tile = islandTile(x, 30.5f, c.tileOwner, allocCLIENT, &markers);
        MainSquid* stalag = getMainSquid(findSquid(BoardCoord(x, 30.5f), islandStalagType));
        ASSERT_NE(stalag, nullptr);
        // The expected report of the ownerless bridge stays in the count, so each case compares
        // against the count before its own bridge was placed.
        const int before = reports();
        // piece() cannot be used here: it sets owner 1, and the abstract flag has to be on the
        // squid before it enters the world.
        MainSquid* m = make(tBridge);
        m->frame = static_cast<uint8_t>(plainFrame('J'));
        m->setOwner(c.bridgeOwner);
        if (c.abstract)
            m->stateFlags |= sfABSTRACT;
        m->popTo(x - 1.0f, 31.5f, pfDONT_TRANSMIT); // the tile's middle column, below it
        // The other cases get their link from popTo() alone. The abstract piece has its links made
        // by this direct call, with no list to fill, and must still leave the tile's owner as it
        // was.
        if (c.abstract)
            Bridge::linkNeighbours(m->getSid(), nullptr, nullptr, 0);
        // Tile, stalactite and all nine markers have to agree, because dropping an island goes by
        // the owner.
        EXPECT_EQ(tile->getOwner(), c.ownerAfter) << c.what;
        EXPECT_EQ(stalag->getFrame(), tile->getFrame()) << c.what;
        EXPECT_EQ(stalag->getOwner(), c.ownerAfter) << c.what;
        for (int marker : markers)
            EXPECT_EQ(getMainSquid(marker)->getOwner(), c.ownerAfter) << c.what;
        EXPECT_EQ(reports() - before, c.reportsMade) << c.what;

        // The connector stands on the bridge's north side, between the two pieces.
        MainSquid* connector = getMainSquid(findSquid(BoardCoord(x - 1.0f, 30.5f), bridgeConnectorType));
        ASSERT_NE(connector, nullptr) << c.what;
        EXPECT_TRUE(isClientSid(connector->getSid()));
        EXPECT_EQ(connector->q, m->getSid());
        EXPECT_EQ(connector->r, findSquid(BoardCoord(x - 1.0f, 30.5f), noIslandType)) << "the ground it joins";
        EXPECT_EQ(connector->getFrame(), 0) << "north";
        EXPECT_EQ(connector->getOwner(), c.bridgeOwner);
        x += 10.0f;
    }

    // The pointer's preview: connectors made and listed, not put into the world.
    MainSquid* ghost = make(tBridge);
    ghost->frame = static_cast<uint8_t>(plainFrame('J'));
    ghost->setOwner(1);
    ghost->x = 79.5f; // below the tile of the next block, without entering the world
    ghost->y = 31.5f;
    islandTile(80.5f, 30.5f, 0);
    // The list has room for four connectors, one for each side, and the same 4 is passed as the
    // limit. Just the north side has a neighbour here, so one is expected.
    int list[4] = {}, count = 0;
    Bridge::linkNeighbours(ghost->getSid(), list, &count, 4);
    // A void squid finds its neighbours from its position as a placed one would.
    ASSERT_EQ(count, 1);
    MainSquid* listed = getMainSquid(list[0]);
    EXPECT_TRUE(listed->isVoid());
    EXPECT_EQ(listed->q, 0);
    EXPECT_EQ(listed->r, 0);
    // The preview's connector takes the same place as a real one, one cell north of the bridge at
    // y 31.5.
    EXPECT_EQ(listed->x, 79.5f);
    EXPECT_EQ(listed->y, 30.5f);
}

TEST_F(BridgeTest, AnIslandTileTakenByABridgeFallsWholeWithItsStalactite)
{
    useIslandTiles();
    initKernel();
    // Tile and markers start without an owner, and it is placing the bridge that hands them to
    // player 1. The assert on the owner makes sure of this, since the drop below is made for
    // player 1.
    std::vector<int> markers;
    const int tile = islandTile(30.5f, 30.5f, 0, allocCLIENT, &markers)->getSid();
    const int stalag = findSquid(BoardCoord(30.5f, 30.5f), islandStalagType);
    ASSERT_NE(stalag, 0);
    piece(29.5f, 31.5f, plainFrame('J')); // player 1's, below the tile's middle column
    ASSERT_EQ(getMainSquid(tile)->getOwner(), 1);

    // The land that player 1's bridge took falls when player 1 loses it: all of it.
    dropIsland(30.5f, 30.5f, 0, 1);
    EXPECT_TRUE(getSquid(tile)->isFree());
    EXPECT_TRUE(getSquid(stalag)->isFree()) << "no stalactite is left in the sky";
    for (int m : markers)
        EXPECT_TRUE(getSquid(m)->isFree());
    EXPECT_EQ(reports(), 0) << "nine markers, one tile and one stalactite fell";
}

TEST_F(BridgeTest, MarkersWithoutATileOrOffTheBoardGoWithoutADestroy)
{
    useIslandTiles();
    graphsInUse = 1;
    initGraphs();
    islandTile(30.0f, 30.0f, 1);
    // The tile at (30, 30) covers 28 to 30 both ways, so (29, 29) is its middle marker.
    MainSquid* covered = getMainSquid(findSquid(BoardCoord(29.0f, 29.0f), noIslandType));
    MainSquid* loose = popNew(noIslandType, 50.0f, 50.0f);
    islandTile(2.5f, 60.5f, 1); // covers tiles 0..2
    MainSquid* atEdge = getMainSquid(findSquid(BoardCoord(0.5f, 60.5f), noIslandType));
    ASSERT_TRUE(covered && loose && atEdge);
    atEdge->x = 0.0f; // on tile 0 under the tile still, but not strictly inside the board
    // The sids are noted while the squids live. Afterwards the slots are asked through them
    // whether they are free.
    const int looseSid = loose->getSid(), edgeSid = atEdge->getSid();
    // Holds the number of live markers, not a number of destroys. Two markers vanish below and the
    // count must not move, which tells this removal from an ordinary destroy.
    const int destroysBefore = getLiveTypeCount(noIslandType);
    const int reportsBefore = reports(); // the pops on tile 0 raised the footprint check
    killAllIslands();
    EXPECT_FALSE(covered->isFree()) << "a marker under its tile stays";
    EXPECT_TRUE(getSquid(looseSid)->isFree());
    // Grid and spot are checked separately, since a marker is entered in both and neither may keep
    // a stale entry.
    EXPECT_EQ(getGridSid(50, 50), 0);
    EXPECT_EQ(Spot::get(50, 50), 0);
    EXPECT_TRUE(getSquid(edgeSid)->isFree()) << "x = 0 lies on no board point, tile or not";
    EXPECT_EQ(getLiveTypeCount(noIslandType), destroysBefore) << "removed without a destroy";
    EXPECT_EQ(reports(), reportsBefore);
}

TEST_F(BridgeTest, TheLaidPieceRemovesOnlyItsOwnProvisionalClientCopies)
{
    // The flag is set before popTo(), so the copy enters the world as abstract. The lambda returns
    // the sid because the squid may be gone when it is checked.
    auto copy = [&](int type, int allocFlags, bool abstract, float x) {
        MainSquid* m = make(type, allocFlags);
        m->setOwner(1);
        if (abstract)
            m->stateFlags |= sfABSTRACT;
        m->popTo(x, 30.5f, pfDONT_TRANSMIT);
        return m->getSid();
    };
    // The real residence differs in both its server sid and its missing abstract flag. The dude is
    // a provisional client copy in every respect but its type.
    const int provisional = copy(tResidence, allocCLIENT, true, 30.5f);
    const int real = copy(tResidence, allocSERVER, false, 40.5f);
    const int otherType = copy(tDude, allocCLIENT, true, 50.5f);
    // The same call is made at all three places, always for a residence of player 1, so the
    // outcome depends on the squid found there.
    for (float x : {30.5f, 40.5f, 50.5f})
        destroyFootprintSquids(tResidence, x, 30.5f, 0, 0, 1);
    EXPECT_TRUE(getSquid(provisional)->isFree());
    EXPECT_FALSE(getSquid(real)->isFree());
    EXPECT_FALSE(getSquid(otherType)->isFree());
}

} // namespace
