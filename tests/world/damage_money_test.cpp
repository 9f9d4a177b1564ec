/// @file Kill and salvage refunds for each kill-refund option, salvage values by hit
/// points, rank scaling of damage, the released-sid history and the create-at text.
#include "squid_fixture.h"

#include "world/DamageableMoney.h"
#include "world/islandTileSids.h"
#include "ai/Ai.h"
#include "ai/ai.h"
#include "core/state.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "units/nugget.h"

using namespace squidtest;

namespace
{

// The fixture prepares a gun type of cost 400 and clears three purses: the local player's money,
// the money of player 3's brain and the geyser budget. Reading all three after a salvage shows
// where the whole cost went.
class MoneyTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        // A cannon-like piece of cost 400 with 100 hit points.
        defineType(sunCannonType, gGUN, TYPE_FLAG_HAS_HIT_POINTS, 2, 2);
        getType(sunCannonType)->cost = 400.0f;
        getType(sunCannonType)->maxHitPoints = 100;
        // Player 1 is the local player, so what player 1 is paid can be read with getMoney().
        setMyPlayerId(1, 0);
        setMoney(0.0f);
        setGeyserBudget(0);
        // Player 3 is a computer player of this process.
        AiSettings settings;
        settings.startMoney = 0;
        // The brain installed here is taken down by deleteAi(3) in TearDown.
        getPlayer(3)->setBrain(new Ai(3, settings));
        savedPercent = killRefundPercent;
    }
    // The refund percentage, the mode flags and the ranks outlive a test, so they are put back
    // here to keep the order of the tests from mattering.
    void TearDown() override
    {
        killRefundPercent = savedPercent;
        deleteAi(3);
        inBattleMode = 0;
        inSingle = 0;
        for (int p = 1; p <= 8; ++p)
            getPlayer(p)->coreData.rank = 0;
        SquidTest::TearDown();
    }
    MainSquid* cannon(int hitPoints)
    {
        MainSquid* m = popNew(sunCannonType, 20.0f, 20.0f);
        m->setHitPoints(hitPoints);
        return m;
    }
    int savedPercent = 25;
};

// The third argument of salvageSquid is 0 here, so the refund follows killRefundPercent and not
// the hit points; later tests pass 1 to get the salvage value.
TEST_F(MoneyTest, KillRefundFollowsTheBattleOptionAndTheRestPaysForGeysers)
{
    struct Case
    {
        const char* option;
        int player;
        // The three amounts of each row add up to the cost of 400: at 25% player 1 gets 100 and
        // the geysers 300. Player 3's share goes to its brain. Owner 0 has no purse, so even at
        // 100% the geysers get everything.
        int toMe, toBrain, toGeysers;
    } cases[] = {
        {"0%", 1, 0, 0, 400},     {"25%", 1, 100, 0, 300}, {"50%", 1, 200, 0, 200},
        {"100%", 1, 400, 0, 0},   {"25%", 3, 0, 100, 300}, {"100%", 0, 0, 0, 400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.option) + " player " + std::to_string(c.player));
        setMoney(0.0f);
        setGeyserBudget(0);
        getAi(3)->money = 0;
        killRefundPercent = killRefundPercentFromOption(c.option);
        salvageSquid(cannon(100)->getSid(), c.player, 0);
        EXPECT_EQ(getMoney(), static_cast<float>(c.toMe));
        EXPECT_EQ(aiMoney(3), c.toBrain);
        EXPECT_EQ(getGeyserBudget(), c.toGeysers);
    }
    // A text that is not one of the options, or a null pointer, gives -1, which a caller must not
    // store as a percentage.
    EXPECT_EQ(killRefundPercentFromOption("33%"), -1);
    EXPECT_EQ(killRefundPercentFromOption(nullptr), -1);
}

// The value of 100 shrinks with the share of hit points left, so 60 of 100 pays 60. The limit in
// battle is inclusive: 50 still pays 50 and 49 pays nothing, while outside battle 40 pays 40.
TEST_F(MoneyTest, SalvageValueFollowsHitPointsAndIsZeroBelowHalfInBattle)
{
    // The salvage value is a quarter of the cost: 100.
    struct Case
    {
        int battle, hitPoints, refund;
    } cases[] = {{0, 100, 100}, {0, 40, 40}, {1, 60, 60}, {1, 50, 50}, {1, 49, 0}, {1, 40, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hitPoints);
        inBattleMode = c.battle;
        MainSquid* m = cannon(c.hitPoints);
        EXPECT_EQ(getSalvageRefund(m->getSid(), sunCannonType, 0), c.refund);
    }
    inBattleMode = 0;
    setMoney(0.0f);
    // Salvage pays 100 * 60 / 100 = 60 to the player, and the remaining 400 - 60 = 340 goes to the
    // geysers.
    salvageSquid(cannon(60)->getSid(), 1, 1);
    EXPECT_EQ(getMoney(), 60.0f);
    EXPECT_EQ(getGeyserBudget(), 340);
}

TEST_F(MoneyTest, ATypeWithoutMaximumHitPointsRefundsNothingInsteadOfDividingByZero)
{
    MainSquid* m = cannon(30);
    // The maximum is cleared only after the piece has its 30 hit points, so the refund meets a
    // damaged piece with a zero divisor, both in and out of battle.
    getType(sunCannonType)->maxHitPoints = 0;
    for (int battle : {0, 1})
    {
        inBattleMode = battle;
        EXPECT_EQ(getSalvageRefund(m->getSid(), sunCannonType, 0), 0);
    }
    getType(sunCannonType)->cost = 0.0f;
    salvageSquid(m->getSid(), 1, 1); // no invested cost: nothing at all
    EXPECT_EQ(getGeyserBudget(), 0);
}

