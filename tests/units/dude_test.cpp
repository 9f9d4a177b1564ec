/// @file Island dwellers on a small island: each task from its first step to its end,
/// the fall off lost ground (also in the middle of a walk), where dwellers stand at
/// squids, who sends them out, the list's capacity, fast runs and the flight from an
/// explosion.
#include "world/island_fixture.h"

#include "core/IntList.h"
#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "display/effects.h"
#include "pieces/Mana.h"
#include "units/Dude.h"
#include "units/pathprocess.h"
#include "world/SquidFinder.h"
#include "world/unit.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{

using namespace islandtest;
using squidtest::tDude;
using squidtest::tResidence;

// SetUp gives this type the genus gBATTERY and 2 x 2 tiles, but ADwellerStandsAtASquidByItsGenus
// redefines it row by row, so its genus and size hold just until the next defineType.
constexpr int tProducer = windBatteryType;
/// Where the residence's dwellers stand: the row above its 3 x 3 footprint.
const BoardCoord RESIDENCE_SPOT{12.5f, 11.0f};
/// Where the producer's dwellers stand: half a tile above its 2 x 2 footprint.
const BoardCoord PRODUCER_SPOT{24.5f, 15.5f};

class DudeTest : public IslandBoardTest
{
protected:
    // The registrations are made once here and outlive later initKernel calls: tests that call
    // initKernel again between rounds still get their walks and tasks without registering anew.
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        initKernel();
        registerPathProcessTypes();
        registerDudeClass();
        defineType(tDude, gGUY, 0, 1, 1);
        giveLetterFrames(tDude); // one frame per group: walking A..H, idle I
        // Two tiles a second is the base of the durations below: the 16 tiles from x = 11 to x =
        // 27 take 8 seconds, and a fast run takes 4.
        getType(tDude)->speed = 2.0f;
        getType(tDude)->turningSpeed = 720.0f;
        defineType(tProducer, gBATTERY, 0, 2, 2);
        residenceList.clear();
        frameGameTime = 100.0;
        // Tiles 10..29 by 10..21.
        const std::string row(20, 'A');
        layRows(10, 10, std::vector<std::string>(12, row));
    }

    // The lists, the mode flag and the clock are globals that outlive the fixture object, so they
    // are put back before the base class tears down the board.
    void TearDown() override
    {
        initKernel();
        residenceList.clear();
        inFortMode = 0;
        frameGameTime = 0.0;
        IslandBoardTest::TearDown();
    }

    // The position passed to popTo is the high corner of the footprint: with 3 x 3 tiles at (14,
    // 14) the building covers tiles 12..14 both ways, and its inner tile is (13, 13). The sid goes
    // into residenceList by hand, so a test that calls this in a loop has to clear the list
    // itself.
    MainSquid* residence(int owner = 1)
    {
        MainSquid* r = make(tResidence);
        r->setOwner(owner);
        r->popTo(14.0f, 14.0f, 0);
        residenceList.add(r->getSid());
        return r;
    }

    MainSquid* producer(float x = 25.0f, float y = 18.0f)
    {
        MainSquid* p = make(tProducer);
        p->setOwner(1);
        p->popTo(x, y, 0);
        addManaProducer(p->getSid());
        return p;
    }

    /// A dweller of player 1 at (x, y) with the task, its first step now.
    int dude(float x, float y, int task)
    {
        const int sid = spawnDude(x, y, 1);
        EXPECT_NE(sid, 0);
        setDudeTask(sid, task, 0.0f);
        return sid;
    }

    /// The game runs for the seconds in short frames (timers come at the first frame
    /// past their time).
    static void runFor(double seconds)
    {
        // Rounding keeps an inexact quotient from losing a frame: 0.01 seconds gives 5 frames and
        // 8.0 gives 4000. The clock moves before the processes run, so the first frame already
        // sees a later time than the caller set.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / FRAME)); ++i)
        {
            frameGameTime += FRAME;
            runProcesses();
        }
    }
    static constexpr double FRAME = 0.002;

    // Either state counts as gone, so a test need not know which of the two a destroyed squid
    // shows. The pointer is not checked, so the sid has to be one the table can look up.
    static bool gone(int sid) { return getSquid(sid)->isFree() || getSquid(sid)->isDead(); }
    static MainSquid& at(int sid) { return *getMainSquid(sid); }
};

