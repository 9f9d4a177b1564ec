/// @file Priests: hit points around half of the maximum on the game server and on a
/// client, the capture warnings on the game clock, and the prayer and move requests
/// taken only from those who may send them.
#include "world/squid_fixture.h"
#include "support/trace_capture.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "pieces/money.h"
#include "units/carrier.h"
#include "units/pathprocess.h"
#include "units/priest.h"
#include "world/forms.h"
#include "world/spot.h"

#include <cmath>
#include <vector>

namespace
{

using namespace squidtest;

class PriestTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initKernel();
        defineType(priestType, gPRIEST | gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        defineType(sunWalkerType, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        // With a maximum of 40, half is 20. The cases below rest on this: 20 still counts as the
        // upper half and 19 is half dead.
        getType(priestType)->maxHitPoints = 40;
        getType(sunWalkerType)->maxHitPoints = 40;
        registerPriestClass();
        registerCarrierClasses();
        registerPathProcessTypes();
        for (int id = 1; id <= 4; ++id)
            getPlayer(id)->flags |= PF_EVER_LOGGED_IN;
        frameGameTime = 100.0;
        // The deadlines are global and outlive a test, while the clock goes back to 100 each time.
        // One left over from a later time would hold back the first warning of the next test.
        for (double& d : captureWarningDeadline)
            d = 0.0;
    }

    void TearDown() override
    {
        initKernel();
        setSquidFactory(priestType, nullptr);
        for (int t : {sunWalkerType, windWalkerType, rainWalkerType, bulfType, sunBalloonType, windBalloonType,
                      rainBalloonType})
            setSquidFactory(t, nullptr);
        // The list is global too, so it is emptied here to keep this test's priests out of the
        // next one.
        priestList.clear();
        frameGameTime = 0.0;
        SquidTest::TearDown();
    }

    // Owner and hit points are set before the pop, so that whatever the pop derives from them
    // starts from the final values.
    Priest* priestOf(int owner, int hitPoints)
    {
        MainSquid* m = make(priestType);
        auto* p = dynamic_cast<Priest*>(m);
        p->setOwner(owner);
        p->setHitPoints(hitPoints);
        p->popTo(20.0f, 20.0f, 0);
        return p;
    }
};

TEST_F(PriestTest, HitPointsCrossHalfOnlyOnTheGameServerAndNeverReachZero)
{
    // A client may not move a priest across the half by itself. Hurt by 10 at 25, it stops at 20
    // instead of 15, and healed from 19 to 26 it stays at 19, even with a temple. The game server
    // crosses downwards freely, but upwards only with a temple.
    struct Case
    {
        const char* name;
        int isServer;
        bool temple;
        int start;
        int damage; ///< a hit, or 0 for a heal to `heal`
        int heal;
        int expected;
        // Only the game server answers 0 at the last point. A client whose priest goes from 3 to 1
        // still answers 1.
        int answer; ///< of takeDamage: 0 when the game server's priest reached its last point
    } cases[] = {
        {"a hit at 2 leaves 1", 1, false, 2, 10, 0, 1, 0},
        {"a hit far beyond its points leaves 1", 1, false, 40, 500, 0, 1, 0},
        {"exactly half is not half dead: a hit of 1 crosses", 1, false, 20, 1, 0, 19, 1},
        {"without a temple a priest never heals above half", 1, false, 19, 0, 26, 19, 1},
        {"with a temple it heals above half", 1, true, 19, 0, 26, 26, 1},
        {"healing within the upper half", 1, false, 30, 0, 36, 36, 1},
        {"a client keeps a healing priest below half", 0, true, 19, 0, 26, 19, 1},
        {"a client keeps a hurt priest at half", 0, false, 25, 10, 0, 20, 1},
        {"a client hit within the lower half", 0, false, 15, 5, 0, 10, 1},
        {"a client hit to its last point", 0, false, 3, 10, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Any sid other than 0 counts as having a temple here; no squid 7777 is made.
        getPlayer(2)->firstTempleSid = c.temple ? 7777 : 0;
        Priest* p = priestOf(2, c.start);
        // The role changes only around the call under test. The priest is built and destroyed as
        // on the game server, so its making and removal do not vary with the case.
        boss = server = c.isServer;
        if (c.damage)
            EXPECT_EQ(p->takeDamage(c.damage, 3, 0), c.answer);
        else
            p->setPriestHitPoints(c.heal);
        EXPECT_EQ(p->getHitPoints(), c.expected);
        boss = server = 1;
        p->destroySquid(0);
    }
    getPlayer(2)->firstTempleSid = 0;
    EXPECT_EQ(reports(), 0);
}

TEST_F(PriestTest, AtItsLastHitPointThePriestLetsGoOfWhatDependsOnIt)
{
    // Both roles take the same two hits, 10 to 5 and then 5 to 1, so the only difference left is
    // who drops the dependency.
    for (int isServer : {1, 0})
    {
        SCOPED_TRACE(isServer ? "game server" : "client");
        Priest* p = priestOf(2, 10);
        MainSquid* watcher = make(sunWalkerType);
        watcher->popTo(25.0f, 25.0f, 0);
        addDepend(p->getSid(), watcher->getSid());
        boss = server = isServer;
        p->takeDamage(5, 3, 0);
        EXPECT_TRUE(hasDepend(p->getSid(), watcher->getSid())) << "at 5 hit points it holds on";
        p->takeDamage(50, 3, 0);
        EXPECT_EQ(p->getHitPoints(), 1);
        // hasDepend is compared as a truth value: on the game server the link must be gone, and on
        // a client it must remain although the hit points are the same.
        EXPECT_EQ(hasDepend(p->getSid(), watcher->getSid()) != 0, !isServer) << "only the game server lets go";
        boss = server = 1;
        EXPECT_FALSE(watcher->isFree()) << "the watcher itself stays";
        p->destroySquid(0);
        watcher->destroySquid(0);
    }
}

TEST_F(PriestTest, AForceFieldStandsWhileThePriestCannotMoveAndGoesWithIt)
{
    defineType(forceFieldType, 0, 0, 1, 1);
    // This makes (20, 20) walkable. The row at x = 22 stands on a tile without the bit, which is
    // what makes that priest fall.
    Spot::orBits(20, 20, 0x02);
    // The temple matters only for the last part, where healing from 19 to 30 would otherwise stop
    // below half.
    getPlayer(2)->firstTempleSid = 7777;
    struct Case
    {
        const char* name;
        float x;
        int hitPoints;
        bool paralyzed, field;
    } cases[] = {
        {"standing and whole", 20.0f, 40, false, false},
        {"half dead", 20.0f, 19, false, true},
        {"exactly half", 20.0f, 20, false, false},
        {"off walkable ground", 22.0f, 40, false, true},
        {"paralysed", 20.0f, 40, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MainSquid* m = make(priestType);
        auto* p = dynamic_cast<Priest*>(m);
        p->setOwner(2);
        p->setHitPoints(c.hitPoints);
        // The flag has to be set before the pop, because the field is looked for straight after
        // it.
        if (c.paralyzed)
            p->stateFlags |= sfPARALYZED;
        p->popTo(c.x, 20.0f, 0);
        const int field = p->findForceField();
        ASSERT_EQ(field != 0, c.field);
        if (field)
        {
            // The sid lies in the client range even though this peer acts as the game server, so
            // the field is a local squid and not one shared under a server sid.
            EXPECT_TRUE(isClientSid(field)) << "every peer raises its own";
            EXPECT_EQ(getSquid(field)->asMainSquid()->getOwner(), 2);
        }
        // Off walkable ground it falls, and over no island it goes on falling, slowly.
        const bool falls = c.x != 20.0f;
        EXPECT_EQ(p->findRegularProcess(PRIEST_FALL_EVENT) != nullptr, falls);
        if (falls)
            EXPECT_EQ(p->handleMessage(PRIEST_FALL_EVENT, 0, 0.01f), 0.1f);
        p->destroySquid(0);
        // A removed squid may be marked dead before its slot is freed, so either state counts as
        // gone.
        if (field)
            EXPECT_TRUE(getSquid(field)->isFree() || getSquid(field)->isDead()) << "the field goes with the priest";
    }
    // Healed above half on the game server (with a temple), the priest is re-popped and
    // its field comes down.
    Priest* p = priestOf(2, 19);
    p->depop(0);
    p->popTo(20.0f, 20.0f, 0);
    // The field has to be up before the healing, or its absence afterwards would prove nothing.
    ASSERT_NE(p->findForceField(), 0);
    p->setPriestHitPoints(30);
    EXPECT_EQ(p->findForceField(), 0);
    p->destroySquid(0);
    getPlayer(2)->firstTempleSid = 0;
}

TEST_F(PriestTest, AHandOverGivesTheLocalPlayersAndUnownedSquidsWithTheirPriestsHome)
{
    // Player 1 is the local player. Of the three priests, the one owned by 1 and the unowned one
    // should pass to player 3, and player 2's should stay.
    setMyPlayerId(1, 1);
    Priest* mine = priestOf(1, 40);
    Priest* neutral = priestOf(0, 40);
    Priest* others = priestOf(2, 40);
    // Battle mode is on because that is when a priest normally keeps its home player. The
    // hand-over has to override this, and the setOwner call further down shows that the rule holds
    // again afterwards.
    inBattleMode = 1;
    MainSquid* walker = make(sunWalkerType);
    walker->setOwner(1);
    walker->popTo(30.0f, 30.0f, 0);
    handOverSquids(3);
    EXPECT_EQ(mine->getOwner(), 3);
    EXPECT_EQ(mine->homePlayer(), 3) << "the priest's home passes with it";
    EXPECT_EQ(neutral->getOwner(), 3);
    EXPECT_EQ(others->getOwner(), 2);
    EXPECT_EQ(others->homePlayer(), 2);
    EXPECT_EQ(walker->getOwner(), 3);
    // Outside a hand-over a priest in battle keeps its home player.
    mine->setOwner(2);
    EXPECT_EQ(mine->getOwner(), 3);
    inBattleMode = 0;
}

/// The live priest squids of a home player, by position.
std::vector<BoardCoord> priestsOfHome(int home)
{
    // The home player is read from the bits of q under the mask, not from the owner. Free and dead
    // slots are skipped, and the scan starts at the first server sid, so squids in the client
    // range are not counted.
    std::vector<BoardCoord> out;
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        Squid& s = *getSquid(sid);
        if (!s.isFree() && !s.isDead() && s.getType() == priestType && (s.asMainSquid()->q & PRIEST_HOME_MASK) == home)
            out.push_back(BoardCoord(s.x, s.y));
    }
    return out;
}

TEST_F(PriestTest, AHeldPriestComesDownOnLandWhenItsCarrierIsDestroyedOrFalls)
{
    inBattleMode = 1;
    defineType(islandType, gISLAND, 0, 1, 1);
    for (float at : {30.0f, 40.0f})
        make(islandType)->popTo(at, at, 0);
    ASSERT_NE(Spot::get(30, 30) & 0x02, 0) << "island tiles are walkable land";
    // This is a plain walker. It serves as the altar only because the player's firstAltarSid is
    // pointed at it below.
    MainSquid* altar = make(sunWalkerType);
    altar->popTo(50.0f, 52.0f, 0);
    // The places are tried in order: the carrier's tile if it is walkable, the recorded position
    // if that is walkable, the altar, and at last the carrier's tile even over the sky. Tiles drop
    // the fraction, so a carrier at (33.5, 30.5) with nothing else to use leaves its priest at
    // (33, 30).
    struct Case
    {
        const char* name;
        float x, y;          ///< where the carrier is
        BoardCoord recorded; ///< the player's priest position
        bool hasAltar;
        bool falls; ///< off the ground (else destroyed by a hit)
        BoardCoord expected;
    } cases[] = {
        {"destroyed on walkable land: its tile", 30.5f, 30.5f, BoardCoord(40, 40), true, false, BoardCoord(30, 30)},
        {"destroyed over the sky: the recorded position", 33.5f, 30.5f, BoardCoord(40, 40), true, false,
         BoardCoord(40, 40)},
        {"no record: the altar", 33.5f, 30.5f, invalidCoord, true, false, BoardCoord(50, 52)},
        {"a record over the sky: the altar", 33.5f, 30.5f, BoardCoord(45, 45), true, false, BoardCoord(50, 52)},
        {"nothing at all: the carrier's tile on the board", 33.5f, 30.5f, invalidCoord, false, false,
         BoardCoord(33, 30)},
        {"falling off the edge: the recorded position at once", 33.5f, 30.5f, BoardCoord(40, 40), true, true,
         BoardCoord(40, 40)},
        {"falling with no record: the altar", 33.5f, 30.5f, invalidCoord, true, true, BoardCoord(50, 52)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        getPlayer(2)->priestPos = c.recorded;
        getPlayer(2)->firstAltarSid = c.hasAltar ? altar->getSid() : 0;
        MainSquid* carrier = make(sunWalkerType);
        carrier->setOwner(3);
        carrier->popTo(c.x, c.y, 0);
        // The held priest is only a contained entry whose value 2 names its home player. The state
        // is worked out again after adding it, and the assertion makes sure that the case really
        // begins with a capture.
        carrier->addContainedType(priestType, 2, CFF_WHOLE, 0, 0);
        updatePriestState(2);
        ASSERT_EQ(getPriestState(2), PRIEST_CAPTURED);
        // The sid is read now because a hit destroys the carrier. The pointer is used again only
        // in the falling cases, where the unit still exists.
        const int sid = carrier->getSid();
        if (c.falls)
        {
            strandUnit(sid);
            EXPECT_TRUE(isFalling(sid));
        }
        else
            carrier->destroySquid(pfKILLED);
        const std::vector<BoardCoord> priests = priestsOfHome(2);
        // The assertion guards the priests[0] below, and a count of exactly one also rules out a
        // priest released twice.
        ASSERT_EQ(priests.size(), 1u) << "the priest is never lost with its carrier";
        EXPECT_EQ(priests[0], c.expected);
        EXPECT_EQ(getPriestState(2), PRIEST_FREE);
        EXPECT_EQ(findPriest(2) != 0, true) << "it is its home player's again";
        if (c.falls)
        {
            // The fall goes on without the priest, and after 100 ticks the unit is gone.
            const float y0 = carrier->y;
            for (int tick = 0; tick < 100; ++tick)
                carrier->handleMessage(FALL_EVENT, tick, 0.05f);
            // The unit must have dropped by more than 10 and yet stay at or above the limit of
            // 254, so the fall is bounded even after 100 ticks.
            EXPECT_GT(carrier->y, y0 + 10.0f);
            EXPECT_LE(carrier->y, 254.0f);
            EXPECT_FALSE(carrier->isFree());
            carrier->handleMessage(FALL_EVENT, 100, 0.05f);
            EXPECT_TRUE(getSquid(sid)->isFree() || getSquid(sid)->isDead()) << "gone after its fall";
        }
        // This is counted again after the carrier's end, because removing a falling unit must not
        // release a second priest.
        EXPECT_EQ(priestsOfHome(2).size(), 1u);
        // The next case looks for exactly one priest of player 2, so this one has to go first.
        getSquid(findPriest(2))->destroySquid(0);
    }
    // A client leaves the release to the game server.
    MainSquid* carrier = make(sunWalkerType);
    carrier->popTo(30.5f, 30.5f, 0);
    carrier->addContainedType(priestType, 2, CFF_WHOLE, 0, 0);
    // On a client the call returns 0 and places nothing, even though the carrier holds a priest
    // and stands on walkable land.
    boss = server = 0;
    EXPECT_EQ(releaseHeldPriest(carrier->getSid()), 0);
    boss = server = 1;
    EXPECT_TRUE(priestsOfHome(2).empty());
    getPlayer(2)->priestPos = invalidCoord;
    getPlayer(2)->firstAltarSid = 0;
    inBattleMode = 0;
}

TEST_F(PriestTest, APriestSentOntoItsAltarLeavesItsNuggetBehind)
{
    defineType(nuggetType, gNUGGET, 0, 1, 1);
    defineType(daisType, gDAIS, 0, 1, 1);
    Priest* p = priestOf(2, 40);
    p->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
    // The wrong target comes first while the nugget is still held. After the dais has taken
    // effect, there would be nothing left to show that a non-dais changes nothing.
    MainSquid* notADais = make(sunWalkerType);
    notADais->popTo(24.0f, 20.0f, 0);
    placePriestOnAltar(p->getSid(), notADais->getSid());
    EXPECT_NE(p->findContainedType(0, nuggetType, 0), 0) << "only a dais takes a priest";
    MainSquid* dais = make(daisType);
    dais->popTo(22.0f, 20.0f, 0);
    placePriestOnAltar(p->getSid(), dais->getSid());
    EXPECT_EQ(p->findContainedType(0, nuggetType, 0), 0);
    EXPECT_FALSE(p->isFree()) << "the priest itself goes on to the sacrifice";
}

TEST_F(PriestTest, ANuggetIsPaidForAtItsOwnersReceiverAndAGeyserGivesOneToAnEmptyCarrier)
{
    setMyPlayerId(1, 1);
    defineType(nuggetType, gNUGGET, 0, 1, 1);
    defineType(outpostType, 0, 0, 1, 1);
    defineType(geyserType, gGEYSER, 0, 1, 1);
    // A delivery should raise the money by exactly this cost. 1000 and 1250 are exact as floats,
    // so the differences can be compared for equality.
    getType(nuggetType)->cost = 250.0f;
    setMoney(1000.0f);
    // Payment needs all of these at once: the carrier's own player, a type that takes nuggets, and
    // a finished building. Each unpaid row breaks one of them.
    struct Case
    {
        const char* name;
        int receiverOwner;
        int receiverType;
        bool abstract;
        bool paid;
    } cases[] = {
        {"its owner's outpost", 1, outpostType, false, true},
        {"another player's outpost", 2, outpostType, false, false},
        {"an outpost still to be built", 1, outpostType, true, false},
        {"a squid that takes no nuggets", 1, sunWalkerType, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MainSquid* receiver = make(c.receiverType);
        receiver->setOwner(c.receiverOwner);
        if (c.abstract)
            receiver->stateFlags |= sfABSTRACT;
        // The receiver stands one tile east of the carrier, so the arrival has to find it on a
        // neighbouring tile and not under the unit.
        receiver->popTo(51.0f, 50.0f, 0);
        MainSquid* carrier = make(sunWalkerType);
        carrier->setOwner(1);
        carrier->popTo(50.0f, 50.0f, 0);
        carrier->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
        const float before = getMoney();
        carrier->arrive(0, 0);
        EXPECT_EQ(getMoney() - before, c.paid ? 250.0f : 0.0f);
        // The nugget and the money are checked together: if the carrier lost its nugget without
        // payment, or was paid and kept it, one of the two lines would fail.
        EXPECT_EQ(heldNugget(carrier->getSid()) == 0, c.paid) << "the nugget goes only where it is paid for";
        carrier->destroySquid(0);
        receiver->destroySquid(0);
    }

    // A geyser under an empty carrier gives it a nugget while it has any left.
    for (int left : {5, 0})
    {
        SCOPED_TRACE(left);
        MainSquid* geyser = make(geyserType);
        geyser->setQ(left);
        geyser->popTo(60.0f, 60.0f, 0);
        MainSquid* carrier = make(sunWalkerType);
        carrier->setOwner(1);
        carrier->popTo(60.0f, 60.0f, 0);
        EXPECT_EQ(mineGeyser(carrier->getSid(), geyser->getSid()), left != 0);
        EXPECT_EQ(heldNugget(carrier->getSid()) != 0, left != 0);
        // The second try fails for a different reason in each pass: with 5 left the carrier is
        // already holding a nugget, and with 0 the geyser is still empty.
        EXPECT_FALSE(mineGeyser(carrier->getSid(), geyser->getSid())) << "one nugget at a time";
        carrier->destroySquid(0);
        // Mining may have ended the geyser already, so it is destroyed only if it is still live.
        if (!geyser->isFree() && !geyser->isDead())
            geyser->destroySquid(0);
    }

    // The payment by packet: on a client, from the game server only.
    uint8_t buffer[16];
    MxPacket90 paid(buffer, sizeof buffer);
    paid.unused(0);
    struct Payment
    {
        int isServer, from;
        float gain;
    } payments[] = {{0, GAME_SERVER_ID, 250.0f}, {0, 3, 0.0f}, {1, 3, 0.0f}};
    // The same packet is handled three times, so the gain is measured from the money just before
    // each call. Only the client that hears it from the game server is paid.
    for (const Payment& p : payments)
    {
        const float before = getMoney();
        boss = server = p.isServer;
        handleNuggetDeliveredPacket(p.from, nullptr, paid.packet());
        boss = server = 1;
        EXPECT_EQ(getMoney() - before, p.gain) << "from " << p.from << (p.isServer ? " on the game server" : "");
    }
}

TEST_F(PriestTest, ARainWalkerTakesWhatAnEnemyHoldsButNeverItsOwnPlayersPriest)
{
    defineType(rainWalkerType, gWALKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    defineType(nuggetType, gNUGGET, 0, 1, 1);
    // Player 3 is the thief's owner, and the alliance protects player 4's walker. It is cleared
    // after the loop.
    getPlayer(3)->setAlly(4);
    // For a held priest, heldQ is its home player. With 1 the thief may take it from player 2's
    // walker; with 3 the priest belongs to the thief's own player and must stay where it is.
    struct Case
    {
        const char* name;
        int victimOwner;
        int heldType, heldQ;
        bool thiefFull;
        bool taken;
    } cases[] = {
        {"an enemy's nugget", 2, nuggetType, 0, false, true},
        {"an enemy's captive of another player", 2, priestType, 1, false, true},
        {"its own player's priest stays", 2, priestType, 3, false, false},
        {"an ally's nugget", 4, nuggetType, 0, false, false},
        {"its own player's walker", 3, nuggetType, 0, false, false},
        {"a thief that already holds something", 2, nuggetType, 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MainSquid* victim = make(sunWalkerType);
        victim->setOwner(c.victimOwner);
        victim->popTo(70.0f, 70.0f, 0);
        victim->addContainedType(c.heldType, c.heldQ, CFF_WHOLE, 0, 0);
        MainSquid* thief = make(rainWalkerType);
        thief->setOwner(3);
        thief->popTo(70.0f, 70.0f, 0);
        if (c.thiefFull)
            thief->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
        EXPECT_EQ(trySteal(thief->getSid(), 0) != 0, c.taken);
        // The victim must lose the item exactly when the theft succeeds, and the next check finds
        // it on the thief, so nothing is copied or lost on the way.
        EXPECT_EQ(victim->findContainedType(CFF_WHOLE, c.heldType, 0) == 0, c.taken);
        if (c.taken)
            EXPECT_NE(thief->findContainedType(CFF_WHOLE, c.heldType, 0), 0);
        thief->destroySquid(0);
        victim->destroySquid(0);
    }
    getPlayer(3)->clearAlly(4);

    // Packet 96 on a client: from the game server, about a rain walker.
    MainSquid* thief = make(rainWalkerType);
    thief->popTo(72.0f, 70.0f, 0);
    TraceCapture trace;
    // The refused rows each spoil one condition: a sender that is not the game server, a receiver
    // that is the game server, or a sid that is not a rain walker.
    struct Theft
    {
        int isServer, from, thief;
        bool taken;
    } thefts[] = {{0, GAME_SERVER_ID, thief->getSid(), true},
                  {0, 3, thief->getSid(), false},
                  {1, GAME_SERVER_ID, thief->getSid(), false},
                  {0, GAME_SERVER_ID, 9999, false}};
    for (const Theft& t : thefts)
    {
        uint8_t b[16];
        MxPacket96 w(b, sizeof b);
        w.thiefSid(static_cast<uint16_t>(t.thief));
        w.contentSid(static_cast<uint16_t>(t.thief + 1));
        // The trace keeps growing over the loop, so the search starts at its size before this
        // packet. Otherwise the message of an earlier refusal would count against a later row.
        const size_t before = trace.text().size();
        boss = server = t.isServer;
        handleStealPacket(t.from, nullptr, w.packet());
        boss = server = 1;
        // The outcome is read from the trace and not from the thief's contents: a refusal writes a
        // line with "theft" in it, and an accepted packet must not.
        const bool refused = trace.text().find("theft", before) != std::string::npos;
        EXPECT_EQ(refused, !t.taken) << "from " << t.from << " about " << t.thief;
    }
}

TEST_F(PriestTest, ACaptureWarningComesAtMostOnceIn20SecondsAboutOnePlayer)
{
    setMyPlayerId(1, 1);
    MainSquid* enemy = make(sunWalkerType);
    enemy->setOwner(2);
    enemy->popTo(30.0f, 30.0f, 0);
    MainSquid* mine = make(sunWalkerType);
    mine->setOwner(1);
    mine->popTo(31.0f, 30.0f, 0);
    // The steps share one set of deadlines, so their order and rising times matter. The warning
    // shown at 135 holds player 3 back until 155, which is why 150 is still silent. Player 0 has
    // had no warning before, so its first one passes at 156.5.
    struct Step
    {
        double at;
        int holder;
        int player;
        bool shown;
    } steps[] = {
        {100.0, enemy->getSid(), 3, true},
        {110.0, enemy->getSid(), 3, false}, // 10 s later: held back
        {112.0, enemy->getSid(), 4, true},  // another player's priest has its own deadline
        {135.0, enemy->getSid(), 3, true},  // 25 s after the last call
        {136.0, mine->getSid(), 3, false},  // the local player's own capture tells nobody
        {150.0, enemy->getSid(), 3, false}, // the last call set the deadline on again
        {156.5, enemy->getSid(), 0, true},  // a neutral priest
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.at);
        frameGameTime = s.at;
        EXPECT_EQ(priestCaptured(s.holder, s.player), s.shown);
    }
}

TEST_F(PriestTest, PrayersAndMovesAreTakenOnlyFromThoseWhoMaySendThem)
{
    Priest* p = priestOf(2, 40);
    const int sid = p->getSid();
    // The result is whether the prayer count process runs after the packet. It is read before
    // stopPraying, which then clears it so that one accepted prayer cannot make the next call look
    // accepted.
    auto pray = [&](int from, int isServer) {
        boss = server = isServer;
        uint8_t b[16];
        MxPacket109 w(b, sizeof b);
        w.priestSid(static_cast<uint16_t>(sid));
        handlePrayPacket(from, nullptr, w.packet());
        const bool praying = p->findRegularProcess(PRAYER_COUNT_EVENT) != nullptr;
        boss = server = 1;
        p->stopPraying();
        return praying;
    };
    EXPECT_FALSE(pray(3, 1)) << "another player on the game server";
    EXPECT_TRUE(pray(2, 1)) << "the owner on the game server";
    EXPECT_FALSE(pray(3, 0)) << "a player on a client";
    EXPECT_TRUE(pray(GAME_SERVER_ID, 0)) << "the game server on a client";

    MainSquid* walker = make(sunWalkerType);
    walker->setOwner(2);
    walker->popTo(40.0f, 40.0f, 0);
    TraceCapture trace;
    // Every row is handled on the game server, where the sender must own the carrier. The valid
    // order comes last and differs from the first row only in its sender.
    struct Case
    {
        const char* name;
        int sid, from;
        float x, y;
        bool refused;
    } cases[] = {
        {"another player's carrier", walker->getSid(), 3, 45.0f, 40.0f, true},
        {"a point that is not a number", walker->getSid(), 2, std::nanf(""), 40.0f, true},
        {"a squid that is not a carrier", 9999, 2, 45.0f, 40.0f, true},
        {"the owner's order", walker->getSid(), 2, 45.0f, 40.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t b[32];
        MxMoveSquid w(b, sizeof b);
        w.sid(static_cast<uint16_t>(c.sid));
        w.x(c.x);
        w.y(c.y);
        w.flag(0);
        // The text is copied before the packet, and the search starts at its old length, so only a
        // refusal written for this row counts.
        const std::string before = trace.text();
        handleMoveOrderPacket(c.from, nullptr, w.packet());
        const bool refused = trace.text().size() > before.size() &&
                             trace.text().find("move order for sid", before.size()) != std::string::npos;
        EXPECT_EQ(refused, c.refused);
    }
}

} // namespace
