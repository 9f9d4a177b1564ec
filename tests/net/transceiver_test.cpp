/// @file The transceiver table in one process: who is sent what, connecting and its
/// first packet, the order of accepts, the cap of reads per pump, closing, and the
/// table of senders probed with every type from every kind of peer.
#include "catalogue_support.h"

using namespace nettest;

namespace
{

class TransceiverTest : public ::testing::Test
{
protected:
    // Time moves only when pump() advances it, and the recorders put each packet that reaches a
    // handler into received, where the tests count them.
    void SetUp() override
    {
        useFakeClock();
        registerCatalogueRecorders();
    }
    void TearDown() override
    {
        closeCatalogueRecorders();
        useRealClock();
    }
    // One round is 10 ms of fake time. Writing comes before reading, so a packet queued between
    // two ends in this process can be handled in the same round.
    static void pump(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            advanceMs(10);
            flushTransceivers();
            pumpTransceivers();
        }
    }
    /// Packets of a type that reached a handler from connection id.
    static int receivedFrom(int id, int type)
    {
        int n = 0;
        for (const Received& r : received)
            n += r.id == id && r.type == type ? 1 : 0;
        return n;
    }
};

TEST_F(TransceiverTest, SendsReachPlayersOnlyWhileLoggedInAndNeverAnEmptySlot)
{
    RawPeers peers(7801);
    // A braced list in a range-for needs elements of one type, hence the int{...} around the named
    // ids.
    for (int id : {3, 4, int{GAME_SERVER_ID}, int{ROOT_SERVER_ID}})
        peers.add(id);
    std::vector<uint8_t> b = validPacket(MxDetonate::TYPE);
    struct Case
    {
        int id;
        bool loggedIn;
        bool delivered;
    } cases[] = {
        {3, false, false}, {3, true, true}, {GAME_SERVER_ID, false, true}, {ROOT_SERVER_ID, false, true},
        {5, true, false}, // logged in, but no connection
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Ids up to 8 are players and carry a login flag. The servers have none, and their cases
        // expect delivery without it.
        if (c.id <= 8)
            getPlayer(c.id)->flags = c.loggedIn ? PF_LOGGED_IN : 0;
        // A fresh copy goes into each send, so nothing that sending does to the bytes can reach
        // the next case.
        std::vector<uint8_t> copy = b;
        EXPECT_EQ(sendToTransceiver(c.id, MxPacket::at(copy.data())), c.delivered ? 1 : 0);
        flushTransceivers();
        // Id 5 was never added as a peer, so there is no far end to read from; its case rests on
        // the answer of 0 alone.
        if (c.id != 5)
            EXPECT_EQ(splitPackets(peers.take(c.id)).size(), c.delivered ? 1u : 0u);
    }
}

TEST_F(TransceiverTest, BroadcastsSkipTheLocalPlayerThoseNotLoggedInAndTheExcepted)
{
    RawPeers peers(7802);
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        peers.add(id);
    // The player table is shared by the whole process, so all flags are cleared before the chosen
    // five are set.
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        getPlayer(id)->flags = 0;
    for (int id : {1, 2, 4, 6, 7})
        getPlayer(id)->flags = PF_LOGGED_IN;
    setMyPlayerId(1, 1);
    server = 1;
    std::vector<uint8_t> b = validPacket(MxDropIsland::TYPE);
    // Of the logged-in players 1, 2, 4, 6 and 7, the first broadcast leaves out the local player
    // 1. The second leaves out 4 as well. So 2, 6 and 7 get two packets, 4 gets one and the others
    // none.
    broadcastToPlayers(MxPacket::at(b.data()));
    serverBroadcast(4, MxPacket::at(b.data()));
    flushTransceivers();
    // The local player 1's own loopback end does not get what its server applied.
    const int expected[] = {0, 0, 2, 0, 1, 0, 2, 2, 0};
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        EXPECT_EQ(static_cast<int>(splitPackets(peers.take(id)).size()), expected[id]) << id;
}

