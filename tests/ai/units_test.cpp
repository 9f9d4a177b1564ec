/// @file The brain's priest, carriers and factories on the game server: the site scan
/// and the build there, collecting when money is short, carriers bought and sent to a
/// joined geyser and stopped when it is cut off, factories filled and upgraded.
#include "ai_units_board.h"

#include "support/trace_capture.h"
#include "world/graph.h"

namespace
{

using namespace aitest;

TEST_F(AiUnitsTest, TheSiteScanFindsTheLegalPlaceFarthestFromTheEnemy)
{
    Ai& brain = brainKnowing({sunArcherType});
    brain.takeTurn();
    ASSERT_TRUE(brain.homeRect.isValid());
    SiteScan whole, sliced;
    whole.start(sunFactoryType, ME, brain.homeRect, brain.enemyCentre);
    whole.step(false);
    EXPECT_TRUE(whole.finished());
    EXPECT_EQ(whole.best(), BoardCoord(21.0f, 29.0f)) << "the south-west corner of the island";
    sliced.start(sunFactoryType, ME, brain.homeRect, brain.enemyCentre);
    for (int turn = 0; turn < 100 && sliced.hasRowsLeft(); ++turn)
        sliced.step(true);
    EXPECT_EQ(sliced.best(), whole.best()) << "a scan in slices of time finds the same place";

    // Where the footprint leaves the island, or a piece stands, is no place.
    getType(sunFactoryType)->footX = 30;
    whole.start(sunFactoryType, ME, brain.homeRect, brain.enemyCentre);
    whole.step(false);
    EXPECT_FALSE(whole.best().isValid());
    getType(sunFactoryType)->footX = 2;
}

TEST_F(AiUnitsTest, ThePriestWalksToTheScannedPlaceAndBuildsThePlannedFactory)
{
    Ai& brain = brainKnowing({sunArcherType});
    MainSquid* p = priest(30.0f, 25.0f, ME);
    ASSERT_EQ(brain.plannedFactory, sunFactoryType);
    std::vector<MainSquid*> built;
    for (int i = 0; i < 30 * 60 && built.empty(); ++i)
    {
        play(1.0 / 30);
        built = piecesOf(ME, sunFactoryType);
    }
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->getPos(), BoardCoord(21.0f, 29.0f));
    EXPECT_LT(p->getPos().distanceTo(BoardCoord(21.0f, 29.0f)), 2.0f) << "the priest went there";
    // Its construction is not run here: its end tells the brain of the new factory.
    brain.noteSquid(built[0]->getSid(), 1);
    play(60.0);
    EXPECT_EQ(piecesOf(ME, sunFactoryType).size(), 1u) << "the plan holds one";
    EXPECT_EQ(brain.money, 6500 - 900 - 300 * int(piecesOf(ME, sunArcherType).size())) << "the factory was paid";
    EXPECT_FALSE(brain.priestBuildSpot.isValid());
}

TEST_F(AiUnitsTest, APoorBrainsPriestCollectsAtTheJoinedGeyserInsteadOfBuilding)
{
    AiSettings settings;
    settings.startMoney = 300;
    Ai& brain = brainKnowing({sunArcherType}, settings);
    MainSquid* g = geyser(36.0f, 28.0f, 5);
    MainSquid* p = priest(24.0f, 22.0f, ME);
    play(30.0);
    EXPECT_TRUE(brain.joinedGeysers.contains(g->getSid()));
    EXPECT_TRUE(piecesOf(ME, sunFactoryType).empty());
    EXPECT_EQ(brain.siteScan.type, 0) << "no scan for a factory it cannot pay";
    EXPECT_LT(distanceToFootprint(p->getPos(), g->getSid()), 1.5f) << "the priest went to the geyser";
}

