/// @file Money: its values by mode, costs and salvage by type and level, the template's
/// money chunk, the transfer packet as every kind of peer may send it, and gifts to
/// players and computer players.
#include "world/squid_fixture.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "core/MemStream.h"
#include "core/UserInput.h"
#include "core/UserInputHandler.h"
#include "core/commands.h"
#include "net/packetCatalogue.h"
#include "net/mxtrans.h"
#include "pieces/money.h"
#include "support/trace_capture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using squidtest::SquidTest;

// Checks how money changes, is valued, is loaded and is passed between players, against global
// mode flags, player flags and one global amount. MoneyRules gives player 1 a computer player's
// brain, whose own money serves as a second record of each change. MoneyPacketTest builds on it
// with a battle and logged-in players, turns a Transfer into packet bytes and gives these directly
// to the handler. As the mode decides whether an amount can be set at all, tests clear the mode
// first, set the money, and only then choose the mode under test.
class MoneyRules : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initPlayers();
        setMyPlayerId(1, 1);
        // Cleared before setMoney, because in the editor that call would set the fort's amount in
        // place of 0.
        inFortMode = inBattleMode = inEditMode = 0;
        setMoney(0.0f);
        // The local player is played by a computer player of this process too.
        AiSettings settings;
        settings.startMoney = 0;
        getPlayer(1)->setBrain(new Ai(1, settings));
    }
    void TearDown() override
    {
        // Removes the brain that SetUp created, before the player table is initialised again.
        deleteAi(1);
        inFortMode = inBattleMode = inEditMode = 0;
        reconnecting = 0;
        setMoney(0.0f);
        initPlayers();
        SquidTest::TearDown();
    }
    // Writes all three flags, so at most one is on, and NONE clears them all.
    static void setMode(int mode)
    {
        inFortMode = mode == FORT;
        inBattleMode = mode == BATTLE;
        inEditMode = mode == EDITOR;
    }
    enum Mode
    {
        NONE,
        FORT,
        EDITOR,
        BATTLE
    };
};

