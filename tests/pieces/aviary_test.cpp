/// @file Aviaries and flyers over the generated data set: the bytes of their records,
/// the sun aviary's roof, each aviary's cycle on the fake clock from its first frame to
/// its launch, where aviaries stand still, and flyers finding, sharing, attacking and
/// leaving targets, docking and crashing when their aviary is gone.
#include "ui/dataset_harness.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/debugFlags.h"
#include "core/state.h"
#include "display/effects.h"
#include "display/Renderer.h"
#include "display/playerColors.h"
#include "display/ShapeTable.h"
#include "net/MxPacket.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "pieces/aviary.h"
#include "pieces/gunSquids.h"
#include "units/flyer.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace uitest;

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const uint8_t* p, int n)
{
    return Bytes(p, p + n);
}

// The records are compared byte by byte because both ends of a connection must agree on them.
// Numbers are little-endian: length 25 is 25, 0 and sid 0x1770 is 0x70, 0x17. The byte at offset 8
// holds one flag for each field, and 0xFF marks a complete record.
TEST(AviaryRecords, CompleteRecordsCarryEveryFieldInOrder)
{
    uint8_t out[64];
    SunAviaryProcessData sun;
    sun.setField<SunAviaryProcessData::TIMER>(2.5);
    sun.setField<SunAviaryProcessData::STATE>(8);
    // The length is 9 bytes up to and including the flags, 4 for the aviary, 8 for the timer and 4
    // for the state, 25 in all.
    ASSERT_EQ(sun.write(out, sizeof out, 0x1770, 0x1771, true), 25);
    EXPECT_EQ(bytesOf(out, 25), (Bytes{1, 56, 25, 0, 0x70, 0x17, 0, 0, 0xFF, //
                                       0x71, 0x17, 0, 0,                     // the aviary
                                       0, 0, 0, 0, 0, 0, 0x04, 0x40,         // timer 2.5
                                       8, 0, 0, 0}));                        // state

    // The rain aviary has the same 25 bytes as the sun aviary; the type byte is what tells the two
    // apart.
    RainAviaryProcessData rain;
    EXPECT_EQ(rain.write(out, sizeof out, 0x1770, 0x1771, true), 25);
    EXPECT_EQ(out[1], 115);

    WindAviaryProcessData wind;
    wind.setField<WindAviaryProcessData::SPIN_TIME>(1.0);
    wind.setField<WindAviaryProcessData::LAUNCH_TIME>(-2.0);
    wind.setField<WindAviaryProcessData::GROWING_FLYER>(0x1802);
    // The wind aviary adds its three fields behind the common 25 bytes, 8 + 8 + 4, which gives 45.
    // The comparison below therefore starts at offset 25.
    ASSERT_EQ(wind.write(out, sizeof out, 0x1770, 0x1771, true), 45);
    EXPECT_EQ(bytesOf(out + 25, 20), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F, // spin time 1.0
                                            0, 0, 0, 0, 0, 0, 0, 0xC0,    // launch time -2.0
                                            0x02, 0x18, 0, 0}));          // growing flyer

    FlyerProcessData flyer;
    flyer.setField<FlyerProcessData::AVIARY>(0x1771);
    flyer.setField<FlyerProcessData::TARGET>(0x1803);
    flyer.setField<FlyerProcessData::SPEED>(2.5f);
    flyer.setField<FlyerProcessData::ARRIVAL>(0.5f);
    flyer.setField<FlyerProcessData::LAST_STEP>(4.0);
    flyer.setField<FlyerProcessData::RETURN_TIME>(0.0);
    ASSERT_EQ(flyer.write(out, sizeof out, 0x1772, 0x1801, true), 45);
    EXPECT_EQ(bytesOf(out, 45), (Bytes{1, 57, 45, 0, 0x72, 0x17, 0, 0, 0xFF, //
                                       0x01, 0x18, 0, 0,                     // the flyer
                                       0x71, 0x17, 0x03, 0x18,               // aviary, target
                                       0, 0, 0x20, 0x40, 0, 0, 0, 0x3F,      // 2.5, 0.5
                                       0, 0, 0, 0,                           // reserved
                                       0, 0, 0, 0, 0, 0, 0x10, 0x40,         // last step 4.0
                                       0, 0, 0, 0, 0, 0, 0, 0}));            // no return time

    // Changed fields alone: the target of the flyer, the state of the aviary.
    flyer.setField<FlyerProcessData::TARGET>(0);
    // The complete record written before has cleared the marks of changed fields, so the target
    // alone is left: 9 bytes + 2 = 11, with flag bit 2 set.
    EXPECT_EQ(flyer.write(out, sizeof out, 0x1772, 0, false), 11);
    EXPECT_EQ(out[8], 1 << 2);
    // The length must follow from the flags alone. Bit 3 adds the 8-byte spin time to a wind
    // aviary and the 4-byte speed to a flyer, while a sun aviary has no such field and stays at 9.
    struct Length
    {
        uint8_t flags;
        int sun, wind, flyer;
    } lengths[] = {{0, 9, 9, 9}, {1 << 2, 13, 13, 11}, {1 << 3, 9, 17, 13}, {1 << 5, 9, 13, 13}, {1 << 7, 9, 9, 17}};
    for (const Length& l : lengths)
    {
        EXPECT_EQ(SunAviaryProcessData::recordLength(l.flags), l.sun) << int(l.flags);
        EXPECT_EQ(WindAviaryProcessData::recordLength(l.flags), l.wind) << int(l.flags);
        EXPECT_EQ(FlyerProcessData::recordLength(l.flags), l.flyer) << int(l.flags);
    }
}

