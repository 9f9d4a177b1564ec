/// @file Damageable squids, units, residences and batteries on small boards: burning at
/// half strength, the blast of a destroyed gun, drops on the spiral, dudes released, the
/// unit time stamp, orientations, residences and the meltdown request's checks.
#include "squid_fixture.h"

#include "core/IntList.h"
#include "core/Kernel.h"
#include "core/RegularProcess.h"
#include "core/clock.h"
#include "net/packetCatalogue.h"
#include "net/MxPacket.h"
#include "net/mxtrans.h"
#include "world/Damageable.h"
#include "world/SquidFinder.h"
#include "world/unit.h"
#include "core/BaseProcess.h"
#include "core/state.h"
#include "display/effects.h"
#include "units/Dude.h"
#include "world/DamageableMoney.h"

using namespace squidtest;

namespace
{

constexpr int tCannon = sunCannonType; ///< 2 x 2 gun of group cannon, 60 hit points
constexpr int tBattery = windBatteryType;

// The fixture gives a few types the hit points, genus and class that the tests need, then starts
// each test with a fresh kernel, since fires, delayed damage and timers all run as processes.
class DamageableTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        defineType(tCannon, 0, TYPE_FLAG_HAS_HIT_POINTS, 2, 2);
        getType(tCannon)->group = grCANNON;
        getType(tCannon)->maxHitPoints = 60;
        getType(tCannon)->hpPerSec = 2.5f;
        defineType(tBattery, gBATTERY, TYPE_FLAG_HAS_HIT_POINTS, 2, 2);
        getType(tBattery)->maxHitPoints = 101;
        getType(tResidence)->damageEffect = 1;
        setSquidFactory(tCannon, &buildSquidClass<Unit>);
        setSquidFactory(tResidence, &buildSquidClass<Damageable>);
        registerUnitClasses();
        // Set again after registerUnitClasses(), so that the tests get a plain Damageable for this
        // type whatever class that call registers. The residence test installs the Residence class
        // itself.
        setSquidFactory(tResidence, &buildSquidClass<Damageable>);
        initKernel();
    }
    void TearDown() override
    {
        initKernel();
        // The factories are global, so they are cleared to keep later tests from building these
        // classes.
        for (int t : {tCannon, tResidence, tBattery, tDude})
            setSquidFactory(t, nullptr);
        inBattleMode = 0;
        SquidTest::TearDown();
    }
    // Owner and hit points are set before the pop, so code that runs on popping already sees them.
    // The cast holds only for types whose factory builds a class derived from Damageable.
    Damageable* damageable(int type, float x, float y, int owner)
    {
        MainSquid* m = make(type);
        m->setOwner(owner);
        m->setHitPoints(m->getMaxHitPoints());
        m->popTo(x, y, pfDONT_TRANSMIT);
        return static_cast<Damageable*>(m);
    }
};

// With 100 hit points the limit is exact: 50 does not burn, 49 does. checkHurt() answers the sid
// of the fire, or 0, and the fire must also be found as a child of the piece. Falling further to
// 20 keeps the same fire, while healing to 50 ends it.
TEST_F(DamageableTest, BurnsBelowHalfAndStopsBurningWhenHealedToHalf)
{
    Damageable* d = damageable(tResidence, 30.5f, 30.5f, 1);
    const int sid = d->getSid();
    struct Step
    {
        int hitPoints;
        bool burning;
        bool sameFire; ///< the fire of the step before goes on
    } steps[] = {{50, false, false}, {49, true, false}, {20, true, true}, {50, false, false}, {10, true, false}};
    int fire = 0;
    for (const Step& s : steps)
    {
        d->setHitPoints(s.hitPoints);
        const int answer = d->checkHurt();
        EXPECT_EQ(answer != 0, s.burning) << s.hitPoints;
        EXPECT_EQ(findChildOfType(sid, burningSystemProcessType, 0, false), answer) << s.hitPoints;
        if (s.sameFire)
        {
            EXPECT_EQ(answer, fire) << s.hitPoints;
        }
        // Kept for the next step, which compares sids only when it expects the same fire to go on.
        fire = answer;
    }
    // A type without a damage effect does not burn, even at 5 hit points.
    getType(tResidence)->damageEffect = 0;
    d->setHitPoints(5);
    EXPECT_EQ(d->checkHurt(), 0);
}