TEST_F(TransceiverTest, ConnectingTwiceKeepsACompletedConnectionAndTheFirstPacketLeavesOnConnect)
{
    const int port = freeTcpPort();
    // The test listens on the port itself, so both ends of the connection are driven by the same
    // pump.
    serveOnPort(port);
    uint8_t first[64];
    MxReconnect hello(first, sizeof first);
    hello.subscriberId(4242);
    std::string text = "tcp,127.0.0.1:" + std::to_string(port);
    // The packet is handed over together with the address, before the connection exists. It must
    // be kept until the connect completes and then leave without a further call.
    ASSERT_EQ(connectTransceiver(ROOT_SERVER_ID, text.c_str(), 0, hello.packet()), 1);
    MuxletStream* stream = getTransceiver(ROOT_SERVER_ID);
    ASSERT_NE(stream, nullptr);
    // The accepted end has not logged in, so its packets arrive under the pending id -1.
    ASSERT_TRUE(pumpUntil([] { pump(); }, [] { return receivedFrom(-1, MxReconnect::TYPE) == 1; }, 3000));
    EXPECT_EQ(packetGet<int32_t>(MxPacket::at(received.back().bytes.data()), 4), 4242);

    // Complete: another address changes nothing.
    EXPECT_EQ(connectTransceiver(ROOT_SERVER_ID, "tcp,127.0.0.1:1", 0, nullptr), 1);
    // The same stream pointer shows that the finished connection was kept, not closed and opened
    // again towards the new address.
    EXPECT_EQ(getTransceiver(ROOT_SERVER_ID), stream);
    EXPECT_EQ(isTransceiverWritable(ROOT_SERVER_ID), 1);
    // An id that lies outside the table is refused with 0, even though the address is good.
    EXPECT_EQ(connectTransceiver(ROOT_SERVER_ID + 30, text.c_str(), 0, nullptr), 0);
}

TEST_F(TransceiverTest, TheLoopbackIsAcceptedBeforeTcpAndClosingAPendingIdFreesIt)
{
    const int port = freeTcpPort();
    serveOnPort(port);
    Socket tcp, local;
    // The TCP client opens first and the loopback client second, on the same port number. That -1
    // still goes to the loopback shows that the order of accepts decides, not the order of
    // arrival.
    ASSERT_EQ(tcp.openSocket(SocketAddress(("tcp,127.0.0.1:" + std::to_string(port) + ",c").c_str())), 1);
    ASSERT_EQ(local.openSocket(SocketAddress(("mxlocal,*:" + std::to_string(port) + ",c").c_str())), 1);
    ASSERT_TRUE(pumpUntil([] { pump(); }, [] { return pendingCount() == 2; }, 3000));
    ASSERT_NE(getTransceiver(-1), nullptr);
    EXPECT_TRUE(getTransceiver(-1)->socket.flags & SA_MXLOCAL) << "the host's own client takes the lowest id";
    EXPECT_TRUE(getTransceiver(-2)->socket.flags & SA_TCP);

    // Closing one pending connection must not renumber the others: the TCP client is still found
    // under -2 afterwards.
    closeTransceiver(-1);
    EXPECT_EQ(getTransceiver(-1), nullptr);
    EXPECT_EQ(pendingCount(), 1);
    server = 1;
    // Accepting moves the stream from its pending id to the player's slot and answers the new id.
    // The old id is empty from then on, and the stream's own transceiverId has to follow.
    EXPECT_EQ(acceptPendingTransceiver(-2, 3), 3);
    EXPECT_EQ(getTransceiver(-2), nullptr);
    EXPECT_EQ(getTransceiver(3)->transceiverId, 3);
    // Each of the two refusals below also raises an assertion report, so the count must grow by
    // exactly two.
    int reports = assertReportCount;
    EXPECT_EQ(acceptPendingTransceiver(-2, 3), 0) << "slot taken";
    EXPECT_EQ(acceptPendingTransceiver(-5, 9), 0) << "a game server takes players only";
    EXPECT_EQ(assertReportCount, reports + 2);
}

