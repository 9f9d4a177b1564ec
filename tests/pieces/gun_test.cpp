/// @file Guns over the generated data set: the sun cannon's turning table and the wind
/// archer's headings, the target filter and the reach of each group, the game server's
/// choice of targets, a gun firing until its target goes, missiles that miss, hit at
/// once and outlive their gun, and the records of the animations refused.
#include "ui/dataset_harness.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/debugFlags.h"
#include "core/state.h"
#include "display/effects.h"
#include "net/MuxletStream.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/GunProcess.h"
#include "pieces/gunAnims.h"
#include "pieces/gunSquids.h"
#include "pieces/missile.h"
#include "pieces/lay.h"
#include "world/SquidFinder.h"
#include "world/CanonDecoder.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/islandTile.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/unit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace uitest;

namespace
{

// Lays guns and targets on a board, steps the clock and the kernel's processes together, and
// checks which target a gun takes, how it turns and what its missile does. Tests of bare turning
// and heading functions need no board and do without the fixture. The others go through lay or
// layAt, then run, and read the gun's process by the sid of its gun. Directions count clockwise in
// eighths from north, so 2 is east, and the frame of a gun tells which way it faces. Several tests
// call setTarget themselves to skip the search.
class GunTest : public DataSetHarness
{
protected:
    // The classes and factories are registered before any piece is made. The board starts as the
    // game server's in battle mode with no friendly fire, which is the state the tests expect
    // unless they change it.
    void SetUp() override
    {
        DataSetHarness::SetUp();
        registerWorldSquidClasses();
        registerGunClasses();
        registerEffectFactories();
        initKernel();
        initPlayers();
        server = boss = 1;
        inFortMode = 0;
        inBattleMode = 1;
        shootMyFriends = 0;
        advance(100.0);
    }
    // Any report raised during a test fails it, with the trace as the message. The switches are
    // then put back before the harness itself is taken down, since they are globals that outlast
    // the test.
    void TearDown() override
    {
        EXPECT_EQ(reports(), 0) << traced();
        initKernel();
        initPlayers();
        server = boss = 0;
        inBattleMode = 0;
        shootMyFriends = 0;
        DataSetHarness::TearDown();
    }

