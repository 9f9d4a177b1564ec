/// @file Laying pieces between battle peers as processes over TCP: a player's drop shows
/// its provisional squids at once and the game server's record replaces them; a lay the
/// server refuses is refunded and its provisional squids go; a piece built in place and
/// a unit piece delivered from its workshop stand finished on every peer; and a
/// player who joins later gets the create record of a running process. Every board
/// verifies against the server's.
#include "battle_peers.h"

#include <csignal>
#include <sstream>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

class BattleLayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "layhost", {std::to_string(port), "3", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        join(second, "second", 1002);
        second.send("setmoney 5000");
        // Each player's island joined to the player by a workshop on it.
        for (const char* player : {"1", "2"})
        {
            host.send(std::string("outpost ") + player);
            const std::string placed = host.waitFor("OUTPOST");
            ASSERT_NE(placed, "");
            ASSERT_NE(placed, "OUTPOST 0");
        }
        ASSERT_EQ(verifyBoard(host, second), 0);
    }

    void join(Peer& peer, const char* dir, int subId)
    {
        ASSERT_TRUE(peer.start("client", dir, {std::to_string(port), std::to_string(subId), "1"}));
        ASSERT_EQ(peer.waitFor("REPLY"), "REPLY 1 " + std::to_string(subId - 1000));
        ASSERT_NE(peer.waitFor("PKT 110"), "") << "the battle's start signal";
    }

    /// "client C server S abstract A" of a type on a peer.
    static std::string pieces(Peer& p, const std::string& type)
    {
        p.send("pieces " + type);
        const std::string line = p.waitFor("PIECES " + type + " ");
        return line.empty() ? "" : line.substr(8 + type.size());
    }
    /// "client C server S" of a type on a peer, built or not.
    static std::string laidPieces(Peer& p, const std::string& type)
    {
        const std::string all = pieces(p, type);
        return all.substr(0, all.find(" abstract"));
    }
    /// The provisional squids a drop made, -1 when it found no spot.
    static int drop(Peer& p, const std::string& type, const std::string& where)
    {
        p.send("lay " + type + " " + where);
        std::istringstream in(p.waitFor("DROPPED"));
        std::string word;
        float x = 0, y = 0;
        int made = -1;
        in >> word >> x >> y >> made;
        return made;
    }
    static int money(Peer& p)
    {
        p.send("money");
        const std::string line = p.waitFor("MONEY");
        return line.empty() ? -1 : std::stoi(line.substr(6));
    }

    void TearDown() override
    {
        if (HasFailure())
            for (Peer* p : {&host, &second})
                for (const std::string& l : p->lines)
                    if (l.rfind("PKT 100", 0) != 0 && !l.empty())
                        std::printf("%s| %s\n", p == &host ? "host" : "second", l.c_str());
    }

    int port = 0;
    Peer host, second;
};

