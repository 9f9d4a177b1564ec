/// @file What each goal builds: bridges to a point a dry spot asked for (and nothing
/// while that point is unset), geysers given up when no bridge can be planned and tried
/// again later, and when a straight bridge counts as joining a geyser.
#include "ai_units_board.h"

#include "support/trace_capture.h"
#include "world/spot.h"
#include "world/unit.h"

#include <algorithm>
#include <cmath>

namespace
{

using namespace aitest;

// The tests drive single steps of the brain, mostly buildBridges, instead of whole turns. They set
// goal, graphs and targets by hand after one real turn, and move the clock themselves, since the
// brain's building is spread over game time.
class AiGoalTest : public AiUnitsTest
{
protected:
    /// A brain that has taken its first turn: its vortex, graph and hand are known.
    Ai& readyBrain()
    {
        AiSettings settings;
        settings.bridgeDrawRate = 0.0f;
        Ai& brain = makeBrain(settings);
        // The vortex must be on the player's record before the turn, because the turn takes the
        // home vortex and home graph from what it finds there. Both are checked, as the tests
        // compare other graphs with the home graph.
        getPlayer(ME)->setFirstTempleSid(myVortex->getSid());
        brain.takeTurn();
        EXPECT_NE(brain.homeVortex, 0);
        EXPECT_NE(brain.homeGraph, AI_NO_GRAPH);
        return brain;
    }
    void TearDown() override
    {
        getPlayer(ME)->setFirstTempleSid(0);
        AiUnitsTest::TearDown();
    }
    static int bridgesOf(int owner) { return static_cast<int>(piecesOf(owner, tBridge).size()); }
    /// Sky round the brain's island covered one tile beyond its edges: no piece fits.
    static void coverTheSky()
    {
        // Of the rectangle two tiles out, the condition leaves just its outermost ring: x = MY_X0
        // - 2 is covered and x = MY_X0 - 1 stays open. The island thus keeps a strip of sky one
        // tile wide.
        for (int y = ROW0 - 2; y <= ROW1 + 2; ++y)
            for (int x = MY_X0 - 2; x <= MY_X1 + 2; ++x)
                if (x < MY_X0 - 1 || x > MY_X1 + 1 || y < ROW0 - 1 || y > ROW1 + 1)
                    Spot::orBits(x, y, 2);
    }
};

TEST_F(AiGoalTest, HookupBridgesToThePointAndForgetsItOnceSomethingStandsThere)
{
    Ai& brain = readyBrain();
    brain.goal = goalHOOKUP;

    // The point already unset: the goal skips its turn.
    brain.sendBridgeHere = invalidCoord;
    // Sixty steps of half a second give the goal 30 s of game time in which it could wrongly lay a
    // piece.
    for (int i = 0; i < 60; ++i)
    {
        advance(0.5);
        brain.buildBridges();
    }
    EXPECT_EQ(bridgesOf(ME), 0);
    EXPECT_FALSE(brain.sendBridgeHere.isValid());
    EXPECT_EQ(reports(), 0) << "an unset point is no failed invariant";

    // A point is kept as long as nothing stands in the square round it. The second point is itself
    // sky and is dropped for the ground close by.
    struct Case
    {
        BoardCoord point;
        bool kept;
        const char* why;
    } cases[] = {
        {BoardCoord(30.0f, 10.0f), true, "open sky: the bridge grows toward it"},
        {BoardCoord(30.0f, 19.0f), false, "the island's edge lies in the square round it"},
        {BoardCoord(46.0f, 24.0f), false, "ground of the enemy's island"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        brain.sendBridgeHere = c.point;
        // The end of the last bridge and the plan under way belong to the previous point, so both
        // are cleared before the brain works toward the next one.
        brain.bridgeEnd = invalidCoord;
        brain.resetBridgePlanner();
        // The loop stops as soon as the point is forgotten, or after 20 s of game time for a point
        // that is kept.
        for (int i = 0; i < 40 && brain.sendBridgeHere.isValid(); ++i)
        {
            advance(0.5);
            brain.buildBridges();
            runProcesses();
        }
        EXPECT_EQ(brain.sendBridgeHere.isValid(), c.kept);
    }
    EXPECT_GT(bridgesOf(ME), 0) << "a bridge grew toward the open sky";
    EXPECT_EQ(reports(), 0);
}

TEST_F(AiGoalTest, AGeyserNoBridgeCanReachIsGivenUpAndTriedAgainLater)
{
    TraceCapture trace;
    Ai& brain = readyBrain();
    brain.reporting = 1;
    // The lines reach the trace with the brain's reporting on and the level of this debug switch
    // shown, so both are set before the geyser is admitted.
    aiDebugLevel[dbgGEYSER] = AI_LEVEL_SHOWN;
    MainSquid* g = geyser(30.0f, 10.0f, 5);
    brain.admitGeyser(g->getSid());
    ASSERT_TRUE(brain.yetToConnect.contains(g->getSid())) << "nothing stands under it";
    // The sky is covered after the geyser was admitted, so it is already waiting for a bridge when
    // planning becomes impossible.
    coverTheSky();
    brain.goal = goalGEYSER;
    double gaveUpAt = 0.0;
    // At most 100 s of game time. The time of giving up also serves as the flag that ends the
    // loop, and the retry below is measured from it.
    for (int i = 0; i < 400 && !gaveUpAt; ++i)
    {
        advance(0.25);
        brain.buildBridges();
        if (brain.givenUpGeysers.contains(g->getSid()))
            gaveUpAt = now();
    }
    ASSERT_GT(gaveUpAt, 0.0) << "given up";
    EXPECT_FALSE(brain.yetToConnect.contains(g->getSid()));
    EXPECT_EQ(brain.destSid, 0);
    EXPECT_EQ(trace.linesStartingWith("AI2: Gave up on geyser").size(), 1u);

    // It was still waiting when it was given up: it is tried again 120 s later.
    while (now() < gaveUpAt + 119.0)
    {
        // The last step starts before 119 s and ends before 119.5 s, so the geyser must still be
        // on the given-up list after every step.
        advance(0.5);
        brain.buildBridges();
        ASSERT_TRUE(brain.givenUpGeysers.contains(g->getSid())) << now() - gaveUpAt;
    }
    // Ten more half seconds carry the clock from at least 119 s to at least 124 s, past the 120 s
    // mark. The sky is still covered, so the retry shows in its trace line and not in a bridge.
    for (int i = 0; i < 10; ++i)
    {
        advance(0.5);
        brain.buildBridges();
    }
    EXPECT_GE(trace.linesStartingWith("AI2: Put given-up-on geyser").size(), 1u);
    aiDebugLevel[dbgGEYSER] = AI_LEVEL_HIDDEN;
}

TEST_F(AiGoalTest, AStraightOwnBridgeBesideTheGeyserJoinsIt)
{
    Ai& brain = readyBrain();
    // Ground north of the island, joined to it, with a geyser whose far corner is
    // (33, 17): its footprint is 31..33 by 15..17, with sky round it.
    getMainSquid(getGridSid(32, ROW0))->frame = 'A' - 'A';
    // Rows 19 and 18 get one tile at x 32, a neck to the island, and rows 17 to 15 get three tiles
    // each. The geyser's whole footprint then has ground, while the tiles beside the neck stay
    // free for a bridge.
    for (int y = 19; y >= 15; --y)
        for (int x = 31; x <= 33; ++x)
            if (y <= 17 || x == 32)
                lay(tIsle, x, y, 'A', myIsland)->setOwner(ME);
    MainSquid* g = geyser(33.0f, 17.0f, 5);
    // The neck has to put the geyser on the home graph, otherwise the cases would test a geyser on
    // separate ground.
    ASSERT_EQ(getSidGraphNum(g->getSid()), brain.homeGraph);
    // The letter gives the direction: J runs north and south, K east and west. A piece joins when
    // it touches a side of the footprint and runs toward it. (32, 14) lies right above row 15 and
    // fits with J, while (34, 14) misses both the columns 31..33 and the rows 15..17. Letter 0
    // lays no piece.
    struct Case
    {
        int x, y;
        char letter;
        int owner;
        bool joined;
        const char* why;
    } cases[] = {
        {0, 0, 0, 0, false, "no bridge"},
        {32, 14, 'J', ME, true, "north of it, running north and south"},
        {31, 18, 'J', ME, true, "south of it"},
        {30, 16, 'K', ME, true, "west of it, running east and west"},
        {34, 15, 'K', ME, true, "east of it"},
        {34, 14, 'J', ME, false, "beyond its corner"},
        {32, 14, 'K', ME, false, "north of it but across"},
        {32, 14, 'J', ENEMY, false, "another player's"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        MainSquid* b = nullptr;
        if (c.letter)
        {
            b = lay(tBridge, c.x, c.y, c.letter);
            b->setOwner(c.owner);
        }
        // Each bridge is destroyed after its check, so the next case is judged by its own piece
        // alone.
        EXPECT_EQ(brain.isGeyserJoined(g->getSid()), c.joined);
        if (b)
            b->destroySquid(0);
    }
}

TEST_F(AiGoalTest, AttackBridgesGrowNearTheGunsWhileTheBudgetLasts)
{
    TraceCapture trace;
    Ai& brain = readyBrain();
    brain.reporting = 1;
    aiDebugLevel[dbgLAY_PIECE] = AI_LEVEL_SHOWN;
    brain.goal = goalATTACK;
    MainSquid* gun = put(tArcher, 38.0f, 24.0f, ME);
    // Putting the gun on the board may have told the brain of it already. Noting it a second time
    // would count it twice.
    if (!brain.weaponSites.contains(gun->getSid()))
        brain.noteSquid(gun->getSid(), 1);
    // Set after the gun is noted, since a noted gun raises the budget itself.
    brain.attackBudget = 2;
    // 300 s of game time, far more than two pieces need, so that a third one would show.
    for (int i = 0; i < 1200; ++i)
    {
        advance(0.25);
        brain.buildBridges();
        runProcesses();
    }
    aiDebugLevel[dbgLAY_PIECE] = AI_LEVEL_HIDDEN;
    EXPECT_EQ(brain.attackBudget, 0);
    EXPECT_EQ(trace.linesStartingWith("AI2: Lay bridge").size(), 2u) << "one piece for each unit of the budget";
    for (const MainSquid* b : piecesOf(ME, tBridge))
    {
        EXPECT_GE(b->x, float(MY_X0 - 13));
        EXPECT_LE(b->x, float(MY_X1 + 13));
        EXPECT_GE(b->y, float(ROW0 - 13));
        EXPECT_LE(b->y, float(ROW1 + 13)) << "near the island and its gun";
    }
}

TEST_F(AiGoalTest, JoinedToTheEnemyTheAttackBridgeHeadsForTheEnemyPriestWithoutABudget)
{
    Ai& brain = readyBrain();
    brain.goal = goalATTACK;
    brain.attackBudget = 0;
    // Equal graph numbers make the brain count as joined although no bridge links the islands.
    brain.enemyGraph = brain.homeGraph;
    // Far below the islands, beyond any bridge grown at random near the brain's guns.
    MainSquid* far = priest(30.0f, 70.0f, ENEMY);
    brain.enemyPriest = far->getSid();
    const float edge = float(ROW1);
    float deepest = edge;
    // The attack gets 600 s of game time with a budget of 0, so whatever is laid comes from
    // heading for the priest and not from the guns' budget.
    for (int i = 0; i < 2400; ++i)
    {
        advance(0.25);
        brain.buildBridges();
        runProcesses();
    }
    const std::vector<MainSquid*> laid = piecesOf(ME, tBridge);
    ASSERT_GE(laid.size(), 3u) << "the attack lays on without an attack budget";
    for (const MainSquid* b : laid)
    {
        // Larger y is further south. A piece on the island's north side or high on its flanks
        // would fail here, which tells a bridge with an aim from one grown at random.
        EXPECT_GT(b->y, edge - 1.0f) << "every piece grows from the island's side facing the priest";
        deepest = std::max(deepest, b->y);
    }
    EXPECT_GT(deepest, edge + 12.0f) << "the bridge goes on toward the priest";
}

TEST_F(AiGoalTest, TheAttackBridgeGoesRoundWhatStandsBetweenAndStopsWithinReachOfThePriest)
{
    Ai& brain = readyBrain();
    brain.goal = goalATTACK;
    brain.enemyGraph = brain.homeGraph;
    // Ground of nobody's across the way south, open only east of x 46.
    for (int y = 38; y <= 40; ++y)
        for (int x = AI_AREA_MIN; x <= 46; ++x)
            Spot::orBits(x, y, 2);
    const MainSquid* far = priest(30.0f, 58.0f, ENEMY);
    brain.enemyPriest = far->getSid();
    // Without any bridge the distance stays at 1e9, so the loop below starts before the first
    // piece is laid.
    auto nearest = [&] {
        float d = 1e9f;
        for (const MainSquid* b : piecesOf(ME, tBridge))
            d = std::min(d, std::hypot(b->x - far->x, b->y - far->y));
        return d;
    };
    // Runs up to n quarter seconds and stops once a piece is within 9 tiles of the priest. After
    // that a call would do nothing, which is why the later waits are plain loops.
    auto turns = [&](int n) {
        for (int i = 0; i < n && nearest() > 9.0f; ++i)
        {
            advance(0.25);
            brain.buildBridges();
            runProcesses();
        }
    };
    turns(4000);
    EXPECT_LE(nearest(), 9.0f) << "round the ground's east end and back west below it";
    // The piece planned on the way may still come; then nothing more.
    for (int i = 0; i < 100; ++i)
    {
        // 25 s for a piece already planned. The count is taken after this wait, so such a piece is
        // not mistaken for further building.
        advance(0.25);
        brain.buildBridges();
        runProcesses();
    }
    const size_t laid = piecesOf(ME, tBridge).size();
    bool passedEast = false;
    // A piece within the ground's rows 38 to 40 and east of x 46 proves the way round the open
    // end.
    for (const MainSquid* b : piecesOf(ME, tBridge))
        passedEast = passedEast || (b->x > 46.0f && b->y >= 38.0f && b->y <= 40.0f);
    EXPECT_TRUE(passedEast);
    // Another 100 s on the same goal must leave the count as it was.
    for (int i = 0; i < 400; ++i)
    {
        advance(0.25);
        brain.buildBridges();
        runProcesses();
    }
    EXPECT_EQ(piecesOf(ME, tBridge).size(), laid) << "arrived, the brain lays no more bridges there";
}

TEST_F(AiGoalTest, AGunThatShotAPriestGetterHoldsTheHuntBackAndDrawsTheAttackBridgeUntilItFalls)
{
    Ai& brain = readyBrain();
    brain.goal = goalATTACK;
    brain.enemyGraph = brain.homeGraph;
    MainSquid* weak = priest(50.0f, 60.0f, ENEMY); // south-east, wounded and free
    weak->setHitPoints(10);
    brain.enemyPriest = weak->getSid();
    MainSquid* getter = put(sunWalkerType, 26.0f, 27.0f, ME);
    MainSquid* other = put(sunWalkerType, 27.0f, 27.0f, ME);
    // Of the two walkers of the same type just this one is listed as a getter, so the first case
    // differs from the last in the victim's role alone.
    brain.priestGetters.add(getter->getSid());
    MainSquid* gun = put(tArcher, 22.0f, 46.0f, ENEMY); // south-west, on the way
    MainSquid* walker = put(sunWalkerType, 23.0f, 46.0f, ENEMY);
    ASSERT_TRUE(brain.enemyPriestHuntable()) << "nothing has shot a getter yet";

    // The order matters: a noted gun stays noted, so the case that notes it comes last and the two
    // before it see an untouched brain.
    struct Case
    {
        const char* what;
        MainSquid* victim;
        MainSquid* attacker;
        bool noted;
    } cases[] = {
        {"a walker that is no getter", other, gun, false},
        {"a getter hit by a walker", getter, walker, false},
        {"a getter hit by a gun", getter, gun, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        brain.onAttacked(c.victim->getSid(), c.attacker->getSid());
        EXPECT_EQ(brain.getterShooters.contains(gun->getSid()), c.noted);
        EXPECT_EQ(brain.enemyPriestHuntable(), !c.noted) << "no getter walks into the fire while the gun stands";
        // The same gun decides both answers: once noted it stops the hunt and takes the priest's
        // place as the goal of the attack.
        EXPECT_EQ(brain.attackGoal(), c.noted ? gun->getSid() : weak->getSid());
    }

    // The attack bridge heads for the gun, not for the priest.
    auto nearestTo = [](const MainSquid* m) {
        float d = 1e9f;
        for (const MainSquid* b : piecesOf(ME, tBridge))
            d = std::min(d, std::hypot(b->x - m->x, b->y - m->y));
        return d;
    };
    for (int i = 0; i < 4000 && nearestTo(gun) > 9.0f; ++i)
    {
        advance(0.25);
        brain.buildBridges();
        runProcesses();
    }
    EXPECT_LE(nearestTo(gun), 9.0f);
    // Gun and priest stand about 31 tiles apart, 28 across and 14 down. A bridge that ends 9 tiles
    // from the gun can therefore stay more than 20 from the priest, and one that went for the
    // priest first would not.
    EXPECT_GT(nearestTo(weak), 20.0f);

    // Shot down, the gun holds nothing back: the hunt and the bridge go for the priest again.
    gun->destroySquid(0);
    // No turn of the brain lies between the gun's end and these checks, so both answers must
    // change at once.
    EXPECT_TRUE(brain.enemyPriestHuntable());
    EXPECT_EQ(brain.attackGoal(), weak->getSid());
}

TEST_F(AiGoalTest, TheAttackBridgeTakesABatteryAlongBeforeItLeavesTheReachOfTheBrainsMana)
{
    Ai& brain = readyBrain();
    squidtest::defineType(windBatteryType, gBATTERY, TYPE_FLAG_HAS_HIT_POINTS | TYPE_FLAG_CREATES_ISLAND | TYPE_FLAG_POWERED, 1,
                          1);
    getType(windBatteryType)->cost = 100.0f;
    getType(windBatteryType)->maxHitPoints = 50;
    getType(windBatteryType)->theme = themeWIND;
    setSquidFactory(windBatteryType, &buildSquidClass<Battery>);
    // The brain's mana at home: a battery in the middle of its island.
    addManaProducer(put(windBatteryType, 30.0f, 25.0f, ME)->getSid());
    // The brain can lay a battery when its player holds the type, so it goes into the player's
    // contents beside the technologies. The battery at home was put on the board directly and does
    // not depend on this.
    getSquid(getPlayerSid(ME))->addContainedType(windBatteryType, 0, CFF_TELEPORT, addCLIENT, 0);
    // Like the guns, a battery leaves the brain the money it keeps for its carriers.
    brain.money = AI_LOWEST_LAYING_MONEY - 1;
    EXPECT_FALSE(brain.layBatteryBeside(30, 28, BoardCoord(30.0f, 40.0f)));
    brain.money = 6500;
    brain.goal = goalATTACK;
    brain.enemyGraph = brain.homeGraph;
    // At y 110 the priest is far beyond the mana of the battery at y 25, so the bridge cannot go
    // all the way on that mana.
    brain.enemyPriest = priest(30.0f, 110.0f, ENEMY)->getSid();
    // The count includes the battery at home, so the loop ends with the first one the brain lays
    // itself, or after 750 s.
    for (int i = 0; i < 3000 && piecesOf(ME, windBatteryType).size() < 2; ++i)
    {
        advance(0.25);
        brain.buildBridges();
        runProcesses();
    }
    const std::vector<MainSquid*> batteries = piecesOf(ME, windBatteryType);
    // Unset before the assertion, which leaves the test when it fails and would let the factory
    // stay registered for later tests.
    setSquidFactory(windBatteryType, nullptr);
    ASSERT_EQ(batteries.size(), 2u) << "the one at home and one more";
    // The priest is to the south, so the battery with the larger y is the one laid along the
    // bridge.
    const MainSquid* out = batteries[0]->y > batteries[1]->y ? batteries[0] : batteries[1];
    EXPECT_GT(out->y, float(ROW1) + 8.0f) << "out along the bridge";
    // The home battery stands at y 25, so its reach southward ends at 25 + batteryRange. The new
    // one has to stand before that line.
    EXPECT_LT(out->y, 25.0f + batteryRange) << "while the bridge's end still had mana";
    float deepest = 0.0f;
    for (const MainSquid* b : piecesOf(ME, tBridge))
        deepest = std::max(deepest, b->y);
    EXPECT_LT(out->y, deepest + 4.0f) << "beside the bridge's end";
}

TEST_F(AiGoalTest, AnEnemyWhoseVortexIsGoneIsJoinedWhileItsPriestStandsOnTheHomeGraph)
{
    Ai& brain = readyBrain();
    // With no vortex there is no enemy graph to compare, and the graph under the enemy's priest
    // decides instead.
    brain.enemyVortex = 0;
    brain.enemyGraph = AI_NO_GRAPH;
    struct Case
    {
        const char* where;
        float x, y;
        bool joined;
    } cases[] = {
        {"on the brain's island", 30.0f, 24.0f, true},
        {"on its own island, not joined", 50.0f, 24.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        MainSquid* p = priest(c.x, c.y, ENEMY);
        brain.enemyPriest = p->getSid();
        EXPECT_EQ(brain.isAttached(), c.joined);
        // Set again in each case, so that an attack already under way is the starting point both
        // times.
        brain.goal = goalATTACK;
        EXPECT_EQ(brain.chooseGoal() == goalATTACK, c.joined) << "joined, it goes on attacking";
        p->destroySquid(0);
    }
    brain.enemyPriest = 0;
    EXPECT_FALSE(brain.isAttached()) << "no vortex and no priest: nothing to be joined to";
}

TEST_F(AiGoalTest, AWeaponSiteNearTheBoardEdgeIsDropped)
{
    Ai& brain = readyBrain();
    brain.goal = goalATTACK;
    // The list is emptied and the gun added by hand, so it is the one site the goal can pick.
    brain.weaponSites.clear();
    MainSquid* gun = put(tArcher, 7.0f, 24.0f, ME);
    brain.weaponSites.add(gun->getSid());
    // Up to 50 s of game time, ending once the site is dropped. The goal is called directly,
    // without the choice of goal or the other building steps.
    for (int i = 0; i < 200 && brain.weaponSites.contains(gun->getSid()); ++i)
    {
        advance(0.25);
        brain.goalAttack();
    }
    EXPECT_FALSE(brain.weaponSites.contains(gun->getSid()));
}

} // namespace
