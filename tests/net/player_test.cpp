/// @file The player records: the local player unknown until set, its core data its own
/// record's, and its squid the one the template reads technologies into; counts over
/// the flags, alliances, computer players, learnt types, core records, identities and
/// new subscriber ids, badge counts, and the player packets with a table of senders and
/// ids the game server or a client refuses.
#include "world/squid_fixture.h"

#include "core/state.h"
#include "net/Player.h"
#include "world/squidTable.h"
#include "core/fortIdentity.h"
#include "net/PlayerSquid.h"
#include "net/badges.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/playerIdent.h"
#include "net/playerPackets.h"

#include <filesystem>
#include <functional>
#include <set>


namespace
{

class PlayerTest : public squidtest::SquidTest
{
};

// playerIdKnown belongs to the whole program, so a test that ran earlier may have left it set; the
// unset state can then no longer be observed and the test is skipped instead of failing.
TEST(PlayerRecords, TheLocalPlayerIsUnknownUntilSet)
{
    if (playerIdKnown)
        GTEST_SKIP() << "another test of this program set the local player";
    EXPECT_EQ(myPlayerId(), INVALID_PLAYER_ID);
    EXPECT_EQ(getMySid(), 0);
}

TEST(PlayerRecords, TheLocalCoreDataIsThatOfTheLocalRecord)
{
    // The last id must stay 8, because the two refused ids below are checked by the local id still
    // being 8.
    for (int id : {1, 3, 8})
    {
        setMyPlayerId(id, 1);
        EXPECT_EQ(myPlayerId(), id);
        EXPECT_TRUE(playerIdKnown);
        EXPECT_EQ(myCoreData(), &getPlayer(id)->coreData) << id;
    }
    setMyPlayerId(MAX_PLAYERS, 1);
    setMyPlayerId(-1, 1);
    EXPECT_EQ(myPlayerId(), 8) << "ids outside the records are refused";
    // Set by hand so that the zero expected below can only come from setMyPlayerId.
    // INVALID_PLAYER_ID is accepted as a way to clear the local player, unlike -1 and MAX_PLAYERS,
    // which leave it as it was.
    coreDataKnown = 1;
    setMyPlayerId(INVALID_PLAYER_ID, 1);
    EXPECT_EQ(myPlayerId(), INVALID_PLAYER_ID);
    EXPECT_EQ(coreDataKnown, 0) << "without a local player its core data is unknown";
    EXPECT_EQ(getPlayer(MAX_PLAYERS), nullptr);
    EXPECT_EQ(getPlayer(-1), nullptr);
}

TEST_F(PlayerTest, TheLocalPlayersSquidIsTheOneMadeForItUntilTheRecordsAreReset)
{
    setMyPlayerId(2, 1);
    const int sid = createPlayerSquid(2);
    ASSERT_NE(sid, 0);
    EXPECT_EQ(getSquid(sid)->typeNum, playerSquidType);
    EXPECT_EQ(getMySid(), sid);
    EXPECT_EQ(createPlayerSquid(INVALID_PLAYER_ID), 0) << "the neutral player has no squid";
    // getMySid needs both the flag and the record's squid. The flag is switched back on before
    // resetPlayers so that the last zero is the work of the reset and not of the flag.
    playerIdKnown = 0;
    EXPECT_EQ(getMySid(), 0) << "no squid while the local player is not known";
    playerIdKnown = 1;
    resetPlayers();
    EXPECT_EQ(getMySid(), 0);
}

} // namespace

using namespace squidtest;

namespace
{

class PlayerRecordTest : public SquidTest
{
protected:
    // Leaves slots 1 to 4 assigned and logged in, with subscriber ids 501 to 504 and names P1 to
    // P4, and slot 1 as the local player. The other slots stay as initPlayers made them, and the
    // tests use them as unassigned ones.
    void SetUp() override
    {
        SquidTest::SetUp();
        // Player info writes the state file into the data directory.
        std::filesystem::create_directories("d");
        initPlayers();
        for (int id = 1; id <= 4; ++id)
        {
            Player& p = *getPlayer(id);
            p.subId = 500 + id;
            std::snprintf(p.name, sizeof p.name, "P%d", id);
            p.flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        }
        setMyPlayerId(1, 1);
        inBattleMode = 1;
    }
    // Battle mode and the player records are global, so both are put back before the fixture is
    // taken down; otherwise the next test would start with these players.
    void TearDown() override
    {
        inBattleMode = 0;
        initPlayers();
        SquidTest::TearDown();
    }

