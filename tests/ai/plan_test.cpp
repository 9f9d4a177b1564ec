/// @file The brain's production plan from its technologies, what its priest builds
/// next, and the products and upgrade it gives its factories.
#include "ai_board.h"

#include "core/strutil.h"
#include "pieces/money.h"
#include "units/priest.h"
#include "world/forms.h"
#include "world/islandInfo.h"

#include <string>
#include <vector>

namespace
{

using namespace aitest;

// These tests hand a brain a list of technologies, let it work out its production plan, and
// compare the plan and the build choices that follow from it. Themes are plain ints from 0 to 3,
// used both as values in the plan and as indexes into per-theme arrays. The fixture first writes
// genus, theme and cost into the type records; brainKnowing then swaps a player's technologies and
// runs the scan. Costs must therefore be in place before brainKnowing, while fields such as money
// or factory counts are set on the brain it returns.
constexpr int WIND = 0, RAIN = 1, THUNDER = 2, SUN = 3;

class AiPlanTest : public AiBoardTest
{
protected:
    void SetUp() override
    {
        AiBoardTest::SetUp();
        struct Tech
        {
            int type, theme;
            uint32_t genus;
        } techs[] = {
            {windBatteryType, WIND, gBATTERY},       {rainBatteryType, RAIN, gBATTERY},
            {thunderBatteryType, THUNDER, gBATTERY}, {windArcherType, WIND, gEMPLACEMENT},
            {thunderArcherType, THUNDER, gEMPLACEMENT}, {sunArcherType, SUN, gEMPLACEMENT},
            {sunCannonType, SUN, gEMPLACEMENT},      {rainCannonType, RAIN, gEMPLACEMENT},
            {rainAviaryType, RAIN, gEMPLACEMENT},    {rainFenceType, RAIN, gFENCE},
            {rainBlockerType, RAIN, gBLOCKER},       {rainFlyerType, RAIN, gFLYER},
            {rainBalloonType, RAIN, gBALLOON},       {sunBalloonType, SUN, gBALLOON},
            {sunWalkerType, SUN, gWALKER},
        };
        for (const Tech& t : techs)
        {
            getType(t.type)->genus = t.genus;
            getType(t.type)->theme = t.theme;
            getType(t.type)->cost = 100.0f;
        }
        // Dearer than the flat 100 of the loop above, so that six collectors' walkers cost 6 x 200
        // = 1200, more than the 1100 of a rain factory.
        getType(sunWalkerType)->cost = 200.0f;
        // Indexed by theme: wind 1000, rain 1100, thunder 1200, sun 900. All four differ, so the
        // dearest factory of a plan is never a tie.
        const float factoryCost[4] = {1000.0f, 1100.0f, 1200.0f, 900.0f};
        for (int th = 0; th < 4; ++th)
        {
            getType(getThemeFactoryType(th))->genus = gFACTORY;
            getType(getThemeFactoryType(th))->theme = th;
            getType(getThemeFactoryType(th))->cost = factoryCost[th];
        }
        getType(daisType)->cost = 500.0f;
        getPlayer(ENEMY)->flags |= PF_EVER_LOGGED_IN;
        getType(windVortexType)->cost = 800.0f;
    }
    void TearDown() override
    {
        // Priest states are kept outside the fixture, so a priest captured in one test would still
        // be captured in the next.
        for (int id = 1; id <= 8; ++id)
            clearPriestState(id);
        AiBoardTest::TearDown();
    }
    /// A brain that knows these technologies, its plan made from them.
    Ai& brainKnowing(const std::vector<int>& types)
    {
        // Table tests call this once per case. The brain of the case before is deleted here, so a
        // reference returned by an earlier call must not be used again.
        deleteAllAis();
        Ai& brain = makeBrain();
        Squid* mine = getSquid(getPlayerSid(ME));
        // Each round destroys one technology the player's squid still holds, until the search
        // answers 0. Without this, leftovers would count towards the plan beside the types passed
        // in.
        while (const int old = mine->findContainedType(CFF_TECHNOLOGY, 0, 0))
            getSquid(old)->destroySquid(0);
        // A type given twice is added twice, and both count: four wind archers and a wind battery
        // make five wind technologies.
        for (int type : types)
            mine->addContainedType(type, 0, CFF_TECHNOLOGY, addCLIENT, 0);
        // The scan can change the home theme, so SUN is only its starting value and has to be set
        // before the scan runs.
        brain.carrierTypes.clear();
        brain.homeTheme = SUN;
        brain.scanProductionPlan();
        return brain;
    }
    // Copies just the first productionPlanCount entries, since whatever lies beyond the count is
    // not part of the plan.
    static std::vector<int> plan(const Ai& brain)
    {
        return {brain.productionPlan, brain.productionPlan + brain.productionPlanCount};
    }
};

// Factories are rounded up for each theme: one to four technologies need one, and five rain
// technologies need two, hence {RAIN, RAIN}. A battery alone in its theme goes to the sun factory
// instead of getting its own.
TEST_F(AiPlanTest, ThePlanHasAFactoryForEveryFourTechnologiesOfATheme)
{
    struct Case
    {
        const char* what;
        std::vector<int> technologies;
        std::vector<int> plan;
        // One entry for each theme, non-zero where the sun factory makes that theme's lone
        // battery: 2 for the first such theme, 1 for the second.
        std::vector<int> sunShare;
        // The planned factory can be of a theme absent from the plan: a lone wind battery gives
        // {SUN, SUN} but still the wind factory, at 1000 against 900. The home theme leaves its
        // starting SUN only in the cases that know the wind battery.
        int plannedFactory, homeTheme;
    } cases[] = {
        {"one of each of two themes", {windArcherType, sunCannonType}, {WIND, SUN}, {0, 0, 0, 0}, windFactoryType, SUN},
        {"a lone wind battery comes from the sun factory",
         {windBatteryType, sunArcherType},
         {SUN, SUN},
         {2, 0, 0, 0},
         windFactoryType,
         WIND},
        {"a battery beside another technology of its theme has its own factory",
         {windBatteryType, windArcherType},
         {WIND},
         {0, 0, 0, 0},
         windFactoryType,
         WIND},
        {"the second lone producer shares the sun factory",
         {windBatteryType, rainBatteryType, thunderArcherType},
         {SUN, THUNDER},
         {2, 1, 0, 0},
         thunderFactoryType,
         WIND},
        {"five of one theme plan two factories",
         {rainCannonType, rainAviaryType, rainFenceType, rainBlockerType, rainFlyerType},
         {RAIN, RAIN},
         {0, 0, 0, 0},
         rainFactoryType,
         SUN},
        {"the sun walker counts for no theme", {sunWalkerType}, {}, {0, 0, 0, 0}, 0, SUN},
        {"the dearest factory is the planned one",
         {sunArcherType, thunderArcherType, rainCannonType},
         {SUN, THUNDER, RAIN},
         {0, 0, 0, 0},
         thunderFactoryType,
         SUN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ai& brain = brainKnowing(c.technologies);
        EXPECT_EQ(plan(brain), c.plan);
        EXPECT_EQ(std::vector<int>(brain.sunShare, brain.sunShare + 4), c.sunShare);
        EXPECT_EQ(brain.plannedFactory, c.plannedFactory);
        EXPECT_EQ(brain.homeTheme, c.homeTheme);
    }
}

TEST_F(AiPlanTest, AMissionsBrainLearnsItsListAndPlansWhetherOrNotItsPlayerHadASquid)
{
    // A single-player battle's fort gives its other players no Player squid: their brains
    // must learn their technologies as well as the one whose squid stands.
    getType(windArcherType)->name = "windArcher";
    // The settings list technologies by type name, so both types need names that match the text
    // copied into techList below.
    getType(sunCannonType)->name = "sunCannon";
    const int bare = 3;
    getPlayer(bare)->subId = 1000 + bare;
    ASSERT_EQ(getPlayerSid(bare), 0);
    for (int id : {ME, bare})
    {
        SCOPED_TRACE(id == ME ? "a player with its squid" : "a player without a squid");
        AiSettings settings;
        copyText(settings.techList, sizeof settings.techList, "windArcher;sunCannon");
        createAi(id, settings);
        ASSERT_NE(getAi(id), nullptr);
        // For the player that started bare, this shows that createAi made the squid its
        // technologies are kept in.
        ASSERT_NE(getPlayerSid(id), 0);
        EXPECT_TRUE(knowsType(id, windArcherType));
        EXPECT_TRUE(knowsType(id, sunCannonType));
        EXPECT_EQ(plan(*getAi(id)), (std::vector<int>{WIND, SUN}));
        EXPECT_EQ(getAi(id)->plannedFactory, windFactoryType);
    }
}

TEST_F(AiPlanTest, CarriersAndTheDearestTechnologyAreNoted)
{
    // Raised before the scan, which reads the costs. The expected 700 also shows that factories,
    // at 900 and more, do not count as technologies here.
    getType(rainBalloonType)->cost = 700.0f;
    // The rain balloon comes twice but is noted once as a carrier, in the order of first
    // appearance; the archer is no carrier and is left out.
    Ai& brain = brainKnowing({sunWalkerType, rainBalloonType, sunArcherType, sunBalloonType, rainBalloonType});
    EXPECT_EQ(std::vector<int>(brain.carrierTypes.items, brain.carrierTypes.items + brain.carrierTypes.count),
              (std::vector<int>{sunWalkerType, rainBalloonType, sunBalloonType}));
    EXPECT_EQ(brain.dearestCost, 700);
}

TEST_F(AiPlanTest, ThePriestBuildsTheDaisTheVortexAndThenThePlannedFactories)
{
    struct Case
    {
        const char* what;
        int money;
        bool vortex, enemyCaptured;
        int haveWind, haveRain, haveSun;
        // The type to build, or 0 for nothing this time. With a plan of two wind, one rain and one
        // sun factory, counts of 3, 0 and 1 give the rain one: the surplus wind factory does not
        // fill its place.
        int answer;
    } cases[] = {
        {"first the home vortex of its theme", 5000, false, false, 0, 0, 0, windVortexType},
        {"the vortex waits for the money", 700, false, false, 0, 0, 0, 0},
        {"then the plan's first factory", 5000, true, false, 0, 0, 0, windFactoryType},
        {"one of each: the second wind factory", 5000, true, false, 1, 1, 1, windFactoryType},
        {"every planned factory stands", 5000, true, false, 2, 1, 1, 0},
        {"a wind factory more stands for nothing else", 5000, true, false, 3, 0, 1, rainFactoryType},
        {"not below the planned factory's cost", 1050, true, false, 0, 0, 0, 0},
        {"not below the collectors' walkers", 1190, true, false, 0, 0, 0, 0},
        {"a captured enemy priest: the dais first", 5000, true, true, 0, 0, 0, daisType},
        {"without a vortex the dais while the enemy is poor", 5000, false, true, 0, 0, 0, daisType},
        {"the dais waits for its money", 450, true, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Wind, wind, rain and sun: two wind factories, a rain one and a sun one.
        Ai& brain = brainKnowing({windArcherType, windBatteryType, windArcherType, windArcherType, windArcherType,
                                  rainCannonType, sunArcherType});
        brain.homeTheme = WIND;
        // Six walkers at 200 make 1200. Money of 1190 would pay for any factory of this plan, the
        // dearest being rain at 1100, yet nothing is built.
        brain.settings.collectors = 6;
        brain.money = c.money;
        brain.homeVortex = c.vortex ? getGridSid(30, 25) : 0;
        brain.perTypeCount[windFactoryType] = c.haveWind;
        brain.perTypeCount[rainFactoryType] = c.haveRain;
        brain.perTypeCount[sunFactoryType] = c.haveSun;
        brain.enemyPlayerId = ENEMY;
        setPriestState(ENEMY, c.enemyCaptured ? PRIEST_CAPTURED : PRIEST_FREE);
        // The enemy is the local player, whose money this is. At 0 it counts as poor, which lets
        // the dais be chosen even without a vortex.
        setMoney(0.0f);
        EXPECT_EQ(brain.chooseBuildType(), c.answer);
    }
}

TEST_F(AiPlanTest, ARichLocalEnemyKeepsTheDaisWaitingForAVortex)
{
    Ai& brain = brainKnowing({sunArcherType});
    brain.money = 5000;
    brain.enemyPlayerId = ENEMY; // the local player
    setPriestState(ENEMY, PRIEST_CAPTURED);
    setMoney(3000.0f);
    EXPECT_EQ(brain.chooseBuildType(), sunFactoryType) << "no vortex and an enemy who can rebuild: no dais yet";
    setMoney(900.0f);
    EXPECT_EQ(brain.chooseBuildType(), daisType);
    // Clears this one bit and leaves the other abilities on. The enemy is still poor and its
    // priest still captured, so only the missing ability turns the answer back to the factory.
    brain.settings.abilities &= ~(1 << abBUILD_DAIS);
    EXPECT_EQ(brain.chooseBuildType(), sunFactoryType);
}

} // namespace