TEST(SunAviaryRoof, TheBaseFrameUnderEachFrame)
{
    // While the roof opens, the base runs 9 frames behind: 11 gives 2, 15 gives 6, 19 gives 10.
    // From 20 to 26 it stays at 10, and -1 means that the frame has no base under it. The cases
    // sit on the edges of these ranges.
    const std::pair<int, int> cases[] = {{0, -1}, {10, -1}, {11, 2}, {15, 6}, {19, 10}, {20, 10},
                                         {22, 10}, {26, 10}, {27, -1}, {30, -1}};
    for (auto [frame, base] : cases)
        EXPECT_EQ(sunAviaryBaseFrame(frame), base) << "frame " << frame;
}

class AviaryTest : public DataSetHarness
{
protected:
    // The classes are registered before any piece is made, since squids and their processes are
    // built through them. The flags make this process the game server in a running battle, and
    // single tests change them from there.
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
        inEditMode = 0;
        shootMyFriends = 0;
        advance(100.0);
    }
    void TearDown() override
    {
        // Each test has to end with the number of assertion reports it announced, which is 0
        // unless it sets expectedReports. The check comes first, before the kernel and the players
        // are reset.
        EXPECT_EQ(reports(), expectedReports) << traced();
        initKernel();
        initPlayers();
        server = boss = 0;
        inBattleMode = inFortMode = 0;
        shootMyFriends = 0;
        DataSetHarness::TearDown();
    }

    /// A finished piece with a server sid, popped as the lay road finishes one.
    static MainSquid* place(int typeNum, float x, float y, int owner)
    {
        // Owner, hit points and frame are set before popTo(), because popping the piece into the
        // world is what starts its process, and that must find a finished piece.
        MainSquid* m = createSquid(typeNum, allocSERVER)->asMainSquid();
        m->setOwner(owner);
        m->setHitPoints(getType(typeNum)->getMaxHitPoints());
        m->frame = static_cast<uint8_t>(getType(typeNum)->defaultFrame);
        m->popTo(x, y, pfCREATE | pfSERVER_POP);
        return m;
    }
    // Time goes forward in steps of a thirtieth of a second with all processes run after each
    // step, as frames would do it. One single long step would skip the states in between.
    static void run(double seconds, double step = 1.0 / 30)
    {
        for (double t = 0; t < seconds; t += step)
        {
            advance(step);
            runProcesses();
        }
    }
    static bool live(int sid)
    {
        // The range is checked before the lookup, so 0, the value for "no squid", and negative
        // numbers answer false.
        if (sid <= 0 || sid >= numSquids)
            return false;
        const Squid& s = *getSquid(sid);
        return !s.isFree() && !s.isDead();
    }
    // An aviary keeps the sid of its flyer in q. That field is signed with 16 bits, so the cast is
    // needed for sids above 32767: 40000 is stored as -25536.
    static int flyerOf(const MainSquid* aviary) { return static_cast<uint16_t>(aviary->q); }
    /// Runs until the aviary's state is s (at most limit seconds); answers whether it came.
    static bool runUntilState(const MainSquid* aviary, int s, double limit)
    {
        for (double t = 0; t < limit; t += 1.0 / 30)
        {
            // The process is looked up again in each round, because it may have ended since the
            // last one. The state is tested before time advances, so a state already reached costs
            // no frame.
            AviaryProcess* p = aviaryProcessOf(aviary->getSid());
            if (p && p->state() == s)
                return true;
            run(1.0 / 30);
        }
        return false;
    }

    // Read by TearDown(); a test that provokes assertion reports sets it to their number.
    int expectedReports = 0;
};

