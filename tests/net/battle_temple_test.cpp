/// @file The temple between battle peers as processes over TCP: the dais the game
/// server builds gets its altar on every peer, a captured priest lies on it everywhere,
/// the owner's reward order travels while a forged one is refused, and the ritual on
/// the host ends with the altar burnt and the dais gone on the client too, which gives
/// its player the tell and finds nothing apart from the host in its verification.
#include "battle_peers.h"

#include <csignal>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

class BattleTempleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "templehost", {std::to_string(port), "2", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(second.start("client", "templesecond", {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(second.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(second.waitFor("PKT 110"), "") << "the battle's start signal";
    }
    void TearDown() override
    {
        if (HasFailure())
            for (Peer* p : {&host, &second})
                for (const std::string& l : p->lines)
                    if (l.rfind("PKT 100", 0) != 0 && !l.empty())
                        std::printf("%s| %s\n", p == &host ? "host" : "second", l.c_str());
    }

    static std::string dais(Peer& p, int sid)
    {
        p.send("dais " + std::to_string(sid));
        const std::string line = p.waitFor("DAIS " + std::to_string(sid) + " ");
        return line.empty() ? "" : line.substr(6 + std::to_string(sid).size());
    }
    /// Whether the peer's report of the dais comes to contain `wanted` within seconds.
    static bool becomes(Peer& p, int sid, const std::string& wanted, int seconds = 10)
    {
        std::string last;
        for (int i = 0; i < seconds * 10; ++i)
        {
            last = dais(p, sid);
            if (last.find(wanted) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "still " << last << ", not " << wanted;
        return false;
    }
    static std::string ask(Peer& p, const std::string& command, const std::string& answer)
    {
        p.send(command);
        return p.waitFor(answer);
    }

    int port = 0;
    Peer host, second;
};

TEST_F(BattleTempleTest, ASacrificeOnTheHostEndsOnTheClientAndTheBoardsAgree)
{
    host.send("workshop 1 dais");
    const std::string made = host.waitFor("WORKSHOP");
    ASSERT_FALSE(made.empty());
    const int sid = std::stoi(made.substr(9));
    ASSERT_GT(sid, 0);
    ASSERT_TRUE(becomes(host, sid, "stage 0 level 1"));
    EXPECT_EQ(dais(host, sid).find("altar 0"), std::string::npos) << "the game server adds the altar";
    ASSERT_TRUE(becomes(second, sid, "stage 0 level 1"));
    EXPECT_EQ(dais(second, sid).find("altar 0"), std::string::npos) << "the altar reaches the client";

    // The client's priest, captured, lies on the host's altar on both peers.
    EXPECT_EQ(ask(host, "captive " + std::to_string(sid) + " 2", "CAPTIVE"), "CAPTIVE " + std::to_string(sid));
    EXPECT_TRUE(becomes(host, sid, "q 2"));
    EXPECT_TRUE(becomes(second, sid, "q 2"));

    // A forged order from the client is refused; the owner's own reaches both peers.
    second.send("send107 " + std::to_string(sid) + " windArcher");
    EXPECT_NE(host.waitFor("MxPacket107 from 2 refused: the dais is another player's"), "");
    host.send("send107 " + std::to_string(sid) + " residence");
    EXPECT_NE(host.waitFor("MxPacket107 from 1 refused: not a reward"), "");
    EXPECT_NE(dais(host, sid).find("order -"), std::string::npos);
    host.send("send107 " + std::to_string(sid) + " windArcher");
    EXPECT_TRUE(becomes(host, sid, "q 2 order windArcher"));
    EXPECT_TRUE(becomes(second, sid, "q 2 order windArcher"));

    // The ritual, its runes finishing at once: the dais goes on the client as well.
    host.send("quickbuild 1");
    EXPECT_NE(ask(host, "ritual " + std::to_string(sid), "RITUAL"), "RITUAL 0");
    EXPECT_TRUE(becomes(host, sid, "stage 1", 15));
    EXPECT_TRUE(becomes(second, sid, "stage 1", 5)) << "the client runs the stage frames itself";
    EXPECT_TRUE(becomes(host, sid, "gone", 40));
    EXPECT_TRUE(becomes(second, sid, "gone", 10));
    EXPECT_EQ(ask(host, "tech windArcher", "TECH"), "TECH windArcher 1") << "the owner learnt the reward";
    EXPECT_EQ(ask(second, "lasttell", "LASTTELL").rfind("LASTTELL MultiplayerPriestDead", 0), 0u)
        << "the victim's player hears of it";
    EXPECT_EQ(verifyBoard(host, second), 0);
    EXPECT_TRUE(host.alive());
    EXPECT_TRUE(second.alive());
}

} // namespace
