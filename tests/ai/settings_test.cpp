/// @file The settings of computer players read from a mission's keys (unnumbered, then
/// numbered for the player), the parameter codes of the debug command, and brains made
/// by command, taken over by the next player, and removed again.
#include "world/squid_fixture.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "core/config.h"
#include "core/options.h"
#include "core/state.h"
#include "core/strutil.h"
#include "net/Player.h"
#include "pieces/money.h"
#include "support/trace_capture.h"
#include "units/mission.h"
#include "world/islandList.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// These tests read computer players' settings from mission lines and follow brains from creation
// to removal. Settings start from defaults, take the unnumbered keys and then the player's own, so
// the more specific key wins. Brains hang on the player records and come from makeAi, the command,
// or createAi, the mission start, which fill their settings differently. Both the life and the
// parameter tests depend on global mode flags and the local player's id, which the fixture sets
// before and resets after each test. The constant has all sixteen ability bits set, the state in
// which no ability is turned off.
constexpr int ALL_ABILITIES = 0xFFFF;

/// The settings of a player as the mission start reads them: unnumbered keys, then the
/// player's own.
AiSettings settingsFrom(const std::vector<std::string>& lines, int player)
{
    Mission mission;
    mission.configuration = new Configuration("mission");
    for (const std::string& line : lines)
        mission.configuration->append(line.c_str());
    AiSettings s;
    // A player of -1 reads the unnumbered keys. They must be read before the player's own: in the
    // other order aiStartMoney = 5000 would replace ai3StartMoney = 7000.
    readAiSettings(mission, s, -1);
    readAiSettings(mission, s, player);
    return s;
}

TEST(AiSettingsKeys, UnnumberedKeysThenThePlayersOwnFillTheRecord)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> lines;
        int player;
        // allyList and abilities are bit masks with one bit for each player id or ability. The
        // list "2;0;9;40;-1;4" keeps only 2 and 4, giving 4 + 16 = 20. Turning two abilities off
        // and one on again leaves a single bit cleared.
        int startMoney, maxInHand, allyList, abilities, color, enemy;
        float timeBetweenMoves;
        // The long name comes back as its first 29 characters, cut in the middle of a word.
        const char* name;
        const char* techList;
    } cases[] = {
        {"no keys: the defaults", {}, 3, 6500, 4, 0, ALL_ABILITIES, 0, 0, 3.0f, "", AI_DEFAULT_TECH_LIST},
        {"a numbered key overrides the unnumbered one",
         {"aiStartMoney = \"5000\"", "ai3StartMoney = \"7000\"", "aiMaxInHand = \"6\""},
         3, 7000, 6, 0, ALL_ABILITIES, 0, 0, 3.0f, "", AI_DEFAULT_TECH_LIST},
        {"another player's numbered key is not read",
         {"aiStartMoney = \"5000\"", "ai3StartMoney = \"7000\""},
         4, 5000, 4, 0, ALL_ABILITIES, 0, 0, 3.0f, "", AI_DEFAULT_TECH_LIST},
        {"\"!\" turns abilities off, the numbered key turns one on again",
         {"aiAbility = \"!BUILD_BRIDGES; !capture_enemy_priest\"", "ai3Ability = \"BUILD_BRIDGES\""},
         3, 6500, 4, 0, ALL_ABILITIES & ~(1 << abCAPTURE_ENEMY_PRIEST), 0, 0, 3.0f, "", AI_DEFAULT_TECH_LIST},
        {"allies are player ids only; 0 sets nothing",
         {"aiAllyList = \"2;0;9;40;-1;4\""},
         3, 6500, 4, (1 << 2) | (1 << 4), ALL_ABILITIES, 0, 0, 3.0f, "", AI_DEFAULT_TECH_LIST},
        {"a colour word by its place in the list",
         {"aiColor = \"Purple\"", "aiEnemy = \"2\"", "aiTimeBetweenMoves = \"1.5\""},
         3, 6500, 4, 0, ALL_ABILITIES, 5, 2, 1.5f, "", AI_DEFAULT_TECH_LIST},
        {"an unknown colour and \"none\" leave the colour",
         {"aiColor = \"red\"", "ai3Color = \"pink\"", "ai4Color = \"none\""},
         3, 6500, 4, 0, ALL_ABILITIES, 2, 0, 3.0f, "", AI_DEFAULT_TECH_LIST},
        {"empty values change nothing",
         {"ai3StartMoney = \"\"", "ai3Name = \"\"", "ai3Tech = \"\""},
         3, 6500, 4, 0, ALL_ABILITIES, 0, 0, 3.0f, "", AI_DEFAULT_TECH_LIST},
        {"texts: a name longer than its field is cut",
         {"aiName = \"A very long computer player name that goes on\"", "ai3Tech = \"sunArcher;windBattery\""},
         3, 6500, 4, 0, ALL_ABILITIES, 0, 0, 3.0f, "A very long computer player n", "sunArcher;windBattery"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const AiSettings s = settingsFrom(c.lines, c.player);
        EXPECT_EQ(s.startMoney, c.startMoney);
        EXPECT_EQ(s.maxInHand, c.maxInHand);
        EXPECT_EQ(s.allyList, c.allyList);
        EXPECT_EQ(s.abilities, c.abilities);
        EXPECT_EQ(s.color, c.color);
        EXPECT_EQ(s.enemy, c.enemy);
        EXPECT_FLOAT_EQ(s.timeBetweenMoves, c.timeBetweenMoves);
        EXPECT_STREQ(s.name, c.name);
        EXPECT_STREQ(s.techList, c.techList);
        // No line in the table touches these four, so they must hold their defaults in every case.
        EXPECT_EQ(s.bridgeDrawRate, 6.0f);
        EXPECT_EQ(s.geyserAttachments, 3);
        EXPECT_EQ(s.collectors, 3);
        EXPECT_EQ(s.moneyRechargeRate, 0) << "no key sets the recharge";
    }
}

