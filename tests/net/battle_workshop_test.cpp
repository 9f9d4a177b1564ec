/// @file Workshops and temples between battle peers as processes over TCP: research
/// shows a provisional product at once that the game server's replaces on every peer; an
/// upgrade runs on every peer and only its owner pays, once; upgrade, research and
/// ascension requests for another player's piece or for what it does not do are refused
/// by the game server with a trace line and change nothing; an ascension removes its
/// island on every peer, leaves the other island as it was and takes its owner home.
#include "battle_peers.h"

#include <csignal>
#include <sstream>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

class BattleWorkshopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "shophost", {std::to_string(port), "3", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(second.start("client", "shopsecond", {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(second.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(second.waitFor("PKT 110"), "") << "the battle's start signal";
        for (Peer* p : {&host, &second})
            p->send("setmoney 5000");
        theirs = made("workshop 2 windFactory");
        mine = made("workshop 1 sunFactory");
        ASSERT_GT(theirs, 0);
        ASSERT_GT(mine, 0);
        ASSERT_TRUE(becomes(second, theirs, "level 0 products - upgrading 0"));
    }
    void TearDown() override
    {
        if (HasFailure())
            for (Peer* p : {&host, &second})
                for (const std::string& l : p->lines)
                    if (l.rfind("PKT 100", 0) != 0 && !l.empty())
                        std::printf("%s| %s\n", p == &host ? "host" : "second", l.c_str());
    }

    int made(const std::string& command)
    {
        host.send(command);
        const std::string line = host.waitFor("WORKSHOP");
        return line.empty() ? -1 : std::stoi(line.substr(9));
    }
    static std::string shop(Peer& p, int sid)
    {
        p.send("shop " + std::to_string(sid));
        const std::string line = p.waitFor("SHOP " + std::to_string(sid) + " ");
        return line.empty() ? "" : line.substr(6 + std::to_string(sid).size());
    }
    /// Whether the peer's report of the workshop comes to read `wanted` within seconds.
    static bool becomes(Peer& p, int sid, const std::string& wanted, int seconds = 10)
    {
        for (int i = 0; i < seconds * 10; ++i)
        {
            if (shop(p, sid) == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "still " << shop(p, sid) << ", not " << wanted;
        return false;
    }
    /// Whether the peer's money comes to be `wanted` within seconds.
    static bool moneyBecomes(Peer& p, int wanted, int seconds = 10)
    {
        for (int i = 0; i < seconds * 10; ++i)
        {
            if (money(p) == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    static int money(Peer& p)
    {
        p.send("money");
        const std::string line = p.waitFor("MONEY");
        return line.empty() ? -1 : std::stoi(line.substr(6));
    }

    int port = 0, theirs = 0, mine = 0;
    Peer host, second;
};

TEST_F(BattleWorkshopTest, ResearchAndAPaidUpgradeReachEveryPeerAndForgeriesAreRefused)
{
    const std::string archer = "windArcher";
    // Research: a provisional product at once on the requester, then the server's.
    second.send("research " + std::to_string(theirs) + " windArcher");
    const std::string atOnce = shop(second, theirs);
    const std::string provisional = "level 0 products ~" + archer + " upgrading 0";
    const std::string delivered = "level 0 products " + archer + " upgrading 0";
    EXPECT_TRUE(atOnce == provisional || atOnce == delivered) << atOnce;
    EXPECT_TRUE(becomes(second, theirs, delivered));
    EXPECT_TRUE(becomes(host, theirs, delivered));

    // Forgeries from player 2: the host's workshop, a type of another weather, a kind
    // that is none. Each is refused with its reason and nothing changes.
    struct Forgery
    {
        std::string packet;
        const char* reason;
    } forgeries[] = {
        {"send88 " + std::to_string(mine) + " 1 -", "the workshop is another player's"},
        {"send88 " + std::to_string(mine) + " 0 sunArcher", "the workshop is another player's"},
        {"send88 " + std::to_string(theirs) + " 0 rainCannon", "not a type the workshop researches"},
        {"send88 " + std::to_string(theirs) + " 5 -", "unknown kind"},
        {"send88 0 1 -", "no workshop"},
    };
    for (const Forgery& f : forgeries)
    {
        SCOPED_TRACE(f.packet);
        second.send(f.packet);
        const std::string refused = host.waitFor("MxUpgrade from 2 refused");
        EXPECT_NE(refused.find(f.reason), std::string::npos) << refused;
    }
    EXPECT_EQ(shop(host, mine), "level 0 products - upgrading 0");
    EXPECT_EQ(shop(host, theirs), delivered);
    EXPECT_EQ(money(host), 5000);
    EXPECT_EQ(money(second), 5000);

    // The owner's upgrade: paid on its own peer once, run on both, finished on both.
    second.send("upgrade " + std::to_string(theirs));
    EXPECT_TRUE(becomes(host, theirs, "level 0 products " + archer + " upgrading 1"));
    EXPECT_TRUE(becomes(second, theirs, "level 0 products " + archer + " upgrading 1"));
    EXPECT_TRUE(moneyBecomes(second, 4000)) << "the wind workshop's price, paid when the relay comes";
    EXPECT_EQ(money(host), 5000);
    second.send("upgrade " + std::to_string(theirs));
    EXPECT_TRUE(becomes(second, theirs, "level 1 products " + archer + " upgrading 0", 25));
    EXPECT_TRUE(becomes(host, theirs, "level 1 products " + archer + " upgrading 0", 5));
    EXPECT_EQ(money(second), 4000) << "a request while one runs is refused and paid by nobody";
    EXPECT_EQ(money(host), 5000);
    EXPECT_EQ(verifyBoard(host, second), 0);
    EXPECT_TRUE(host.alive());
}

TEST_F(BattleWorkshopTest, AnAscensionRemovesTheIslandOnEveryPeerAndOnlyItsOwnerMayAskForIt)
{
    // Each player's temple on its own island (the workshops stand elsewhere on them).
    const int hostTemple = made("workshop 1 thunderVortex");
    const int temple = made("workshop 2 rainVortex");
    ASSERT_GT(hostTemple, 0);
    ASSERT_GT(temple, 0);
    auto island = [](Peer& p, int sid) {
        p.send("island " + std::to_string(sid));
        const std::string line = p.waitFor("ISLAND " + std::to_string(sid) + " ");
        return line.empty() ? "" : line.substr(7 + std::to_string(sid).size());
    };
    auto pieces = [](Peer& p, const std::string& type) {
        p.send("pieces " + type);
        const std::string line = p.waitFor("PIECES " + type + " ");
        return line.empty() ? "" : line.substr(8 + type.size());
    };
    for (int i = 0; i < 100 && island(second, temple).find("exists 1 owner 2") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string hostIsland = island(host, hostTemple);
    EXPECT_NE(hostIsland.find("exists 1 owner 1"), std::string::npos) << hostIsland;
    EXPECT_NE(island(second, temple).find("exists 1 owner 2"), std::string::npos);

    // Player 2 may neither lift the host's island nor remove its own by its word.
    second.send("send81 " + std::to_string(hostTemple) + " 0");
    EXPECT_NE(host.waitFor("MxAscendIsland from 2 refused: the vortex is another player's"), "");
    second.send("send81 " + std::to_string(temple) + " 1");
    EXPECT_NE(host.waitFor("MxAscendIsland from 2 refused: only the game server removes an island"), "");
    EXPECT_EQ(island(host, temple).substr(0, island(host, temple).find(" owner")),
              island(second, temple).substr(0, island(second, temple).find(" owner")));
    EXPECT_NE(island(host, temple).find("exists 1"), std::string::npos);

    // Its own ascension: the game server counts down and removes the island on every
    // peer; its owner then goes back to its fort.
    second.send("ascend " + std::to_string(temple));
    ASSERT_NE(second.waitFor("Removing isle", 15000), "") << "the game server's removal";
    EXPECT_NE(second.waitFor("STATE S_FORT_INIT"), "") << "the owner leaves for its fort";
    ASSERT_NE(host.waitFor("Removing isle"), "");
    std::string left;
    for (int i = 0; i < 50 && (left = pieces(host, "rainVortex")) != "client 0 server 0 abstract 0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(left, "client 0 server 0 abstract 0");
    EXPECT_EQ(shop(host, theirs), "gone") << "the workshop on the island went with it";
    EXPECT_EQ(shop(host, mine), "level 0 products - upgrading 0") << "the host's island stays";
    EXPECT_EQ(island(host, hostTemple), hostIsland);
    EXPECT_TRUE(host.alive());
    EXPECT_TRUE(second.alive());
}

} // namespace