// The blast is not applied at once: the destroyed gun leaves a timedDamageEvent process on the
// neighbour, which therefore does not depend on the gun still existing. Salvage and a kill by
// command leave no such process.
TEST_F(DamageableTest, ADestroyedCannonBlastsItsNeighboursOneFrameLaterUnlessSalvagedOrKilledByCommand)
{
    inBattleMode = 1;
    struct Case
    {
        int popFlags;
        int expectedDamage;
    } cases[] = {{pfKILLED | (2 << pfATTACKER_SHIFT), 31}, {pfSALVAGE, 0}, {pfKILLED | pfKILL_COMMAND, 0}};
    for (const Case& c : cases)
    {
        // Each case starts with empty squid, hash and spot tables, so pieces of the case before
        // cannot be hit or found.
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();
        Damageable* gun = damageable(tCannon, 40.0f, 40.0f, 1);
        Damageable* near = damageable(tResidence, 41.5f, 41.5f, 2);
        Damageable* far = damageable(tResidence, 60.5f, 60.5f, 2);
        gun->destroySquid(c.popFlags);
        BaseProcess* p = near->findRegularProcess(timedDamageEvent);
        EXPECT_EQ(p != nullptr, c.expectedDamage != 0) << c.popFlags;
        EXPECT_EQ(far->findRegularProcess(timedDamageEvent), nullptr);
        if (!p)
            continue;
        auto* rp = static_cast<RegularProcess*>(p);
        // The count packs the attacker above bit 16 and the damage below it: attacker 2 with
        // damage 31 is 131072 + 31 = 131103. The attacker comes from the pop flags of the
        // destroyed gun.
        EXPECT_EQ(rp->count, (2 << 16) + c.expectedDamage);
        // The message is delivered by hand instead of running the kernel; the answer 0 ends the
        // process, and the neighbour is left with 100 - 31 = 69 hit points.
        EXPECT_EQ(near->handleMessage(timedDamageEvent, rp->count, 0.0f), 0.0f);
        EXPECT_EQ(near->getHitPoints(), 100 - c.expectedDamage);
    }
    // A fatal blast lets the process go with its squid; one that hurts nothing ends it.
    Damageable* frail = damageable(tResidence, 80.5f, 80.5f, 2);
    frail->setHitPoints(10);
    EXPECT_EQ(frail->handleMessage(timedDamageEvent, (1 << 16) + 31, 0.0f), -1.0f);
    EXPECT_TRUE(frail->isFree());
    Damageable* sturdy = damageable(tResidence, 90.5f, 90.5f, 2);
    // Without this flag the type takes no damage, so the blast has no effect and the process ends.
    // The flag is put back because the type is shared by all its squids.
    getType(tResidence)->typeFlags &= ~TYPE_FLAG_HAS_HIT_POINTS;
    EXPECT_EQ(sturdy->handleMessage(timedDamageEvent, (1 << 16) + 31, 0.0f), 0.0f);
    getType(tResidence)->typeFlags |= TYPE_FLAG_HAS_HIT_POINTS;
}

TEST_F(DamageableTest, DropGoesToTheFirstFreeTileOfTheSpiral)
{
    // The start tile and the one north of it block drops: the spiral turns east next.
    Spot::grid[30 * 256 + 30] = gDROP_BLOCKING;
    // The grid is indexed as y * 256 + x, and the position 29.5 rounds up to tile 30. So (30, 30)
    // and (30, 29) are blocked, and the next tile of the spiral is (31, 29).
    Spot::grid[29 * 256 + 30] = gDROP_BLOCKING;
    const int sid = dropAtNearestFreeTile(29.5f, 29.5f, tResidence, 3);
    MainSquid* m = getMainSquid(sid);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->x, 31.0f);
    EXPECT_EQ(m->y, 29.0f);
    EXPECT_EQ(m->getOwner(), 3);
    // The last argument of the drop comes back both as the owner and as q.
    EXPECT_EQ(m->getQ(), 3);
    // Off the board nothing is acceptable.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            Spot::grid[j * 256 + i] = gDROP_BLOCKING;
    // With every tile blocked the search must end and answer 0 instead of circling on.
    EXPECT_EQ(dropAtNearestFreeTile(100.0f, 100.0f, tResidence, 0), 0);
}