TEST_F(MoneyRules, ChangesFollowTheMode)
{
    struct Case
    {
        const char* what;
        int mode;
        float start, delta, after;
        bool affords1000;
    } cases[] = {
        {"a battle adds", BATTLE, 2000, 500, 2500, true},
        {"a battle lets money go negative", BATTLE, 200, -500, -300, false},
        {"the fort keeps its 100000", FORT, 100000, -500, 100000, true},
        {"the fort editor keeps its 100000", EDITOR, 100000, -99999, 100000, true},
        {"outside any mode money is plain", NONE, 0, 1000, 1000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The start amount is set outside any mode, as the editor would replace it with
        // FORT_MONEY.
        setMode(NONE);
        setMoney(c.start);
        setMode(c.mode);
        // Starting from 0, the brain's money afterwards equals the change it was told of. It hears
        // the full change even where the fort's money stays put: -99999 in the editor case.
        getAi(1)->money = 0;
        EXPECT_EQ(addMoney(c.delta), c.after);
        EXPECT_EQ(getMoney(), c.after);
        EXPECT_EQ(aiMoney(1), static_cast<int>(c.delta)) << "the local computer player hears of the change";
        EXPECT_EQ(canAfford(1000.0f), c.affords1000);
    }
    setMode(EDITOR);
    EXPECT_EQ(setMoney(3.0f), FORT_MONEY) << "the fort editor sets nothing but its own money";
    // In the editor a price far above the 100000 held is still affordable.
    EXPECT_TRUE(canAfford(1e9f));
    setMode(BATTLE);
    setMoney(750.0f);
    EXPECT_TRUE(canAfford(750.0f)) << "a cost of all the money";
    EXPECT_FALSE(canAfford(750.5f));
}

TEST_F(MoneyRules, InvestedCostsAndSalvageByTypeAndLevel)
{
    // One fixed price for the four types keeps the expected sums independent of the loaded data.
    for (int t : {static_cast<int>(altarType), static_cast<int>(daisType), static_cast<int>(nuggetType),
                  static_cast<int>(sunCannonType)})
        getType(t)->cost = 400.0f;
    // An altar or dais costs 400 for each level, so level 0 is worth nothing and dais level 3
    // gives 1200. The cannon counts level 0 as one payment, so level 2 is 3 x 400 = 1200. Salvage
    // is a quarter of that, 300, but a nugget returns its whole cost. A level of -1 gives 0.
    struct Case
    {
        int type, level;
        float invested, salvage;
    } cases[] = {
        {altarType, 0, 0, 0},          {altarType, 1, 400, 100},      {altarType, 2, 800, 200},
        {daisType, 3, 1200, 300},      {daisType, -1, 0, 0},          {sunCannonType, 0, 400, 100},
        {sunCannonType, 2, 1200, 300}, {sunCannonType, -1, 0, 0},     {nuggetType, 0, 400, 400},
        {nuggetType, 1, 800, 800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(getType(c.type)->name) + " level " + std::to_string(c.level));
        EXPECT_EQ(getInvestedCost(c.type, c.level), c.invested);
        EXPECT_EQ(getSalvageValue(c.type, c.level), c.salvage);
    }
    EXPECT_EQ(getTypeCost(sunCannonType), 400.0f);
}

TEST_F(MoneyRules, TheChunkIsWrittenAsAFloatAndSkippedByMode)
{
    setMode(BATTLE);
    setMoney(1234.5f);
    MemStream written;
    saveMoney(written);
    ASSERT_EQ(written.end, 4);
    // Rewound because writing left the position at the end of the stream.
    written.pos = 0;
    EXPECT_EQ(written.readFloat(), 1234.5f);

    // The chunk holds 1234.5, yet no case ends with that amount: the value is read past, and the
    // mode alone decides between the fort's sum, 6500 and the 77 already held.
    struct Case
    {
        const char* what;
        int mode;
        bool resumed, computer;
        float after;
    } cases[] = {
        {"a fort", FORT, false, false, FORT_MONEY},
        {"a new battle", BATTLE, false, false, 6500},
        {"a resumed battle keeps its money", BATTLE, true, false, 77},
        {"a computer player keeps its money", BATTLE, false, true, 77},
        {"no mode keeps the money", NONE, false, false, 77},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        setMode(NONE);
        setMoney(77.0f);
        setMode(c.mode);
        reconnecting = c.resumed;
        getPlayer(1)->flags = c.computer ? PF_IS_AI : 0;
        written.pos = 0;
        loadMoney(written);
        EXPECT_EQ(written.pos, 4) << "the chunk is consumed";
        EXPECT_EQ(getMoney(), c.after);
    }

    // A chunk too short for the value is left alone and reported in the trace.
    TraceCapture trace;
    // These are the settings of a new battle, which would give 6500 with a whole chunk, so money
    // still at 77 shows that the load was given up.
    setMode(BATTLE);
    reconnecting = 0;
    getPlayer(1)->flags = 0;
    setMoney(77.0f);
    MemStream shortChunk;
    shortChunk.writeByte(1);
    shortChunk.writeByte(2);
    shortChunk.pos = 0;
    loadMoney(shortChunk);
    // The position has not moved and no overrun is flagged, so the length is checked before
    // anything is read.
    EXPECT_EQ(shortChunk.pos, 0);
    EXPECT_FALSE(shortChunk.overrun());
    EXPECT_EQ(getMoney(), 77.0f);
    EXPECT_EQ(trace.linesStartingWith("The money chunk holds 2 bytes").size(), 1u);
    EXPECT_EQ(trace.reports(), 0);
}

/// One money packet as a peer would send it, of a chosen length.
struct Transfer
{
    // Plain ints, narrowed to bytes only when the packet is written. The length has a default, so
    // a case names it only to send a packet that is too short or too long.
    int receiver, sender, kind, amount;
    int length = MxPacket108::FIXED_SIZE;

    // The buffer is 64 zeroed bytes whatever length the packet claims. The length is set last,
    // through the packet's header, and changes only the claim.
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> b(64, 0);
        MxPacket108 p(b.data(), static_cast<int>(b.size()));
        p.recipient(static_cast<uint8_t>(receiver));
        p.sender(static_cast<uint8_t>(sender));
        p.kind(static_cast<uint8_t>(kind));
        p.amount(amount);
        p.packet()->setLength(length);
        return b;
    }
};

// Adds the peers a transfer needs: players 1 to 3 logged in and player 4 gone, in a battle with
// 500 in hand.
class MoneyPacketTest : public MoneyRules
{
protected:
    void SetUp() override
    {
        MoneyRules::SetUp();
        setMode(BATTLE);
        for (int id = 1; id <= 4; ++id)
            getPlayer(id)->flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        // Overrides what the loop just gave player 4, who has been logged in but has left.
        getPlayer(4)->flags = PF_EVER_LOGGED_IN | PF_GONE;
        setMoney(500.0f);
    }
    // The connection is given apart from the sender named in the packet, so the two can disagree.
    // The bytes stay in a local vector while the handler reads them.
    void deliver(int from, const Transfer& t)
    {
        std::vector<uint8_t> b = t.bytes();
        handleMoneyPacket(from, nullptr, MxPacket::at(b.data()));
    }
};

