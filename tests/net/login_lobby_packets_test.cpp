/// @file The battle's watch on a fake clock and the login and lobby handlers against
/// packets that lie: a client replaces a silent server only after the seconds and the
/// frames the watch asks for; client lists, login begins, forts, keep-alives, welcomes,
/// options, addresses, LAN answers and login replies outside their ranges or their
/// moment change nothing.
#include "catalogue_support.h"

#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/lobby.h"
#include "core/options.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/ch.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"

#include <cstring>
#include <filesystem>
#include <vector>

using namespace nettest;

namespace
{

// The pointer leads into the vector's own bytes, so the vector must outlive the handler call and
// must not be resized while the pointer is in use.
MxPacket* at(std::vector<uint8_t>& b)
{
    return MxPacket::at(b.data());
}

// Several tests call SetUp, and one also TearDown, again for each row of their table. Both must
// therefore bear being run repeatedly, on top of the calls the framework makes.
class WatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state file the watch writes lives in the data directory.
        std::filesystem::create_directories("d");
        useFakeClock();
        initTransceivers();
        initPlayers();
        // Clearing all four records lets a later look at nextState or curState see only what the
        // current case caused; a battle requested by an earlier row would otherwise still stand
        // there.
        nextState = enterState = curState = pendState = StateRecord{};
        server = boss = inMetamapMode = inBattleMode = 0;
        hostingBattle = 0;
        // The rows below use 6 for reconnecting allowed and 0 for switched off.
        allowReconnectToggle = 6;
        updateFrameClock();
    }
    void TearDown() override
    {
        closeAllTransceivers();
        closeAllPendingTransceivers();
        // SetUp does not clear these marks. The "never heard" row follows rows that were heard, so
        // it depends on the TearDown before it.
        clearLastHeardFrames();
        useRealClock();
    }
    /// n frames of ms each, the watch run in every one.
    static void frames(int n, int ms)
    {
        for (int i = 0; i < n; ++i)
        {
            // Time moves first, then the frame clock takes it up, and only then does the watch
            // run, so each tick sees the time and frame it is meant to judge.
            advanceMs(ms);
            updateFrameClock();
            keepAliveTick();
        }
    }
};

// Each row makes this machine player 2, with the host as player 1 and a candidate as player 3,
// then lets frames pass without a further keep-alive. The host must be marked gone and a reconnect
// requested only where the row says so.
TEST_F(WatchTest, AClientReplacesASilentServerOnlyAfterTwentySecondsAndTwentyFrames)
{
    struct Case
    {
        const char* what;
        bool heard;
        int allowReconnect;
        // The silence is the product of the two: 9 x 1000 ms is 9 s, while 10 x 2100 ms and 30 x
        // 700 ms are both 21 s. Those last two differ only in their frames, which shows that
        // elapsed time alone does not suffice.
        int frameCount, frameMs;
        bool replaced;
    } cases[] = {
        {"silent 9 s: a warning only", true, 6, 9, 1000, false},
        {"silent 21 s in 10 frames: too few frames", true, 6, 10, 2100, false},
        {"silent 21 s in 30 frames", true, 6, 30, 700, true},
        {"never heard", false, 6, 30, 700, false},
        {"reconnecting switched off", true, 0, 30, 700, false},
    };
    for (const Case& c : cases)
    {
        // Pairs with the TearDown at the end of the loop. If the ASSERT between them fails, the
        // test returns early and the framework's own TearDown does the closing.
        SetUp();
        allowReconnectToggle = c.allowReconnect;
        curState.state = S_BATT_RUNNING;
        Player& host = *getPlayer(1);
        host.subId = 1001;
        host.flags = PF_HOST | PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        // A player who is not this one is logged in after the host: the candidate.
        getPlayer(3)->subId = 1003;
        getPlayer(3)->flags = PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        // The port 4242 is there to be dropped: the reconnect below must keep only the host part
        // and use gameServerPort.
        std::snprintf(getPlayer(3)->address, sizeof getPlayer(3)->address, "127.0.0.1:4242");
        mySubId = 1002;
        setMyPlayerId(2, 2);
        openLocalPair(freeTcpPort());
        // Without an open connection, the rows that expect no replacement would prove nothing.
        ASSERT_TRUE(isTransceiverOpen(GAME_SERVER_ID)) << c.what;
        // A single keep-alive before the clock moves marks the start of the silence.
        if (c.heard)
            handleKeepAlive(GAME_SERVER_ID, nullptr, nullptr);
        frames(c.frameCount, c.frameMs);
        EXPECT_EQ((host.flags & PF_GONE) != 0, c.replaced) << c.what;
        EXPECT_EQ(nextState.state == S_BATT_INIT, c.replaced) << c.what;
        if (c.replaced)
        {
            EXPECT_STREQ(nextState.battleAddress, "127.0.0.1") << "the candidate's host, on the game port";
            EXPECT_EQ(nextState.battlePort, gameServerPort);
            EXPECT_EQ(nextState.reconnect, 1);
        }
        TearDown();
    }
}