TEST_F(TransceiverTest, TheFortsOwnServerTakesTheLocalPairAsTheLocalPlayer)
{
    // In the fort nobody logs in: the requests the local player sends its own server
    // must come from the player's id, and what the server answers must reach it.
    const int port = freeTcpPort();
    // This process is server and player at once, so it holds both ends of the loopback pair: slot
    // 1 for the player and GAME_SERVER_ID for its server.
    server = boss = 1;
    setMyPlayerId(1, 1);
    getPlayer(1)->flags = PF_LOGGED_IN;
    serveOnPort(port);
    // The stranger is pending before the local pair is opened. acceptLocalPlayer() therefore has
    // to choose by transport; taking the oldest pending connection would make a TCP client the
    // local player.
    Socket stranger;
    ASSERT_EQ(stranger.openSocket(SocketAddress(("tcp,127.0.0.1:" + std::to_string(port) + ",c").c_str())), 1);
    ASSERT_TRUE(pumpUntil([] { pump(); }, [] { return pendingCount() == 1; }, 3000));
    openLocalPair(port);
    ASSERT_EQ(acceptLocalPlayer(1), 1);
    EXPECT_EQ(pendingCount(), 1) << "the stranger stays pending";
    ASSERT_NE(getTransceiver(1), nullptr);
    EXPECT_TRUE(getTransceiver(1)->socket.flags & SA_MXLOCAL);

    std::vector<uint8_t> request = validPacket(MxLayPieceRequest::TYPE);
    // What is sent to GAME_SERVER_ID comes out at the server's end and is recorded as coming from
    // player 1. What is sent to 1 comes out at the player's end, as coming from the server's id 9.
    EXPECT_EQ(sendToTransceiver(GAME_SERVER_ID, MxPacket::at(request.data())), 1);
    std::vector<uint8_t> refusal = validPacket(MxKillInRects::TYPE);
    EXPECT_EQ(sendToTransceiver(1, MxPacket::at(refusal.data())), 1);
    ASSERT_TRUE(pumpUntil([] { pump(); },
                          [] { return receivedFrom(1, MxLayPieceRequest::TYPE) + receivedFrom(9, MxKillInRects::TYPE) == 2; },
                          3000));
    EXPECT_EQ(acceptLocalPlayer(1), 0) << "no second loopback connection waits";
}

TEST_F(TransceiverTest, AFloodingPeerIsReadAtMostTheCapPerPump)
{
    RawPeers peers(7803);
    peers.add(GAME_SERVER_ID);
    std::vector<uint8_t> flood;
    // Three times the cap is sent in one go. The first pump may hand on a third of it, and two
    // more must deliver the rest, so the cap delays packets but drops none.
    for (int i = 0; i < 3 * MAX_READS_PER_PUMP; ++i)
    {
        std::vector<uint8_t> p = validPacket(MxVerifyNext::TYPE);
        flood.insert(flood.end(), p.begin(), p.end());
    }
    peers.send(GAME_SERVER_ID, flood);
    pump();
    EXPECT_EQ(receivedFrom(GAME_SERVER_ID, MxVerifyNext::TYPE), MAX_READS_PER_PUMP);
    pump(2);
    EXPECT_EQ(receivedFrom(GAME_SERVER_ID, MxVerifyNext::TYPE), 3 * MAX_READS_PER_PUMP);
}

TEST_F(TransceiverTest, AnEndedConnectionIsClosedAndItsSlotEmptied)
{
    RawPeers peers(7804);
    peers.add(4);
    // A player and a pending connection get the same bad bytes, since the two kinds are held under
    // different ids and both must be cleaned up.
    peers.add(-1);
    std::vector<uint8_t> lying = {1, 44, 0, 0}; // a zero length ends a stream
    peers.send(4, lying);
    peers.send(-1, lying);
    pump(2);
    EXPECT_EQ(getTransceiver(4), nullptr);
    EXPECT_EQ(getTransceiver(-1), nullptr);
    EXPECT_EQ(pendingCount(), 0);
    EXPECT_TRUE(traced("packet overflow from"));
}