TEST_F(MoneyPacketTest, APlayerMayOnlyGiveInItsOwnNameAndOnlyTheGameServerRefunds)
{
    // Kind 0 is a gift and kind 1 a refund. An accepted transfer to player 1 adds to the 500 in
    // hand, so a refund of 250 gives 750. A gift for player 3 leaves the host's money alone
    // without being refused, so the money and the refusal line are checked separately.
    struct Case
    {
        const char* what;
        bool onServer;
        int from;
        Transfer transfer;
        float money;    ///< the local player's (1) money after it
        bool refused;   ///< a refusal line in the trace
    } cases[] = {
        // On the game server, whose own player is 1.
        {"a gift to the host's player", true, 2, {1, 2, 0, 1000}, 1500, false},
        {"a gift for another player is passed on", true, 2, {3, 2, 0, 1000}, 500, false},
        {"a gift in another player's name", true, 2, {1, 3, 0, 1000}, 500, true},
        {"a refund from a player", true, 2, {1, 2, 1, 1000}, 500, true},
        {"a negative gift", true, 2, {1, 2, 0, -1000}, 500, true},
        {"a gift of nothing", true, 2, {1, 2, 0, 0}, 500, true},
        {"a gift beyond any cost", true, 2, {1, 2, 0, MAX_MONEY_TRANSFER + 1}, 500, true},
        {"an unknown kind", true, 2, {1, 2, 7, 1000}, 500, true},
        {"a gift to a player who left", true, 2, {4, 2, 0, 1000}, 500, true},
        {"a gift to player 0", true, 2, {0, 2, 0, 1000}, 500, true},
        {"a gift to player 9", true, 2, {9, 2, 0, 1000}, 500, true},
        {"a short packet", true, 2, {1, 2, 0, 1000, MxPacket108::FIXED_SIZE - 1}, 500, true},
        {"a long packet", true, 2, {1, 2, 0, 1000, MxPacket108::FIXED_SIZE + 1}, 500, true},
        {"from a connection not logged in", true, -1, {1, 2, 0, 1000}, 500, true},
        // On a client, player 1.
        {"a refund from the game server", false, GAME_SERVER_ID, {1, 0, 1, 250}, 750, false},
        {"a gift relayed by the game server", false, GAME_SERVER_ID, {1, 3, 0, 1000}, 1500, false},
        {"a transfer for another player", false, GAME_SERVER_ID, {2, 3, 0, 1000}, 500, true},
        {"a negative refund", false, GAME_SERVER_ID, {1, 0, 1, -250}, 500, true},
        {"a gift straight from a player", false, 3, {1, 3, 0, 1000}, 500, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the count of refusal lines covers this delivery only.
        TraceCapture trace;
        server = boss = c.onServer;
        setMoney(500.0f);
        deliver(c.from, c.transfer);
        EXPECT_EQ(getMoney(), c.money);
        EXPECT_EQ(trace.linesStartingWith("Money packet from connection").size(), c.refused ? 1u : 0u) << trace.text();
        EXPECT_EQ(trace.reports(), 0);
    }
}

TEST_F(MoneyPacketTest, TheSendersOfTheCatalogueAreTheGameServerAndPlayersOnTheGameServer)
{
    // This check by packet type and sender is asked directly here, since deliver goes straight to
    // the handler and passes it by.
    EXPECT_TRUE(mayReceivePacket(MxPacket108::TYPE, GAME_SERVER_ID));
    EXPECT_TRUE(mayReceivePacket(MxPacket108::TYPE, 3));
    for (int id : {-1, 0, int(ROOT_SERVER_ID), int(CHALLENGE_SERVER_ID), int(UDP_BROADCAST_ID)})
        EXPECT_FALSE(mayReceivePacket(MxPacket108::TYPE, id)) << id;
}

TEST_F(MoneyPacketTest, SendBucksPaysOnlyWhenTheGiftCanArrive)
{
    // A brain of this process for player 3; player 4 is a computer player of another
    // process.
    AiSettings settings;
    settings.startMoney = 0;
    getPlayer(3)->setBrain(new Ai(3, settings));
    // Marked as a computer player but given no brain here, which is how one run by another process
    // looks from this one.
    getPlayer(4)->flags = PF_IS_AI;
    getPlayer(5)->flags = 0;
    server = boss = 0;
    // The gift is 1000: from 1500 the sender keeps 500 and the brain of player 3 rises from 0 to
    // 1000, while 999 is one short and nothing moves. A logged-in human is paid for too, but no
    // brain gains by it.
    struct Case
    {
        const char* what;
        float money;
        int target;
        float after;
        int brainMoney;
    } cases[] = {
        {"a computer player of this process", 1500, 3, 500, 1000},
        {"a computer player elsewhere", 1500, 4, 1500, 0},
        {"a player who is not logged in", 1500, 5, 1500, 0},
        {"not enough money", 999, 3, 999, 0},
        {"no such player", 5000, 9, 5000, 0},
        {"a logged-in player", 1500, 2, 500, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        setMoney(c.money);
        getAi(3)->money = 0;
        const InputEvent e{static_cast<int32_t>(cmdSendBucks), 0, c.target};
        handleCommandEvent(e);
        EXPECT_EQ(getMoney(), c.after);
        // The sum over both computer players would also show money that reached the wrong one.
        EXPECT_EQ(aiMoney(3) + aiMoney(4), c.brainMoney);
    }
    // TearDown deletes only the brain of player 1, so this one is removed here.
    deleteAi(3);
}

} // namespace
