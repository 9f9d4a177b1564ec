/// @file Guns between battle peers as processes over TCP: the game server's gun chooses
/// a player's piece, both peers turn and fire at it and its hit points fall on both,
/// the server destroys it and both gun copies search again; a target whose owner
/// becomes an ally is dropped on both. The board verifies against the server's.
#include "battle_peers.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

struct GunState
{
    int state = -1, target = -1, group = -1;
    bool operator==(const GunState&) const = default;
};

class BattleGunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "gunhost", {std::to_string(port), "2", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(player.start("client", "gunplayer", {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(player.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(player.waitFor("PKT 110"), "") << "the battle's start signal";
    }

    static GunState gunState(Peer& p, int sid)
    {
        p.send("gunstate " + std::to_string(sid));
        std::istringstream in(p.waitFor("GUNSTATE " + std::to_string(sid) + " ").substr(9));
        GunState g;
        int s = 0;
        in >> s >> g.state >> g.target >> g.group;
        return g;
    }

    int port = 0;
    Peer host, player;
};

TEST_F(BattleGunTest, BothPeersFireAtTheTargetTheServerChoseUntilItIsDestroyed)
{
    // Player 2's battery east of player 1's sun archer, within its range.
    const int target = laid(host, "target windBattery 130 100 2", "TARGET");
    ASSERT_GT(target, 0);
    const int gun = laid(host, "gun sunArcher 124 100 0 1", "GUN");
    ASSERT_GT(gun, 0);
    const int full = hitPoints(host, target);
    ASSERT_GT(full, 0);

    // The game server chose the battery; the player's copy has the same record.
    ASSERT_TRUE(eventually([&] { return gunState(host, gun).target == target; }, 5));
    ASSERT_TRUE(eventually([&] { return gunState(player, gun).target == target; }, 5));
    EXPECT_EQ(gunState(player, gun).group, 0) << "an archer";

    // Each peer fires its own discs and the hit points fall on both, about alike.
    ASSERT_TRUE(eventually([&] { return hitPoints(player, target) < full && hitPoints(host, target) < full; }, 10));
    const auto [onHost, onPlayer] = hitPointsOnBoth(host, player, target);
    if (onHost > 0 && onPlayer > 0)
        EXPECT_NEAR(onHost, onPlayer, 16) << "within one shot of each other";

    // The game server destroys the battery; the player's copy goes with it.
    ASSERT_TRUE(eventually([&] { return hitPoints(host, target) < 0; }, 60));
    ASSERT_TRUE(eventually([&] { return hitPoints(player, target) < 0; }, 5));
    // Both copies of the gun search again with no target.
    const GunState searching{1, 0, 0};
    ASSERT_TRUE(eventually([&] { return gunState(host, gun) == searching; }, 5));
    EXPECT_TRUE(eventually([&] { return gunState(player, gun) == searching; }, 5));
    EXPECT_EQ(hitPoints(player, gun), hitPoints(host, gun)) << "nobody shot at the gun";
    EXPECT_EQ(verifyBoard(host, player), 0);
}

TEST_F(BattleGunTest, ATargetOfAnAllyIsDroppedOnBothPeers)
{
    const int target = laid(host, "target windBattery 130 140 2", "TARGET");
    const int gun = laid(host, "gun sunCannon 122 140 0 1", "GUN");
    ASSERT_GT(target, 0);
    ASSERT_GT(gun, 0);
    ASSERT_TRUE(eventually([&] { return gunState(player, gun).target == target; }, 5));
    host.send("ally 1 2");
    ASSERT_NE(host.waitFor("ALLIED"), "");
    ASSERT_TRUE(eventually([&] { return gunState(host, gun).target == 0; }, 5));
    EXPECT_TRUE(eventually([&] { return gunState(player, gun).target == 0; }, 5));
    // No shot flies any more (one in the air lands within a second): the battery keeps
    // what it had.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int left = hitPoints(host, target);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_EQ(hitPoints(host, target), left);
    EXPECT_EQ(verifyBoard(host, player), 0);
}

} // namespace
