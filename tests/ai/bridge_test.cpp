/// @file The bridge hand and planner on the two-island board: where a hand of known
/// shapes puts its next piece toward a target, how an open end is scored, how the hand
/// draws, and bridges laid through the game server until they reach the target.
#include "ai_board.h"

#include "ai/BridgeHand.h"
#include "core/options.h"
#include "support/trace_capture.h"
#include "world/CanonDecoder.h"
#include "world/frameLookup.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <vector>

namespace
{

using namespace aitest;

// Checks the bridge code from its parts up to whole bridges: choosing a start, planning one piece,
// scoring an open end, drawing shapes, filling the hand, and finally laying through the server.
// SetUp opens the island edges, because a start must be an edge tile with an open side.
// brainHolding gives a brain a known hand, and planToTheEnd repeats the planner, which spreads its
// work over many turns. Most tests work along row 24, where the brain's island ends at column 39
// and the enemy's begins at 44, a gap of four tiles.
class AiBridgeTest : public AiBoardTest
{
protected:
    void SetUp() override
    {
        AiBoardTest::SetUp();
        giveBridgeVariants();
        openIslandEdges();
    }

    /// A brain whose hand is on its island's graph and holds the given shapes.
    Ai& brainHolding(const std::vector<int>& shapes)
    {
        Ai& brain = makeBrain();
        brain.homeGraph = getSidGraphNum(getGridSid(MY_X0, ROW0));
        // The hand size is set to the number of shapes given, so the hand counts as full and the
        // planner may start. The pieces themselves are kept in the player's squid as contained
        // types, which is why plan, count and refill are all passed that squid.
        brain.setHandState(brain.homeGraph, 0.0f, static_cast<int>(shapes.size()));
        for (int shape : shapes)
            mine()->addContainedType(tBridge, shape, CFF_BRIDGE_PIECE, addCLIENT, 0);
        return brain;
    }
    static Squid* mine() { return getSquid(getPlayerSid(ME)); }
    /// Planner turns until a plan is complete (at most limit).
    static int planToTheEnd(BridgeHand& hand, BoardCoord start, BoardCoord target, int limit = 200)
    {
        // Turns are counted from 1, so the 0 returned at the limit can only mean that no plan was
        // completed.
        for (int turn = 1; turn <= limit; ++turn)
            if (hand.plan(mine(), start, target))
                return turn;
        return 0;
    }
    static int bridgesOf(int owner)
    {
        int n = 0;
        for (int sid = 1; sid < numSquids; ++sid)
        {
            const MainSquid* m = getMainSquid(sid);
            n += m && !m->isFree() && !m->isDead() && m->getType() == tBridge && m->getOwner() == owner;
        }
        return n;
    }
};

TEST_F(AiBridgeTest, TheStartIsTheNearestOwnEdgeWithAnOpenSide)
{
    Ai& brain = brainHolding({1});
    EXPECT_EQ(brain.nearestBridgeStart(44, 24), BoardCoord(39.0f, 24.0f));
    EXPECT_EQ(brain.nearestBridgeStart(30, 5), BoardCoord(30.0f, 20.0f)) << "the north edge, straight below";
    EXPECT_EQ(brain.nearestBridgeStart(5, 5), BoardCoord(20.0f, 20.0f)) << "the corner";
    // From row 25 the south edge at row 29 is 4 tiles off and the north edge at row 20 is 5.
    EXPECT_EQ(brain.nearestBridgeStart(30, 25), BoardCoord(30.0f, 29.0f)) << "from inside: the south edge is nearer";
    EXPECT_EQ(brain.nearestBridgeStart(24, 24), BoardCoord(20.0f, 24.0f))
        << "west and north edges as near: the least column wins";
    brain.homeGraph = AI_NO_GRAPH;
    EXPECT_FALSE(brain.nearestBridgeStart(44, 24).isValid()) << "nothing of its own on another graph";
}

TEST_F(AiBridgeTest, AHandOfKnownShapesPlansThePieceThatReachesNearestTheTarget)
{
    // Shapes 0, 1 and 2 are straight runs of one, two and three tiles.
    Ai& brain = brainHolding({0, 1, 2});
    BridgeHand& hand = brain.hand;
    const int turns = planToTheEnd(hand, BoardCoord(39.0f, 24.0f), BoardCoord(44.0f, 24.0f));
    ASSERT_GT(turns, 0);
    EXPECT_GT(turns, 3) << "the walk and the evaluation are spread over turns";
    EXPECT_EQ(hand.bestShape, 2);
    // A straight run looks the same turned by half, so rotations 2 and 6 are equally right and the
    // test must accept both.
    EXPECT_TRUE(hand.bestRotation == 2 || hand.bestRotation == 6) << "turned east-west";
    EXPECT_EQ(hand.bestX, 40);
    EXPECT_EQ(hand.bestY, 24) << "joined to the start's open side";
    // Three tiles from column 40 end at column 42, which leaves 44 - 42 = 2 to the target, the
    // score expected next.
    EXPECT_EQ(hand.newEnd, BoardCoord(42.0f, 24.0f));
    EXPECT_EQ(hand.bestScore, 2);
    EXPECT_EQ(hand.state, 0) << "ready for the next piece";
}

TEST_F(AiBridgeTest, ThePlannerWaitsForTheHandAndFindsNothingWithoutRoom)
{
    Ai& brain = brainHolding({1});
    BridgeHand& hand = brain.hand;
    hand.size = 3;
    EXPECT_EQ(planToTheEnd(hand, BoardCoord(39.0f, 24.0f), BoardCoord(44.0f, 24.0f), 50), 0)
        << "one piece of three: the plan does not start";
    EXPECT_EQ(hand.state, 0);

    hand.size = 1;
    // The sky round the island covered beyond its edges: every placement is dropped.
    for (int y = ROW0 - 2; y <= ROW1 + 2; ++y)
        for (int x = MY_X0 - 2; x <= MY_X1 + 2; ++x)
            if (x < MY_X0 - 1 || x > MY_X1 + 1 || y < ROW0 - 1 || y > ROW1 + 1)
                Spot::orBits(x, y, 2);
    // The plan still completes when no placement is left. Completion alone says nothing about
    // success; that is told by newEnd, which stays invalid.
    ASSERT_GT(planToTheEnd(hand, BoardCoord(39.0f, 24.0f), BoardCoord(44.0f, 24.0f)), 0);
    EXPECT_FALSE(hand.newEnd.isValid());
}

TEST_F(AiBridgeTest, AnOpenEndIsScoredByItsDistanceAndHowItFacesTheTarget)
{
    // Sides count clockwise in steps of two: 0 north, 2 east, 4 south, 6 west, with y growing
    // southward. The distance is the sum of both offsets, so target (5, 1) seen from an east end
    // gives 6, and (1, 5) from the same end gives 1 + 5 + 4 = 10 because south is the way. Ends
    // that are ruled out score 65536.
    struct Case
    {
        int x, y, side, tx, ty, score;
        const char* why;
    } cases[] = {
        {0, 0, 2, 5, 0, 5, "facing the target: the distance"},
        {0, 0, 2, 5, 1, 6, "mostly east: still east"},
        {0, 0, 2, 1, 5, 10, "south is the way, a side end costs 4 more"},
        {0, 0, 6, 5, 0, 65536, "facing away"},
        {0, 0, 0, 3, 3, 10, "diagonal: no way, a side end costs 4 more"},
        {0, 0, 0, 1, 1, 6, "diagonal and near: at least 6"},
        {0, 0, 0, 2, 2, 65536, "diagonal two off"},
        {0, 0, 4, 2, 9, 65536, "two off across the way: east is the way"},
        {0, 0, 2, 2, 9, 11, "two off across: east counts as facing"},
        {0, 0, 2, 1, 2, 65536, "two off along the way, from the side"},
        {0, 0, 4, 1, 2, 3, "two off along the way, facing it"},
        {5, 5, 4, 5, 5, 6, "on the target"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridgeEndScore(c.x, c.y, c.side, c.tx, c.ty), c.score) << c.why;
}

TEST_F(AiBridgeTest, EveryShapeDrawsInsideTheGridWithItsOpenEnds)
{
    int canons = 0;
    ASSERT_NE(getCanonTable(tBridge, &canons), nullptr);
    for (int shape = 0; shape < canons; ++shape)
        for (int rotation = 0; rotation < 8; rotation += 2)
        {
            const BridgeDrawing d(shape, rotation);
            EXPECT_TRUE(d.usable) << shape;
            for (int e = 0; e < d.endCount; ++e)
            {
                EXPECT_GE(d.ends[e].x, 1);
                EXPECT_LE(d.ends[e].x, 6);
                EXPECT_GE(d.ends[e].y, 1);
                EXPECT_LE(d.ends[e].y, 6);
            }
        }
    struct Case
    {
        int shape, rotation, ends;
    } cases[] = {{0, 0, 2}, {1, 0, 2}, {1, 2, 2}, {4, 0, 3}, {19, 4, 3}, {15, 0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(BridgeDrawing(c.shape, c.rotation).endCount, c.ends) << c.shape << " at " << c.rotation;
    const BridgeDrawing one(1, 0);
    EXPECT_EQ(one.ends[0].side, 0);
    EXPECT_EQ(one.ends[1].side, 4);
    // Shapes are numbered from 0, so the count itself is the first number past the end.
    EXPECT_FALSE(BridgeDrawing(canons, 0).usable) << "no such shape";
    EXPECT_FALSE(BridgeDrawing(-1, 0).usable);
}

TEST_F(AiBridgeTest, TheHandDrawsWhileATempleStandsAndEveryFourthPieceIsStraight)
{
    Ai& brain = brainHolding({});
    BridgeHand& hand = brain.hand;
    hand.size = 6;
    hand.drawRate = 5.0f;
    hand.refill(mine(), false);
    EXPECT_EQ(hand.count(mine()), 0) << "no temple";
    // refill draws only once a first temple is set, as the count of 0 just before shows. Setting
    // it back to 0 further down lets fillHand prove that it works without one.
    getPlayer(ME)->setFirstTempleSid(getGridSid(30, 25));
    int drawn = 0;
    // Roughly 59 seconds pass while a piece comes every 5, so the hand is full well before the end
    // and the remaining calls show that a full hand draws no more.
    for (int i = 0; i < 30 * 60; ++i)
    {
        advance(1.0 / 30);
        hand.refill(mine(), false);
        drawn = hand.count(mine());
    }
    EXPECT_EQ(drawn, 6) << "full, no more";
    EXPECT_EQ(hand.drawCount, 6);
    EXPECT_EQ(hand.pieceCount, 6);
    int straight = 0;
    for (int i = 0; i < hand.pieceCount; ++i)
        straight += hand.pieces[i] == 0;
    // Shape 0 is forced on the first draw and on every fourth after it, so six draws hold at least
    // two. Other draws may give shape 0 as well, hence no exact count.
    EXPECT_GE(straight, 2) << "the first and the fifth";
    getPlayer(ME)->setFirstTempleSid(0);

    while (hand.count(mine()) > 1)
        hand.removePiece(mine(), hand.pieces[0]);
    brain.fillHand();
    EXPECT_EQ(hand.count(mine()), brain.settings.maxInHand) << "the first frame fills without a temple";
}

TEST_F(AiBridgeTest, TheHandDrawsAtItsRate)
{
    Ai& brain = brainHolding({});
    BridgeHand& hand = brain.hand;
    hand.size = 4;
    hand.drawRate = 6.0f;
    getPlayer(ME)->setFirstTempleSid(getGridSid(30, 25));
    int counts[131] = {};
    // counts[i] is taken before the clock moves, so it is the hand at i tenths of a second. A rate
    // of 6 means six seconds between draws: the first piece comes at once, the second at sample 60
    // and the third at 120. The size of 4 is not reached, so it cannot hide a late draw.
    for (int i = 0; i <= 130; ++i)
    {
        hand.refill(mine(), false);
        counts[i] = hand.count(mine());
        advance(0.1);
    }
    EXPECT_EQ(counts[59], 1);
    EXPECT_EQ(counts[60], 2);
    EXPECT_EQ(counts[119], 2);
    EXPECT_EQ(counts[120], 3);
    getPlayer(ME)->setFirstTempleSid(0);
}

TEST_F(AiBridgeTest, BridgesGrowTowardTheTargetThroughTheGameServer)
{
    Ai& brain = brainHolding({2, 2, 2});
    brain.reporting = 1;
    getPlayer(ME)->setFirstTempleSid(getGridSid(30, 25));
    brain.hand.size = 3;
    int laid = 0;
    // Column 43 is the last sky tile before the enemy's island, so the loop ends once something
    // covers it. The limit of 400 turns keeps a stalled bridge from looping forever.
    for (int turn = 0; turn < 400 && Spot::get(43, 24) == 0; ++turn)
    {
        advance(1.0 / 30);
        // 1 means the step is still under way; an answer of 0 would mean the brain had given the
        // bridge up.
        ASSERT_EQ(brain.bridgeToward(44, 24), 1) << turn;
        runProcesses();
        laid = bridgesOf(ME);
    }
    getPlayer(ME)->setFirstTempleSid(0);
    EXPECT_GE(laid, 4) << "the gap of four tiles is bridged";
    EXPECT_NE(Spot::get(43, 24), 0);
    for (int x = 40; x <= 43; ++x)
    {
        const MainSquid* m = getMainSquid(getGridSid(x, 24));
        ASSERT_NE(m, nullptr) << x;
        EXPECT_EQ(m->getType(), tBridge);
        EXPECT_EQ(m->getOwner(), ME);
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(AiBridgeTest, NoPlacementEndsTheStepWithATimeout)
{
    TraceCapture trace;
    Ai& brain = brainHolding({1});
    brain.reporting = 1;
    // The timeout line is written at this debug level, so it must be shown for the trace to hold
    // it. The level is global and is hidden again before the checks.
    aiDebugLevel[dbgBRIDGE] = AI_LEVEL_SHOWN;
    // Covers the sky tiles directly beside the island, so that no piece can even begin. The test
    // for 0 leaves the island's own tiles as they are, and the start at (39, 24) stays usable.
    for (int y = ROW0 - 1; y <= ROW1 + 1; ++y)
        for (int x = MY_X0 - 1; x <= MY_X1 + 1; ++x)
            if (Spot::get(x, y) == 0)
                Spot::orBits(x, y, 2);
    brain.bridgeEnd = BoardCoord(39.0f, 24.0f);
    int answer = 1, turns = 0;
    while (answer && turns < 300)
    {
        answer = brain.bridgeToward(44, 24);
        ++turns;
    }
    aiDebugLevel[dbgBRIDGE] = AI_LEVEL_HIDDEN;
    // Giving up forgets the open end and counts one retry, so a later step has to look for a new
    // start.
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(brain.bridgeEnd.isValid());
    EXPECT_EQ(brain.bridgeRetries, 1);
    EXPECT_EQ(trace.linesStartingWith("AI2: Bridge timeout").size(), 1u);
}

} // namespace
