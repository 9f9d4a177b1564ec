/// @file A computer player on the game server of a battle between processes over TCP,
/// with the real data set and the islands the server built from the forts: its brain
/// lays cannons on its own island through the server's own lay test, none
/// is refused, and its player's client ends with the server's board.
#include "battle_peers.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

class BattleAiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "aihost", {std::to_string(port), "2", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(player.start("client", "aiplayer", {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(player.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(player.waitFor("PKT 110"), "") << "the battle's start signal";
    }
    void TearDown() override
    {
        if (HasFailure())
            for (Peer* p : {&host, &player})
                for (const std::string& l : p->lines)
                    if (l.rfind("PKT", 0) != 0 && !l.empty())
                        std::printf("%s| %s\n", p == &host ? "host" : "player", l.c_str());
    }

    struct Stats
    {
        int initialised = -1, laid = 0, refused = 0, money = 0;
    };
    Stats stats()
    {
        host.send("aistats 2");
        std::istringstream in(host.waitFor("AISTATS").substr(7));
        Stats s;
        in >> s.initialised >> s.laid >> s.refused >> s.money;
        return s;
    }

    int port = 0;
    Peer host, player;
};

TEST_F(BattleAiTest, TheBrainOfPlayerTwoLaysOnlyWhatTheServersTestAllows)
{
    host.send("outpost 2");
    const std::string outpost = host.waitFor("OUTPOST");
    ASSERT_NE(outpost, "");
    ASSERT_NE(outpost, "OUTPOST 0") << "the island's pieces join player 2";
    host.send("aiisland 2");
    std::istringstream rect(host.waitFor("AIISLAND").substr(9));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    rect >> x0 >> y0 >> x1 >> y1;
    ASSERT_LT(x0, x1);
    // Pieces of player 1 standing on player 2's island: targets within every gun's reach.
    for (int i = 0; i < 3; ++i)
    {
        host.send("target windBattery " + std::to_string((x0 + x1) / 2 + 4 * i - 4) + " " +
                  std::to_string((y0 + y1) / 2) + " 1");
        ASSERT_NE(host.waitFor("TARGET"), "TARGET 0");
    }
    // Two batteries of player 2's own, whose wind meets the cannon's need of two sun.
    for (int i = 0; i < 2; ++i)
    {
        host.send("target windBattery " + std::to_string(x0 + 6 + 4 * i) + " " + std::to_string(y0 + 6) + " 2");
        ASSERT_NE(host.waitFor("TARGET"), "TARGET 0");
    }
    // The outpost, which made the island player 2's, delivers the sun cannon.
    host.send("makeai 2 sunCannon 1");
    ASSERT_EQ(host.waitFor("AI 2"), "AI 2 ok");

    Stats s;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < end && (s = stats()).laid < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(s.initialised, 1);
    EXPECT_GE(s.laid, 3) << "the brain laid its guns";
    EXPECT_EQ(s.refused, 0) << "the server refused none of its lays";
    EXPECT_LT(s.money, 6500) << "and paid for them";
    player.drain(500);
    EXPECT_EQ(verifyBoard(host, player), 0) << "the player's client holds the server's board";
}

} // namespace