    // Copies the alliance mask of each slot, slot 0 included, so that a snapshot taken before a
    // handler runs can be compared whole with one taken after it.
    static std::vector<uint32_t> masks()
    {
        std::vector<uint32_t> out;
        for (int id = 0; id < MAX_PLAYERS; ++id)
            out.push_back(getPlayer(id)->allyMask);
        return out;
    }
    static std::vector<uint32_t> flags()
    {
        std::vector<uint32_t> out;
        for (int id = 0; id < MAX_PLAYERS; ++id)
            out.push_back(getPlayer(id)->flags);
        return out;
    }
};

// A slot counts only if it has a subscriber id. Slots 1 to 5 have one, which gives 5 assigned; 1
// and 2 are logged in; 1 to 4 have been logged in at some time. Slot 6 has both login flags but no
// id, so it would turn the 2 into 3 and the 4 into 5 if the id were not looked at.
TEST_F(PlayerRecordTest, CountsReadTheFlagsOfTheAssignedSlots)
{
    getPlayer(2)->flags = PF_EVER_LOGGED_IN | PF_LOGGED_IN | PF_READY;
    getPlayer(3)->flags = PF_EVER_LOGGED_IN | PF_GONE;
    getPlayer(4)->flags = PF_EVER_LOGGED_IN;
    getPlayer(5)->subId = 505; // never logged in
    getPlayer(6)->flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN; // no subscriber id: not counted
    EXPECT_EQ(countAssignedPlayers(), 5);
    EXPECT_EQ(countLoggedInPlayers(), 2);
    EXPECT_EQ(countEverLoggedInPlayers(), 4);
    EXPECT_EQ(countReadyPlayers(), 1);
    EXPECT_EQ(countDefeatedPlayers(), 1);
    EXPECT_EQ(countDepartedPlayers(), 1);
    EXPECT_EQ(countAbsentPlayers(), 1);
    EXPECT_FALSE(allPlayersPresent());
    EXPECT_FALSE(allPlayersEverLoggedIn()) << "slot 5 never logged in";
    getPlayer(5)->flags = PF_IS_AI;
    EXPECT_TRUE(allPlayersEverLoggedIn()) << "a computer counts as logged in";
    EXPECT_FALSE(allPlayersPresent()) << "3 and 4 are not here";
    // Without a subscriber id slots 3 and 4 drop out of the checks. Left are 1, 2 and the computer
    // in 5, whose only flag is PF_IS_AI, so a computer also passes as present.
    getPlayer(3)->subId = getPlayer(4)->subId = 0;
    EXPECT_TRUE(allPlayersPresent());
    EXPECT_TRUE(allPlayersEverLoggedIn());
}

TEST_F(PlayerRecordTest, RecordsOfComputersLearntTypesAndCoreData)
{
    // Even a null brain turns the slot into a computer player, and the slot gets a subscriber id
    // of its own, here 10000 plus slot 7.
    Player& spare = *getPlayer(7);
    spare.setBrain(nullptr);
    EXPECT_EQ(spare.subId, 10007);
    EXPECT_TRUE(spare.flags & PF_IS_AI);

    // The three types get a group here so that "all" takes them as pieces; tFactory then moves to
    // grFLYER, so more than one group is covered. tIsle is given none and has to stay out.
    for (int t : {tDude, tResidence, tFactory})
        getType(t)->group = grMISC;
    getType(tFactory)->group = grFLYER;
    getType(tResidence)->name = "residence";
    // Learnt types are kept as contents of the player's squid, which is why the count below looks
    // inside mySid. The squid must therefore exist before learnTypes is called.
    ASSERT_NE(createPlayerSquid(2), 0);
    const int before = assertReportCount;
    // The list holds a known name, an unknown one, the known one again and two empty entries. Only
    // one tResidence may come of it, and no assertion report.
    learnTypes(2, "residence;noSuchType;residence;;");
    EXPECT_EQ(assertReportCount, before) << "an unknown name is skipped";
    EXPECT_TRUE(knowsType(2, tResidence));
    EXPECT_EQ(getSquid(getPlayer(2)->mySid)->countContainedType(0, tResidence), 1) << "learnt once";
    learnTypes(2, "all");
    std::set<int> learnt;
    for (int t = firstObjectType; t < numTypes; ++t)
        if (knowsType(2, t))
            learnt.insert(t);
    EXPECT_TRUE(learnt.count(tDude) && learnt.count(tResidence) && learnt.count(tFactory));
    // tResidence was already known when "all" ran, so the total may be one above the limit for a
    // single list.
    EXPECT_LE(learnt.size(), size_t(MAX_LEARNT_FROM_LIST + 1));
    EXPECT_FALSE(learnt.count(tIsle)) << "not a piece";
    forgetAllTypes(2);
    EXPECT_FALSE(knowsType(2, tResidence));

    // Only a core record of the player's own subscriber id replaces its core data.
    getPlayer(3)->coreData.rank = 9;
    applyCoreRecord(3);
    EXPECT_EQ(getPlayer(3)->coreData.rank, 9) << "no record: kept";
    // The stored values differ from the rank of 9 set above, so each check shows which data is in
    // force. Slot 3 has subscriber id 503: the record under 999 is passed over, and the same data
    // stored under 503 replaces the core data as a whole.
    CoreData stored;
    stored.rank = 4;
    stored.totalGames = 70;
    setPlayerCoreRecord(3, 999, stored);
    applyCoreRecord(3);
    EXPECT_EQ(getPlayer(3)->coreData.rank, 9) << "a record of another subscriber";
    setPlayerCoreRecord(3, getPlayer(3)->subId, stored);
    applyCoreRecord(3);
    EXPECT_EQ(getPlayer(3)->coreData, stored);
}

TEST_F(PlayerRecordTest, IdentitiesResolveFromAnyKey)
{
    // The subscriber id and handle of the local user are globals that the fixture does not reset,
    // so this test puts the id back and empties the handle itself.
    const int savedSub = mySubId;
    mySubId = 501;
    std::snprintf(mySubHandle, sizeof mySubHandle, "%s", "Me");
    char name[40];
    // With its id cleared, slot 1 no longer matches 501, so the name has to come from mySubHandle
    // and not from the record, which would give P1. The loopback address for 501 further down is
    // found without a record too.
    getPlayer(1)->subId = 0;
    nameFromSubId(name, 501);
    EXPECT_STREQ(name, "Me") << "the local player without a record";
    nameFromSubId(name, 77777);
    EXPECT_STREQ(name, "SOMEONE");
    nameFromPlayerId(name, 3);
    EXPECT_STREQ(name, "P3");
    EXPECT_EQ(playerIdFromName("p4"), 4) << "names compare without case";
    EXPECT_EQ(subIdFromPlayerId(2), 502);
    EXPECT_EQ(playerIdFromSubId(12345), 0);
    EXPECT_EQ(ipFromSubId(501), loopbackIp());
    mySubId = savedSub;
    mySubHandle[0] = '\0';

    // One value says little about a range, so fifty are drawn. Each must lie above 64 and below 2
    // to the power of 27, which is 134217728.
    for (int i = 0; i < 50; ++i)
    {
        const int id = generateSubId();
        EXPECT_GT(id, 64);
        EXPECT_LT(id, 1 << 27);
    }
}

TEST_F(PlayerRecordTest, BadgesCountTheirPieceTypesOnly)
{
    getType(sunArcherType)->name = "sunArcher";
    getType(rainFenceType)->name = "rainFence";
    clearBadgeTable();
    setBadgeCount(sunArcherType, 12);
    setBadgeCount(rainFenceType, 255);
    setBadgeCount(dudeType, 4);
    EXPECT_EQ(getBadgeCount(sunArcherType), 12);
    EXPECT_EQ(getBadgeCount(rainFenceType), 255);
    EXPECT_EQ(getBadgeCount(dudeType), 0) << "no entry: ignored";
    EXPECT_EQ(getBadgeCount(0), 0) << "the empty entry holds no type";
    const int before = assertReportCount;
    // 255 is the largest count a byte holds; 256 would wrap to 0 if it were stored. The call is
    // refused with one assertion report, and the earlier 12 stays.
    setBadgeCount(sunArcherType, 256);
    EXPECT_EQ(assertReportCount, before + 1);
    EXPECT_EQ(getBadgeCount(sunArcherType), 12) << "a count a byte cannot hold changes nothing";
    clearBadgeTable();
    EXPECT_EQ(getBadgeCount(sunArcherType), 0);
}

/// Builders of the player packets.
struct Pkt
{
    uint8_t buffer[128] = {};
    // The result points into this object's own buffer and is valid only as long as the object. A
    // temporary in a handler call lives until that call has returned, which is long enough. The
    // cast lets entries of a const table be passed to handlers that take a mutable packet.
    MxPacket* packet() const { return MxPacket::at(const_cast<uint8_t*>(buffer)); }
};
Pkt alliances(int id, uint32_t mask)
{
    Pkt k;
    // The packet object only writes through to k.buffer, so the finished bytes travel with k when
    // it is returned and the packet object itself can go. The other builders work the same way.
    MxAlliances a(k.buffer, sizeof k.buffer);
    a.playerId(static_cast<uint8_t>(id));
    a.allianceMask(static_cast<int32_t>(mask));
    return k;
}
Pkt draw(int id, int offer)
{
    Pkt k;
    MxDrawOffer d(k.buffer, sizeof k.buffer);
    d.playerId(static_cast<uint8_t>(id));
    d.offer(static_cast<uint8_t>(offer));
    return k;
}
// Builds a request and then overwrites its type, so one builder serves request, complete and
// broken. This holds only while all three keep playerA and playerB in the same places.
Pkt pair(int type, int a, int b)
{
    Pkt k;
    MxAllianceRequest r(k.buffer, sizeof k.buffer);
    r.packet()->setType(type);
    r.playerA(static_cast<uint8_t>(a));
    r.playerB(static_cast<uint8_t>(b));
    return k;
}
Pkt info(int id, const char* name, uint32_t flagsValue)
{
    Pkt k;
    MxPlayerInfo i(k.buffer, sizeof k.buffer);
    i.nameText(name);
    i.addressText("*:6799");
    // The id is derived from the slot so that a record taken from this packet can be told from the
    // fixture's: slot 2 becomes 702 where SetUp gave it 502.
    i.subscriberId(700 + id);
    i.flags(static_cast<int32_t>(flagsValue));
    i.allianceMask(0);
    i.playerId(static_cast<uint8_t>(id));
    i.loginOrder(1);
    i.loginPredictableCount(5);
    i.pendingReward(0);
    i.stateA(0);
    i.stateB(0);
    i.daisLevel(2);
    return k;
}

TEST_F(PlayerRecordTest, TheGameServerTakesFromAPlayerOnlyWhatItSaysOfItself)
{
    server = boss = 1;
    struct Case
    {
        const char* what;
        PacketHandler handler;
        Pkt packet;
        int from;
    };
    // The last field is the connection the packet arrives on: a player's id, or -1 for a pending
    // one. Mask 0x1FF has bits 0 to 8 set. Slot 5 was never assigned, so it stands for a player
    // who is not logged in.
    const Case refused[] = {
        {"another player's mask", handleAlliances, alliances(3, 0x1FF), 2},
        {"a mask from a player not logged in", handleAlliances, alliances(5, 0x1FF), 5},
        {"a mask from a pending connection", handleAlliances, alliances(2, 0x1FF), -1},
        {"another player's draw", handleDrawOffer, draw(3, 1), 2},
        {"a withdrawal of every draw", handleDrawOffer, draw(0, 0), 2},
        {"a request made for another", handleAllianceRequest, pair(MxAllianceRequest::TYPE, 3, 4), 2},
        {"an alliance of two others", handleAllianceComplete, pair(MxAllianceComplete::TYPE, 3, 4), 2},
        {"a break of two others", handleAllianceBroken, pair(MxAllianceBroken::TYPE, 3, 4), 2},
        {"an alliance with player 0", handleAllianceComplete, pair(MxAllianceComplete::TYPE, 2, 0), 2},
        {"an alliance with player 9", handleAllianceComplete, pair(MxAllianceComplete::TYPE, 2, 9), 2},
        {"an alliance with itself", handleAllianceComplete, pair(MxAllianceComplete::TYPE, 2, 2), 2},
        {"player info from a player", handlePlayerInfo, info(3, "Evil", 0), 2},
    };
    for (const Case& c : refused)
    {
        // The snapshots are taken anew for each case, so a failure is reported against the packet
        // that caused it and does not spill over into the cases after it.
        const auto m = masks(), f = flags();
        const std::string name = getPlayer(3)->name;
        c.handler(c.from, nullptr, c.packet.packet());
        EXPECT_EQ(masks(), m) << c.what;
        EXPECT_EQ(flags(), f) << c.what;
        EXPECT_EQ(getPlayer(3)->name, name) << c.what;
    }

    // Mask 0x10 is bit 4 alone; the handler adds the sender's own bit, 1 << 2 or 0x04, which gives
    // 0x14.
    handleAlliances(2, nullptr, alliances(2, 0x10).packet());
    EXPECT_EQ(getPlayer(2)->allyMask, 0x14u) << "the own bit is always set";
    EXPECT_TRUE(alliedInTable(2, 4));
    // The sender has to be one of the two players named, and both masks change together. The
    // alliance is reported by 3 and the break by 4, so either side's word is enough.
    handleAllianceComplete(3, nullptr, pair(MxAllianceComplete::TYPE, 3, 4).packet());
    EXPECT_TRUE(getPlayer(3)->isAlly(4) && getPlayer(4)->isAlly(3));
    handleAllianceBroken(4, nullptr, pair(MxAllianceBroken::TYPE, 3, 4).packet());
    EXPECT_FALSE(getPlayer(3)->isAlly(4) || getPlayer(4)->isAlly(3));
    handleDrawOffer(2, nullptr, draw(2, 1).packet());
    EXPECT_TRUE(getPlayer(2)->flags & PF_DRAW_OFFERED);
    EXPECT_GT(drawDeadline(), 0.0);
}

TEST_F(PlayerRecordTest, AClientTakesRecordsFromItsGameServerOnly)
{
    server = boss = 0;
    handlePlayerInfo(3, nullptr, info(2, "Evil", 0).packet());
    EXPECT_STREQ(getPlayer(2)->name, "P2") << "not from connection 9";
    // Slots for players run from 1 to 8. 0 and 9 lie just outside, and 200 is far outside but
    // still fits the packet's one-byte id, so the right sender alone does not make a packet
    // acceptable.
    for (int badId : {0, 9, 200})
    {
        const auto f = flags();
        handlePlayerInfo(GAME_SERVER_ID, nullptr, info(badId, "Evil", 0).packet());
        EXPECT_EQ(flags(), f) << badId;
    }
    getPlayer(2)->flags |= PF_READY;
    // Each of ~ { } $ ( , ) becomes an underscore while letters, digits and the dot stay, so the
    // text keeps its length. The flags are replaced except for the ready bit: PF_EVER_LOGGED_IN
    // from SetUp is gone afterwards.
    handlePlayerInfo(GAME_SERVER_ID, nullptr, info(2, "~r{local.1}$Button(x,y)", PF_LOGGED_IN).packet());
    const Player& p = *getPlayer(2);
    EXPECT_STREQ(p.name, "_r_local.1__Button_x_y_") << "a peer's text is shown as it reads";
    EXPECT_EQ(p.subId, 702);
    EXPECT_EQ(p.flags, PF_LOGGED_IN | PF_READY) << "the local ready bit is kept";
    EXPECT_EQ(p.allyMask, 0x4u) << "a mask without the own bit gets it";
    EXPECT_EQ(p.coreData.daisLevel, 2);
    EXPECT_EQ(std::string(p.address), std::string(getTransceiverAddressText(GAME_SERVER_ID)) + ":6799")
        << "\"*\" is the address of the connection it came from";

    // The game server may speak for any player, here for slot 3: 0x10 from the packet plus the own
    // bit 0x08 gives 0x18.
    handleAlliances(GAME_SERVER_ID, nullptr, alliances(3, 0x10).packet());
    EXPECT_EQ(getPlayer(3)->allyMask, 0x18u);
    handleDrawOffer(GAME_SERVER_ID, nullptr, draw(3, 1).packet());
    handleDrawOffer(GAME_SERVER_ID, nullptr, draw(4, 1).packet());
    // Player id 0 with offer 0 withdraws the offers of all players at once, here those of 3 and 4.
    // It is accepted because it comes from the game server; the same packet from player 2 is in
    // the refused table of the test above.
    handleDrawOffer(GAME_SERVER_ID, nullptr, draw(0, 0).packet());
    for (int id = 1; id <= 8; ++id)
        EXPECT_FALSE(getPlayer(id)->flags & PF_DRAW_OFFERED) << "a withdrawal clears every offer";
}

} // namespace