// Durations come in pairs that bracket an event: without a residence the dweller is still there at
// 8.0 seconds and gone by 10.5, and a burning one is there at 2.0 and gone by 2.5. Changing a
// task's timing means moving both rows of its pair.
TEST_F(DudeTest, EveryTaskLeadsToItsEnd)
{
    struct Case
    {
        const char* name;
        bool withResidence, withProducer;
        int task;
        double seconds;     ///< how long the game runs
        bool alive;         ///< whether the dweller is there then
        int taskThen;       ///< its task then (when alive)
        BoardCoord standing; ///< where it stands then (when alive and not invalid)
    } cases[] = {
        {"to a residence: it goes in", true, false, GO_TO, 8.0, false, 0, invalidCoord},
        {"no residence: it waits between tries", false, false, GO_TO, 8.0, true, GO_TO, {20.5f, 15.5f}},
        {"no residence: five tries, then it is gone", false, false, GO_TO, 10.5, false, 0, invalidCoord},
        {"home to a producer: it stays there", false, true, GO_HOME, 6.0, true, GO_HOME, {24.0f, 15.0f}},
        {"home without producers: to a residence at once", true, false, GO_HOME, 0.2, true, GO_TO, invalidCoord},
        {"home without producers nor residence: gone", false, false, GO_HOME, 10.8, false, 0, invalidCoord},
        {"scared without producers: to a residence", true, false, SCARED, 0.2, true, GO_TO, invalidCoord},
        {"a fall: out of the residence", true, false, FALL, 0.01, true, FALL, RESIDENCE_SPOT},
        {"a fall: back where it appeared, and in", true, false, FALL, 8.0, false, 0, invalidCoord},
        {"a fall without a residence: gone at once", false, false, FALL, 0.01, false, 0, invalidCoord},
        {"burning: still there after two seconds", false, false, RunBurning, 2.0, true, RunBurning, {20.5f, 15.5f}},
        {"burning: gone after its eleven steps", false, false, RunBurning, 2.5, false, 0, invalidCoord},
        {"no task: the timer ends, the dweller stays", false, false, TEND_MANA_PRODUCERS, 1.0, true,
         TEND_MANA_PRODUCERS, {20.5f, 15.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Processes, producers and residences left by the previous row would change which way a
        // task goes, so all three are emptied before the buildings of this row are made.
        initKernel();
        clearManaProducers();
        residenceList.clear();
        // Buildings are made before the dweller because its task takes its first step at once and
        // looks for them then; the shortest rows run for just five frames.
        MainSquid* r = c.withResidence ? residence() : nullptr;
        MainSquid* p = c.withProducer ? producer() : nullptr;
        const int sid = dude(20.5f, 15.5f, c.task);
        runFor(c.seconds);
        ASSERT_EQ(!gone(sid), c.alive);
        if (c.alive)
        {
            EXPECT_EQ(at(sid).getQ(), c.taskThen);
            // An x equal to invalidCoord's marks a row that checks no position. A walk ends on
            // whole coordinates, so the producer row expects (24, 15); the exact PRODUCER_SPOT is
            // about 0.71 away and would miss the 0.6 limit.
            if (c.standing.x != invalidCoord.x)
                EXPECT_LT(at(sid).getPos().distanceTo(c.standing), 0.6f);
            // A survivor is destroyed by hand so that the count below must be 0 in both kinds of
            // row, which also checks that destruction takes a dweller off the list.
            at(sid).destroySquid(0);
        }
        EXPECT_EQ(liveDudeCount(), 0) << "a dweller that goes leaves the list";
        for (MainSquid* m : {r, p})
            if (m)
                m->destroySquid(0);
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(DudeTest, ADwellerOnLostGroundFallsForFiveSecondsAndIsGone)
{
    for (bool walking : {false, true})
    {
        SCOPED_TRACE(walking ? "in the middle of a walk" : "standing");
        initKernel();
        residenceList.clear();
        MainSquid* r = residence();
        // TEND_MANA_PRODUCERS leaves the dweller where it is, without a path process, while GO_TO
        // starts a walk to the residence; the assertion after the short run makes sure both
        // starting states were really reached.
        const int sid = dude(20.5f, 15.5f, walking ? GO_TO : TEND_MANA_PRODUCERS);
        runFor(0.1);
        ASSERT_EQ(getPathProcess(sid) != nullptr, walking);
        // The ground under it (and round it, for the walk) is gone.
        const int tx = static_cast<int>(std::ceil(at(sid).x)), ty = static_cast<int>(std::ceil(at(sid).y));
        uint8_t saved[5][5] = {};
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
            {
                // The whole value is saved before the bits are cleared. The loop at the end of the
                // round can therefore restore the tiles with orBits, and the second round again
                // starts on solid ground.
                saved[i + 2][j + 2] = Spot::get(tx + i, ty + j);
                Spot::clearBits(tx + i, ty + j, 0x06);
            }
        // A standing dweller needs a new task step to notice the missing ground, whereas the
        // walking one must notice it without help.
        if (!walking)
            setDudeTask(sid, GO_TO, 0.0f); // a walking one finds out from its walk
        runFor(0.1);
        EXPECT_EQ(at(sid).getQ(), BLEED);
        EXPECT_EQ(getPathProcess(sid), nullptr) << "its walk ends";
        const float y0 = at(sid).y;
        // A new task must not interrupt the fall, otherwise a dweller could be sent walking again
        // over ground that is no longer there.
        setDudeTask(sid, GO_TO, 0.0f);
        EXPECT_EQ(at(sid).getQ(), BLEED) << "it keeps bleeding";
        runFor(1.0);
        EXPECT_GT(at(sid).y, y0 + 0.5f);
        EXPECT_EQ(at(sid).depth, 20);
        EXPECT_EQ(at(sid).isSaved(), 0);
        // The fall starts within the 0.1 seconds after the ground goes. With the 1.0 second above,
        // this reaches 4.8 seconds, when the dweller still exists; the next 0.8 take it to 5.6,
        // past the five-second end.
        runFor(3.7);
        EXPECT_FALSE(gone(sid));
        runFor(0.8);
        EXPECT_TRUE(gone(sid));
        r->destroySquid(0);
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
                Spot::orBits(tx + i, ty + j, saved[i + 2][j + 2]);
    }
}

TEST_F(DudeTest, ADwellerInsideAStructureBurnsAndIsGone)
{
    MainSquid* r = residence();
    // The test depends on this tile being marked by the residence's pop. A position is turned into
    // a tile by rounding up, so (12.5, 12.5) lies on tile (13, 13).
    ASSERT_TRUE(Spot::get(13, 13) & spotSTRUCTURE_INNER);
    const int sid = dude(12.5f, 12.5f, GO_TO); // on the inner tile (13, 13)
    runFor(0.05);
    EXPECT_EQ(at(sid).getQ(), RunBurning);
    runFor(6.0);
    EXPECT_TRUE(gone(sid));
    r->destroySquid(0);
}

TEST_F(DudeTest, ADwellerStandsAtASquidByItsGenus)
{
    struct Case
    {
        uint32_t genus;
        float y; ///< the squid stands at (30, 40) with a 4 x 2 footprint
    } cases[] = {
        {gGEYSER, 39.0f},    {gEMPLACEMENT, 39.0f}, {gRESIDENCE, 38.0f}, {gDAIS, 38.0f},
        {gFACTORY, 38.0f},   {gVORTEX, 38.0f},      {gWALKER, 37.5f},    {0, 37.5f},
    };
    for (const Case& c : cases)
    {
        defineType(tProducer, c.genus, 0, 4, 2);
        MainSquid* m = make(tProducer);
        m->popTo(30.0f, 40.0f, pfDONT_TRANSMIT);
        EXPECT_EQ(dudeSpot(m->getSid()), BoardCoord(28.5f, c.y)) << std::hex << c.genus;
        m->destroySquid(pfDONT_TRANSMIT);
        EXPECT_EQ(dudeSpot(m->getSid()), invalidCoord) << "a squid that is gone";
    }
    // A sid whose squid has been destroyed gives invalidCoord silently, while sid 0 gives the same
    // answer and also a report; the two checks keep these cases apart.
    EXPECT_EQ(reports(), 0);
    EXPECT_EQ(dudeSpot(0), invalidCoord);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(walkToSquid(spawnDude(20.5f, 15.5f, 1), 0, 0), 0) << "no walk to no squid";
}

TEST_F(DudeTest, ResidencesSendDwellersOnlyInFortModeAndNoMoreThanThereAreProducers)
{
    MainSquid* r = residence();
    spawnDudeGoingHome(r->getSid());
    EXPECT_EQ(liveDudeCount(), 0) << "no producers";
    producer();
    producer(28.0f, 21.0f);
    spawnDudeGoingHome(r->getSid());
    EXPECT_EQ(liveDudeCount(), 0) << "outside fort mode";
    inFortMode = 1;
    // Three requests against two producers leave two dwellers, so the third is refused by the cap.
    // No frame runs before the checks, which is why both still stand exactly on the residence's
    // spot.
    for (int i = 0; i < 3; ++i)
        spawnDudeGoingHome(r->getSid());
    ASSERT_EQ(liveDudeCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(at(dudeAt(i)).getPos(), RESIDENCE_SPOT);
        EXPECT_EQ(at(dudeAt(i)).getQ(), GO_HOME);
        EXPECT_EQ(at(dudeAt(i)).getOwner(), 1);
    }
    // A hit piece sends out dwellers in any mode.
    inFortMode = 0;
    // This call is bound neither by fort mode nor by the producer count: it adds a third dweller
    // although there are two producers.
    spawnDudeGoingTo(r->getSid(), 0);
    EXPECT_EQ(liveDudeCount(), 3);
}

TEST_F(DudeTest, TheListHoldsThirtyAndKeepsItsOrderWhenOneGoes)
{
    int sids[DUDE_LIST_CAPACITY] = {};
    // Twenty dwellers fill the first row and ten the next, so the last one, i = 29, stands at
    // (19.5, 11.5), still on the laid tiles.
    for (int i = 0; i < DUDE_LIST_CAPACITY; ++i)
        sids[i] = spawnDude(10.5f + static_cast<float>(i % 20), 10.5f + static_cast<float>(i / 20), 1);
    EXPECT_EQ(liveDudeCount(), DUDE_LIST_CAPACITY);
    EXPECT_EQ(spawnDude(20.5f, 20.5f, 1), 0) << "no dweller appears while the list is full";
    at(sids[3]).destroySquid(0);
    ASSERT_EQ(liveDudeCount(), DUDE_LIST_CAPACITY - 1);
    // Index 3 was removed, so entries before it keep their place and later ones move down by one:
    // dudeAt(3) must now be sids[4].
    for (int i = 0; i < DUDE_LIST_CAPACITY - 1; ++i)
        EXPECT_EQ(dudeAt(i), sids[i < 3 ? i : i + 1]);
    EXPECT_EQ(at(sids[0]).getFrame(), 8) << "it shows its idle picture";
    EXPECT_TRUE(at(sids[0]).isClientSid());
}

TEST_F(DudeTest, AFastRunTakesHalfTheTimeAndLeavesTheTypesSpeed)
{
    double took[2] = {};
    for (int fast : {0, 1})
    {
        const int sid = spawnDude(11.0f, 15.0f, 1);
        ASSERT_EQ(walkTo(sid, 27.0f, 15.0f, fast), 1);
        EXPECT_EQ(at(sid).getFrame(), 0) << "the idle picture gives way to walking";
        // No frame runs in this test, so the arrival time less the current clock is the whole
        // length of the walk.
        took[fast] = pathArrivalTime(sid) - frameGameTime;
        // On the second round this asks for a normal walk while a fast one to the same place is
        // under way. It must return 1 and leave the arrival time untouched, hence the exact
        // comparison.
        EXPECT_EQ(walkTo(sid, 27.0f, 15.0f, 0), 1) << "already going there";
        EXPECT_EQ(pathArrivalTime(sid) - frameGameTime, took[fast]) << "the walk goes on as it was";
        EXPECT_EQ(getType(tDude)->speed, 2.0f);
        at(sid).destroySquid(0);
    }
    EXPECT_NEAR(took[0], 8.0, 0.01);
    EXPECT_NEAR(took[1], 4.0, 0.01);
}

TEST_F(DudeTest, AnExplosionSetsNearDwellersRunningToTheirResidence)
{
    MainSquid* r = residence();
    const int near = dude(20.5f, 15.5f, GO_HOME), far = dude(27.5f, 15.5f, TEND_MANA_PRODUCERS);
    const int stranger = spawnDude(21.5f, 15.5f, 2);
    // From the blast at (18, 15) the near dweller is about 2.5 tiles away, the stranger 3.5 and
    // the far one 9.5. The stranger belongs to player 2, so fright does not depend on the owner.
    scareDudesNear(18.0f, 15.0f);
    for (int sid : {near, stranger})
    {
        EXPECT_EQ(at(sid).getQ(), SCARED);
        EXPECT_NE(findChildOfType(sid, burningSystemProcessType, 0, false), 0);
    }
    EXPECT_EQ(at(far).getQ(), TEND_MANA_PRODUCERS);
    const PathProcess* run = getPathProcess(near);
    ASSERT_NE(run, nullptr) << "to its residence";
    EXPECT_EQ(run->path.vertices[run->path.nVert - 1][0], 12.0f);
    EXPECT_EQ(run->path.vertices[run->path.nVert - 1][1], 11.0f);
    // At the normal two tiles a second twelve tiles would take 6 seconds, so a limit of 3.5 can be
    // met just by the fast run.
    EXPECT_LT(pathArrivalTime(near) - frameGameTime, 3.5) << "twelve tiles at double speed";
    EXPECT_EQ(getPathProcess(stranger), nullptr) << "player 2 has no residence";
    runFor(3.0);
    EXPECT_TRUE(gone(near)) << "it went in";
    ASSERT_FALSE(gone(stranger));
    EXPECT_EQ(at(stranger).getQ(), GO_TO) << "with no producer to run to";
    EXPECT_FALSE(gone(far));
    r->destroySquid(0);
}

} // namespace