TEST(AiSettingsKeys, ATechnologyListAsLongAsItsFieldIsCutNotOverrun)
{
    std::string list;
    // Ten characters a round reach exactly 700, which has to be more than the field holds for the
    // cut to be tested.
    while (list.size() < 700)
        list += "sunArcher;";
    const AiSettings s = settingsFrom({"aiTech = \"" + list + "\""}, 2);
    // The last byte of the field is kept for the terminating zero, so the text is one shorter than
    // the field.
    EXPECT_EQ(std::strlen(s.techList), sizeof s.techList - 1);
    EXPECT_EQ(std::string(s.techList), list.substr(0, sizeof s.techList - 1));
}

TEST(AiSettingsKeys, AbilitiesByNameInAnyCaseAndUnknownNamesTraced)
{
    TraceCapture trace;
    AiSettings s;
    s.setAbility("encircle_enemy_island", 0);
    EXPECT_FALSE(s.has(abENCIRCLE_ENEMY_ISLAND));
    s.setAbility("Encircle_Enemy_Island", 1);
    EXPECT_TRUE(s.has(abENCIRCLE_ENEMY_ISLAND));
    s.setAbility("FLY_AWAY", 0);
    s.setAbility("", 0);
    // The one ability turned off above was turned on again, so a full mask shows that neither the
    // unknown name nor the empty one changed a bit.
    EXPECT_EQ(s.abilities, ALL_ABILITIES);
    EXPECT_EQ(trace.linesStartingWith("Ability FLY_AWAY Not Found").size(), 1u);
    stuffRefreshRate = 7;
    s.setDefaults();
    EXPECT_EQ(s.stuffRefreshRate, 7.0f) << "the option as it stands when the defaults are set";
    // The option is global and outlives this test, so it must not stay at 7 for the tests that
    // follow.
    stuffRefreshRate = 3;
}

// --- brains made and removed -----------------------------------------------------------------

class AiLifeTest : public squidtest::SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initPlayers();
        setMyPlayerId(1, 1);
        inBattleMode = 1;
        // An unusual amount, so that a brain found with 4321 can only have taken it from the local
        // player.
        setMoney(4321.0f);
    }
    void TearDown() override
    {
        // The brains belong to the player records, so they are deleted before initPlayers resets
        // those records.
        deleteAllAis();
        inBattleMode = inMetamapMode = 0;
        initPlayers();
        SquidTest::TearDown();
    }
};

