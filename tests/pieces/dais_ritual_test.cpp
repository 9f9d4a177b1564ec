/// @file The ritual of the dais over the generated data set on the fake clock: the altar
/// the game server adds, a captured priest laid on it, the own priest's five stations
/// with their waits, runes and stage frames, and each end (a technology, storm power,
/// the next level, or nothing without an order), each reward given once; the build
/// time of a rune by its victim; and the dais and its altar taking each other along.
#include "pieces/piece_board.h"

#include "core/RegularProcess.h"
#include "net/PlayerSquid.h"
#include "pieces/altar.h"
#include "pieces/dais.h"
#include "pieces/money.h"
#include "pieces/sacrifice.h"
#include "units/priest.h"
#include "units/technology.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidFinder.h"
#include "world/forms.h"
#include "world/spot.h"

#include <string>
#include <vector>

namespace
{

constexpr float DAIS_X = 40.0f, DAIS_Y = 40.0f;

// The fixture puts one dais of player 1 on the board together with the altar that comes with it,
// and the tests then play the carrier, the order and the priest by hand. Players 1 and 2 are
// logged in and player 3 has left, which is what separates the rune times of 25 and 7 seconds.
class DaisRitualTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        setMyPlayerId(1, 1);
        ASSERT_NE(createPlayerSquid(1), 0);
        for (int id : {1, 2})
            getPlayer(id)->flags |= PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        getPlayer(3)->flags |= PF_EVER_LOGGED_IN; // the victim's player has left
        // The square from 25 to 54 in both directions surrounds the dais at (40, 40), so the
        // places the priest stands on lie on prepared spots. orBits adds to the bits a spot
        // already has.
        for (int y = 25; y < 55; ++y)
            for (int x = 25; x < 55; ++x)
                Spot::orBits(x, y, 0x06);
        // The starting sum makes a reward visible: storm power raises it to 6000, and the other
        // ends leave it at 1000.
        setMoney(1000);
        dais = getDais(place(daisType, DAIS_X, DAIS_Y, 1)->getSid());
        ASSERT_NE(dais, nullptr);
        // The altar is looked up, not created, because placing the dais has already brought it.
        altarSid = dais->findAltarHere();
        ASSERT_NE(getAltar(altarSid), nullptr) << "the game server adds the altar";
    }
    void TearDown() override
    {
        // The player table outlives a test, so flags, altar sids and levels would leak into the
        // next one without this reset.
        for (int id = 0; id < MAX_PLAYERS; ++id)
            *getPlayer(id) = Player{};
        PieceBoardTest::TearDown();
    }

    /// The own priest at a point.
    static int priestAt(const BoardCoord& at, int owner = 1)
    {
        // Owner, q and hit points are set before popTo, so the priest enters the board already
        // whole and belonging to its player.
        MainSquid* p = createSquid(priestType, allocSERVER)->asMainSquid();
        p->setQ(owner);
        p->setOwner(owner);
        p->setHitPoints(p->getMaxHitPoints());
        p->popTo(at.x, at.y, pfCREATE);
        return p->getSid();
    }
    /// A carrier's delivery: the captured priest of the player as the dais's content.
    void deliver(int victim) { dais->addContainedType(priestType, victim, CFF_WHOLE, 0, 0); }
    void order(int reward)
    {
        // An earlier order is removed first, so the dais holds a single technology entry and the
        // end of the ritual has one reward to give.
        Squid::destroyContents(dais->getSid(), CFF_TECHNOLOGY);
        dais->addContainedType(reward, 0, CFF_TECHNOLOGY, 0, 1);
    }
    // Looks the squid up anew at each call, so no pointer is held across run(). The result is
    // dereferenced unchecked by the callers, so the sid must be live.
    static MainSquid* m(int sid) { return getMainSquid(sid); }
    /// Runes standing about the dais: their frames, "~" before one still building.
    std::vector<std::string> runes() const
    {
        // The search window has the corners (36, 34) and (41, 41). A rune's frame is its station,
        // so the first station's rune gives "~0" while it builds.
        std::vector<std::string> out;
        SquidFinder f;
        for (f.init(int(DAIS_X) - 4, int(DAIS_Y) - 6, int(DAIS_X) + 1, int(DAIS_Y) + 1); f.current; f.next())
            if (getSquid(f.current)->getType() == runeType && !getSquid(f.current)->isDead())
                out.push_back((getSquid(f.current)->isAbstract() ? "~" : "") +
                              std::to_string(m(f.current)->getFrame()));
        return out;
    }
    /// Brings the priest to the station if the game server's walk did not (the board
    /// has no islands to find paths over), as the walk's end would.
    void arriveAt(int priest, int station)
    {
        // A pending station wait means the arrival was already handled, and reporting it again
        // would start the same station twice.
        if (dais->findRegularProcess(DAIS_STATION_WAIT_EVENT))
            return;
        const BoardCoord place = dais->standingPlace(station);
        MainSquid* p = m(priest);
        // A priest already at the place is left alone. Otherwise it is taken off the board before
        // it is put back at its new position.
        if (!(p->getPos() == place))
        {
            p->depop(0);
            p->popTo(place.x, place.y, 0);
        }
        dais->onPriestAtBridge(priest, 0);
    }

    /// The whole ritual of the priest from station 0, rune times of the victim who left.
    void walkRitual(int priest)
    {
        placePriestOnAltar(priest, dais->getSid());
        for (int s = 0; s < DAIS_STATIONS; ++s)
        {
            arriveAt(priest, s);
            // 2.6 s outlasts the longest station wait of 2.41 s, so the rune is building
            // afterwards, and the next 7.3 s outlast its 7 s build time.
            run(2.6);
            run(7.3);
            // Eleven stage frames at 0.1 s take 1.1 s, and the rest is slack. The fifth rune ends
            // the ritual, so no further station follows it.
            if (s < 4)
                run(1.6);
        }
    }

    // Not owned: the pointer is invalid once the dais is destroyed. Tests keep the sid as well, so
    // that live() can still be asked afterwards.
    Dais* dais = nullptr;
    int altarSid = 0;
};