    /// A piece laid as the game server lays one: a gun by the lay road, finished, with
    /// its island cells; any other piece with a server sid and its creation pop.
    static MainSquid* lay(int typeNum, float x, float y, int owner, int frame = -1)
    {
        const RiftType* t = getType(typeNum);
        // Guns take the full laying road because the rotation, not a frame set by hand, decides
        // which way they face.
        if (t->group == grARCHER || t->group == grCANNON)
        {
            // The rotation of the canon whose gun cell has the frame asked for.
            int rotation = 0;
            // Tries the four quarter rotations 0, 2, 4 and 6 and walks the cells of each for the
            // gun with the wanted frame. With a negative frame the loop ends at once and rotation
            // stays 0. If no rotation fits it also stays 0, and the frame check further down
            // reports it.
            for (int r = 0; r < 8 && frame >= 0; r += 2)
                for (CanonDecoder cell = pieceDecoder(typeNum, 0, r, x, y); cell.isValid(); cell.next())
                    if (cell.getType() == typeNum && cell.getFrame() == frame)
                        rotation = r;
            EXPECT_EQ(layPiece(typeNum, x, y, owner, 0, rotation, LAY_FINISHED, 0.0, 0), 1);
            // The laying call returns no squid, so the gun is looked up by its place and type. Sid
            // 0 means that nothing was found there.
            const int sid = findSquid(BoardCoord(x, y), typeNum);
            EXPECT_NE(sid, 0) << "laid " << t->name;
            MainSquid* gun = getMainSquid(sid);
            // Confirms that the rotation found above really gave the frame the caller asked for.
            if (frame >= 0)
                EXPECT_EQ(gun->getFrame(), frame);
            return gun;
        }
        MainSquid* m = createSquid(typeNum, allocSERVER)->asMainSquid();
        m->setOwner(owner);
        m->setHitPoints(getType(typeNum)->getMaxHitPoints());
        m->frame = static_cast<uint8_t>(frame >= 0 ? frame : getType(typeNum)->defaultFrame);
        // The pop comes last, so the piece enters the board with its owner, hit points and frame
        // already set.
        m->popTo(x, y, pfCREATE);
        return m;
    }
    /// A piece placed so that its foot origin lies at a compass angle and distance from p.
    static MainSquid* layAt(int typeNum, const BoardCoord& p, float degrees, float distance, int owner)
    {
        // The angle runs clockwise from north and y grows southwards, hence sine for x and minus
        // cosine for y. At 90 degrees and distance 5 the foot origin lies at p.x + 5, p.y. Half of
        // the footprint is added because the position lies that far beyond the foot origin.
        const RiftType* t = getType(typeNum);
        const float a = degrees * 3.14159265f / 180.0f;
        return lay(typeNum, p.x + distance * std::sin(a) + t->footX / 2.0f, p.y - distance * std::cos(a) + t->footY / 2.0f,
                   owner);
    }
    /// An empty board: the table and the indexes over it, together.
    static void clearBoard()
    {
        // All of these are reset together. An index left as it was would go on naming squids of
        // the former case, whose sids the new table hands out again.
        initKernel();
        initSquids(0);
        SquidHash::init();
        Spot::init();
        initSidGrid();
    }
    /// Frames of the main loop, each seconds long.
    static void run(double seconds, double step = 1.0 / 30)
    {
        // Whole frames are run, so the time is rounded up: run(0.05) makes two frames of 1/30
        // second, and run(1.0 / 30) makes exactly one.
        for (double t = 0; t < seconds; t += step)
        {
            // The clock moves first, so the processes see the new time in the same frame.
            advance(step);
            runProcesses();
        }
    }
    static bool live(int sid)
    {
        // Takes a sid and not a pointer, so it can be asked after the piece is gone. A slot that
        // is in use but marked dead counts as gone too.
        const Squid& s = *getSquid(sid);
        return !s.isFree() && !s.isDead();
    }
};

// --- the sun cannon's turn --------------------------------------------------------------

TEST(SunCannonTurn, EveryFrameReachesEveryQuarterWithinItsSteps)
{
    // Covers the four quarters from each frame below the recoil frames.
    for (int quarter = 0; quarter < 4; ++quarter)
        for (int start = 0; start < SUN_CANNON_RECOIL; ++start)
        {
            SCOPED_TRACE("quarter " + std::to_string(quarter) + " from frame " + std::to_string(start));
            int frame = start, steps = 0;
            // The returned value carries the next frame and a done bit. When the bit is set the
            // loop ends before frame is changed, so frame holds the one the turn ended on. The
            // bound on steps stops a turn that would go round for ever, and the check below then
            // fails.
            for (int step; !((step = sunCannonTurnStep(frame, quarter)) & STEP_DONE) && steps <= SUN_CANNON_FRAMES; ++steps)
                frame = step & STEP_FRAME;
            EXPECT_LE(steps, 13) << "the turn goes round in circles";
            // Quarters become directions by doubling: quarter 1 is direction 2, east.
            EXPECT_TRUE(facesDirection(quarter * 2, frame)) << "ended on frame " << frame;
            EXPECT_LT(frame, 4) << "a turn ends on a resting frame";
        }
    // The resting frames face south, north, west and east; so do their recoil frames.
    const int facing[4] = {4, 0, 6, 2};
    for (int f = 0; f < 4; ++f)
    {
        EXPECT_TRUE(facesDirection(facing[f], f));
        EXPECT_TRUE(facesDirection(facing[f], f + SUN_CANNON_RECOIL));
        // The neighbouring quarter clockwise must be refused. Frame 2 faces west, 6, and (6 + 2) %
        // 8 gives 0, north.
        EXPECT_FALSE(facesDirection((facing[f] + 2) % 8, f + SUN_CANNON_RECOIL));
    }
}

TEST(SunCannonTurn, FromSouthToNorthTheBarrelRisesOverTheTop)
{
    std::vector<int> path;
    // The steps are taken unmasked, so the comparison also shows that no other bit is set while
    // the turn goes on. From frame 0, south, it takes nine steps to frame 1, north.
    for (int frame = 0, step; !((step = sunCannonTurnStep(frame, 0)) & STEP_DONE); frame = step)
        path.push_back(step);
    EXPECT_EQ(path, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 1}));
}