// The genus sets the number: 1 for a walker, 5 for a factory, 2 for a vortex balloon, none for a
// residence. The type can override it, as sunWalkerType gives 0 and bulfType 3. With 21 dudes
// alive a factory's 5 are halved by whole division to 2.
TEST_F(DamageableTest, ReleasedDudesFollowTheGenusAndHalveAboveTwentyLiveDudes)
{
    struct Case
    {
        uint32_t genus;
        int type;
        int liveDudes;
        int expected;
    } cases[] = {
        {gWALKER, tResidence, 0, 1},   {gFACTORY, tResidence, 0, 5}, {gVORTEX | gBALLOON, tResidence, 0, 2},
        {gFACTORY, tResidence, 21, 2}, {gRESIDENCE, tResidence, 0, 0}, {gWALKER, sunWalkerType, 0, 0},
        {gWALKER, bulfType, 0, 3},
    };
    registerDudeClass();
    // A fixed game time gives the timers below a known base.
    frameGameTime = 50.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.genus << " type " << std::dec << c.type);
        // The crowd stands far from the piece and is spawned first, so the released dudes follow
        // it in the live list from index liveDudes on.
        for (int i = 0; i < c.liveDudes; ++i)
            ASSERT_NE(spawnDude(100.5f + static_cast<float>(i), 100.5f, 1), 0);
        defineType(c.type, c.genus, 0, 3, 2);
        MainSquid* m = make(c.type);
        m->setOwner(4);
        m->popTo(60.0f, 40.0f, pfDONT_TRANSMIT);
        releaseDudes(m->getSid(), c.genus, 1);
        ASSERT_EQ(liveDudeCount() - c.liveDudes, c.expected);
        // Each stands inside the footprint, its owner's, and walks off 0.1 s after the one before.
        for (int i = 0; i < c.expected; ++i)
        {
            const MainSquid* d = getMainSquid(dudeAt(c.liveDudes + i));
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->isClientSid());
            EXPECT_EQ(d->getOwner(), 4);
            // The piece is 3 by 2 and its position is the far corner of its footprint, so popped
            // at (60, 40) it covers x from 57 to 60 and y from 38 to 40.
            EXPECT_GT(d->x, 57.0f);
            EXPECT_LT(d->x, 60.0f);
            EXPECT_GT(d->y, 38.0f);
            EXPECT_LT(d->y, 40.0f);
            EXPECT_EQ(d->getQ(), GO_TO);
            auto* timer = dynamic_cast<RegularProcess*>(d->findRegularProcessMasked(DUDE_TIMER_MASK, DUDE_TIMER_KEY));
            ASSERT_NE(timer, nullptr);
            // The timers are staggered from the game time: the third dude, i = 2, starts at 50.2.
            EXPECT_NEAR(timer->next, 50.0 + 0.1 * i, 1e-6);
        }
        // Destroying a dude takes it off the live list, so index 0 is the next one each time. Any
        // left over would spoil the count and the halving of the next case.
        while (liveDudeCount() > 0)
            getSquid(dudeAt(0))->destroySquid(0);
        m->destroySquid(pfDONT_TRANSMIT);
    }
    // Falling dwellers come to the spot above the piece, 0.7 s apart.
    MainSquid* m = make(tResidence);
    m->popTo(60.0f, 40.0f, pfDONT_TRANSMIT);
    // With 0 as the last argument the dudes fall instead of walking off. The residence type still
    // has the 3 by 2 size given in the loop, so they start at the middle of its top edge: x = 60 -
    // 1.5 = 58.5 and y = 40 - 2 = 38.
    releaseDudes(m->getSid(), gFACTORY, 0);
    ASSERT_EQ(liveDudeCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const MainSquid* d = getMainSquid(dudeAt(i));
        EXPECT_EQ(d->getQ(), FALL);
        EXPECT_EQ(d->getPos(), BoardCoord(58.5f, 38.0f));
        auto* timer = dynamic_cast<RegularProcess*>(d->findRegularProcessMasked(DUDE_TIMER_MASK, DUDE_TIMER_KEY));
        ASSERT_NE(timer, nullptr);
        EXPECT_NEAR(timer->next, 50.0 + 0.7 * i, 1e-6);
    }
    frameGameTime = 0.0;
}