TEST_F(AviaryTest, TheSunAviaryFlapsRisesLaunchesFoldsAndStartsOverWhenItsFlyerIsGone)
{
    MainSquid* aviary = place(sunAviaryType, 60.0f, 60.0f, 1);
    ASSERT_NE(aviaryProcessOf(aviary->getSid()), nullptr);
    // One frame takes the process from its first state into the flapping, whose frames begin at
    // 27.
    run(1.0 / 30);
    EXPECT_EQ(aviaryProcessOf(aviary->getSid())->state(), AVIARY_FLAPPING);
    EXPECT_EQ(aviary->getFrame(), 27);

    // The wing beats stay within 27..30 and end in the rise from frame 11.
    std::set<int> beats;
    // The limit is 100 seconds of fake time. Without it, an aviary that never rose would hang the
    // test.
    const double start = frameNow;
    while (aviaryProcessOf(aviary->getSid())->state() == AVIARY_FLAPPING)
    {
        beats.insert(aviary->getFrame());
        run(1.0 / 30);
        ASSERT_LT(frameNow - start, 100.0) << "the flapping never ends";
    }
    // The set must equal all four frames: a missing one fails the test as much as one from outside
    // the range.
    EXPECT_EQ(beats, (std::set<int>{27, 28, 29, 30}));
    EXPECT_EQ(aviaryProcessOf(aviary->getSid())->state(), AVIARY_RISING);
    EXPECT_EQ(aviary->getFrame(), 11);

    ASSERT_TRUE(runUntilState(aviary, AVIARY_LAUNCHED, 10.0));
    // Read once the launch state is reached; the sid is kept so that it can be compared with that
    // of the next flyer.
    const int flyer = flyerOf(aviary);
    ASSERT_TRUE(live(flyer));
    EXPECT_EQ(getSquid(flyer)->getType(), sunFlyerType);
    EXPECT_EQ(getMainSquid(flyer)->getOwner(), 1);
    EXPECT_EQ(getFlyerAviary(flyer), aviary->getSid());
    // The flyer may already have moved a little by the time the state is seen, hence the wide
    // tolerance around its starting place.
    EXPECT_NEAR(getSquid(flyer)->x, 60.45f, 0.5f);
    EXPECT_EQ(aviary->getFrame(), 10) << "the roof closes under the risen flyer";
    run(2.5);
    EXPECT_EQ(aviary->getFrame(), 10) << "and stays shut while the aviary waits";

    ASSERT_TRUE(runUntilState(aviary, AVIARY_RESTING, 15.0));
    EXPECT_EQ(aviary->getFrame(), 0) << "the roof closes";

    // Its flyer shot down, the aviary beats its wings and sends the next one.
    getSquid(flyer)->destroySquid(pfKILLED);
    run(1.0 / 30);
    EXPECT_EQ(aviaryProcessOf(aviary->getSid())->state(), AVIARY_FLAPPING);
    ASSERT_TRUE(runUntilState(aviary, AVIARY_LAUNCHED, 20.0));
    // The new flyer must be another squid; the aviary may not go on holding the sid of the dead
    // one.
    EXPECT_NE(flyerOf(aviary), flyer);
    EXPECT_TRUE(live(flyerOf(aviary)));
}