TEST(WindArcherHeadings, TheNearestEntryAndTheFacingQuarter)
{
    struct Case
    {
        // The pairs sit on both sides of the points where the nearest entry changes. The last ones
        // test the wrap: entry 19 is at 345 degrees and entry 0 stands for 360 as well, so the
        // change falls at 352.5, between the cases 352 and 353.
        float degrees;
        int index;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {28, 1}, {28.5f, 2}, {118, 7}, {330, 18}, {345, 19}, {352, 19}, {353, 0}, {359.5f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(nearestWindArcherHeading(c.degrees), c.index) << c.degrees << " degrees";
    // A frame's quarter comes from its heading: 314 faces west, 328 and 345 north.
    struct Quarter
    {
        // Each heading owns five frames, so frame 19 * 5 + 4 = 99 still belongs to heading 19.
        // Headings 17 and 18 mark the change from west, 3, to north, 0.
        int frame, quarter;
    } quarters[] = {{0, 0}, {4 * 5, 1}, {5 * 5, 1}, {10 * 5, 2}, {14 * 5, 3}, {17 * 5, 3}, {18 * 5, 0}, {19 * 5 + 4, 0}};
    for (const Quarter& q : quarters)
        EXPECT_EQ(windArcherQuarter(q.frame), q.quarter) << "frame " << q.frame;
}

TEST(SpinningMissile, FramesCycleWithinTheirOrientation)
{
    EXPECT_EQ(nextSpinFrame(0, 8, 1), 1);
    EXPECT_EQ(nextSpinFrame(7, 8, 1), 0);
    EXPECT_EQ(nextSpinFrame(11, 16, 2), 12);
    // Sixteen frames in two orientations make two rings of eight. Frame 15 ends the second ring
    // and goes back to 8, not to 0, which would be the other orientation.
    EXPECT_EQ(nextSpinFrame(15, 16, 2), 8);
}

// --- targets ------------------------------------------------------------------------------

TEST_F(GunTest, TheTargetFilterAndTheReachOfEachGun)
{
    // Only the mask of player 1, who owns the gun, is set. That is enough to spare the battery of
    // player 3.
    setAlliances(1, 1u << 3);
    struct Case
    {
        const char* what;
        int gunType;
        // For the wind archer, frame 25 is heading 25 / 5 = 5, which faces east, and frame 0 is
        // north.
        int gunFrame; ///< -1: the default
        int targetType;
        float degrees, distance;
        int owner;
        // Applied to the target once it is on the board and before the question is asked. A lambda
        // that captures nothing converts to this plain function pointer.
        void (*change)(MainSquid&);
        bool valid;
    };
    auto none = [](MainSquid&) {};
    const Case cases[] = {
        {"an enemy battery in reach", sunArcherType, -1, windBatteryType, 90, 5, 2, none, true},
        {"beyond the range", sunArcherType, -1, windBatteryType, 90, 9, 2, none, false},
        {"an ally's battery", sunArcherType, -1, windBatteryType, 90, 5, 3, none, false},
        {"one's own battery", sunArcherType, -1, windBatteryType, 90, 5, 1, none, false},
        {"a ghost on the pointer", sunArcherType, -1, windBatteryType, 90, 5, 2, [](MainSquid& m) { m.stateFlags |= sfABSTRACT; }, false},
        {"an invisible battery", sunArcherType, -1, windBatteryType, 90, 5, 2, [](MainSquid& m) { m.stateFlags |= sfINVISIBLE; }, false},
        {"a priest with 2 hit points", sunArcherType, -1, priestType, 90, 4, 2, [](MainSquid& m) { m.setHitPoints(2); }, true},
        {"a priest with 1 hit point", sunArcherType, -1, priestType, 90, 4, 2, [](MainSquid& m) { m.setHitPoints(1); }, false},
        {"the wind archer facing east at 110 degrees", windArcherType, 25, windBatteryType, 110, 5, 2, none, true},
        {"the wind archer facing east at 125 degrees", windArcherType, 25, windBatteryType, 125, 5, 2, none, false},
        {"the wind archer facing north at 350 degrees", windArcherType, 0, windBatteryType, 350, 5, 2, none, true},
        {"the wind archer facing north at 90 degrees", windArcherType, 0, windBatteryType, 90, 5, 2, none, false},
        {"a sun cannon fires along any side", sunCannonType, -1, windBatteryType, 90, 9, 2, none, true},
        {"a sun cannon out of its line", sunCannonType, -1, windBatteryType, 45, 9, 2, none, false},
        {"a rain cannon facing north, target east", rainCannonType, 0, windBatteryType, 90, 6, 2, none, false},
        {"a rain cannon facing north, target north", rainCannonType, 0, windBatteryType, 0, 6, 2, none, true},
        {"a thunder cannon beyond its range", thunderCannonType, 0, windBatteryType, 0, 18, 2, none, false},
        {"a thunder cannon at the end of its range", thunderCannonType, 0, windBatteryType, 0, 15, 2, none, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Gun and target stand alone in each case, so no earlier piece can be in the way.
        clearBoard();
        MainSquid* gun = lay(c.gunType, 60.0f, 60.0f, 1, c.gunFrame);
        // The distance is taken from the gun's foot origin, not from its position, so the numbers
        // in the table are the ones to compare with its range.
        MainSquid* target = layAt(c.targetType, gun->getFootOrigin(), c.degrees, c.distance, c.owner);
        c.change(*target);
        EXPECT_EQ(isValidTarget(ShotQuery::of(gun->getSid()), target->getSid()), c.valid);
    }

    // With shootMyFriends one's own pieces are targets too.
    clearBoard();
    MainSquid* gun = lay(sunArcherType, 60.0f, 60.0f, 1);
    MainSquid* own = layAt(windBatteryType, gun->getFootOrigin(), 90, 5, 1);
    // A switch shared by all guns. TearDown clears it.
    shootMyFriends = 1;
    EXPECT_TRUE(isValidTarget(ShotQuery::of(gun->getSid()), own->getSid()));
}

TEST_F(GunTest, TheServerChoosesTheNearestTargetAndTheFirstOfEqualOnes)
{
    MainSquid* archer = lay(sunArcherType, 60.0f, 60.0f, 1);
    const BoardCoord o = archer->getFootOrigin();
    MainSquid* first = layAt(windBatteryType, o, 90, 5, 2);
    // Both batteries are at distance 5, one east and one west. Which of them is met first is left
    // to the search, so either is accepted and only the repeat is held to the same answer.
    MainSquid* twin = layAt(windBatteryType, o, 270, 5, 2);
    const int chosen = findTarget(archer->x, archer->y, sunArcherType, 0, 1);
    EXPECT_TRUE(chosen == first->getSid() || chosen == twin->getSid());
    // The same search again keeps the same one: a tie never replaces the first found.
    EXPECT_EQ(findTarget(archer->x, archer->y, sunArcherType, 0, 1), chosen);
    // A flyer a little farther away outranks a building.
    MainSquid* flyer = layAt(windFlyerType, o, 180, 6, 2);
    // The flyer is at distance 6 and the batteries at 5, so here the kind of target outweighs the
    // distance.
    EXPECT_EQ(findTarget(archer->x, archer->y, sunArcherType, 0, 1), flyer->getSid());

    // The thunder archer aims only at flyers and balloons.
    MainSquid* coil = lay(thunderArcherType, 90.0f, 60.0f, 1);
    layAt(windBatteryType, coil->getFootOrigin(), 0, 3, 2);
    // The battery is only 3 tiles away and still not taken. The result 0 means no target.
    EXPECT_EQ(findTarget(coil->x, coil->y, thunderArcherType, 0, 1), 0);
    MainSquid* balloon = layAt(rainBalloonType, coil->getFootOrigin(), 180, 6, 2);
    EXPECT_EQ(findTarget(coil->x, coil->y, thunderArcherType, 0, 1), balloon->getSid());
}

TEST_F(GunTest, AGunFiresUntilItsTargetIsDestroyedAndSearchesAgain)
{
    MainSquid* cannon = lay(sunCannonType, 60.0f, 60.0f, 1);
    GunProcess* gun = gunProcessOfGun(cannon->getSid());
    ASSERT_NE(gun, nullptr) << "the creation pop on the game server starts the gun process";
    EXPECT_EQ(gun->group(), grCANNON);
    MainSquid* target = layAt(windBatteryType, cannon->getFootOrigin(), 90, 8, 2);
    const int targetSid = target->getSid();
    // Long enough for the gun's process to search and take the battery by itself. No target is set
    // by hand here.
    run(0.2);
    EXPECT_EQ(gun->target(), targetSid);

    // It turns east, fires, and the battery loses hit points with each shot.
    std::vector<int> hitPoints{target->getHitPoints()};
    // Starts with the full hit points and gains an entry whenever a sample differs from the last.
    // Two entries or more mean that the battery was seen damaged but alive, so it did not fall to
    // a single shot.
    for (int i = 0; i < 60 && live(targetSid); ++i)
    {
        // Sampled every half second, for 30 seconds at most. The target is asked to be live again
        // afterwards, since it may have gone during these frames.
        run(0.5);
        if (live(targetSid) && target->getHitPoints() != hitPoints.back())
            hitPoints.push_back(target->getHitPoints());
    }
    EXPECT_GE(hitPoints.size(), 2u);
    EXPECT_FALSE(live(targetSid)) << "the game server destroys the dead";
    EXPECT_TRUE(facesDirection(2, cannon->getFrame())) << "frame " << int(cannon->getFrame());
    // Gives the gun time to notice that its target has gone before its state is read.
    run(0.5);
    EXPECT_EQ(gun->target(), 0);
    EXPECT_EQ(gun->state(), GunProcess::SEARCHING);
}

TEST_F(GunTest, AnAllyIsDroppedOnTheNextTickAndTheFortDoesNotShoot)
{
    MainSquid* archer = lay(sunArcherType, 60.0f, 60.0f, 1);
    GunProcess* gun = gunProcessOfGun(archer->getSid());
    ASSERT_NE(gun, nullptr);
    MainSquid* target = layAt(windBatteryType, archer->getFootOrigin(), 90, 5, 2);
    run(0.1);
    ASSERT_EQ(gun->target(), target->getSid());
    // Player 1 now counts the owner of its target as an ally.
    setAlliances(1, 1u << 2);
    // One frame only, made by hand, so the target must be dropped on the very next run of the
    // process and not after some later search.
    advance(1.0 / 30);
    runProcesses();
    EXPECT_EQ(gun->target(), 0);

    // In fort mode a gun does not search unless shootMyFriends is set.
    setAlliances(1, 0);
    // The alliance is withdrawn first, so the battery would be a valid target again and fort mode
    // alone keeps the gun idle.
    inFortMode = 1;
    run(1.0);
    EXPECT_EQ(gun->target(), 0);
    shootMyFriends = 1;
    run(1.0);
    EXPECT_EQ(gun->target(), target->getSid());
    // Put back here because TearDown does not reset this switch itself.
    inFortMode = 0;
}

TEST_F(GunTest, AGunPoppedAsAGhostGetsNoProcess)
{
    MainSquid* m = createSquid(sunCannonType, allocSERVER)->asMainSquid();
    // The flag is set before the pop because it is the creation pop that starts a gun's process.
    m->stateFlags |= sfABSTRACT;
    m->popTo(60.0f, 60.0f, pfCREATE | pfSTATUS_ABSTRACT);
    EXPECT_EQ(gunProcessOfGun(m->getSid()), nullptr);
}

TEST_F(GunTest, AWindArcherTurnsTheShorterWayRound)
{
    // Facing heading 18 (328 degrees), a target at 10 degrees: up through 19 to 0.
    MainSquid* archer = lay(windArcherType, 60.0f, 60.0f, 1);
    // The gun is taken off the board while its frame changes and then put back without the
    // creation flag, so it comes back as the same gun with heading 90 / 5 = 18.
    archer->depop(0);
    archer->frame = 18 * 5;
    archer->popTo(archer->x, archer->y, 0);
    GunProcess* gun = gunProcessOfGun(archer->getSid());
    ASSERT_NE(gun, nullptr);
    MainSquid* target = layAt(windBatteryType, archer->getFootOrigin(), 10, 5, 2);
    gun->setTarget(target->getSid());
    std::vector<int> headings;
    // Relies on the order of the states: everything up to TURNING means that the gun has not yet
    // begun to fire. Forty rounds bound the wait.
    for (int i = 0; i < 40 && gun->state() <= GunProcess::TURNING; ++i)
    {
        run(0.05);
        const int h = archer->getFrame() / 5;
        // Notes a heading only when it changes, so the list holds the path and not the time spent
        // on each step.
        if (headings.empty() || headings.back() != h)
            headings.push_back(h);
    }
    // The first sample may still show heading 18 or already the next, so a leading 18 is dropped.
    // The path must then be 19, 0; the longer way round would go down through 17.
    EXPECT_EQ(headings.front() == 18 ? std::vector<int>(headings.begin() + 1, headings.end()) : headings,
              (std::vector<int>{19, 0}));
}

// --- missiles -----------------------------------------------------------------------------

TEST_F(GunTest, ACannonBallFliesAlongTheCannonsFacingOutToItsRange)
{
    // A rain cannon facing east aims at a target to the north: the ball goes east.
    const int east = getType(rainCannonType)->firstFrameOf['M' - 'A'];
    MainSquid* cannon = lay(rainCannonType, 60.0f, 60.0f, 1, east);
    ASSERT_EQ(cannon->getDirection(), 2);
    const BoardCoord start = cannon->getPos();
    // The target is 5 tiles north of a cannon that faces east. The end is the full range along x
    // with y unchanged, so the target gives no distance here.
    const BoardCoord end = cannonBallEnd(start, BoardCoord(start.x, start.y - 5), cannon->getSid());
    EXPECT_FLOAT_EQ(end.x, start.x + getType(rainCannonType)->range);
    EXPECT_FLOAT_EQ(end.y, start.y);
    // Along its facing the ball ends level with the cannon, at the target's distance.
    const BoardCoord ahead = cannonBallEnd(start, BoardCoord(start.x + 6, start.y + 1), cannon->getSid());
    EXPECT_FLOAT_EQ(ahead.x, start.x + 6);
    EXPECT_FLOAT_EQ(ahead.y, start.y);
}

TEST_F(GunTest, AMissileAtItsAimHitsAtOnceAndOneWithoutItsGunStillHurts)
{
    MainSquid* archer = lay(sunArcherType, 60.0f, 60.0f, 1);
    MainSquid* target = layAt(windBatteryType, archer->getFootOrigin(), 90, 4, 2);
    const int before = target->getHitPoints();
    // A bounce that starts where it aims (the target's position less half of its
    // footprint with its height): a flight of no length.
    const BoardCoord aim(target->x - 1.5f, target->y - 2.0f);
    // The last two arguments are the point where the flight begins, used together with the 1
    // before them. Here it equals the aim, so a length of zero must count as arrival. The test
    // keeps no pointer, since the process is run by the kernel from here on.
    new MissileProcess(archer->getSid(), target->getSid(), 35.0f, sunDiscType, 0, target->x, target->y, invalidCoord.x,
                       invalidCoord.y, 1, aim.x, aim.y);
    run(0.1);

    EXPECT_LT(target->getHitPoints(), before) << "the missile hit at once";

    // The gun goes while its missile flies: the hit deals 0.6 of the rain cannon's rate.
    MainSquid* cannon = lay(rainCannonType, 80.0f, 60.0f, 1, getType(rainCannonType)->firstFrameOf['M' - 'A']);
    MainSquid* far = layAt(windBatteryType, cannon->getFootOrigin(), 90, 8, 2);
    const int farBefore = far->getHitPoints();
    // Without a start point of its own: both coordinates are invalid and the flag before them is
    // 0.
    new MissileProcess(cannon->getSid(), far->getSid(), 20.0f, blankMissileType, 0, far->x, far->y, invalidCoord.x,
                       invalidCoord.y, 0, invalidCoord.x, invalidCoord.y);
    // Destroyed before a single frame has run, so the missile has to deal its damage with no gun
    // left to ask.
    cannon->destroySquid(0);
    run(1.0);
    // The product is cut to a whole number, as the cast shows, and taken off exactly once.
    EXPECT_EQ(far->getHitPoints(), farBefore - static_cast<int>(0.6f * getType(rainCannonType)->hpPerSec));
}

TEST_F(GunTest, AMissileLeavingTheBoardIsRemoved)
{
    MainSquid* archer = lay(sunArcherType, 250.0f, 60.0f, 1);
    // Client squids use the sids below FIRST_SERVER_SID. Counting before the shot shows that any
    // missile found later is the one made here.
    const int missiles = [] {
        int n = 0;
        for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
            n += !getSquid(sid)->isFree() && getSquid(sid)->getType() == blankMissileType;
        return n;
    }();
    EXPECT_EQ(missiles, 0);
    // Starts at x 250 and aims at 254 with target 0, so nothing on the board can stop it and it
    // flies on past the edge.
    new MissileProcess(archer->getSid(), 0, 40.0f, blankMissileType, 0, 254.0f, 60.0f, invalidCoord.x, invalidCoord.y,
                       1, 250.0f, 60.0f);
    run(2.0);
    for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
        EXPECT_FALSE(!getSquid(sid)->isFree() && getSquid(sid)->getType() == blankMissileType) << sid;
}

// --- records of the animations ------------------------------------------------------------

TEST_F(GunTest, AnimationRecordsComeOnlyFromTheGameServerAndOnlyForTheirGuns)
{
    MainSquid* sunCannon = lay(sunCannonType, 60.0f, 60.0f, 1);
    MainSquid* rainCannon = lay(rainCannonType, 80.0f, 60.0f, 1);
    // Cleared only now, because both guns had to be laid as the game server lays them. The records
    // are then received as a client receives them.
    server = boss = 0;
    struct Case
    {
        const char* what;
        int type; ///< 59 or 60
        int sender;
        int attach;
        bool built;
    };
    const Case cases[] = {
        {"a shot of a sun cannon from the game server", 59, GAME_SERVER_ID, sunCannon->getSid(), true},
        {"a turn of a sun cannon from the game server", 60, GAME_SERVER_ID, sunCannon->getSid(), true},
        {"a shot of a sun cannon from a player", 59, 3, sunCannon->getSid(), false},
        {"a shot of a rain cannon", 59, GAME_SERVER_ID, rainCannon->getSid(), false},
        {"a turn of a rain cannon", 60, GAME_SERVER_ID, rainCannon->getSid(), false},
    };
    // Each case has its own sid, starting at 7001. With a shared one, a form built by the first
    // case would make the later refusals look like successes.
    int formSid = 7000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++formSid;
        FireAnimProcessData fire;
        RotateAnimProcessData rotate;
        uint8_t record[64];
        // Writes the record for the form's sid and the gun it is attached to. A length of 0 or
        // less would mean that there is nothing to hand on.
        const int length = c.type == 59 ? fire.write(record, sizeof record, formSid, c.attach, true)
                                        : rotate.write(record, sizeof record, formSid, c.attach, true);
        ASSERT_GT(length, 0);
        if (c.type == 59)
            handleFireAnimRecord(c.sender, nullptr, MxPacket::at(record));
        else
            handleRotateAnimRecord(c.sender, nullptr, MxPacket::at(record));
        // A form that was built occupies the slot of the sid named in the record. After a refusal
        // the slot is still free.
        EXPECT_EQ(!getSquid(formSid)->isFree(), c.built);
    }
}

} // namespace

namespace
{

/// The number of live client squids of a type (missiles, effects).
int countLocal(int typeNum)
{
    // Walks the client part of the table and leaves out squids that are dead but not yet freed, so
    // a missile that has just hit is no longer counted.
    int n = 0;
    for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
        n += !getSquid(sid)->isFree() && !getSquid(sid)->isDead() && getSquid(sid)->getType() == typeNum;
    return n;
}

TEST_F(GunTest, FiringGunsAsAPlayerSeesThem)
{
    // A sun cannon firing east at a battery, a sun archer swinging its arm at another,
    // and a thunder cannon with its charge grown, in the view at scroll 0, 0.
    MainSquid* cannon = lay(sunCannonType, 10.0f, 30.0f, 1);
    layAt(windBatteryType, cannon->getFootOrigin(), 90, 9, 2);
    MainSquid* archer = lay(sunArcherType, 10.0f, 14.0f, 1);
    layAt(windBatteryType, archer->getFootOrigin(), 90, 6, 2);
    // L is the letter of the frames facing north.
    const int north = getType(thunderCannonType)->firstFrameOf['L' - 'A'];
    MainSquid* thunder = lay(thunderCannonType, 32.0f, 36.0f, 1, north);
    thunder->depop(0);
    // Five frames on from the first one facing north, which shows the charge grown. The base frame
    // must still come out as the first one, since that is the cannon drawn underneath.
    thunder->frame = static_cast<uint8_t>(north + 5);
    thunder->popTo(thunder->x, thunder->y, 0);
    EXPECT_EQ(static_cast<ThunderCannonSquid*>(thunder)->getBaseFrame(), north) << "the whole cannon under its charge";

    bool flying = false;
    for (int i = 0; i < 600 && !flying; ++i)
    {
        run(1.0 / 30);
        // Both must hold in the same frame: a ball in the air and the archer's arm off its resting
        // frame. The wait ends after 600 frames, which is 20 seconds.
        flying = countLocal(blankMissileType) > 0 && archer->getFrame() != getType(sunArcherType)->baseFrame;
    }
    ASSERT_TRUE(flying) << "a cannon ball in the air while the thrower swings";
    // A few frames on, half way to the battery.
    for (int i = 0; i < 4 && countLocal(blankMissileType) > 0; ++i)
        run(1.0 / 30);
    ASSERT_GT(countLocal(blankMissileType), 0);
    EXPECT_GT(countLocal(fieryTailSystemProcessType), 0) << "the ball trails fire";
    EXPECT_TRUE(facesDirection(2, cannon->getFrame())) << "the cannon faces east, frame " << int(cannon->getFrame());
    fullFrame();
    writeScreen("pieces", "guns");

    // The ball is drawn where it flies: its tile shows more than the background.
    int ballSid = 0;
    for (int sid = 1; sid < FIRST_SERVER_SID && !ballSid; ++sid)
        if (!getSquid(sid)->isFree() && getSquid(sid)->getType() == blankMissileType)
            ballSid = sid;
    const MainSquid* ball = getMainSquid(ballSid);
    // A tile is 16 pixels wide and 11 high. With the view at scroll 0, 0 the screen position
    // follows directly: a ball at (14, 30) would be at pixel (224, 330).
    const int bx = static_cast<int>(ball->x * 16), by = static_cast<int>(ball->y * 11);
    int drawn = 0;
    // Looks at 16 by 16 pixels reaching 12 up and left and 4 down and right of that point, cut off
    // at the screen's edges. A single pixel that is not background is enough.
    for (int y = std::max(0, by - 12); y < std::min(SCREEN_HEIGHT, by + 4); ++y)
        for (int x = std::max(0, bx - 12); x < std::min(SCREEN_WIDTH, bx + 4); ++x)
            drawn += pixel(x, y) != BACKGROUND;
    EXPECT_GT(drawn, 0);
}

} // namespace

namespace
{

TEST_F(GunTest, ABlockerDrawsTheFireOfTheEnemyCannonsFacingIt)
{
    // A blocker of player 1 at (60, 60); cannons 8 tiles west of it, facing east or not,
    // of an enemy or of an ally.
    setAlliances(1, 1u << 3);
    const int east = getType(rainCannonType)->firstFrameOf['M' - 'A'];
    const int north = getType(rainCannonType)->firstFrameOf['L' - 'A'];
    struct Case
    {
        const char* what;
        float x, y;
        int frame, owner;
        // Whether the gun must be in the list. Each case after the first changes one thing that
        // matters: the facing, the owner or the side it stands on.
        bool threatens;
    } cases[] = {
        {"an enemy cannon west of it facing east", 52.0f, 60.0f, east, 2, true},
        {"an enemy cannon west of it facing north", 52.0f, 68.0f, north, 2, false},
        {"an ally's cannon facing east", 52.0f, 52.0f, east, 3, false},
        {"an enemy cannon facing east but east of it", 70.0f, 60.0f, east, 2, false},
    };
    // The sids are kept in the order of the cases, so index 0 is the one cannon that threatens the
    // blocker.
    std::vector<int> guns;
    for (const Case& c : cases)
        guns.push_back(lay(rainCannonType, c.x, c.y, c.owner, c.frame)->getSid());
    int sids[20] = {};
    int count = 0;
    // Asks for player 1 at the blocker's place before any blocker exists. The array takes up to 20
    // sids, and only the first count entries are valid.
    findThreateningGuns(1, 60.0f, 60.0f, sids, 20, &count);
    for (size_t i = 0; i < guns.size(); ++i)
        EXPECT_EQ(std::find(sids, sids + count, guns[i]) != sids + count, cases[i].threatens) << cases[i].what;

    // Laid on the game server, the blocker becomes the target of the first.
    MainSquid* blocker = lay(sunBlockerType, 60.0f, 60.0f, 1);
    drawFireToBlocker(blocker->getSid());
    // No frame has been run in this test, so the target can come only from the call above and not
    // from the gun's own search.
    EXPECT_EQ(gunProcessOfGun(guns[0])->target(), blocker->getSid());
    EXPECT_EQ(gunProcessOfGun(guns[1])->target(), 0);
}

} // namespace

namespace
{

TEST_F(GunTest, TheSunArchersDiscLeavesWhenTheArmFirstReachesTheReleaseAngle)
{
    MainSquid* archer = lay(sunArcherType, 60.0f, 60.0f, 1);
    MainSquid* target = layAt(windBatteryType, archer->getFootOrigin(), 90, 5, 2);
    GunProcess* gun = gunProcessOfGun(archer->getSid());
    ASSERT_NE(gun, nullptr);
    gun->setTarget(target->getSid());
    // Stops on the first frame in the firing state, so the swing is caught near its start with the
    // disc still held.
    for (int i = 0; i < 10 && gun->state() != GunProcess::FIRING; ++i)
        run(1.0 / 30);
    ASSERT_EQ(gun->state(), GunProcess::FIRING);
    ProcessForm* form = getProcessForm(findChildOfType(archer->getSid(), fireAnimProcessType, 0, false));
    ASSERT_NE(form, nullptr);
    // The form's process is handed out as a general one. The cast gives null if some other
    // animation was attached.
    auto* arm = dynamic_cast<SunArcherFireAnim*>(form->getProcess());
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(archer->q & 1, 0) << "the disc is in the hand";

    // A frame of two seconds or more freezes the arm.
    const float before = arm->angle;
    // Calls the arm directly with a step of two seconds. The angle must stay exactly as it was, so
    // a long stall cannot throw the arm past its release.
    arm->advance(2.0);
    EXPECT_EQ(arm->angle, before);

    // The release lies 30 degrees before the bearing of the target, after four full turns. With a
    // bearing of 90 degrees that is 90 - 30 + 1440 = 1500.
    const float release = angleBetween(archer->getPos(), target->getFootOrigin()) - 30.0f + 4 * 360.0f;
    float last = arm->angle;
    bool sprungBeforeRelease = false;
    // Only the arm is moved here, in steps of 1/60 second and for 400 steps at most. Bit 0 of q is
    // set when the disc leaves.
    for (int i = 0; i < 400 && !(archer->q & 1); ++i)
    {
        // Angle and sprung are read before each step. After the loop they describe the moment just
        // before the disc left, so the release angle must lie between last and the arm's present
        // angle.
        last = arm->angle;
        sprungBeforeRelease = arm->sprung;
        arm->advance(1.0 / 60);
    }
    ASSERT_TRUE(archer->q & 1) << "the disc left the hand";
    EXPECT_LT(last, release);
    EXPECT_GE(arm->angle, release);
    EXPECT_TRUE(sprungBeforeRelease) << "the arm slowed after passing the release angle less 180";
    EXPECT_GT(countLocal(sunDiscType), 0) << "the disc flies";
}

} // namespace

namespace
{

TEST_F(GunTest, ARainCannonWhoseTargetTurnsInvalidEndsItsPourWithoutAShot)
{
    const int north = getType(rainCannonType)->firstFrameOf['L' - 'A'];
    MainSquid* cannon = lay(rainCannonType, 60.0f, 60.0f, 1, north);
    MainSquid* target = layAt(windBatteryType, cannon->getFootOrigin(), 0, 6, 2);
    GunProcess* gun = gunProcessOfGun(cannon->getSid());
    ASSERT_NE(gun, nullptr);
    gun->setTarget(target->getSid());
    for (int i = 0; i < 10 && gun->state() != GunProcess::FIRING; ++i)
        run(1.0 / 30);
    ASSERT_EQ(gun->state(), GunProcess::FIRING);
    // The alliance comes after the firing has begun, so it is the running animation that has to
    // notice it and not the search.
    setAlliances(1, 1u << 2);
    int shards = 0;
    for (int i = 0; i < 30; ++i)
    {
        run(1.0 / 30);
        // Keeps the highest count over the 30 frames, so a shard that flew only briefly would
        // still be noticed.
        shards = std::max(shards, countLocal(rainCannonMissileType));
    }
    EXPECT_EQ(shards, 0);
    EXPECT_EQ(gun->target(), 0);
    // The animation is a child squid of the cannon. The result 0 means that none is left, so the
    // pour ended and was not merely halted.
    EXPECT_EQ(findChildOfType(cannon->getSid(), fireAnimProcessType, 0, false), 0) << "the pour ended";
    EXPECT_EQ(target->getHitPoints(), target->getMaxHitPoints());
}

} // namespace

namespace
{

TEST_F(GunTest, EachGunHurtsATargetInItsReach)
{
    struct Case
    {
        int gunType;
        // Used in place of the frame when it is set: the letter M picks the first frame facing
        // east. The three archers and the sun cannon leave it at 0.
        char facing; ///< the orientation letter of a gun laid facing east, 0: its default
        int frame;   ///< or its frame, -1 for the default
        int targetType;
        float distance;
        int missileType; ///< seen in flight, 0 for none
    } cases[] = {
        {sunArcherType, 0, -1, windBatteryType, 5, sunDiscType},
        {windArcherType, 0, 25, windBatteryType, 5, boltType},
        {thunderArcherType, 0, -1, windFlyerType, 5, 0},
        {sunCannonType, 0, -1, windBatteryType, 8, blankMissileType},
        {rainCannonType, 'M', -1, windBatteryType, 6, rainCannonMissileType},
        {thunderCannonType, 'M', -1, windBatteryType, 8, thunderCannonMissileType},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(getType(c.gunType)->name);
        clearBoard();
        // A letter is turned into its frame and otherwise the case's own frame is passed on, where
        // -1 lets lay keep the default.
        const int frame = c.facing ? getType(c.gunType)->firstFrameOf[c.facing - 'A'] : c.frame;
        MainSquid* gun = lay(c.gunType, 60.0f, 60.0f, 1, frame);
        MainSquid* target = layAt(c.targetType, gun->getFootOrigin(), 90, c.distance, 2);
        const int full = target->getHitPoints();
        // A gun without a missile counts as seen from the start, so the last check holds for the
        // thunder archer without a search.
        bool seen = c.missileType == 0;
        // Ends with the first damage, or after 300 frames, which is 10 seconds.
        for (int i = 0; i < 300 && target->getHitPoints() == full && live(target->getSid()); ++i)
        {
            run(1.0 / 30);
            // Counted after every frame, because a missile may be gone again by the time its
            // damage shows.
            seen = seen || countLocal(c.missileType) > 0;
        }
        // A target destroyed outright counts as hurt. Its hit points are compared only while it is
        // still on the board.
        EXPECT_TRUE(!live(target->getSid()) || target->getHitPoints() < full);
        EXPECT_TRUE(seen) << "its missile flew";
    }
}

} // namespace