TEST_F(DaisRitualTest, APriestOnTheAltarTurnsTheAltarAndTheOwnPriestWalksFiveStationsWithTheirRunes)
{
    const int daisSid = dais->getSid();
    // Despite its name the field holds the sid of the dais, not of the altar.
    EXPECT_EQ(getPlayer(1)->firstAltarSid, daisSid);
    EXPECT_EQ(getPlayer(1)->debugFirstAltarSid, daisSid);
    EXPECT_EQ(m(altarSid)->getOwner(), 1);
    EXPECT_EQ(m(altarSid)->getOrientationIndex(), ALTAR_REST_INDEX);

    deliver(3);
    EXPECT_EQ(m(altarSid)->getQ(), 3) << "the victim's player";
    EXPECT_EQ(m(altarSid)->getOrientationIndex(), ALTAR_STRUGGLE_INDEX);
    EXPECT_FLOAT_EQ(dais->getRuneBuildTime(), 7.0f) << "the victim's player has left";
    // The order must be there before the fifth rune is finished, since without one nothing burns.
    order(windArcherType);

    const int priest = priestAt(dais->standingPlace(0));
    placePriestOnAltar(priest, daisSid);
    const RiftType& pt = *getType(priestType);
    struct Station
    {
        // Seconds between the arrival and the start of the rune. For 1.96 the test looks at 1.76
        // s, when there is no rune, and at 2.06 s, when it builds.
        double wait;
    } stations[] = {{1.96}, {2.25}, {1.88}, {2.22}, {2.41}};
    for (int s = 0; s < DAIS_STATIONS; ++s)
    {
        SCOPED_TRACE("station " + std::to_string(s));
        arriveAt(priest, s);
        // The number counts up with the finished stages, from 0 at the first station to 4 at the
        // last.
        EXPECT_EQ(dais->getNumBridgesMissing(), s);
        ASSERT_NE(dais->findRegularProcess(DAIS_STATION_WAIT_EVENT), nullptr);
        EXPECT_EQ(m(priest)->getFrame(), pt.specialFrames[s]) << "the station's picture while it waits";
        run(stations[s].wait - 0.2);
        EXPECT_TRUE(runes().empty()) << "no rune before the wait ends";
        run(0.3);
        EXPECT_EQ(runes(), std::vector<std::string>{"~" + std::to_string(s)});
        EXPECT_TRUE(isPriestPraying(priest));
        // The condition on s makes this check count at the last station alone; at the first four
        // it holds by itself.
        EXPECT_FALSE(canSacrificeAt(daisSid, priest) && s == 4) << "not while the fifth rune builds";
        // The rune has been building for 0.1 s by now, so this ends 0.3 s after its 7 s are over.
        run(7.0 + 0.2);
        EXPECT_TRUE(runes().empty()) << "the finished rune moves the dais on and goes";
        if (s < 4)
        {
            run(1.6);
            EXPECT_EQ(dais->getNumBridgesMissing(), s + 1) << "eleven stage frames, one every 0.1 s";
            // With the base frame 3 of level 1 the stages begin at 14, 25, 36 and 47.
            EXPECT_EQ(dais->getFrame(), daisLevelBaseFrame(1) + 11 * (s + 1));
            EXPECT_TRUE(isPriestSacrificing(1));
        }
    }
    // The fifth rune burns the altar; it shatters and the dais collapses and goes.
    EXPECT_EQ(m(altarSid)->getOrientationIndex(), ALTAR_BURNING_INDEX);
    // Burning and reward are separate steps: the technology is still absent here and comes after
    // the burn has run its course.
    EXPECT_EQ(dais->getOrientationIndex(), DAIS_BURNING_LEVEL1_INDEX);
    EXPECT_FALSE(hasTechnology(windArcherType));
    run(6.0);
    EXPECT_FALSE(live(daisSid));
    EXPECT_FALSE(live(altarSid));
    EXPECT_EQ(getPlayer(1)->firstAltarSid, 0);
    EXPECT_EQ(getPlayer(1)->debugFirstAltarSid, 0);
    EXPECT_TRUE(hasTechnology(windArcherType));
    EXPECT_EQ(wonTechnologyType, windArcherType);
    EXPECT_EQ(getPlayer(1)->pendingReward, 0) << "granted on the owner's peer, nothing left pending";
    EXPECT_TRUE(isPriestDead(3));
    EXPECT_EQ(getMoney(), 1000);
    EXPECT_TRUE(live(priest));
    EXPECT_FALSE(isPriestPraying(priest));
}

} // namespace