TEST_F(MoneyTest, AltarsAndUnsalvagedRainBlockersPayNothing)
{
    defineType(rainBlockerType, gBLOCKER, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    getType(rainBlockerType)->cost = 100.0f;
    getType(rainBlockerType)->maxHitPoints = 10;
    defineType(altarType, gALTAR, 0, 1, 1);
    getType(altarType)->cost = 100.0f;
    MainSquid* blocker = popNew(rainBlockerType, 30.0f, 30.0f);
    blocker->setHitPoints(10);
    salvageSquid(popNew(altarType, 40.0f, 40.0f)->getSid(), 1, 1);
    salvageSquid(blocker->getSid(), 1, 0);
    EXPECT_EQ(getGeyserBudget(), 0);
    // The same blocker is settled a second time, now as salvaged: a quarter of its cost of 100
    // goes to the player and 75 to the geysers. The altar above got nothing even with this flag.
    salvageSquid(blocker->getSid(), 1, 1);
    EXPECT_EQ(getMoney(), 25.0f);
    EXPECT_EQ(getGeyserBudget(), 75);
}

// Two ranks above the owner turn 100 into 125, two below into 80. Damage stays at 100 for equal
// ranks, when either side is player 0, in single mode, and for an attacker number such as 12 that
// is no player.
TEST_F(MoneyTest, RankScalingRaisesOrLowersDamageByTheRankDifference)
{
    struct Case
    {
        int ra, ro, attacker, owner, single, result;
    } cases[] = {
        {5, 3, 1, 2, 0, 125}, {3, 5, 1, 2, 0, 80}, {4, 4, 1, 2, 0, 100},
        {5, 3, 0, 2, 0, 100}, {5, 3, 1, 0, 0, 100}, {5, 3, 1, 2, 1, 100}, {5, 3, 12, 2, 0, 100},
    };
    for (const Case& c : cases)
    {
        getPlayer(1)->coreData.rank = static_cast<uint8_t>(c.ra);
        getPlayer(2)->coreData.rank = static_cast<uint8_t>(c.ro);
        inSingle = c.single;
        EXPECT_EQ(scaleByRank(100, c.attacker, c.owner), c.result) << c.ra << " " << c.ro;
    }
}

TEST_F(MoneyTest, ReleasedSidsAreKeptNewestFirstPerRange)
{
    clearReleasedSidHistory();
    // The last of the 25 records is sid 124 of type 94, so entry i must hold 124 - i and 94 - i.
    // This works only while the history is no longer than 25 entries.
    for (int i = 0; i < 25; ++i)
        recordReleasedSid(100 + i, 70 + i);
    recordReleasedSid(7000, bridgeType);
    const ReleasedSid* client = releasedSidHistory(true);
    for (int i = 0; i < RELEASED_SID_HISTORY; ++i)
    {
        EXPECT_EQ(client[i].sid, 124 - i);
        EXPECT_EQ(client[i].typeNum, 94 - i);
    }
    // Sid 7000 lands in the other range's history and leaves the client entries alone; a sid of 0
    // marks an entry not yet used.
    EXPECT_EQ(releasedSidHistory(false)[0].sid, 7000);
    EXPECT_EQ(releasedSidHistory(false)[1].sid, 0);

    // The squid table records its releases.
    MainSquid* m = popNew(tDude, 10.0f, 10.0f, allocCLIENT);
    const int sid = m->getSid();
    m->destroySquid(pfDONT_TRANSMIT);
    EXPECT_EQ(releasedSidHistory(true)[0].sid, sid);
    EXPECT_EQ(releasedSidHistory(true)[0].typeNum, tDude);
}

TEST(CreateAtText, ReadsTheFieldsAndRefusesValuesOutOfRange)
{
    // No fixture runs for a plain TEST, so the type table that the names are looked up in is set
    // up here.
    resetTypeTable();
    struct Case
    {
        // The opening bracket, the type name and the rotation may be left out, the last two then
        // reading as 0, but the owner is required and ends at 8. Coordinates run from 1 to 255.
        // The rotation limit depends on the type: sunArcher takes 2 but not 3, while type 0 takes
        // 6.
        const char* text;
        bool ok;
        int x, y, typeNum, rotation, owner;
    } cases[] = {
        {"(12x34)sunArcher/2#1", true, 12, 34, sunArcherType, 2, 1},
        {"12x34)bridge#0", true, 12, 34, bridgeType, 0, 0},
        {"(1x255)/6#8", true, 1, 255, 0, 6, 8},
        {"(12x34)sunArcher/10#1", false},
        {"(12x34)sunArcher/3#1", false},
        {"(12x34)sunArcher/2#9", false},
        {"(12x34)sunArcher/2#-1", false},
        {"(0x34)sunArcher#1", false},
        {"(12x256)sunArcher#1", false},
        {"(12x34)noSuchType#1", false},
        {"(12x34)sunArcher", false},
        {"(ax34)sunArcher#1", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CreateAtText r;
        ASSERT_EQ(parseCreateAtText(c.text, r), c.ok);
        // The fields are compared only after a successful parse, so nothing is promised about
        // their content after a refusal.
        if (!c.ok)
            continue;
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.typeNum, c.typeNum);
        EXPECT_EQ(r.rotation, c.rotation);
        EXPECT_EQ(r.owner, c.owner);
    }
    CreateAtText r;
    EXPECT_FALSE(parseCreateAtText(nullptr, r));
}

} // namespace
