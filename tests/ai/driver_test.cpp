/// @file The driver's rules without a board: the goal from money, geysers, abilities and
/// a hook-up point, the lists a brain keeps of its own squids by genus, and the money
/// recharge.
#include "ai_board.h"

#include "units/priest.h"

#include <vector>

namespace
{

using namespace aitest;

// One brain serves all the rows, so the loop sets every input again each time and no row leans on
// the one before. The rows pin down which input wins when several apply, for example that too few
// geysers goes before a known priest on the home graph.
TEST_F(AiBoardTest, TheGoalFollowsMoneyGeysersAbilitiesAndTheHookUpPoint)
{
    struct Case
    {
        const char* what;
        bool enoughGeysers, rich, attachAbility, collectAbility, joined, hookUp, enemyPriest;
        int goal;
    } cases[] = {
        {"spare money and not joined to the enemy", true, true, true, true, false, false, false, goalPLAYER},
        {"spare money, joined", true, true, true, true, true, false, false, goalATTACK},
        {"without the ability to attach it is always joined", true, true, false, true, false, false, false, goalATTACK},
        {"too few geysers", false, true, true, true, false, true, false, goalGEYSER},
        {"too few geysers, no collecting", false, false, true, false, false, false, false, goalATTACK},
        {"a hook-up point", true, false, true, true, true, true, false, goalHOOKUP},
        {"poor and collecting", true, false, true, true, true, false, false, goalGEYSER},
        {"poor, not collecting", true, false, true, false, true, false, false, goalATTACK},
        {"joined to an enemy whose priest it knows: poor, it attacks", true, false, true, true, true, false, true,
         goalATTACK},
        {"joined to an enemy whose priest it knows: the attack before a hook-up point", true, false, true, true, true,
         true, true, goalATTACK},
        {"joined, the priest known, too few geysers", false, false, true, true, true, false, true, goalGEYSER},
        {"the priest known, not joined and poor", true, false, true, true, false, false, true, goalGEYSER},
        {"the priest known, always joined without the ability", true, false, false, true, false, false, true,
         goalGEYSER},
    };
    Ai& brain = makeBrain();
    // With the dearest cost at 800 the line between poor and rich lies at 2000: 2000 still counts
    // as poor and 2001 as spare money. Rows two and seven differ in nothing else and expect
    // goalATTACK and goalGEYSER.
    brain.dearestCost = 800;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        brain.enoughGeysers = c.enoughGeysers;
        brain.money = c.rich ? 2001 : 2000;
        // Without this ability a brain with spare money attacks although the graphs differ. The
        // last row shows the limit: a known priest on another graph does not make a poor brain
        // attack.
        brain.settings.setAbility(AI_ABILITY_NAMES[abATTACH_TO_ENEMY_ISLAND], c.attachAbility);
        brain.settings.setAbility(AI_ABILITY_NAMES[abCOLLECT_STORM_POWER], c.collectAbility);
        brain.homeGraph = 3;
        // Joined means equal graph numbers, here 3 and 3 against 3 and 4. The enemy keeps a vortex
        // in every row, so the priest's own place plays no part.
        brain.enemyGraph = c.joined ? 3 : 4;
        brain.sendBridgeHere = c.hookUp ? BoardCoord(60.0f, 60.0f) : invalidCoord;
        brain.enemyVortex = 78;
        brain.enemyPriest = c.enemyPriest ? 77 : 0;
        EXPECT_EQ(brain.chooseGoal(), c.goal);
    }
}