TEST_F(AiUnitsTest, ABoughtCarrierCollectsAtTheJoinedGeyserAndStopsWhenItIsCutOff)
{
    TraceCapture trace;
    AiSettings settings;
    settings.collectors = 1;
    Ai& brain = brainKnowing({sunWalkerType, sunArcherType}, settings);
    brain.reporting = 1;
    MainSquid* g = geyser(36.0f, 28.0f, 5);
    ASSERT_EQ(brain.carrierTypes.count, 1);
    int walker = 0;
    for (int i = 0; i < 30 * 40 && !walker; ++i)
    {
        play(1.0 / 30);
        if (brain.carriers.count)
            walker = brain.carriers.items[0];
    }
    ASSERT_NE(walker, 0) << trace.text().substr(0, 3000);
    EXPECT_EQ(getMainSquid(walker)->getType(), sunWalkerType);
    for (int i = 0; i < 30 * 20 && !getPathProcess(walker); ++i)
        play(1.0 / 30);
    PathProcess* walk = getPathProcess(walker);
    ASSERT_NE(walk, nullptr) << "sent to collect";
    EXPECT_EQ(walk->geyserTarget, g->getSid());

    // The geyser's ground leaves the home graph: the walk ends, the geyser waits again.
    for (int y = 26; y <= 28; ++y)
        for (int x = 34; x <= 36; ++x)
            if (MainSquid* ground = getMainSquid(getGridSid(x, y)))
                ground->graphNum = static_cast<uint8_t>(allocGraph());
    for (int i = 0; i < 30 * 10 && getPathProcess(walker); ++i)
        play(1.0 / 30);
    EXPECT_EQ(getPathProcess(walker), nullptr);
    EXPECT_TRUE(brain.yetToConnect.contains(g->getSid()));
    EXPECT_FALSE(brain.joinedGeysers.contains(g->getSid()));
}

TEST_F(AiUnitsTest, WithNoJoinedGeyserOnItsGraphAnIdleCarrierCollectsAtAGeyserItCanWalkTo)
{
    // The bridges that joined a geyser were lost (a joined brain's goal lays no more toward
    // geysers); the geyser stands on the home graph by other ground. The carrier walks
    // there rather than standing at home with nothing to earn, unless a carrier died on
    // the way to it; a joined geyser still comes first.
    struct Case
    {
        const char* what;
        bool ineligible, alsoJoined;
        int goesTo; // 0 home, 1 the cut-off geyser, 2 the joined one
    } cases[] = {
        {"none joined: the geyser on the home graph", false, false, 1},
        {"a carrier died on the way there: it stays home", true, false, 0},
        {"a joined geyser on the graph comes first", false, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AiSettings settings;
        settings.collectors = 1;
        settings.setAbility(AI_ABILITY_NAMES[abBUILD_BRIDGES], false);
        Ai& brain = brainKnowing({sunWalkerType, sunArcherType}, settings);
        MainSquid* cut = geyser(36.0f, 28.0f, 5);
        MainSquid* joined = c.alsoJoined ? geyser(30.0f, 23.0f, 5) : nullptr;
        int walker = 0;
        for (int i = 0; i < 30 * 40 && !walker; ++i)
        {
            play(1.0 / 30);
            if (brain.carriers.count)
                walker = brain.carriers.items[0];
        }
        ASSERT_NE(walker, 0);
        // As when its bridge went: no longer joined, waiting for a bridge again.
        brain.joinedGeysers.remove(cut->getSid());
        brain.yetToConnect.addOnce(cut->getSid());
        if (c.ineligible)
            brain.ineligibleGeysers.addOnce(cut->getSid());
        if (PathProcess* walk = getPathProcess(walker))
            walk->kill(0);
        play(1.0 / 30);
        for (int i = 0; i < 30 * 10 && !getPathProcess(walker); ++i)
            play(1.0 / 30);
        const PathProcess* walk = getPathProcess(walker);
        const int expected = c.goesTo == 1 ? cut->getSid() : c.goesTo == 2 ? joined->getSid() : 0;
        EXPECT_EQ(walk ? walk->geyserTarget : 0, expected);
        // The brain looks at its walking carriers every turn: this walk is not stopped.
        for (int i = 0; i < 15 && walk; ++i)
            play(1.0 / 30);
        EXPECT_EQ(getPathProcess(walker), walk);
        EXPECT_FALSE(brain.joinedGeysers.contains(cut->getSid())) << "collecting there does not join it";
        for (MainSquid* m : {cut, joined, getMainSquid(walker)})
            if (m)
                m->destroySquid(0);
        geyserList.clear();
        deleteAi(ME);
    }
}

TEST_F(AiUnitsTest, AFactoryIsFilledUpToItsSlotsAndQueuedForOneUpgrade)
{
    TraceCapture trace;
    AiSettings settings;
    settings.collectors = 0;
    Ai& brain = brainKnowing({sunArcherType, sunCannonType, sunBlockerType, sunBalloonType, windArcherType}, settings);
    brain.reporting = 1;
    aiDebugLevel[dbgFACTORY] = AI_LEVEL_SHOWN;
    brain.takeTurn();
    MainSquid* f = put(sunFactoryType, 28.0f, 28.0f, ME);
    brain.noteSquid(f->getSid(), 1);
    ASSERT_TRUE(brain.factoriesToFill.contains(f->getSid()));
    for (int i = 0; i < 10; ++i)
    {
        advance(brain.settings.timeBetweenMoves + 0.1);
        brain.runFactories();
    }
    aiDebugLevel[dbgFACTORY] = AI_LEVEL_HIDDEN;
    EXPECT_EQ(f->countContainedType(CFF_PRODUCT, 0), 2) << "two slots at level 0";
    EXPECT_NE(f->findContainedType(CFF_PRODUCT, sunCannonType, 0), 0);
    EXPECT_NE(f->findContainedType(CFF_PRODUCT, sunBlockerType, 0), 0);
    EXPECT_EQ(f->findContainedType(CFF_PRODUCT, windArcherType, 0), 0) << "not of its weather";
    EXPECT_NE(brain.layableFormOf(sunCannonType, true), 0) << "the brain may lay what its factory makes";
    EXPECT_FALSE(brain.factoriesToFill.contains(f->getSid()));
    EXPECT_EQ(trace.linesStartingWith("AI2: Added").size(), 2u);
    EXPECT_EQ(trace.linesStartingWith("AI2: Upgrade factory!").size(), 1u) << "the balloon is still missing";
    EXPECT_FALSE(brain.factoriesToUpgrade.contains(f->getSid()));
}

TEST_F(AiUnitsTest, AProductWaitingForItsPieceIsNotAddedAgainAndWithoutAnInterfaceTheLocalBrainTakesIt)
{
    struct Case
    {
        bool local, interfaceDeals, layable;
    } cases[] = {
        {false, true, true},  // another peer's player: the brain takes its pieces itself
        {true, true, false},  // the local player's: the money gump deals them
        {true, false, true},  // the local player's in a process without an interface
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "local " << c.local << " interface " << c.interfaceDeals);
        const int assertsBefore = assertReportCount;
        setMyPlayerId(c.local ? ME : ENEMY, c.local ? ME : ENEMY);
        interfaceDealsLocalPieces = c.interfaceDeals;
        AiSettings settings;
        settings.collectors = 0;
        Ai& brain = brainKnowing({sunCannonType}, settings);
        brain.takeTurn();
        MainSquid* f = put(sunFactoryType, 28.0f, 28.0f, ME);
        brain.noteSquid(f->getSid(), 1);
        for (int i = 0; i < 6; ++i)
        {
            advance(brain.settings.timeBetweenMoves + 0.1);
            brain.runFactories();
        }
        EXPECT_EQ(f->countContainedType(CFF_PRODUCT, 0), 1) << "one product, however long its piece waits";
        EXPECT_EQ(brain.layableFormOf(sunCannonType, true) != 0, c.layable);
        EXPECT_FALSE(brain.factoriesToFill.contains(f->getSid()));
        EXPECT_EQ(assertReportCount, assertsBefore);
        f->destroySquid(0);
        deleteAi(ME);
        if (int mine = getPlayerSid(ME))
            Squid::destroyContents(mine, 0xFFFF);
    }
    interfaceDealsLocalPieces = 1;
    setMyPlayerId(ENEMY, ENEMY);
}

} // namespace