// The stamp shares q with a bit of the class, so stamping must leave that lowest bit alone. Time
// is kept in whole eighths: 100.3 * 8 = 802.4 is cut to 802, which reads back as 100.25.
TEST_F(DamageableTest, UnitStampKeepsEighthsAndAccrueDeliversTheEarnedDamage)
{
    Damageable* target = damageable(tResidence, 50.5f, 50.5f, 2);
    auto* gun = static_cast<Unit*>(damageable(tCannon, 40.0f, 40.0f, 1));
    gun->q = 1; // the class's own bit survives
    gun->stampTime(100.3);
    EXPECT_EQ(Unit::fold(100.3), 802);
    EXPECT_EQ(gun->getStamp(), 100.25);
    EXPECT_EQ(gun->getQ() & 1, 1);
    struct Case
    {
        double elapsed;
        // At 2.5 hit points a second, 2 seconds deliver 5, and 0.3 seconds earn 0.75, which is cut
        // to 0. A long gap is bounded: 40 seconds deliver 7, not the 100 that the rate alone would
        // give.
        int delivered;
    } cases[] = {{2.0, 5}, {0.3, 0}, {40.0, 7}};
    for (const Case& c : cases)
    {
        target->setHitPoints(100);
        gun->stampTime(200.0);
        frameGameTime = 200.0 + c.elapsed;
        gun->accrue(target->getSid());
        EXPECT_EQ(100 - target->getHitPoints(), c.delivered) << c.elapsed;
        // The stamp moves to the present even when nothing was delivered: after 0.3 seconds it
        // reads 200.25.
        EXPECT_EQ(gun->getStamp(), std::trunc((200.0 + c.elapsed) * 8.0) / 8.0) << c.elapsed;
    }
    frameGameTime = 0.0;
}

