/// @file The game options: the defaults, names and values of the option table, what the
/// values give, the geysers of a battle, and the record travelling from the game server
/// to a player over the loopback, brought into range when a peer lies.
#include "tests/net/catalogue_support.h"

#include "core/lobby.h"
#include "core/state.h"
#include "net/Player.h"
#include "ui/gameOptions.h"
#include "world/DamageableMoney.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

using Record = std::array<uint8_t, GAME_OPTIONS_SIZE>;

Record current()
{
    Record r;
    std::copy(std::begin(globalBattleOptions.bytes), std::end(globalBattleOptions.bytes), r.begin());
    return r;
}

class GameOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetTypeTable();
        resetGameOptions();
        inBattleMode = 0;
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
            getPlayer(id)->subId = INVALID_SUBSCRIBER_ID;
    }
    // The defaults are applied after the reset, so that what an earlier record put in force goes
    // as well. The type table is reset last, because a delivered record also changes a type's
    // cost.
    void TearDown() override
    {
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
            getPlayer(id)->subId = INVALID_SUBSCRIBER_ID;
        inBattleMode = 0;
        resetGameOptions();
        applyBattleOptions(globalBattleOptions.bytes, GAME_OPTIONS_SIZE);
        killRefundPercent = DEFAULT_KILL_REFUND_PERCENT;
        resetTypeTable();
    }
};

TEST_F(GameOptionsTest, AResetGivesTheTablesDefaultsAndKeepsNoTypeExcluded)
{
    globalBattleOptions.exclude(sunCannonType);
    globalBattleOptions.exclude(bridgeType);
    for (int row = 0; row < NUM_GAME_OPTIONS; ++row)
        globalBattleOptions.cycle(row);
    resetGameOptions();
    const Record r = current();
    // The first seven bytes are the chosen value of each row, the eighth is the number of excluded
    // types, and the type numbers follow. A reset sets that count to 0 and leaves the numbers
    // behind it.
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 8), (std::vector<uint8_t>{1, 2, 0, 1, 1, 0, 1, 0}));
    EXPECT_FALSE(globalBattleOptions.isExcluded(sunCannonType)) << "the numbers stay, none in force";
    EXPECT_EQ(r[8], sunCannonType);

    // The last two entries lie just past either end of the table. Both texts must then be empty
    // strings rather than null, which EXPECT_STREQ tells apart.
    struct Row
    {
        int row;
        const char* name;
        const char* value; ///< the default's text
    } const rows[] = {
        {OPTION_BRIDGE_SLOTS, "Слоты", "4"},
        {OPTION_RESTOCK_SPEED, "Частота ", "Быстр."},
        {OPTION_KNOWLEDGE, "Знания", "Индивидуал."},
        {OPTION_PRODUCER_RANGE, "Дальн. Генерат.", "Нормал."},
        {OPTION_KILL_BONUS, "За убитого", "25%"},
        {OPTION_BREAKABLE_ALLIANCES, "Разбиваемые Союзы", "Нет"},
        {OPTION_GEYSER_ENERGY, "~[IfortGump.3] на Гейзер", "2000"},
        {NUM_GAME_OPTIONS, "", ""},
        {-1, "", ""},
    };
    for (const Row& c : rows)
    {
        EXPECT_STREQ(globalBattleOptions.optionName(c.row), c.name) << c.row;
        EXPECT_STREQ(globalBattleOptions.valueName(c.row), c.value) << c.row;
    }
}

TEST_F(GameOptionsTest, ValuesGiveTheEnergyOfAGeyserTheKillBonusAndTheGeysersOfABattle)
{
    // The stored byte is an index into these values, not the amount itself: byte 2 means 3000
    // energy or a bonus of 50 percent.
    const int energy[] = {1000, 2000, 3000};
    const int bonus[] = {0, 25, 50, 100};
    for (int i = 0; i < 4; ++i)
    {
        globalBattleOptions.bytes[OPTION_KILL_BONUS] = uint8_t(i);
        EXPECT_EQ(killBonusPercent(), bonus[i]);
        if (i < 3)
        {
            globalBattleOptions.bytes[OPTION_GEYSER_ENERGY] = uint8_t(i);
            EXPECT_EQ(energyPerGeyser(), energy[i]);
        }
    }
    // Cycling runs through every value of a row and back to the first.
    globalBattleOptions.bytes[OPTION_BREAKABLE_ALLIANCES] = 1;
    globalBattleOptions.cycle(OPTION_BREAKABLE_ALLIANCES);
    EXPECT_EQ(globalBattleOptions.value(OPTION_BREAKABLE_ALLIANCES), 0);

    // The expected battle counts all equal players * (12 - players): 6 * 6 = 36 is the highest,
    // while 4 * 8 and 8 * 4 both give 32. Outside a battle there are no geysers, even with four
    // players seated.
    struct Case
    {
        int players;
        bool battle;
        int geysers;
    } const cases[] = {{4, true, 32}, {6, true, 36}, {8, true, 32}, {1, true, 11}, {0, true, 0}, {4, false, 0}};
    for (const Case& c : cases)
    {
        // Every real player is rewritten for each case, so no one seated by an earlier case is
        // still counted.
        for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
            getPlayer(id)->subId = id <= c.players ? 100 + id : INVALID_SUBSCRIBER_ID;
        inBattleMode = c.battle;
        EXPECT_EQ(geyserCountForGame(), c.geysers) << c.players << (c.battle ? " in battle" : " outside battle");
    }
}