/// Kinds of peer by a connection of each, and what the protocol's tables say a few of
/// them may send (the full table is probed below against the catalogue's own).
struct Peer
{
    const char* name;
    int id;
    // A single FROM_ bit, tested against the senders mask of a packet's layout.
    int kind;
};
const Peer kPeers[] = {
    {"player", 3, FROM_CLIENT},          {"game server", GAME_SERVER_ID, FROM_GAME_SERVER},
    {"root server", ROOT_SERVER_ID, FROM_ROOT_SERVER}, {"challenge server", CHALLENGE_SERVER_ID, FROM_CHALLENGE_SERVER},
    {"LAN", UDP_BROADCAST_ID, FROM_LAN}, {"not logged in", -1, FROM_PENDING},
    {"unassigned slot", 14, FROM_NOBODY},
};

// The same connections serve for all types, so a refused packet must be dropped without closing
// its connection; otherwise the types after it could not arrive.
TEST_F(TransceiverTest, EveryTypeFromEveryKindOfPeerPassesExactlyWhenItMaySendIt)
{
    RawPeers peers(7805);
    for (const Peer& p : kPeers)
        peers.add(p.id);
    server = 1;
    // The list of layouts ends with a null pointer.
    for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
    {
        const int type = (*s)->type;
        if (type == MX_CONTAINER || type == MX_KEEP_ALIVE)
            continue; // the transport itself; no handler sees them
        for (const Peer& p : kPeers)
        {
            SCOPED_TRACE(std::string((*s)->name) + " from " + p.name);
            // Clearing both logs ties the checks below to this one type and this one peer.
            received.clear();
            traceLines.clear();
            peers.send(p.id, validPacket(type));
            pump();
            // The mask alone is not enough: types up to MX_TERMINATED are handed to nobody,
            // whatever their layout says.
            bool allowed = ((*s)->senders & p.kind) != 0 && type > MX_TERMINATED;
            EXPECT_EQ(receivedFrom(p.id, type), allowed ? 1 : 0);
            // The total is checked besides the count for this peer, so a packet delivered under a
            // wrong id, or twice, is noticed too.
            EXPECT_EQ(received.size(), allowed ? 1u : 0u);
            // A refusal must leave a trace line naming type and connection. The types up to
            // MX_TERMINATED are left out of this check.
            if (!allowed && type > MX_TERMINATED)
                EXPECT_TRUE(traced("Packet of type " + std::to_string(type) + " from connection " +
                                   std::to_string(p.id)));
        }
    }
}

// The probe above takes its expectations from the catalogue's own masks, so a wrong mask would
// pass there. This table is written out by hand and checks a few of the masks themselves.
TEST_F(TransceiverTest, TheSenderTableSaysWhatTheProtocolSays)
{
    struct Case
    {
        int type;
        std::vector<int> mayFrom;
    } cases[] = {
        {MxLoginRequest::TYPE, {-1}},
        {MxSquidUpdate::TYPE, {GAME_SERVER_ID}},
        {MxLayPieceRequest::TYPE, {3}},
        {MxLanQuery::TYPE, {UDP_BROADCAST_ID}},
        {MxChalWelcome::TYPE, {ROOT_SERVER_ID, CHALLENGE_SERVER_ID}},
        {MxReady::TYPE, {3, GAME_SERVER_ID}},
        {MxBattleJoin::TYPE, {-1, GAME_SERVER_ID}},
        {MxLagProbe::TYPE, {3, GAME_SERVER_ID, -1}},
        {MxChat::TYPE, {3, GAME_SERVER_ID, ROOT_SERVER_ID, CHALLENGE_SERVER_ID}},
        {MxPacket22::TYPE, {}},
        {MxDetonate::TYPE, {3}},
        {MxDropIsland::TYPE, {GAME_SERVER_ID}},
        {MxPacket108::TYPE, {3, GAME_SERVER_ID}},
        {MX_TERMINATED, {}},
    };
    for (const Case& c : cases)
        for (const Peer& p : kPeers)
        {
            // Peers missing from a row must be refused, so an empty list means that no kind of
            // peer may send the type.
            bool expected = std::find(c.mayFrom.begin(), c.mayFrom.end(), p.id) != c.mayFrom.end();
            EXPECT_EQ(mayReceivePacket(c.type, p.id), expected) << c.type << " from " << p.name;
        }
}

} // namespace