// The answer depends on the type as well as the rotation: rotation 5 is 0 for the cannon, 2 for
// the fence, and for the residence the frame 12 stored in its letter table. A table entry of -1
// means no frame, and rotation 2 of the residence gives 0.
TEST_F(DamageableTest, OrientationOfARotationByType)
{
    RiftType& r = *getType(tResidence);
    r.firstFrameOf['N' - 'A'] = 12;
    r.firstFrameOf['M' - 'A'] = -1;
    struct Case
    {
        int type, rotation, expected;
    } cases[] = {{sunCannonType, 0, 1}, {sunCannonType, 3, 3}, {sunCannonType, 5, 0}, {sunCannonType, 7, 2},
                 {sunFenceType, 5, 2},  {tResidence, 5, 12},   {tResidence, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(orientationForRotation(c.type, c.rotation), c.expected) << c.type << " " << c.rotation;
}

TEST_F(DamageableTest, AResidenceTakesItsTileOwnerAndIsListed)
{
    MainSquid* ground = make(tIsle);
    ground->setOwner(3);
    ground->popTo(20.0f, 20.0f, pfDONT_TRANSMIT);
    residenceList.clear();
    // Replaces the plain Damageable of the fixture, because taking the ground's owner and joining
    // residenceList are done by the Residence class. The list is global and is cleared before and
    // after.
    setSquidFactory(tResidence, &buildSquidClass<Residence>);
    MainSquid* r1 = make(tResidence);
    r1->setOwner(1);
    r1->popTo(19.5f, 19.5f, pfDONT_TRANSMIT);
    MainSquid* r2 = make(tResidence);
    r2->setOwner(1);
    r2->popTo(40.5f, 40.5f, pfDONT_TRANSMIT);
    // The first residence stands on the tile of player 3 and takes that owner in place of the 1 it
    // was given; the second has no ground below it and keeps its own.
    EXPECT_EQ(r1->getOwner(), 3);
    EXPECT_EQ(r2->getOwner(), 1);
    EXPECT_EQ(residenceList.count, 2);
    EXPECT_NE(r1->findRegularProcess(0), nullptr);
    EXPECT_NE(r1->findRegularProcess(1), nullptr);
    // The lowest bit of the frame is the part that message 0 flips, so the base is taken without
    // it: one message gives base + 1, the next gives the base again.
    const int frameBefore = r1->getFrame() & ~1;
    r1->handleMessage(0, 0, 0.0f);
    EXPECT_EQ(r1->getFrame(), frameBefore + 1);
    r1->handleMessage(0, 0, 0.0f);
    EXPECT_EQ(r1->getFrame(), frameBefore);
    r1->destroySquid(0);
    EXPECT_EQ(residenceList.count, 1);
    EXPECT_EQ(residenceList.at(0), r2->getSid());
    residenceList.clear();
}

// Half of 101 is 50.5, so 51 hit points are enough and 50 are not. Another player, the numbers 0
// and 9 outside the players, and a cannon at full strength are refused.
TEST_F(DamageableTest, MeltdownIsTakenOnlyFromTheOwnerOfABatteryAboveHalf)
{
    MainSquid* battery = damageable(tBattery, 30.0f, 30.0f, 2);
    MainSquid* gun = damageable(tCannon, 40.0f, 40.0f, 2);
    const int sid = battery->getSid();
    struct Case
    {
        int player, sid, hitPoints;
        bool allowed;
    } cases[] = {{2, sid, 51, true},  {2, sid, 50, false}, {3, sid, 101, false},
                 {0, sid, 101, false}, {9, sid, 101, false}, {2, gun->getSid(), 60, false}};
    for (const Case& c : cases)
    {
        getMainSquid(c.sid)->setHitPoints(c.hitPoints);
        EXPECT_EQ(mayDetonate(c.player, c.sid), c.allowed) << c.player << " " << c.hitPoints;
    }

    // Builds the request as it arrives from a player: the type and length in the header, then the
    // battery's sid with its low byte first. The length can be given wrong on purpose.
    auto send = [&](int from, int length) {
        uint8_t bytes[8] = {1, MxDetonate::TYPE, static_cast<uint8_t>(length), 0,
                            static_cast<uint8_t>(sid & 0xFF), static_cast<uint8_t>(sid >> 8), 0, 0};
        handleDetonatePacket(from, nullptr, MxPacket::at(bytes));
    };
    battery->setHitPoints(101);
    // A request from a player who is not the owner, and one a byte too short, must both leave the
    // battery standing before the valid one is sent.
    send(3, MxDetonate::FIXED_SIZE);
    send(2, MxDetonate::FIXED_SIZE - 1);
    EXPECT_FALSE(battery->isFree());
    send(2, MxDetonate::FIXED_SIZE);
    EXPECT_TRUE(getSquid(sid)->isFree() || getSquid(sid)->isDead());
}

// The two contained dudes carry q 5 and 6, which tells them apart after the drop: only the one
// held as CFF_WHOLE may appear, on the island tile and with owner 0, not the owner of the house.
// Without land neither appears.
TEST_F(DamageableTest, ADestroyedPieceDropsItsDroppableContentsOnlyOntoLand)
{
    inBattleMode = 1;
    for (bool land : {true, false})
    {
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();
        if (land)
        {
            MainSquid* isle = make(tIsle);
            isle->popTo(29.0f, 29.0f, pfDONT_TRANSMIT);
        }
        Damageable* house = damageable(tResidence, 30.5f, 30.5f, 2);
        house->addContainedType(tDude, 5, CFF_WHOLE, allocSERVER, 0);
        house->addContainedType(tDude, 6, CFF_CARGO, allocSERVER, 0); // not droppable
        house->destroySquid(pfKILLED);
        std::vector<MainSquid*> dudes;
        // The drop reports no sid to the test, so the dudes are looked for among all squids in the
        // world.
        for (MainSquid* m : squidsInWorld())
            if (m->getType() == tDude)
                dudes.push_back(m);
        ASSERT_EQ(dudes.size(), land ? 1u : 0u) << land;
        if (!land)
            continue;
        EXPECT_EQ(dudes[0]->x, 29.0f);
        EXPECT_EQ(dudes[0]->y, 29.0f);
        EXPECT_EQ(dudes[0]->getQ(), 5);
        EXPECT_EQ(dudes[0]->getOwner(), 0);
    }
}

TEST_F(DamageableTest, AnIslandGoesToItsNewOwnerWithEveryPieceAndAMissingPieceIsReported)
{
    defineType(noIslandType, gISLAND, TYPE_FLAG_SURFACE, 1, 1);
    defineType(islandStalagType, 0, 0, 1, 1);
    // The tile and its stalactite first: the markers then head the tiles' chains.
    std::vector<MainSquid*> pieces;
    for (int type : {tIsle, static_cast<int>(islandStalagType)})
    {
        MainSquid* m = make(type);
        m->popTo(20.0f, 20.0f, pfDONT_TRANSMIT);
        pieces.push_back(m);
    }
    // Nine markers cover the tiles from (18, 18) to (20, 20) around the island piece; together
    // with the tile and the stalactite they make the eleven pieces that must all change owner.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            MainSquid* m = make(noIslandType);
            m->popTo(18.0f + static_cast<float>(i), 18.0f + static_cast<float>(j), pfDONT_TRANSMIT);
            pieces.push_back(m);
        }
    setIslandOwnerAt(20.0f, 20.0f, 4);
    for (MainSquid* m : pieces)
        EXPECT_EQ(m->getOwner(), 4) << m->getType();
    EXPECT_EQ(reports(), 0);

    // With the stalactite gone the change must still reach the tile and the last marker, and the
    // missing piece gives exactly one report. The destroyed piece is not looked at again.
    pieces[1]->destroySquid(0); // the stalactite
    setIslandOwnerAt(20.0f, 20.0f, 5);
    EXPECT_EQ(pieces[0]->getOwner(), 5);
    EXPECT_EQ(pieces.back()->getOwner(), 5);
    EXPECT_EQ(reports(), 1);
}

TEST_F(DamageableTest, DebugCommandsCreateAndRemoveSquidsAtATile)
{
    MainSquid* ground = make(tIsle);
    ground->setOwner(6);
    ground->popTo(12.0f, 34.0f, pfDONT_TRANSMIT);
    const std::string text = std::string("(12x34)") + getType(tResidence)->name + "#0";
    bossCreateSquid(text.c_str());
    MainSquid* made = getMainSquid(findSquid(BoardCoord(12.0f, 34.0f), tResidence));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getOwner(), 6); // owner 0: the owner of the ground
    EXPECT_EQ(made->getHitPoints(), 100);

    // The three kill commands act on the same squid and only the last may remove it: the first is
    // refused because boss is 0, the second names owner 5 while the squid took owner 6 from the
    // ground.
    boss = 0;
    bossKillArea("(12x34)#0");
    EXPECT_FALSE(made->isFree());
    boss = 1;
    bossKillArea("(12x34)#5"); // another owner
    EXPECT_FALSE(made->isFree());
    bossKillArea("(12x34)#6");
    EXPECT_TRUE(made->isFree());
    EXPECT_FALSE(ground->isFree()); // island pieces are not of a removable genus
}