TEST_F(AviaryTest, TheRainAviaryWaitsTenToFourteenSecondsBeforeTheNextJelly)
{
    MainSquid* aviary = place(rainAviaryType, 60.0f, 60.0f, 1);
    ASSERT_TRUE(runUntilState(aviary, AVIARY_RESTING, 10.0));
    const int flyer = flyerOf(aviary);
    ASSERT_TRUE(live(flyer));
    EXPECT_EQ(getSquid(flyer)->getType(), rainFlyerType);
    EXPECT_EQ(getFlyerAviary(flyer), aviary->getSid());

    getSquid(flyer)->destroySquid(pfKILLED);
    run(1.0 / 30);
    AviaryProcess* p = aviaryProcessOf(aviary->getSid());
    ASSERT_EQ(p->state(), AVIARY_WAITING);
    // The timer holds a point in time, not a duration, so the current time is taken off. The lower
    // bound of 9.9 allows for the frame that has passed since the wait was set.
    const double wait = p->timer() - frameNow;
    EXPECT_GE(wait, 9.9);
    EXPECT_LE(wait, 14.0);
    // 15 seconds cover the longest wait of 14 with some room.
    EXPECT_TRUE(runUntilState(aviary, AVIARY_RISING, 15.0));
}

TEST_F(AviaryTest, TheWindAviaryGrowsItsWhirlwindForSixSecondsThenLetsItGo)
{
    MainSquid* aviary = place(windAviaryType, 60.0f, 60.0f, 1);
    // After 4.5 seconds the whirlwind exists but is still inside its six seconds of growth.
    run(4.5);
    auto* p = dynamic_cast<WindAviaryProcess*>(aviaryProcessOf(aviary->getSid()));
    ASSERT_NE(p, nullptr);
    // A growing whirlwind is already a squid in the world, known to the aviary's process under
    // this field. Letting it go clears the field and gives the squid a flight process of its own.
    const int growing = p->growingFlyer();
    ASSERT_TRUE(live(growing));
    EXPECT_EQ(getSquid(growing)->getType(), windFlyerType);
    EXPECT_EQ(flyerProcessOf(growing), nullptr) << "a growing whirlwind does not fly yet";
    EXPECT_GE(getSquid(growing)->frame, 13);
    EXPECT_LE(getSquid(growing)->frame, 21);

    // 4.5 + 2 = 6.5 seconds, just past the end of the growth.
    run(2.0);
    EXPECT_EQ(p->growingFlyer(), 0);
    EXPECT_NE(flyerProcessOf(growing), nullptr);
    EXPECT_EQ(getFlyerAviary(growing), aviary->getSid());
    EXPECT_TRUE(runUntilState(aviary, AVIARY_RESTING, 10.0));
    // The whirlwind lives its 20 s, the aviary spins up again 26 s after the launch.
    run(21.0);
    EXPECT_FALSE(live(growing));
    EXPECT_TRUE(runUntilState(aviary, AVIARY_RISING, 10.0));
}