namespace
{

using namespace aitest;

TEST_F(AiUnitsTest, TwoCarriersAtMostFetchAWeakenedEnemyPriestAndTheOneHoldingItStaysTheOnlyGetter)
{
    Ai& brain = brainKnowing({sunArcherType});
    MainSquid* weak = priest(34.0f, 27.0f, ENEMY); // wounded, and over on the brain's island
    weak->setHitPoints(10);
    std::vector<int> walkers;
    for (float y : {21.0f, 23.0f, 25.0f})
    {
        MainSquid* w = put(sunWalkerType, 26.0f, y, ME);
        if (!brain.carriers.contains(w->getSid()))
            brain.noteSquid(w->getSid(), 1);
        walkers.push_back(w->getSid());
    }
    brain.takeTurn();
    ASSERT_EQ(brain.enemyPriest, weak->getSid());
    advance(brain.settings.timeBetweenMoves);
    for (int i = 0; i < 6; ++i)
    {
        advance(0.1);
        brain.runCarriers();
    }
    EXPECT_EQ(brain.priestGetters.count, 2) << "room for two";
    for (int i = 0; i < brain.priestGetters.count; ++i)
        EXPECT_NE(getPathProcess(brain.priestGetters.items[i]), nullptr) << "each getter walks to the priest";

    // The second getter lifted the priest: it alone stays a getter and brings it home.
    const int holder = brain.priestGetters.items[1];
    if (PathProcess* walk = getPathProcess(holder))
        walk->kill(0);
    ++handOverCount; // the lift's own display and sounds are not wanted here
    getSquid(holder)->addContainedType(priestType, ENEMY, CFF_WHOLE, 0, 0);
    --handOverCount;
    advance(0.1);
    brain.runCarriers();
    ASSERT_EQ(brain.priestGetters.count, 1);
    EXPECT_EQ(brain.priestGetters.items[0], holder);
    EXPECT_NE(getPathProcess(holder), nullptr) << "on its way home";
}

} // namespace