// The quiet time runs from the last hit, not from the last alert, so hits that stay silent must
// move the clock too. At 139 the alert of 100 is 39 seconds old, but the hit at 110 only 29; at
// 170 the last hit is 31 seconds old and the alert sounds.
TEST(IslandAlert, SoundsOnceForASteadyStreamOfHitsAndAgainAfterThirtyQuietSeconds)
{
    islandAlertTime = 0.0;
    const struct
    {
        double t;
        bool due;
    } hits[] = {{100.0, true}, {110.0, false}, {139.0, false}, {170.0, true}, {171.0, false}};
    for (const auto& h : hits)
        EXPECT_EQ(islandAlertDue(h.t), h.due) << h.t;
    islandAlertTime = 0.0;
}

// The centre lies on the origin's row, so only x counts. At range 22, 50 - 29 = 21 is inside and
// 52 - 29 = 23 is outside. The size of the piece extends the reach: 23 squared is 529 against 484,
// and a half diagonal squared of 50 brings it in.
TEST_F(DamageableTest, ABatterySuppliesPiecesWithinItsRangeOfItsFootprintOrigin)
{
    MainSquid* battery = damageable(tBattery, 30.0f, 30.0f, 2); // footprint origin (29, 29)
    const struct
    {
        float range, centreX, halfDiagonalSquared;
        int supplied;
    } cases[] = {{22.0f, 50.0f, 0.0f, 1}, {22.0f, 52.0f, 0.0f, 0}, {22.0f, 52.0f, 50.0f, 1}, {24.0f, 52.0f, 0.0f, 1}};
    for (const auto& c : cases)
    {
        setBatteryRange(c.range);
        EXPECT_EQ(battery->suppliesMana(0, 0, 0, 0, c.centreX, 29.0f, c.halfDiagonalSquared, 0), c.supplied)
            << c.range << " " << c.centreX;
    }
    // The range is shared by all batteries, so it is set back for later tests.
    setBatteryRange(22.0f);
}

} // namespace