TEST_F(AviaryTest, WhereAviariesStandStill)
{
    struct Case
    {
        const char* what;
        int type;
        int fortMode, friends;
        bool process;
    } cases[] = {
        {"a sun aviary in a fort", sunAviaryType, 1, 0, true},
        {"a rain aviary in a fort", rainAviaryType, 1, 0, false},
        {"a wind aviary in a fort", windAviaryType, 1, 0, false},
        {"a rain aviary in a fort that shoots its friends", rainAviaryType, 1, 1, true},
        {"a wind aviary in a battle", windAviaryType, 0, 0, true},
    };
    float x = 20.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The modes are set before the piece is placed, because it is decided at the pop whether
        // an aviary gets a process at all.
        inFortMode = c.fortMode;
        shootMyFriends = c.friends;
        // The aviaries go down ten tiles apart, at x = 30, 40, 50, 60 and 70, so they do not get
        // in each other's way.
        MainSquid* a = place(c.type, x += 10.0f, 60.0f, 1);
        EXPECT_EQ(aviaryProcessOf(a->getSid()) != nullptr, c.process);
    }
    inFortMode = shootMyFriends = 0;

    // Paralysed or in the editor, nothing moves.
    MainSquid* a = place(sunAviaryType, 100.0f, 100.0f, 1);
    // The process exists in both cases but must stay in its first state, although two seconds
    // would otherwise take it into the flapping.
    a->stateFlags |= sfPARALYZED;
    run(2.0);
    EXPECT_EQ(aviaryProcessOf(a->getSid())->state(), AVIARY_NEW);
    a->stateFlags &= ~sfPARALYZED;
    inEditMode = 1;
    run(2.0);
    inEditMode = 0;
    EXPECT_EQ(aviaryProcessOf(a->getSid())->state(), AVIARY_NEW);

    // A second pop into the world makes no second process: it would launch twice.
    a->depop(0);
    a->popTo(100.0f, 100.0f, pfCREATE | pfSERVER_POP);
    // The refused second process is reported once, and TearDown() is told to expect that.
    expectedReports = 1;
    int forms = 0;
    // n picks the nth child of the type, so counting up until none is found gives the number of
    // processes attached.
    for (int n = 0; findChildOfType(a->getSid(), sunAviaryProcessType, n, false); ++n)
        ++forms;
    EXPECT_EQ(forms, 1);
}

// --- flyers -------------------------------------------------------------------------

class FlyerTest : public AviaryTest
{
protected:
    // Places a flyer without an aviary and makes sure that the pop has given it a flight process.
    static MainSquid* flyer(int typeNum, float x, float y, int owner)
    {
        MainSquid* f = place(typeNum, x, y, owner);
        EXPECT_NE(flyerProcessOf(f->getSid()), nullptr);
        return f;
    }
    // Keeps two cases apart: 0 is a flyer without a target, -1 a flyer whose process is gone.
    static int targetOf(const MainSquid* f)
    {
        const FlyerProcess* p = flyerProcessOf(f->getSid());
        return p ? p->target() : -1;
    }
};