TEST_F(BattleLayTest, ADropIsReplacedByTheServersPieceAndARefusedOneIsRefundedAndRemoved)
{
    // On the player's own island: one provisional squid at once, then the server's.
    EXPECT_EQ(drop(second, "sunCannon", "island"), 1);
    ASSERT_NE(second.waitFor("PKT 63"), "");
    EXPECT_EQ(pieces(second, "sunCannon"), "client 0 server 1 abstract 1") << "the provisional copy is gone";
    EXPECT_EQ(pieces(host, "sunCannon"), "client 0 server 1 abstract 1");
    EXPECT_EQ(verifyBoard(host, second), 0);
    EXPECT_EQ(money(second), 4200) << "the drop paid the cost";

    // On the host's island: refused, the cost comes back and the copy goes.
    EXPECT_EQ(drop(second, "sunCannon", "1"), 1);
    ASSERT_NE(second.waitFor("PKT 108"), "");
    ASSERT_NE(second.waitFor("PKT 47"), "");
    // (The first cannon's delivery may have built it meanwhile.)
    EXPECT_EQ(laidPieces(second, "sunCannon"), "client 0 server 1");
    EXPECT_EQ(money(second), 4200) << "refunded";
    EXPECT_EQ(laidPieces(host, "sunCannon"), "client 0 server 1");
    EXPECT_EQ(verifyBoard(host, second), 0);

    // A fence post is built where it stands: the server finishes it after ten seconds
    // and the built piece reaches every peer.
    EXPECT_EQ(drop(second, "rainFence", "island"), 1);
    ASSERT_NE(second.waitFor("PKT 63"), "");
    EXPECT_EQ(pieces(second, "rainFence"), "client 0 server 1 abstract 1");
    std::string built;
    for (int i = 0; i < 150 && built != "client 0 server 1 abstract 0"; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        built = pieces(second, "rainFence");
    }
    EXPECT_EQ(built, "client 0 server 1 abstract 0");
    EXPECT_EQ(pieces(host, "rainFence"), "client 0 server 1 abstract 0");
    EXPECT_EQ(verifyBoard(host, second), 0);
}

TEST_F(BattleLayTest, AUnitPieceIsDeliveredFromItsWorkshopAndStandsBuiltOnEveryPeer)
{
    // A cannon is a unit piece: the delivery effect walks from the outpost, and its
    // arrival at the server's piece starts the short build that the game server ends.
    // Once by a player over TCP, once by the host's own player over the loopback.
    int laid = 0;
    for (Peer* by : {&second, &host})
    {
        SCOPED_TRACE(by == &host ? "the host's player" : "the other player");
        ASSERT_EQ(drop(*by, "sunCannon", "island"), 1);
        ++laid;
        const std::string built = "client 0 server " + std::to_string(laid) + " abstract 0";
        std::string seen;
        for (int i = 0; i < 100 && seen != built; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            seen = pieces(second, "sunCannon");
        }
        EXPECT_EQ(seen, built);
        EXPECT_EQ(pieces(host, "sunCannon"), built);
        for (Peer* p : {&host, &second})
            EXPECT_EQ(pieces(*p, "teleportEffect"), "client 0 server 0 abstract 0") << "the effect is gone";
        EXPECT_EQ(verifyBoard(host, second), 0);
    }
}

TEST_F(BattleLayTest, APlayerWhoJoinsLaterGetsTheRecordOfARunningProcess)
{
    // A fence post is built where it stands (a cannon's build waits for its delivery).
    EXPECT_EQ(drop(second, "rainFence", "island"), 1);
    ASSERT_NE(second.waitFor("PKT 63"), "");
    // The construction handed to a process whose form has a server sid: its create
    // record goes to the player in the battle at once.
    host.send("replicate rainFence");
    const std::string replicated = host.waitFor("REPLICATED");
    ASSERT_NE(replicated, "");
    ASSERT_NE(replicated, "REPLICATED 0 0");
    const std::string process = replicated.substr(11, replicated.find(' ', 11) - 11) + ":" +
                                replicated.substr(replicated.find(' ', 11) + 1);
    ASSERT_NE(second.waitFor("PKT 55"), "");

    // The third player logs in: the board brings the record, and its copy runs there.
    Peer third;
    join(third, "third", 1003);
    // The other player builds the newcomer's island before any verification.
    ASSERT_NE(second.waitFor("FORT 3 "), "");
    EXPECT_EQ(third.linesStarting("PKT 55").size(), 1u);
    for (Peer* p : {&host, &second, &third})
    {
        p->send("processes");
        EXPECT_EQ(p->waitFor("PROCESSES"), "PROCESSES " + process);
    }
    EXPECT_EQ(pieces(third, "rainFence"), "client 0 server 1 abstract 1");
    EXPECT_EQ(verifyBoard(host, second), 0);
    EXPECT_EQ(verifyBoard(host, third), 0);
}

} // namespace
