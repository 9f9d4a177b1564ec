/// @file A sortie between battle peers as processes over TCP: the game server's sun
/// aviary launches its flyer, the player's copy of the aviary follows its states, both
/// copies of the flyer take the target the server chose, fly there and hover at the
/// same point with a shadow of their own, and the target's hit points fall on both.
/// The board verifies against the server's.
#include "battle_peers.h"

#include "pieces/aviary.h"

#include <cmath>
#include <csignal>
#include <sstream>
#include <string>

using namespace battletest;

namespace
{

struct AviaryState
{
    int state = -1, flyer = 0, frame = -1;
};

struct FlyerState
{
    bool present = false;
    int target = -1;
    float x = 0, y = 0;
    int frame = -1, shadow = 0;
};

class BattleFlyerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "flyerhost", {std::to_string(port), "2", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(player.start("client", "flyerplayer", {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(player.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(player.waitFor("PKT 110"), "") << "the battle's start signal";
    }

    static AviaryState aviary(Peer& p, int sid)
    {
        p.send("aviary " + std::to_string(sid));
        const std::string line = p.waitFor("AVIARY " + std::to_string(sid) + " ");
        AviaryState a;
        if (line.empty() || line.find("none") != std::string::npos)
            return a;
        std::istringstream in(line.substr(7));
        int s = 0;
        in >> s >> a.state >> a.flyer >> a.frame;
        return a;
    }

    static FlyerState flyer(Peer& p, int sid)
    {
        p.send("flyer " + std::to_string(sid));
        const std::string line = p.waitFor("FLYER " + std::to_string(sid) + " ");
        FlyerState f;
        if (line.empty() || line.find("none") != std::string::npos)
            return f;
        std::istringstream in(line.substr(6));
        int s = 0;
        in >> s >> f.target >> f.x >> f.y >> f.frame >> f.shadow;
        f.present = true;
        return f;
    }

    int port = 0;
    Peer host, player;
};

TEST_F(BattleFlyerTest, BothPeersFlyTheSortieTheServerDecided)
{
    // Player 1's sun aviary, and player 2's battery six tiles east of it.
    const int home = laid(host, "target sunAviary 124 100 1", "TARGET");
    ASSERT_GT(home, 0);
    const int battery = laid(host, "target windBattery 130 100 2", "TARGET");
    ASSERT_GT(battery, 0);
    const int full = hitPoints(host, battery);
    ASSERT_GT(full, 0);

    // The game server launches the flyer; the player's aviary follows the records.
    int f = 0;
    ASSERT_TRUE(eventually(
        [&] {
            const AviaryState a = aviary(host, home);
            f = a.flyer;
            return f != 0 && (a.state == AVIARY_LAUNCHED || a.state == AVIARY_FOLDING || a.state == AVIARY_RESTING);
        },
        30));
    // Each peer folds the roof a frame a step on its own clock: a peer whose frames come
    // later (the game server has more to do) shuts it a step or two after the other.
    AviaryState onHostAviary, onPlayerAviary;
    ASSERT_TRUE(eventually(
        [&] {
            onHostAviary = aviary(host, home);
            onPlayerAviary = aviary(player, home);
            return onHostAviary.state == AVIARY_RESTING && onPlayerAviary.state == AVIARY_RESTING;
        },
        15))
        << "host state " << onHostAviary.state << ", player state " << onPlayerAviary.state;
    EXPECT_EQ(onPlayerAviary.frame, onHostAviary.frame) << "the roof shut on both";

    // Both copies take the battery the server chose and hover over it at one point.
    ASSERT_TRUE(eventually([&] { return flyer(host, f).target == battery; }, 10));
    ASSERT_TRUE(eventually([&] { return flyer(player, f).target == battery; }, 5));
    FlyerState onHost, onPlayer;
    ASSERT_TRUE(eventually(
        [&] {
            onHost = flyer(host, f);
            onPlayer = flyer(player, f);
            return onHost.present && onPlayer.present && std::hypot(onHost.x - onPlayer.x, onHost.y - onPlayer.y) < 0.3f &&
                   std::hypot(onHost.x - 131.0f, onHost.y - 95.0f) < 1.5f;
        },
        15))
        << "host (" << onHost.x << ", " << onHost.y << "), player (" << onPlayer.x << ", " << onPlayer.y << ")";
    EXPECT_NE(onHost.shadow, 0) << "each peer draws its own shadow under the flyer";
    EXPECT_NE(onPlayer.shadow, 0);

    // The hovering flyer wears the battery down on both peers.
    ASSERT_TRUE(eventually([&] { return hitPoints(host, battery) < full && hitPoints(player, battery) < full; }, 20));
    EXPECT_EQ(verifyBoard(host, player), 0);
}

} // namespace