// The factory takes three attackers, so of four flyers the last must turn to the second factory.
// The rain walker takes one, so with two flyers one has to go elsewhere.
TEST_F(FlyerTest, TargetsAreSharedUpToTheirAttackerLimitNearestFirst)
{
    struct Case
    {
        const char* what;
        int targetType;
        int flyers;
        int expectOnTarget;
    } cases[] = {
        {"a 1 x 1 target takes one flyer", rainWalkerType, 2, 1},
        {"a large target takes three", sunFactoryType, 3, 3},
        {"and no fourth", sunFactoryType, 4, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The world is emptied between the cases; targets and flyers left from the case before
        // would change who attacks what. The kernel goes first, which ends the processes before
        // their squids are wiped.
        initKernel();
        initSquids(0);
        SquidHash::init();
        Spot::init();
        initSidGrid();
        MainSquid* target = place(c.targetType, 60.0f, 60.0f, 2);
        MainSquid* other = place(sunFactoryType, 61.0f, 64.0f, 2);
        // Nearest to the target first; the rest can reach the other one too.
        const float xs[] = {60.0f, 59.0f, 61.0f, 62.0f};
        std::vector<MainSquid*> flyers;
        for (int i = 0; i < c.flyers; ++i)
            flyers.push_back(flyer(rainFlyerType, xs[i], 57.0f, 1));
        // One second lets the flyers settle the contest: a flyer may choose a target first and
        // lose it to a nearer one.
        run(1.0);
        int on = 0;
        for (MainSquid* f : flyers)
        {
            const int t = targetOf(f);
            on += t == target->getSid();
            // A flyer squeezed off the first target must not be left idle while the other factory
            // is within reach.
            EXPECT_TRUE(t == target->getSid() || t == other->getSid()) << "every flyer found a target";
        }
        EXPECT_EQ(on, c.expectOnTarget);
        EXPECT_EQ(targetOf(flyers.front()), target->getSid()) << "the nearest keeps it";
    }
}

TEST_F(FlyerTest, ThreeFlyersOnALargeTargetHoverInFormationAndWearItDown)
{
    MainSquid* target = place(sunFactoryType, 60.0f, 60.0f, 2);
    std::vector<MainSquid*> flyers;
    for (int i = 0; i < 3; ++i)
        flyers.push_back(flyer(rainFlyerType, 56.0f + 3.0f * float(i), 55.0f, 1));
    const int hp = target->getHitPoints();
    run(8.0);
    const BoardCoord origin = target->getFootOrigin();
    // Sets are compared because it is not fixed which flyer takes which place. They also show that
    // no two flyers share one, as a shared place would make the set smaller than three.
    std::set<std::pair<float, float>> expected, seen;
    for (int i = 0; i < 3; ++i)
    {
        // A place in the formation is the target's foot origin, one tile further in x, plus the
        // offset for that number, rounded up. The flyers must stand exactly there after eight
        // seconds, since the floats are compared without tolerance.
        BoardCoord p(origin.x + 1.0f + formationOffset(i).x, origin.y + formationOffset(i).y);
        p.roundUp();
        expected.insert({p.x, p.y});
    }
    for (MainSquid* f : flyers)
    {
        ASSERT_TRUE(live(f->getSid()));
        EXPECT_EQ(targetOf(f), target->getSid());
        seen.insert({f->x, f->y});
    }
    EXPECT_EQ(seen, expected);
    EXPECT_LT(target->getHitPoints(), hp) << "hovering flyers accrue damage";
}

TEST_F(FlyerTest, TheSunFlyerDocksAfterItsSortieAndCrashesWhenItsAviaryIsGone)
{
    MainSquid* aviary = place(sunAviaryType, 60.0f, 60.0f, 1);
    // An enemy factory near the aviary gives the flyer something to attack, so that it really
    // flies a sortie.
    place(sunFactoryType, 64.0f, 58.0f, 2);
    ASSERT_TRUE(runUntilState(aviary, AVIARY_LAUNCHED, 15.0));
    const int f = flyerOf(aviary);
    run(2.0);
    FlyerProcess* p = flyerProcessOf(f);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->target(), 0);
    // Two of the 60 seconds have been flown, which leaves about 58.
    EXPECT_NEAR(p->returnTime(), frameNow + 58.0, 1.0) << "a sortie of 60 s";

    // Home after the sortie: the aviary beats its wings over the docked flyer.
    ASSERT_TRUE(runUntilState(aviary, AVIARY_DOCKED, 70.0));
    // On its way home and while docked, the flyer has its own aviary as target; there is no
    // separate mark for the return.
    EXPECT_EQ(p->target(), aviary->getSid());
    ASSERT_TRUE(runUntilState(aviary, AVIARY_RESTING, 10.0));
    run(1.0);
    EXPECT_EQ(p->target() == aviary->getSid(), false) << "it leaves again";
    // More than 50 seconds left means that docking has started a new sortie and the old return
    // time was not kept.
    EXPECT_GT(p->returnTime(), frameNow + 50.0);

    // The aviary destroyed mid-sortie: when the time runs out the flyer crashes.
    aviary->destroySquid(pfKILLED);
    // 62 seconds outlast any sortie of 60 already begun, so by then the flyer has wanted to return
    // and found no aviary.
    run(62.0);
    EXPECT_FALSE(live(f));
}

