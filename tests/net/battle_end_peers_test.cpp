/// @file A battle's end between battle peers as processes over TCP, for each way a
/// battle ends: a sacrifice won or lost by the game server's player, a draw both
/// declared, and the other side leaving. Each peer ends the battle by its own check,
/// the game server last, and comes back to its fort with the result's tell or the won
/// technology's picture; the winner of a sacrifice finds the technology in its fort.
#include "battle_peers.h"

#include <csignal>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

/// How the battle is brought to its end.
enum class Way
{
    HostSacrifices,   ///< the host's dais takes the client's priest
    ClientSacrifices, ///< the client's dais takes the host's priest
    BothOfferADraw,
    ClientLeaves, ///< the client leaves; the host, alone with a living enemy priest, stays
};

struct Case
{
    const char* name;
    Way way;
    int hostOutcome, clientOutcome;
    /// What the fort screen shows afterwards: the result's tell, or "-" when the won
    /// technology's picture stands in its place; and the backdrop.
    const char *hostTell, *hostBackdrop, *clientTell, *clientBackdrop;
};

class BattleEndPeersTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("battlehost", std::string("endhost") + GetParam().name, {std::to_string(port), "2", "1", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(client.start("battler", std::string("endclient") + GetParam().name,
                                 {std::to_string(port), "1002", "1", "1"}));
        ASSERT_EQ(client.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(client.waitFor("PKT 110"), "") << "the battle's start signal";
        ASSERT_TRUE(eventually([&] { return !waiting(host) && !waiting(client); }, 30)) << "the login wait ends";
        host.send("ends");
        client.send("ends");
        EXPECT_NE(mode(host).find("MODE battle state S_BATT_RUNNING"), std::string::npos);
        EXPECT_NE(mode(client).find("MODE battle state S_BATT_RUNNING"), std::string::npos);
        EXPECT_NE(mode(host).find(" priests 0 0 2 "), std::string::npos) << "both priests stand on their islands";
    }
    void TearDown() override
    {
        if (HasFailure())
            for (Peer* p : {&host, &client})
                for (const std::string& l : p->lines)
                    if (l.rfind("PKT 100", 0) != 0 && !l.empty())
                        std::printf("%s| %s\n", p == &host ? "host" : "client", l.c_str());
    }

    static bool waiting(Peer& p)
    {
        p.send("waiting");
        return p.waitFor("WAITING") != "WAITING 0";
    }
    static std::string mode(Peer& p)
    {
        p.send("mode");
        return p.waitFor("MODE");
    }
    static std::string ask(Peer& p, const std::string& command, const std::string& answer)
    {
        p.send(command);
        return p.waitFor(answer);
    }
    static std::string dais(Peer& p, int sid)
    {
        return ask(p, "dais " + std::to_string(sid), "DAIS " + std::to_string(sid) + " ");
    }
    static bool daisBecomes(Peer& p, int sid, const std::string& wanted, int seconds)
    {
        return eventually([&] { return dais(p, sid).find(wanted) != std::string::npos; }, seconds);
    }

    /// The dais of player owner, built by the game server, takes the victim's priest;
    /// the owner's peer orders a technology and the ritual runs with runes that finish
    /// at once.
    void sacrifice(int owner, int victim, Peer& ownerPeer)
    {
        const std::string made = ask(host, "workshop " + std::to_string(owner) + " dais", "WORKSHOP");
        ASSERT_FALSE(made.empty());
        const int sid = std::stoi(made.substr(9));
        ASSERT_GT(sid, 0);
        ASSERT_TRUE(daisBecomes(host, sid, "stage 0 level 1", 10));
        ASSERT_TRUE(daisBecomes(ownerPeer, sid, "stage 0 level 1", 10));
        ASSERT_EQ(ask(host, "capture " + std::to_string(sid) + " " + std::to_string(victim), "CAPTURED"),
                  "CAPTURED " + std::to_string(sid));
        ownerPeer.send("send107 " + std::to_string(sid) + " windArcher");
        ASSERT_TRUE(daisBecomes(host, sid, "order windArcher", 10));
        host.send("quickbuild 1");
        ASSERT_NE(ask(host, "ritual " + std::to_string(sid), "RITUAL"), "RITUAL 0");
        ASSERT_TRUE(daisBecomes(host, sid, "gone", 40));
        // The sacrifice's tells are dialogs: the battle ends once the players closed them.
        for (Peer* p : {&host, &client})
        {
            ASSERT_TRUE(daisBecomes(*p, sid, "gone", 10));
            EXPECT_NE(mode(*p).find(" tell " + std::string(p == &ownerPeer ? "NewTech" : "MultiplayerPriestDead(")),
                      std::string::npos);
            EXPECT_TRUE(p->linesStarting("OUTCOME").empty()) << "not while the tell is open";
            p->send("dismiss");
        }
    }

    int port = 0;
    Peer host, client;
};

TEST_P(BattleEndPeersTest, EveryPeerEndsTheBattleByItsOwnCheckAndComesBackToItsFort)
{
    const Case& c = GetParam();
    switch (c.way)
    {
    case Way::HostSacrifices: sacrifice(1, 2, host); break;
    case Way::ClientSacrifices: sacrifice(2, 1, client); break;
    case Way::BothOfferADraw:
        host.send("draw");
        client.send("draw");
        break;
    case Way::ClientLeaves: client.send("leave 1"); break;
    }
    if (HasFatalFailure())
        return;

    // The client ends first: the game server waits until it alone is logged in.
    EXPECT_EQ(client.waitFor("OUTCOME", 60000), "OUTCOME " + std::to_string(c.clientOutcome));
    EXPECT_NE(client.waitFor("STATE S_FORT_META_INIT"), "");
    if (c.way == Way::ClientLeaves)
    {
        host.drain(1500);
        EXPECT_NE(mode(host).find("MODE battle state S_BATT_RUNNING"), std::string::npos)
            << "the enemy's priest still lives on the board";
        EXPECT_TRUE(host.linesStarting("OUTCOME").empty());
        host.send("leave 1");
    }
    EXPECT_EQ(host.waitFor("OUTCOME", 30000), "OUTCOME " + std::to_string(c.hostOutcome));
    EXPECT_NE(host.waitFor("STATE S_FORT_META_INIT"), "");

    for (Peer* p : {&host, &client})
    {
        const bool isHost = p == &host;
        SCOPED_TRACE(isHost ? "host" : "client");
        const std::string seen = mode(*p);
        EXPECT_NE(seen.find("MODE fort state S_FORT_META_INIT"), std::string::npos) << seen;
        EXPECT_NE(seen.find(std::string(" backdrop ") + (isHost ? c.hostBackdrop : c.clientBackdrop) + " "),
                  std::string::npos)
            << seen;
        const std::string tell = isHost ? c.hostTell : c.clientTell;
        if (tell != "-")
            EXPECT_NE(seen.find(" tell " + tell + " "), std::string::npos) << seen;
        else
            EXPECT_EQ(seen.find(" tell BattleOver"), std::string::npos) << "the picture stands for the tell: " << seen;
        EXPECT_NE(seen.find(" territories 1 away 0"), std::string::npos)
            << "the fort keeps its home territory, back from the battle: " << seen;
        const bool won = std::string(isHost ? c.hostBackdrop : c.clientBackdrop) == "windArcher";
        EXPECT_EQ(ask(*p, "tech windArcher", "TECH"), std::string("TECH windArcher ") + (won ? "1" : "0"))
            << "the fort read back from its file";
    }
    EXPECT_TRUE(host.alive());
    EXPECT_TRUE(client.alive());
}

const Case kWays[] = {
    {"HostSacrifices", Way::HostSacrifices, 1, 2, "-", "windArcher", "BattleOver2", "defeat"},
    {"ClientSacrifices", Way::ClientSacrifices, 2, 1, "BattleOver2", "defeat", "-", "windArcher"},
    {"BothOfferADraw", Way::BothOfferADraw, 5, 5, "BattleOver5", "titleMenu", "BattleOver5", "titleMenu"},
    {"ClientLeaves", Way::ClientLeaves, 3, 3, "BattleOver3", "titleMenu", "BattleOver3", "titleMenu"},
};

INSTANTIATE_TEST_SUITE_P(Ways, BattleEndPeersTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