TEST_F(WatchTest, KeepAlivesOfConnectionsOutsideTheTableAreNotKept)
{
    // KEEP_ALIVE_IDS itself is the first id past the upper end; the negative ids try the lower
    // one.
    for (int id : {-31, -1, KEEP_ALIVE_IDS, 100})
    {
        handleKeepAlive(id, nullptr, nullptr);
        EXPECT_EQ(lastHeardFrame(id), 0) << id;
    }
    // The control: without an id that is recorded, the zeros above would also pass if nothing were
    // ever kept. The clock has not moved since, so the time must equal now() exactly.
    handleKeepAlive(5, nullptr, nullptr);
    EXPECT_NE(lastHeardFrame(5), 0);
    EXPECT_EQ(lastHeardTime(5), static_cast<int>(now()));
}

TEST_F(WatchTest, ClientListsOutsideTheirRangesRequestNoBattle)
{
    struct Case
    {
        const char* what;
        int count;
        std::vector<int> indexes;
        bool taken;
    } cases[] = {
        {"one player", 1, {0}, true},
        {"eight players", 8, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"no players", 0, {}, false},
        {"nine players", 9, {0, 1, 2, 3, 4, 5, 6, 7, 0}, false},
        {"an index past 7", 2, {0, 8}, false},
        {"one slot twice", 2, {3, 3}, false},
    };
    for (const Case& c : cases)
    {
        // A row that was taken leaves S_BATT_INIT and hostingBattle set, which would make the next
        // refused row look accepted.
        SetUp();
        // Room for nine entries lets the nine-player row carry its whole list, so it is refused
        // for its count and not for missing bytes.
        auto list = build<MxClientList>(9 * MxClientList::clientsEntrySize, [&](MxClientList& l) {
            l.battleId(5);
            l.numClients(0);
            l.clientsResize(c.count);
            for (int i = 0; i < c.count; ++i)
            {
                l.put<uint8_t>(l.clientsOffset(i) + CLIENT_ENTRY_INDEX, static_cast<uint8_t>(c.indexes[i]));
                // Subscriber ids differ even where the slot repeats: {3, 3} carries 100 and 101,
                // so only the slot is duplicated.
                l.put<int32_t>(l.clientsOffset(i) + CLIENT_ENTRY_SUB_ID, 100 + i);
            }
        });
        handleClientList(ROOT_SERVER_ID, nullptr, at(list));
        EXPECT_EQ(nextState.state == S_BATT_INIT, c.taken) << c.what;
        EXPECT_EQ(hostingBattle, c.taken ? 1 : 0) << c.what;
        if (c.taken)
        {
            EXPECT_EQ(std::memcmp(nextState.clientList, list.data(), list.size()), 0) << "a copy of the list";
            // The copy is an array that the state record merely points to. The next SetUp
            // overwrites the record, so the array is freed here first and the pointer cleared.
            delete[] nextState.clientList;
            nextState.clientList = nullptr;
        }
    }
}