TEST_F(FlyerTest, RecordsOfFlyersAndAviariesComeOnlyFromTheGameServerForTheirSquids)
{
    MainSquid* rain = flyer(rainFlyerType, 60.0f, 60.0f, 1);
    MainSquid* house = place(sunFactoryType, 70.0f, 60.0f, 1);
    MainSquid* aviary = place(sunAviaryType, 80.0f, 60.0f, 1);
    // The processes started by placing the pieces are removed first, so that a record finds its
    // squid free to receive one. The next frame lets the removal take effect.
    killAttachedProcesses(rain->getSid(), 0);
    killAttachedProcesses(aviary->getSid(), 0);
    run(1.0 / 30);
    // From here on the process plays a client, the side that receives such records. The role is
    // put back at the end of the test.
    server = boss = 0;
    struct Case
    {
        const char* what;
        int type; ///< 56 or 57
        int sender;
        int attach;
        int cut;  ///< bytes taken off the end
        bool built;
    };
    const Case cases[] = {
        {"a flyer record from the game server", 57, GAME_SERVER_ID, rain->getSid(), 0, true},
        {"a flyer record from a player", 57, 3, rain->getSid(), 0, false},
        {"a flyer record for a factory", 57, GAME_SERVER_ID, house->getSid(), 0, false},
        {"a flyer record cut short", 57, GAME_SERVER_ID, rain->getSid(), 4, false},
        {"an aviary record from the game server", 56, GAME_SERVER_ID, aviary->getSid(), 0, true},
        {"an aviary record from a player", 56, 2, aviary->getSid(), 0, false},
    };
    int formSid = 7000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case uses a sid of its own, so a slot that is still free after the handler shows
        // that this very record was refused.
        ++formSid;
        uint8_t record[64];
        FlyerProcessData f;
        SunAviaryProcessData a;
        int length = c.type == 57 ? f.write(record, sizeof record, formSid, c.attach, true)
                                  : a.write(record, sizeof record, formSid, c.attach, true);
        ASSERT_GT(length, 0);
        // The bytes stay whole and only the length in the header shrinks. A reader that trusted
        // its own idea of the size would accept the record.
        MxPacket::at(record)->setLength(length - c.cut);
        if (c.type == 57)
            handleFlyerRecord(c.sender, nullptr, MxPacket::at(record));
        else
            handleSunAviaryRecord(c.sender, nullptr, MxPacket::at(record));
        EXPECT_EQ(!getSquid(formSid)->isFree(), c.built);
    }
    EXPECT_NE(dynamic_cast<RainFlyerProcess*>(flyerProcessOf(rain->getSid())), nullptr)
        << "the copy's class follows the flyer's theme";
    server = boss = 1;
}

TEST_F(FlyerTest, ARainFlyersBoltEndsWhenItLeavesItsTarget)
{
    MainSquid* target = place(sunFactoryType, 60.0f, 60.0f, 2);
    MainSquid* rain = flyer(rainFlyerType, 58.0f, 56.0f, 1);
    const int sid = rain->getSid();
    bool struck = false;
    // The search goes on frame by frame for at most 20 seconds. A bolt does not last, so one long
    // run could pass over it unseen.
    for (int i = 0; i < 30 * 20 && !struck; ++i)
    {
        run(1.0 / 30);
        struck = findChildOfType(sid, lightningSystemProcessType, 0, false) != 0;
    }
    ASSERT_TRUE(struck) << "it strikes while it hovers";
    target->destroySquid(pfKILLED);
    // The flyer gets two frames to notice that its target is gone and to have the bolt removed.
    run(1.0 / 30);
    run(1.0 / 30);
    EXPECT_EQ(findChildOfType(sid, lightningSystemProcessType, 0, false), 0) << "no bolt into the empty air";
}