TEST_F(AiLifeTest, MakeAiGivesTheRecordABrainOnceAndDeleteAiTakesItAway)
{
    makeAi(2);
    Ai* brain = getAi(2);
    ASSERT_NE(brain, nullptr);
    EXPECT_TRUE(getPlayer(2)->flags & PF_IS_AI);
    EXPECT_EQ(brain->money, 4321) << "the local player's money";
    EXPECT_STREQ(brain->settings.techList, "") << "a brain by command learns nothing";
    // The command replaces some of the defaults a mission starts from: collectors become 6 instead
    // of 3, and the time between moves 2 instead of 3.
    EXPECT_EQ(brain->settings.collectors, 6) << "outside a mission the quicker defaults";
    EXPECT_EQ(brain->settings.timeBetweenMoves, 2.0f);
    EXPECT_NE(getPlayerSid(2), 0) << "its player squid was made";
    EXPECT_TRUE(getSquid(getPlayerSid(2))->isComputerOwned());
    EXPECT_FALSE(getSquid(getPlayerSid(1))->isComputerOwned());
    makeAi(2);
    EXPECT_EQ(getAi(2), brain) << "a second MakeAi keeps the brain";

    inMetamapMode = 1;
    EXPECT_EQ(getAi(2), nullptr) << "no brains in metamap mode";
    // Back to 0 before the deletion, so that the nullptr expected afterwards comes from deleteAi
    // and not from the mode.
    inMetamapMode = 0;

    deleteAi(2);
    EXPECT_EQ(getAi(2), nullptr);
    EXPECT_EQ(getPlayer(2)->brain, nullptr);
    // Deleting a player's brain a second time must do nothing, and must not stop a new one from
    // being made.
    deleteAi(2);
    makeAi(2);
    EXPECT_NE(getAi(2), nullptr) << "a new brain after the old one went";
}

TEST_F(AiLifeTest, MakeAiRefusesPlayersThatDoNotExistAndWorksOnlyInBattle)
{
    TraceCapture trace;
    // Ids on both sides of the valid range, up to the largest int. None may reach a player record,
    // which the loop below checks for each of them.
    for (int id : {-1, 9, 100, 0x7FFFFFFF})
        makeAi(id);
    for (int id = 0; id < MAX_PLAYERS; ++id)
        EXPECT_EQ(getPlayer(id)->brain, nullptr) << id;
    inBattleMode = 0;
    makeAi(3);
    EXPECT_EQ(getPlayer(3)->brain, nullptr) << "outside battle mode";
    // The last player has no one after it to take over.
    inBattleMode = 1;
    // An id of 0 asks for the player after the local one. After player 8 there is none, so no
    // brain may appear anywhere.
    setMyPlayerId(8, 8);
    makeAi(0);
    for (int id = 0; id < MAX_PLAYERS; ++id)
        EXPECT_EQ(getPlayer(id)->brain, nullptr) << id;
    EXPECT_EQ(reports(), 0);
}

TEST_F(AiLifeTest, TheNextPlayerTakesOverAndBuriedItemsGoUnlessItPlaysAlready)
{
    squidtest::defineType(buriedType, gBURIED, 0, 1, 1);
    const int buried = popNew(buriedType, 40.0f, 40.0f)->getSid();
    makeAi(3);
    // With the local player as 2, makeAi(0) means player 3, who already has a brain on the first
    // call and none on the second.
    setMyPlayerId(2, 2);
    makeAi(0);
    EXPECT_EQ(getAi(3), getPlayer(3)->brain) << "the next player had a brain: nothing changes";
    EXPECT_FALSE(getSquid(buried)->isFree()) << "no buried item is destroyed";
    deleteAi(3);
    makeAi(0);
    ASSERT_NE(getAi(3), nullptr);
    // Unlike makeAi with a player's number, which leaves the list empty, a take-over starts with
    // technologies.
    EXPECT_STREQ(getAi(3)->settings.techList, AI_DEFAULT_TECH_LIST) << "a take-over keeps the default technologies";
    EXPECT_TRUE(getSquid(buried)->isFree());
}

TEST_F(AiLifeTest, ABrainWhoseOffSwitchIsSetGoesAtTheNextFrame)
{
    makeAi(4);
    makeAi(5);
    // Setting the switch removes nothing by itself; the brain goes when runComputerPlayers next
    // comes to it, and the brain of player 5 is left alone.
    getAi(4)->settings.off = 1;
    runComputerPlayers();
    EXPECT_EQ(getAi(4), nullptr);
    EXPECT_NE(getAi(5), nullptr);
    deleteAllAis();
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ(getAi(id), nullptr);
}