TEST_F(WatchTest, LoginPacketsWithPlayerIdsOutsideOneToEightChangeNothing)
{
    // Player 4 is none of the ids tried, so any id wrongly accepted would show.
    setMyPlayerId(4, 4);
    for (int id : {0, 9, 200, -1})
    {
        auto begin = build<MxLoginBegin>(0, [&](MxLoginBegin& b) { b.yourPlayerId(id); });
        handleLoginBegin(GAME_SERVER_ID, nullptr, at(begin));
        EXPECT_EQ(myPlayerId(), 4) << id;
        auto fort = build<MxFortData>(0, [&](MxFortData& f) {
            f.playerId(id);
            f.predictableCount(0);
            f.fortFileResize(0);
        });
        // An unchanged generation is the sign that the fort packet did not touch the board.
        const int generation = boardGeneration;
        handleFortDataPacket(GAME_SERVER_ID, nullptr, at(fort));
        EXPECT_EQ(boardGeneration, generation) << id;
    }
    // The right id from anybody but the game server changes nothing either.
    auto begin = build<MxLoginBegin>(0, [](MxLoginBegin& b) { b.yourPlayerId(6); });
    handleLoginBegin(3, nullptr, at(begin));
    EXPECT_EQ(myPlayerId(), 4);
    // The very same packet is accepted from the game server, so the sender was the only reason for
    // the refusal above.
    handleLoginBegin(GAME_SERVER_ID, nullptr, at(begin));
    EXPECT_EQ(myPlayerId(), 6);
}

TEST_F(WatchTest, ABattleServerPacketOnAHostingMachineIsIgnored)
{
    auto mx = build<MxBattleServer>(0, [](MxBattleServer& b) {
        b.battleId(1);
        b.addressText("10.1.2.3");
    });
    // The round with server at 0 is the control: there the packet must move the state on, so
    // staying put in the other round is due to hosting alone.
    for (int hosting : {0, 1})
    {
        SetUp();
        server = hosting;
        curState.state = S_META_CHAL_CONNECTED_MONITOR;
        handleBattleServer(CHALLENGE_SERVER_ID, nullptr, at(mx));
        EXPECT_EQ(curState.state == S_META_CHAL_CONNECTED_MONITOR, hosting == 1);
        closeAllTransceivers();
    }
}

TEST_F(WatchTest, TheWelcomeKeepsItsListsInsideThePacketAndFiftyZones)
{
    // Sixty zones (ids 1..60), a friend of zone 5, a friend of a zone not listed; a root
    // server list whose second entry claims more bytes than the list holds.
    std::vector<uint8_t> servers = {0, 3, 0, 4, 'a', ':', '1', '2', 0, 200, 'b'};
    auto w = build<MxChalWelcome>(1024, [&](MxChalWelcome& p) {
        p.versionMajor(10);
        p.versionMinor(37);
        p.numChals(0);
        p.numFriendsInChal(0);
        p.rootServersResize(static_cast<int>(servers.size()));
        std::memcpy(p.bytesAt(p.tailOffset(MxChalWelcome::rootServersTail), static_cast<int>(servers.size())),
                    servers.data(), servers.size());
        p.chalsResize(60);
        // Ids start at 1 in list order, so the fiftieth zone has id 50 and is looked up at
        // position 50; ten more follow it in the packet.
        for (int i = 0; i < 60; ++i)
            p.put<int8_t>(p.chalsOffset(i), static_cast<int8_t>(i + 1));
        p.friendsResize(2);
        // A friend entry is one byte of zone id followed at offset 1 by a four-byte subscriber id.
        p.put<int8_t>(p.friendsOffset(0), 5);
        p.put<int32_t>(p.friendsOffset(0) + 1, 777);
        p.put<int8_t>(p.friendsOffset(1), 99);
        p.put<int32_t>(p.friendsOffset(1) + 1, 888);
    });
    handleChalWelcome(CHALLENGE_SERVER_ID, nullptr, at(w));
    EXPECT_EQ(zoneTable[50].zoneId, 50);
    EXPECT_EQ(zoneTable[5].friendSubIds[0], 777);
    // The whole table is searched, since a friend wrongly kept could have landed under any zone.
    for (const ZoneRecord& z : zoneTable)
        for (int32_t f : z.friendSubIds)
            EXPECT_NE(f, 888) << "a friend of a zone the welcome does not list";
}

