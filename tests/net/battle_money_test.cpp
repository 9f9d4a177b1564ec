/// @file Money between battle peers as processes: gifts relayed by the game server over
/// TCP and from the host's own player over the loopback, and forged, refunding,
/// negative and misaddressed transfers refused by the game server with a trace line
/// while nobody's money changes.
#include "battle_peers.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

class BattleMoneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "moneyhost", {std::to_string(port), "3", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        for (auto [peer, dir, subId] : {std::tuple{&second, "second", 1002}, std::tuple{&third, "third", 1003}})
        {
            ASSERT_TRUE(peer->start("client", dir, {std::to_string(port), std::to_string(subId), "1"}));
            ASSERT_EQ(peer->waitFor("REPLY"), "REPLY 1 " + std::to_string(subId - 1000));
        }
        // Both players are logged in on the host once each has its start signal.
        ASSERT_NE(second.waitFor("PKT 110"), "");
        ASSERT_NE(third.waitFor("PKT 110"), "");
        // A player gives only to one it knows as logged in: the other's record may come
        // after its own start signal.
        ASSERT_TRUE(seesLoggedIn(second, 3));
        ASSERT_TRUE(seesLoggedIn(third, 2));
        for (Peer* p : {&host, &second, &third})
            p->send("setmoney 5000");
    }

    static int money(Peer& p)
    {
        p.send("money");
        const std::string line = p.waitFor("MONEY");
        return line.empty() ? -1 : std::stoi(line.substr(6));
    }

    /// Whether the peer comes to hold player `id`'s record as logged in.
    static bool seesLoggedIn(Peer& p, int id)
    {
        for (int i = 0; i < 200; ++i)
        {
            p.send("status");
            std::istringstream in(p.waitFor("STATUS"));
            std::string word;
            for (int k = 0; k <= id && in >> word;)
                ++k;
            if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) &&
                (std::stoul(word) & PF_LOGGED_IN))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    int port = 0;
    Peer host, second, third;
};

TEST_F(BattleMoneyTest, AGiftTravelsThroughTheGameServerAndAForgeryChangesNothing)
{
    // Player 2 gives player 3 a thousand: paid at once, received through the host.
    second.send("bucks 3");
    ASSERT_NE(third.waitFor("PKT 108"), "");
    EXPECT_EQ(money(second), 4000);
    EXPECT_EQ(money(third), 6000);
    EXPECT_EQ(money(host), 5000);

    // The host's own player gives player 2 a thousand over the loopback.
    host.send("bucks 2");
    ASSERT_NE(second.waitFor("PKT 108"), "");
    EXPECT_EQ(money(host), 4000);
    EXPECT_EQ(money(second), 5000);

    // Player 3 sends what a player may not: each is refused on the host with its reason.
    struct Forgery
    {
        const char* packet;
        const char* reason;
    } forgeries[] = {
        {"send108 1 2 0 1000", "sender is not the connection's player"},
        {"send108 3 2 0 1000", "sender is not the connection's player"},
        {"send108 3 3 1 1000", "a player may only give"},
        {"send108 1 3 0 -1000", "the amount is not one a player can give"},
        {"send108 2 3 0 2000000", "the amount is not one a player can give"},
        {"send108 9 3 0 1000", "receiver is not a logged-in player"},
        {"send108 5 3 0 1000", "receiver is not a logged-in player"},
    };
    for (const Forgery& f : forgeries)
    {
        SCOPED_TRACE(f.packet);
        third.send(f.packet);
        const std::string refused = host.waitFor("Money packet from connection 3 refused");
        EXPECT_NE(refused.find(f.reason), std::string::npos) << refused;
    }
    EXPECT_EQ(money(host), 4000);
    EXPECT_EQ(money(second), 5000);
    EXPECT_EQ(money(third), 6000);
    second.drain(200);
    EXPECT_EQ(second.linesStarting("PKT 108").size(), 1u) << "only the host's gift reached player 2";
    EXPECT_TRUE(host.alive());
}

} // namespace