TEST_F(GameOptionsTest, ExcludedTypesAreAtMostEightDistinctPieceTypes)
{
    EXPECT_FALSE(globalBattleOptions.exclude(dependFormType)) << "no piece type";
    EXPECT_FALSE(globalBattleOptions.exclude(numTypes));
    for (int t = sunArcherType; t < sunArcherType + MAX_EXCLUDED_TYPES; ++t)
        EXPECT_TRUE(globalBattleOptions.exclude(t));
    EXPECT_FALSE(globalBattleOptions.exclude(bridgeType)) << "a ninth";
    EXPECT_FALSE(globalBattleOptions.exclude(sunArcherType)) << "twice";
    // Slot 2 is freed and the entries behind it move down one index, so slot 2 now holds the type
    // that was in slot 3. Taking the same type out again fails because it is no longer listed.
    EXPECT_TRUE(globalBattleOptions.include(sunArcherType + 2));
    EXPECT_FALSE(globalBattleOptions.isExcluded(sunArcherType + 2));
    EXPECT_EQ(globalBattleOptions.excludedCount(), MAX_EXCLUDED_TYPES - 1);
    EXPECT_EQ(globalBattleOptions.excludedType(2), sunArcherType + 3) << "the later ones move up";
    EXPECT_FALSE(globalBattleOptions.include(sunArcherType + 2));
}

TEST_F(GameOptionsTest, TheRecordTravelsToAPlayerAndIsBroughtIntoRangeWhenAPeerLies)
{
    initPacketTables();
    registerPackets();
    initTransceivers();
    setLatencyProfile(nullptr);
    nettest::RawPeers peers(7880);
    peers.add(GAME_SERVER_ID);
    peers.add(3);
    // Writes the record into a raw packet and sends it as the game server. The buffer is made for
    // the full size and then cut to the packet's own length, so only the packet itself travels.
    const auto deliver = [&](const Record& r) {
        std::vector<uint8_t> b(MxBattleOptions::FIXED_SIZE + GAME_OPTIONS_SIZE);
        MxBattleOptions o(b.data(), static_cast<int>(b.size()));
        o.dataPut(r.data(), GAME_OPTIONS_SIZE);
        b.resize(size_t(o.packet()->length()));
        peers.send(GAME_SERVER_ID, b);
        for (int i = 0; i < 2; ++i)
        {
            flushTransceivers();
            pumpTransceivers();
        }
    };

    // The host's record reaches the player byte for byte and takes effect there.
    globalBattleOptions.bytes[OPTION_KILL_BONUS] = 3;
    globalBattleOptions.bytes[OPTION_GEYSER_ENERGY] = 2;
    globalBattleOptions.bytes[OPTION_PRODUCER_RANGE] = 2;
    globalBattleOptions.exclude(sunCannonType);
    // The choice is saved, then the defaults are put back and applied, so the values checked after
    // the delivery can come only from the packet.
    const Record chosen = current();
    resetGameOptions();
    applyBattleOptions(globalBattleOptions.bytes, GAME_OPTIONS_SIZE);
    deliver(chosen);
    EXPECT_EQ(current(), chosen);
    // Index 3 of the kill bonus row is 100 percent and index 2 of the energy row is 3000, which
    // becomes the cost of the geyser type.
    EXPECT_EQ(killRefundPercent, 100);
    EXPECT_EQ(getType(geyserType)->cost, 3000.0f);
    EXPECT_EQ(battleRadius(), 30.0f);
    EXPECT_TRUE(globalBattleOptions.isExcluded(sunCannonType));

    // Values past the end of a row become its last index, so 200 becomes 2. A count of 255 becomes
    // 8. In the last record 3 and 250 name no piece type, so 80 and 81 move to the front and the
    // count falls from 4 to 2; the bytes beyond the count stay as they were sent.
    struct Case
    {
        const char* what;
        Record sent;
        Record kept;
    } const cases[] = {
        {"every value past its row", {9, 200, 7, 3, 4, 255, 3, 0}, {2, 2, 1, 2, 3, 1, 2, 0}},
        {"a count past eight", {1, 2, 0, 1, 1, 0, 1, 255, 80, 81, 82, 83, 84, 85, 86, 87},
         {1, 2, 0, 1, 1, 0, 1, 8, 80, 81, 82, 83, 84, 85, 86, 87}},
        {"numbers of no piece type", {1, 2, 0, 1, 1, 0, 1, 4, 3, 80, 250, 81},
         {1, 2, 0, 1, 1, 0, 1, 2, 80, 81, 250, 81}},
    };
    for (const Case& c : cases)
    {
        deliver(c.sent);
        EXPECT_EQ(current(), c.kept) << c.what;
        EXPECT_GE(killRefundPercent, 0) << c.what;
        EXPECT_LE(killRefundPercent, 100) << c.what;
    }
    // The same record from a connection that is no server changes nothing.
    const Record before = current();
    std::vector<uint8_t> b(MxBattleOptions::FIXED_SIZE + GAME_OPTIONS_SIZE);
    MxBattleOptions o(b.data(), static_cast<int>(b.size()));
    o.dataPut(chosen.data(), GAME_OPTIONS_SIZE);
    peers.send(3, b);
    for (int i = 0; i < 2; ++i)
    {
        flushTransceivers();
        pumpTransceivers();
    }
    EXPECT_EQ(current(), before);

    // TearDown does not touch the network state, so the test closes its connections and sets up
    // the tables again itself.
    closeAllTransceivers();
    closeAllPendingTransceivers();
    initTransceivers();
    setPacketSenderCheck(nullptr);
    initPacketTables();
}

} // namespace