TEST_F(WatchTest, OptionsBeyondSixteenBytesAreNotTakenAndTheRadiusStaysInItsRange)
{
    struct Case
    {
        int length;
        uint8_t radiusByte;
        // The expected radius grows by 8 from 14 for each step of the byte and stops at 30: 1
        // gives 22, 2 gives 30, and 200 gives 30 as well.
        float radius;
    } cases[] = {{16, 0, 14.0f}, {16, 1, 22.0f}, {16, 2, 30.0f}, {16, 200, 30.0f}, {40, 1, 22.0f}, {2, 1, 22.0f}};
    uint8_t before[BATTLE_OPTION_BYTES];
    for (const Case& c : cases)
    {
        // Taken anew for each row, because options accepted in one row remain in force for the
        // next.
        std::memcpy(before, globalBattleOptionBytes(), sizeof before);
        auto o = build<MxBattleOptions>(c.length, [&](MxBattleOptions& p) {
            p.battleId(0);
            std::vector<uint8_t> data(static_cast<size_t>(c.length), 0x5A);
            if (c.length > 3)
                data[3] = c.radiusByte;
            p.dataPut(data.data(), c.length);
        });
        handleBattleOptionsPacket(GAME_SERVER_ID, nullptr, at(o));
        // The radius byte is at index 3, which a two-byte packet does not reach. For that row the
        // bytes from index 2 onward must equal the copy taken before.
        if (c.length > 3)
            EXPECT_EQ(battleRadius(), c.radius) << c.length << " " << int(c.radiusByte);
        else
            EXPECT_EQ(std::memcmp(globalBattleOptionBytes() + 2, before + 2, BATTLE_OPTION_BYTES - 2), 0)
                << "a short packet leaves the rest";
    }
}

TEST_F(WatchTest, AddressesForPlayersOutsideTheTableOrOfAnotherSubscriberAreNotTaken)
{
    clearChalTables();
    getChalPlayer(7)->subId = 4321;
    struct Case
    {
        // Only the first row has both the slot and its subscriber right. The second has a wrong
        // subscriber, and the others pair the right subscriber with an index outside the table.
        int index;
        int subId;
        bool taken;
    } cases[] = {{7, 4321, true}, {7, 1, false}, {0, 4321, false}, {40, 4321, false}, {255, 4321, false}};
    for (const Case& c : cases)
    {
        // The first row writes the address, so without this every refused row after it would still
        // find it there.
        std::memset(getChalPlayer(7)->address, 0, sizeof getChalPlayer(7)->address);
        auto mx = build<MxPacket123>(32, [&](MxPacket123& p) {
            p.chalPlayerId(static_cast<uint8_t>(c.index));
            p.subscriberId(c.subId);
            p.addressText("127.0.0.9");
        });
        handleChalPlayerAddress(CHALLENGE_SERVER_ID, nullptr, at(mx));
        EXPECT_EQ(std::strcmp(getChalPlayer(7)->address, "127.0.0.9") == 0, c.taken) << c.index << " " << c.subId;
    }
}

TEST_F(WatchTest, LanAnswersAndLoginRepliesOutsideTheirMomentMoveNoState)
{
    auto answer = build<MxLanQuery>(0, [](MxLanQuery& q) {
        q.kind(1);
        // In an answer this field carries the port, so the zero in the next packet makes an answer
        // without one.
        q.queryId(7000);
    });
    auto noPort = build<MxLanQuery>(0, [](MxLanQuery& q) {
        q.kind(1);
        q.queryId(0);
    });
    auto reply = build<MxChalLoginReply>(0, [](MxChalLoginReply& r) {
        r.versionMajor(10);
        r.versionMinor(37);
        // Differs from the 5 set below, so a reply taken at the wrong moment would show in
        // mySubId.
        r.subscriberId(99);
        r.code(1);
    });
    // Each row has one thing wrong: the first and third send a filled-in packet in the wrong
    // state, the second a packet without a port in the state that awaits an answer.
    struct Case
    {
        const char* what;
        int state;
        std::vector<uint8_t>* packet;
        int id;
    } cases[] = {
        {"an answer while no search runs", S_BATT_RUNNING, &answer, UDP_BROADCAST_ID},
        {"an answer without a port", S_META_AWAITING_FIND_SERVER, &noPort, UDP_BROADCAST_ID},
        {"a login reply while no login awaits", S_META_CHAL_CONNECTED_MONITOR, &reply, CHALLENGE_SERVER_ID},
    };
    for (const Case& c : cases)
    {
        curState = StateRecord{};
        curState.state = c.state;
        mySubId = 5;
        // Comparing the pointer with the reply's address picks the handler; the other two rows are
        // LAN answers.
        if (c.packet == &reply)
            handleChalLoginReply(c.id, nullptr, at(*c.packet));
        else
            handleLanQuery(c.id, nullptr, at(*c.packet));
        EXPECT_EQ(curState.state, c.state) << c.what;
        EXPECT_EQ(mySubId, 5) << c.what;
    }
}

} // namespace