TEST_F(AiLifeTest, MissionsNameTheirBrainsAndNoTempleRemovesTheVortexInstead)
{
    inSingle = 1;
    AiSettings named;
    copyText(named.name, sizeof named.name, "Brannoc");
    createAi(3, named);
    EXPECT_STREQ(getPlayer(3)->name, "Brannoc");
    squidtest::defineType(windVortexType, gVORTEX, 0, 3, 3);
    const int island = islandList.addIsland(4, 0);
    const int vortex = popNew(windVortexType, 60.0f, 60.0f)->getSid();
    islandList.setVortexSid(island, vortex);
    // The temple is found in two steps, from the player to its island and from the island to the
    // vortex sid, so both links must be set before createAi.
    getPlayer(4)->island = island;
    AiSettings noTemple;
    noTemple.noTemple = 1;
    createAi(4, noTemple);
    EXPECT_EQ(getAi(4), nullptr) << "no brain for a player without temple";
    EXPECT_TRUE(getSquid(vortex)->isFree()) << "the temple of its island is removed";
    // TearDown resets the battle and metamap flags but not this one, so the test clears it itself.
    inSingle = 0;
}

// --- the parameter codes ---------------------------------------------------------------------

TEST_F(AiLifeTest, ParameterCodesNameThePlayerTheParameterAndASignedValue)
{
    // All eight players get a brain, so that a code reaching the wrong one would show.
    for (int id = 1; id <= 8; ++id)
        makeAi(id);
    // The player sits in the lowest four bits, the parameter from bit 4 and the value from bit 16.
    // Player 2, parameter 1, value 4 gives 0x40012. A negative value fills the upper half, so -8
    // for player 6 and parameter 4 is 0xFFF80046 and must be read back with its sign.
    auto code = [](int player, int parameter, int value) { return player | parameter << 4 | value << 16; };
    struct Case
    {
        const char* what;
        int code;
        int player;
        float drawRate, betweenMoves;
        int attachments, collectors, recharge;
    } cases[] = {
        {"bridge draw rate", code(1, 0, 2), 1, 2, 2, 3, 6, 0},
        {"time between moves", code(2, 1, 4), 2, 0, 4, 3, 6, 0},
        {"geyser attachments", code(3, 2, 9), 3, 0, 2, 9, 6, 0},
        {"collectors", code(4, 3, 10), 4, 0, 2, 3, 10, 0},
        {"money recharge", code(5, 4, 30), 5, 0, 2, 3, 6, 30},
        {"a negative value", code(6, 4, -8), 6, 0, 2, 3, 6, -8},
        {"an unknown parameter", code(7, 5, 99), 7, 0, 2, 3, 6, 0},
        {"player 8 cannot be named", code(8, 4, 30), 8, 0, 2, 3, 6, 0},
        {"the parameter byte is not the player", code(1, 0x14, 30), 1, 0, 2, 3, 6, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only these two fields are reset between cases. The others keep what an earlier case set,
        // which does no harm as only player 1 comes up twice, and its first case changes just the
        // draw rate. The zeros expected in the table come from here, not from the defaults.
        for (int id = 1; id <= 8; ++id)
        {
            getAi(id)->settings.bridgeDrawRate = 0;
            getAi(id)->settings.moneyRechargeRate = 0;
        }
        setAiParam(c.code);
        const AiSettings& s = getAi(c.player)->settings;
        EXPECT_EQ(s.bridgeDrawRate, c.drawRate);
        EXPECT_EQ(s.timeBetweenMoves, c.betweenMoves);
        EXPECT_EQ(s.geyserAttachments, c.attachments);
        EXPECT_EQ(s.collectors, c.collectors);
        EXPECT_EQ(s.moneyRechargeRate, c.recharge);
        // A code of 0x1E0048, naming player 8, may not land on any other player either.
        for (int id = 1; id <= 8; ++id)
            if (id != c.player)
                EXPECT_EQ(getAi(id)->settings.moneyRechargeRate, 0) << "player " << id << " unchanged";
    }
    // The hand keeps its own copy of the rate. The settings were zeroed again by the later cases,
    // but the hand still has the 2 from the first one.
    EXPECT_EQ(getAi(1)->hand.drawRate, 2.0f) << "the hand draws at the new rate";
    deleteAi(3);
    setAiParam(code(3, 4, 30)); // a player without a brain: nothing
}

} // namespace