namespace
{

// The cases run one after another on the same board, so each has to clear away its priest and
// whatever is left of its dais.
TEST_F(DaisRitualTest, EachEndOfTheRitualGivesItsRewardOnce)
{
    struct Case
    {
        const char* what;
        int reward; ///< 0: no order
        bool daisStays;
        // The level of the dais at the end. The player's record stores one less, so level 2 is
        // kept as 1.
        int level;
        float money;
        int technology;
        int altarIndex; ///< of the altar that stays, -1 when it goes
    } cases[] = {
        {"a technology", windArcherType, false, 1, 1000, windArcherType, -1},
        {"storm power", nuggetType, false, 1, 6000, 0, -1},
        {"the next level", daisType, true, 2, 1000, 0, ALTAR_REST_INDEX},
        {"no order: nothing burns", 0, true, 1, 1000, 0, ALTAR_STRUGGLE_INDEX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        setMoney(1000);
        // A new dais takes its level from this byte, so the upgrade in the third case would
        // otherwise make the fourth start at level 2.
        getPlayer(1)->coreData.daisLevel = 0;
        if (!dais)
        {
            dais = getDais(place(daisType, DAIS_X, DAIS_Y, 1)->getSid());
            ASSERT_NE(dais, nullptr);
            altarSid = dais->findAltarHere();
        }
        const int daisSid = dais->getSid();
        deliver(3);
        if (c.reward)
            order(c.reward);
        const int priest = priestAt(dais->standingPlace(0));
        walkRitual(priest);
        run(8.0);
        // Applying the reward again must change nothing: a second payment of storm power would
        // show as 11000 instead of 6000.
        for (int i = 0; i < 3; ++i)
            applyMyPendingReward();
        EXPECT_EQ(live(daisSid), c.daisStays);
        EXPECT_FLOAT_EQ(getMoney(), c.money);
        EXPECT_EQ(getPlayer(1)->coreData.daisLevel, c.level - 1);
        if (c.technology)
            EXPECT_TRUE(hasTechnology(c.technology));
        if (c.altarIndex < 0)
            EXPECT_FALSE(live(altarSid));
        else
        {
            ASSERT_TRUE(live(altarSid));
            // Compares whether the altar struggles, not its exact index, so an altar at rest
            // passes as one that does not struggle.
            EXPECT_EQ(m(altarSid)->getOrientationIndex() == ALTAR_STRUGGLE_INDEX, c.altarIndex == ALTAR_STRUGGLE_INDEX);
        }
        if (c.daisStays)
        {
            EXPECT_EQ(dais->getLevel(), c.level);
            EXPECT_EQ(dais->getNumBridgesMissing(), c.reward ? 0 : 4)
                << "an upgraded dais starts its new level; without an order the priest stays";
            EXPECT_EQ(dais->findContainedType(CFF_TECHNOLOGY, 0, 0), 0) << "the order is used up";
            EXPECT_EQ(dais->findContainedType(0, priestType, 0) != 0, !c.reward) << "the victim goes with an upgrade";
            EXPECT_EQ(m(altarSid)->getQ(), c.reward ? 0 : 3);
        }
        // A priest left standing would be a second own priest in the next case.
        getSquid(priest)->destroySquid(0);
        if (c.daisStays)
        {
            getSquid(daisSid)->destroySquid(0);
            EXPECT_FALSE(live(altarSid)) << "the dais takes its altar along";
        }
        // Makes the next round place a new dais at the same point; the old one is gone by now in
        // each case.
        dais = nullptr;
        run(0.5);
    }
}

TEST_F(DaisRitualTest, ARuneBuildsLongerWhileTheVictimsPlayerIsStillThere)
{
    struct Case
    {
        const char* what;
        int victim;
        int single;
        float seconds;
    } cases[] = {
        {"no victim", 0, 0, 10.0f},
        {"the victim's player is logged in", 2, 0, 25.0f},
        {"the victim's player has left", 3, 0, 7.0f},
        {"a single-player mission", 2, 1, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m(altarSid)->setQ(c.victim);
        // The single-player flag outweighs the victim: player 2 is logged in and would give 25 s,
        // yet the mission gives 10 s. It is global, so it is put back after each case.
        inSingle = c.single;
        EXPECT_FLOAT_EQ(dais->getRuneBuildTime(), c.seconds);
        inSingle = 0;
    }
}

TEST_F(DaisRitualTest, TheDaisAndItsAltarTakeEachOtherAlongOnceAndAKillWithoutABurnGrantsNothing)
{
    // The altar destroyed: the dais and the rune building on it go too.
    const int daisSid = dais->getSid();
    deliver(3);
    // A nugget is ordered because a reward granted by mistake would show at once in the money.
    order(nuggetType);
    const int priest = priestAt(dais->standingPlace(0));
    placePriestOnAltar(priest, daisSid);
    // Past the first wait of 1.96 s and well before the rune is done, so the altar is destroyed
    // while a rune is building.
    run(2.6);
    ASSERT_EQ(runes().size(), 1u);
    getSquid(altarSid)->destroySquid(0);
    EXPECT_FALSE(live(daisSid));
    EXPECT_TRUE(runes().empty());
    EXPECT_EQ(getPlayer(1)->firstAltarSid, 0);
    EXPECT_EQ(getMoney(), 1000);

    // The game server's kill of a dais whose altar does not burn: no reward.
    dais = getDais(place(daisType, DAIS_X, DAIS_Y, 1)->getSid());
    ASSERT_NE(dais, nullptr);
    altarSid = dais->findAltarHere();
    deliver(3);
    order(nuggetType);
    // Victim and order are both in place here, so the missing burn is what withholds the reward.
    dais->destroySquid(pfKILL_COMMAND);
    EXPECT_FALSE(live(altarSid));
    EXPECT_EQ(getMoney(), 1000);
    EXPECT_EQ(getPlayer(1)->pendingReward, 0);
}

} // namespace

namespace
{

TEST_F(DaisRitualTest, ADaisTakesTheLevelItsOwnerKeepsAndRecordsItselfBuiltOrBuilding)
{
    struct Case
    {
        const char* what;
        int levelByte, single, abstract;
        int frame, level;
    } cases[] = {
        {"level 1", 0, 0, 0, 3, 1},
        {"level 2", 1, 0, 0, 64, 2},
        {"level 3", 2, 0, 0, 120, 3},
        {"building", 1, 0, 1, 64, 2},
        {"a single-player mission keeps the frame it is given", 2, 1, 0, 14, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Must be set before popTo, where the dais takes its level: a byte of 1 gives level 2 and
        // its base frame 64.
        getPlayer(2)->coreData.daisLevel = static_cast<uint8_t>(c.levelByte);
        inSingle = c.single;
        MainSquid* d = createSquid(daisType, allocSERVER)->asMainSquid();
        d->setOwner(2);
        d->setHitPoints(c.abstract ? 0 : d->getMaxHitPoints());
        // A frame of the second stage of level 1, so even the level 1 case shows a change, from 14
        // to the base frame 3. In a single-player mission it stays 14.
        d->frame = 14;
        if (c.abstract)
            d->stateFlags |= sfABSTRACT;
        d->popTo(60.0f, 40.0f, 0);
        EXPECT_EQ(d->getFrame(), c.frame);
        EXPECT_EQ(d->getLevel(), c.level);
        EXPECT_EQ(getPlayer(2)->coreData.daisLevel, c.single ? c.levelByte : c.level - 1);
        // A dais still building is recorded in a field of its own and moves no first altar.
        // Destroying it must clear both fields.
        EXPECT_EQ(c.abstract ? getPlayer(2)->inProcessAltarSid : getPlayer(2)->firstAltarSid, d->getSid());
        EXPECT_EQ(d->findAltarHere() != 0, !c.abstract) << "the altar comes with the built dais";
        inSingle = 0;
        d->destroySquid(0);
        EXPECT_EQ(getPlayer(2)->firstAltarSid, 0);
        EXPECT_EQ(getPlayer(2)->inProcessAltarSid, 0);
        EXPECT_EQ(getPlayer(2)->debugInProcessAltarSid, 0);
    }
}

} // namespace