TEST_F(AiBoardTest, TheBrainsListsFollowItsSquidsByGenus)
{
    Ai& brain = makeBrain();
    // Squids are sorted by genus, so the battery type needs its genus before one is put on the
    // board.
    squidtest::defineType(windBatteryType, gBATTERY, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    std::vector<int> guns;
    // Seven guns are one more than the list of weapon sites holds, which forces the oldest out.
    for (int i = 0; i < 7; ++i)
        guns.push_back(popNew(tArcher, 25.0f + float(i), 25.0f)->getSid());
    for (int sid : guns)
        brain.noteSquid(sid, 1);
    EXPECT_EQ(brain.weaponSites.count, 6);
    EXPECT_FALSE(brain.weaponSites.contains(guns[0])) << "the oldest made room";
    EXPECT_TRUE(brain.weaponSites.contains(guns[6]));
    // The budget and the count per type follow all seven guns, also the one the list dropped: 3 +
    // 7 * 3 = 24.
    EXPECT_EQ(brain.attackBudget, 3 + 7 * 3);
    EXPECT_EQ(brain.perTypeCount[tArcher], 7);

    const int battery = popNew(windBatteryType, 30.0f, 28.0f)->getSid();
    // A pause far in the future, so that the reset to 0 can be told from a pause that ran out.
    brain.producerPause = 1e9;
    brain.noteSquid(battery, 1);
    EXPECT_TRUE(brain.producers.contains(battery));
    EXPECT_EQ(brain.producerPause, 0.0) << "a new producer ends the pause";

    const int factory = popNew(squidtest::tFactory, 35.0f, 29.0f)->getSid();
    brain.noteSquid(factory, 1);
    EXPECT_TRUE(brain.factories.contains(factory));
    EXPECT_TRUE(brain.factoriesToFill.contains(factory));
    // Values that differ from the reset ones, so that each check below shows a real change.
    brain.dropType = tArcher;
    brain.rotation = 2;
    brain.needChoice = 0;
    brain.noteSquid(factory, 0);
    EXPECT_FALSE(brain.factories.contains(factory));
    EXPECT_FALSE(brain.factoriesToFill.contains(factory));
    EXPECT_EQ(brain.dropType, 0) << "a lost factory resets the drop state";
    EXPECT_EQ(brain.rotation, 6);
    EXPECT_EQ(brain.needChoice, 1);

    // A squid that goes leaves the hate lists and is no longer a target.
    brain.hatedAttackers.add(guns[3]);
    brain.focusTarget = brain.lastTarget = guns[3];
    brain.noteSquid(guns[3], 0);
    EXPECT_FALSE(brain.hatedAttackers.contains(guns[3]));
    EXPECT_EQ(brain.focusTarget, 0);
    EXPECT_EQ(brain.lastTarget, 0);
    EXPECT_EQ(brain.perTypeCount[tArcher], 6);
}

TEST_F(AiBoardTest, MoneyRechargesOnceASecondWhileItIsLow)
{
    AiSettings s;
    s.startMoney = 1000;
    Ai& brain = makeBrain(s);
    // The ceiling follows from this cost: 500 + 2200 = 2700. Exactly 2700 gets no more.
    brain.dearestCost = 500;
    brain.settings.moneyRechargeRate = 30;
    // The captured priest that counts further down is the one of this player.
    brain.enemyPlayerId = ENEMY;
    brain.rechargeMoney();
    EXPECT_EQ(brain.money, 1030);
    brain.rechargeMoney();
    EXPECT_EQ(brain.money, 1030) << "once a second";
    advance(1.0);
    brain.rechargeMoney();
    EXPECT_EQ(brain.money, 1060);
    brain.money = 2700;
    advance(1.0);
    brain.rechargeMoney();
    EXPECT_EQ(brain.money, 2700) << "at the dearest cost + 2200 it stops";
    // A captured priest fills the money up at once.
    brain.money = 100;
    const int before = getPriestState(ENEMY);
    getPlayer(ENEMY)->flags |= PF_EVER_LOGGED_IN;
    setPriestState(ENEMY, PRIEST_CAPTURED);
    brain.rechargeMoney();
    setPriestState(ENEMY, before);
    EXPECT_EQ(brain.money, 2700);
    // The crank goes past the ceiling of 2700 that binds the recharge.
    crankAiMoney();
    EXPECT_EQ(brain.money, 30000);
}

} // namespace
