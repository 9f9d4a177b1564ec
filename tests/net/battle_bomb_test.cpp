/// @file Bombs and a meltdown between battle peers as processes over TCP: a bomb the game
/// server arms goes off about five seconds later and its victims go on both peers; a
/// player's request melts its own battery down and the blast hurts both copies of the
/// pieces around it alike, while the same request for another's squid changes nothing;
/// a player's request lights its own unarmed bomb. The board verifies against the server's.
#include "battle_peers.h"

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

class BattleBombTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "bombhost", {std::to_string(port), "2", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(player.start("client", "bombplayer", {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(player.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(player.waitFor("PKT 110"), "") << "the battle's start signal";
    }
    static bool gone(Peer& p, int sid) { return hitPoints(p, sid) < 0; }

    int port = 0;
    Peer host, player;
};

TEST_F(BattleBombTest, ABombArmedByTheGameServerGoesOffOnBothPeers)
{
    const int cannon = laid(host, "target sunCannon 130 100 2", "TARGET");
    const int far = laid(host, "target sunCannon 150 100 2", "TARGET");
    ASSERT_GT(cannon, 0);
    ASSERT_GT(far, 0);
    const auto armed = std::chrono::steady_clock::now();
    const int bomb = laid(host, "bomb bombExplodeLarge 130 101 1 1", "BOMB");
    ASSERT_GT(bomb, 0);
    ASSERT_NE(player.waitFor("PKT 92"), "") << "the player arms its copy";
    EXPECT_FALSE(gone(player, bomb));

    ASSERT_NE(player.waitFor("PKT 95", 15000), "") << "the game server's list of hits";
    EXPECT_GT(std::chrono::steady_clock::now() - armed, std::chrono::milliseconds(4500));
    ASSERT_TRUE(eventually([&] { return gone(host, bomb) && gone(player, bomb); }, 5));
    EXPECT_TRUE(eventually([&] { return gone(host, cannon) && gone(player, cannon); }, 5));
    EXPECT_GT(hitPoints(player, far), 0);
    EXPECT_EQ(hitPoints(player, far), hitPoints(host, far)) << "out of the blast";
    EXPECT_EQ(verifyBoard(host, player), 0);
}

TEST_F(BattleBombTest, APlayersMeltdownHurtsBothCopiesOfThePiecesAroundIt)
{
    const int battery = laid(host, "target windBattery 100 140 2", "TARGET");
    const int hostBattery = laid(host, "target windBattery 120 140 1", "TARGET");
    const int cannon = laid(host, "target sunCannon 103 140 1", "TARGET");
    ASSERT_GT(battery, 0);
    ASSERT_GT(hostBattery, 0);
    ASSERT_GT(cannon, 0);
    ASSERT_TRUE(eventually([&] { return hitPoints(player, cannon) > 0 && hitPoints(player, battery) > 0; }, 5));
    const int full = hitPoints(player, cannon);

    // Another player's battery stays.
    player.send("detonate " + std::to_string(hostBattery));
    ASSERT_NE(player.waitFor("REQUESTED"), "");
    player.send("detonate " + std::to_string(battery));
    ASSERT_NE(player.waitFor("PKT 117", 10000), "") << "the explosion record";
    ASSERT_TRUE(eventually([&] { return gone(host, battery) && gone(player, battery); }, 5));
    ASSERT_TRUE(eventually([&] { return hitPoints(player, cannon) < full; }, 5));
    EXPECT_EQ(hitPoints(player, cannon), hitPoints(host, cannon)) << "the same blast on both";
    EXPECT_FALSE(gone(host, hostBattery));
    EXPECT_FALSE(host.linesStarting("meltdown of sid " + std::to_string(hostBattery) + " from connection 2 refused").empty());
    EXPECT_EQ(verifyBoard(host, player), 0);
}

TEST_F(BattleBombTest, APlayersRequestLightsItsOwnUnarmedBomb)
{
    const int mine = laid(host, "bomb bombHeal 100 160 2 0", "BOMB");
    const int theirs = laid(host, "bomb bombHeal 110 160 1 0", "BOMB");
    ASSERT_GT(mine, 0);
    ASSERT_GT(theirs, 0);
    ASSERT_TRUE(eventually([&] { return !gone(player, mine) && !gone(player, theirs); }, 5));
    player.send("detonate " + std::to_string(theirs));
    player.send("detonate " + std::to_string(mine));
    ASSERT_NE(player.waitFor("PKT 92", 10000), "");
    ASSERT_TRUE(eventually([&] { return gone(host, mine) && gone(player, mine); }, 10));
    EXPECT_FALSE(gone(host, theirs));
    EXPECT_FALSE(gone(player, theirs));
    EXPECT_EQ(verifyBoard(host, player), 0);
}

} // namespace