TEST_F(FlyerTest, EveryFlyerCastsItsShadowAndTheBombDarkensWhatLiesUnderIt)
{
    struct Case
    {
        int type;
        float x, y;
    } cases[] = {{sunFlyerType, 6.0f, 4.0f}, {rainFlyerType, 14.0f, 6.0f}, {windFlyerType, 20.0f, 6.0f}};
    std::vector<MainSquid*> flyers;
    for (const Case& c : cases)
        flyers.push_back(place(c.type, c.x, c.y, 1));
    // A few frames let the flyers move and their shadows follow before positions and frames are
    // compared.
    run(0.2);
    for (MainSquid* f : flyers)
    {
        SCOPED_TRACE(f->getTypeName());
        const int sid = static_cast<FlyerSquid*>(f)->shadow();
        ASSERT_TRUE(live(sid));
        const MainSquid& shadow = *getMainSquid(sid);
        const RiftType& t = *f->getRiftType();
        EXPECT_TRUE(shadow.isAstral());
        // The shadow is a client's own squid, astral so that it takes no part in the game. It
        // shares the type of its flyer, hence the check below that it has not been given a flight
        // process.
        EXPECT_TRUE(shadow.isClientSid());
        EXPECT_EQ(shadow.getType(), f->getType());
        // The shadow pictures follow the ordinary frames of the type: with numFrames at 40, frame
        // 3 would have its shadow at 43.
        EXPECT_EQ(shadow.getFrame(), t.numFrames + f->getFrame()) << "the shadow picture of the flyer's frame";
        const BoardCoord offset = flyerOffsets(f->getType()).shadow;
        EXPECT_EQ(shadow.getPos(), BoardCoord(f->x + offset.x, f->y + offset.y));
        FrameHeader h;
        EXPECT_TRUE(t.getFrameHeader(shadow.getFrame(), h)) << "a shadow frame is a picture of the type";
        EXPECT_EQ(flyerProcessOf(sid), nullptr) << "a shadow flies no sortie of its own";
    }
    // Each shadow shows on the screen: a screen with the flyers and their shadows, and
    // the same with the shadows out of the world.
    MainSquid* ground = place(sunFactoryType, 30.0f, 12.0f, 2);
    fullFrame();
    // No processes run between the screens, so nothing moves and the pictures can be compared
    // pixel by pixel.
    const std::vector<uint8_t> withShadows = pixels();
    writeScreen("pieces", "flyers");
    // The shadows are taken off the board but not destroyed, because their positions are still
    // needed to know where to look.
    for (MainSquid* f : flyers)
        getMainSquid(static_cast<FlyerSquid*>(f)->shadow())->depop(pfDONT_TRANSMIT);
    fullFrame();
    const std::vector<uint8_t> without = pixels();
    for (MainSquid* f : flyers)
    {
        const MainSquid& shadow = *getMainSquid(static_cast<FlyerSquid*>(f)->shadow());
        ScreenPos at;
        at.fromBoard(shadow.x, shadow.y);
        int changed = 0;
        // The search covers 60 pixels to either side and 40 above and below, cut off at the edges
        // of the screen so that no index leaves the picture.
        for (int y = std::max(0, at.y - 40); y < std::min(SCREEN_HEIGHT, at.y + 40); ++y)
            for (int x = std::max(0, at.x - 60); x < std::min(SCREEN_WIDTH, at.x + 60); ++x)
                changed += withShadows[size_t(y) * SCREEN_WIDTH + x] != without[size_t(y) * SCREEN_WIDTH + x];
        EXPECT_GT(changed, 20) << f->getTypeName() << " casts a shadow";
    }

    // A falling bomb over the factory: every pixel it covers is that pixel darkened.
    Squid* s = createSquid(sunFlyerBombType, allocCLIENT);
    MainSquid* bomb = s->asMainSquid();
    // Like a shadow, the bomb is a local, astral squid, and its pop is not sent to anybody.
    bomb->stateFlags |= sfASTRAL;
    bomb->popTo(ground->x - 1.0f, ground->y - 1.0f, pfDONT_TRANSMIT | pfSTATUS_ASTRAL);
    fullFrame();
    const std::vector<uint8_t> bombed = pixels();
    writeScreen("pieces", "flyerBomb");
    int darkened = 0;
    // The picture without shadows is the one to compare with, as the shadows are still off the
    // board. Each pixel that differs must be the shadow table's entry for the colour that was
    // there, so a bomb drawn in colours of its own fails.
    for (size_t i = 0; i < bombed.size(); ++i)
        if (bombed[i] != without[i])
        {
            ASSERT_EQ(bombed[i], shadowTable[without[i]]) << "pixel " << i % SCREEN_WIDTH << "," << i / SCREEN_WIDTH;
            ++darkened;
        }
    // Without this count the loop above would also pass if the bomb were not drawn at all.
    EXPECT_GT(darkened, 10);
    bomb->destroySquid(0);
    ground->destroySquid(0);

    // A flyer that goes takes its shadow along.
    const int shadowOfRain = static_cast<FlyerSquid*>(flyers[1])->shadow();
    flyers[1]->destroySquid(pfSERVER_POP);
    EXPECT_FALSE(live(shadowOfRain));
}


} // namespace