namespace
{

using namespace aitest;

TEST_F(AiUnitsTest, NoPlaceForTheDaisMakesRoomOnceBySalvagingTheStrongestFactory)
{
    getType(daisType)->cost = 500.0f;
    getType(daisType)->footX = getType(daisType)->footY = 12; // fits nowhere on the island
    setPriestState(ENEMY, PRIEST_CAPTURED);
    Ai& brain = brainKnowing({sunArcherType});
    priest(30.0f, 25.0f, ME);
    MainSquid* weaker = put(sunFactoryType, 26.0f, 22.0f, ME);
    MainSquid* stronger = put(sunFactoryType, 26.0f, 27.0f, ME);
    weaker->setHitPoints(50);
    for (MainSquid* f : {weaker, stronger})
        if (!brain.factories.contains(f->getSid()))
            brain.noteSquid(f->getSid(), 1);
    brain.takeTurn();
    ASSERT_EQ(brain.chooseBuildType(), daisType);
    double salvagedAt = 0.0;
    for (int i = 0; i < 30 * 20 && !salvagedAt; ++i)
    {
        play(1.0 / 30);
        if (brain.salvageTime != 0.0)
            salvagedAt = now();
    }
    ASSERT_GT(salvagedAt, 0.0) << "room was made";
    EXPECT_EQ(brain.siteScan.type, daisType) << "and the dais scanned for again";
    const MainSquid* p = getMainSquid(brain.myPriest);
    play(1.5);
    EXPECT_LT(distanceToFootprint(p->getPos(), stronger->getSid()), distanceToFootprint(p->getPos(), weaker->getSid()))
        << "the priest went to the factory with the most hit points";
    const double salvageTime = brain.salvageTime;
    play(30.0);
    EXPECT_EQ(brain.salvageTime, salvageTime) << "once per brain";
    EXPECT_GT(brain.priestRetryTime, salvagedAt) << "it keeps scanning every few seconds";
    EXPECT_FALSE(brain.priestBuildSpot.isValid());
}

} // namespace

namespace
{

using namespace aitest;

TEST_F(AiUnitsTest, AWeakenedFreeEnemyPriestIsHuntedWithABalloonAndFetched)
{
    AiSettings settings;
    settings.collectors = 0; // no collectors wanted: only the hunt buys
    Ai& brain = brainKnowing({windBalloonType, sunArcherType}, settings);
    getSquid(getPlayerSid(ME))->addContainedType(windBalloonType, 0, CFF_TELEPORT, addCLIENT, 0);
    myVortex->addContainedType(windBalloonType, 0, CFF_PRODUCT, 0, 0);
    MainSquid* weak = priest(48.0f, 22.0f, ENEMY);
    play(20.0);
    EXPECT_TRUE(piecesOf(ME, windBalloonType).empty()) << "not while the enemy priest is strong";
    weak->setHitPoints(10);
    for (int i = 0; i < 30 * 120 && piecesOf(ME, windBalloonType).empty(); ++i)
        play(1.0 / 30);
    EXPECT_EQ(piecesOf(ME, windBalloonType).size(), 1u) << "a balloon for the hunt";
    // Until its delivery ends it is no carrier of the brain's yet; then no more are bought.
    for (int i = 0; i < 30 * 30 && brain.carriers.count == 0; ++i)
        play(1.0 / 30);
    ASSERT_GT(brain.carriers.count, 0);
    const size_t balloons = piecesOf(ME, windBalloonType).size();
    play(60.0);
    EXPECT_EQ(piecesOf(ME, windBalloonType).size(), balloons) << "one among its carriers is enough";
    EXPECT_FALSE(isPriestFree(ENEMY)) << "the enemy priest was fetched";
}

} // namespace
