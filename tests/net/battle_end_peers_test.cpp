/// @file A battle's end for each way a battle ends: a sacrifice won or lost by the game
/// server's player, a draw both declared, and the other side leaving. Twice: the game
/// server with a client in another process over TCP, and the game server with a player
/// that logs in over its own in-process loopback, as the headless battle's computer
/// players do. Each peer ends the battle by its own check, the game server last, and
/// comes back to its fort with the result's tell or the won technology's picture; the
/// winner of a sacrifice finds the technology in its fort, read back from its file.
#include "battle_peers.h"

#include <csignal>
#include <ostream>
#include <string>
#include <thread>

using namespace battletest;

namespace
{

/// How the battle is brought to its end.
enum class Way
{
    HostSacrifices,  ///< the host's dais takes the other player's priest
    OtherSacrifices, ///< the other player's dais takes the host's priest
    BothOfferADraw,
    OtherLeaves, ///< the other player leaves; the host, with a living enemy priest, stays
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

const Case kWays[] = {
    {"HostSacrifices", Way::HostSacrifices, 1, 2, "-", "windArcher", "BattleOver2", "defeat"},
    {"OtherSacrifices", Way::OtherSacrifices, 2, 1, "BattleOver2", "defeat", "-", "windArcher"},
    {"BothOfferADraw", Way::BothOfferADraw, 5, 5, "BattleOver5", "titleMenu", "BattleOver5", "titleMenu"},
    {"OtherLeaves", Way::OtherLeaves, 3, 3, "BattleOver3", "titleMenu", "BattleOver3", "titleMenu"},
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

/// A case prints as its name, not as its bytes: the pointers among them change from
/// build to build, and the test's name in CTest, which shows them, would change too.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

/// The game server of player 1 and the other player 2, either a client process
/// (client set) or a player on the host's loopback.
class BattleEndBase : public ::testing::TestWithParam<Case>
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            for (Peer* p : {&host, &client})
                for (const std::string& l : p->lines)
                    if (l.rfind("PKT ", 0) != 0 && !l.empty())
                        std::printf("%s| %s\n", p == &host ? "host" : "client", l.c_str());
    }

    void startHost(const char* dir)
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("battlehost", dir + std::string(GetParam().name), {std::to_string(port), "2", "1", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
    }
    /// Waits for the battle to run on the peers, then lets each end it by its check.
    void runBattle(std::initializer_list<Peer*> peers)
    {
        ASSERT_TRUE(eventually(
            [&] {
                for (Peer* p : peers)
                    if (waiting(*p))
                        return false;
                return true;
            },
            30))
            << "the login wait ends";
        for (Peer* p : peers)
        {
            p->send("ends");
            const std::string seen = mode(*p);
            EXPECT_NE(seen.find("MODE battle state S_BATT_RUNNING"), std::string::npos) << seen;
            EXPECT_NE(seen.find(" priests 0 0 2 "), std::string::npos) << "both priests stand on their islands";
        }
    }

    /// Whether the peer says the line, now or within ms (earlier waits may have read
    /// past it).
    static bool says(Peer& p, const std::string& line, int ms)
    {
        const auto said = [&] {
            for (const std::string& l : p.lines)
                if (l == line)
                    return true;
            return false;
        };
        for (int waited = 0; waited < ms && !said(); waited += 100)
            p.drain(100);
        return said();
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

    /// The game server's own end: when the other side left, it stays while the enemy's
    /// priest lives, until it leaves too; then its outcome and the fort.
    void hostEnds(const Case& c)
    {
        if (c.way == Way::OtherLeaves)
        {
            host.drain(1500);
            EXPECT_NE(mode(host).find("MODE battle state S_BATT_RUNNING"), std::string::npos)
                << "the enemy's priest still lives on the board";
            EXPECT_TRUE(host.linesStarting("OUTCOME").empty());
            host.send("leave 1");
        }
        EXPECT_TRUE(says(host, "OUTCOME " + std::to_string(c.hostOutcome), 30000));
        EXPECT_TRUE(says(host, "STATE S_FORT_META_INIT", 10000));
    }

    /// The dais of player owner, built by the game server, takes the victim's priest;
    /// order(sid) sends the owner's reward order, and the ritual runs with runes that
    /// finish at once. The sacrifice's tells are dialogs: the peers close them.
    template <class Order>
    void sacrifice(int owner, int victim, Order order, std::initializer_list<Peer*> peers)
    {
        const std::string made = ask(host, "workshop " + std::to_string(owner) + " dais", "WORKSHOP");
        ASSERT_FALSE(made.empty());
        const int sid = std::stoi(made.substr(9));
        ASSERT_GT(sid, 0);
        for (Peer* p : peers)
            ASSERT_TRUE(daisBecomes(*p, sid, "stage 0 level 1", 10));
        ASSERT_EQ(ask(host, "capture " + std::to_string(sid) + " " + std::to_string(victim), "CAPTURED"),
                  "CAPTURED " + std::to_string(sid));
        order(sid);
        ASSERT_TRUE(daisBecomes(host, sid, "order windArcher", 10));
        host.send("quickbuild 1");
        ASSERT_NE(ask(host, "ritual " + std::to_string(sid), "RITUAL"), "RITUAL 0");
        for (Peer* p : peers)
        {
            ASSERT_TRUE(daisBecomes(*p, sid, "gone", 40));
            const bool winner = (p == &host) == (owner == 1);
            EXPECT_NE(mode(*p).find(" tell " + std::string(winner ? "NewTech" : "MultiplayerPriestDead(")),
                      std::string::npos);
            EXPECT_TRUE(p->linesStarting("OUTCOME").empty()) << "not while the tell is open";
            p->send("dismiss");
        }
    }

    /// The peer is back in its fort with what the case says it shows and keeps.
    void expectFort(Peer& p, const char* tell, const char* backdrop)
    {
        const std::string seen = mode(p);
        EXPECT_NE(seen.find("MODE fort state S_FORT_META_INIT"), std::string::npos) << seen;
        EXPECT_NE(seen.find(std::string(" backdrop ") + backdrop + " "), std::string::npos) << seen;
        if (std::string(tell) != "-")
            EXPECT_NE(seen.find(" tell " + std::string(tell) + " "), std::string::npos) << seen;
        else
            EXPECT_EQ(seen.find(" tell BattleOver"), std::string::npos) << "the picture stands for the tell: " << seen;
        EXPECT_NE(seen.find(" territories 1 away 0 "), std::string::npos)
            << "the fort keeps its home territory, back from the battle: " << seen;
        EXPECT_NE(seen.find(" money 100000"), std::string::npos) << "a fort's money, whatever the battle's: " << seen;
        const bool won = std::string(backdrop) == "windArcher";
        EXPECT_EQ(ask(p, "tech windArcher", "TECH"), std::string("TECH windArcher ") + (won ? "1" : "0"))
            << "the fort read back from its file";
    }

    int port = 0;
    Peer host, client;
};

class BattleEndOverTcpTest : public BattleEndBase
{
protected:
    void SetUp() override
    {
        startHost("tcphost");
        ASSERT_TRUE(client.start("battler", std::string("tcpclient") + GetParam().name,
                                 {std::to_string(port), "1002", "1", "1"}));
        ASSERT_EQ(client.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(client.waitFor("PKT 110"), "") << "the battle's start signal";
        runBattle({&host, &client});
    }
};

TEST_P(BattleEndOverTcpTest, EveryPeerEndsTheBattleByItsOwnCheckAndComesBackToItsFort)
{
    const Case& c = GetParam();
    const auto clientOrders = [&](int sid) { client.send("send107 " + std::to_string(sid) + " windArcher"); };
    const auto hostOrders = [&](int sid) { host.send("send107 " + std::to_string(sid) + " windArcher"); };
    switch (c.way)
    {
    case Way::HostSacrifices: sacrifice(1, 2, hostOrders, {&host, &client}); break;
    case Way::OtherSacrifices: sacrifice(2, 1, clientOrders, {&host, &client}); break;
    case Way::BothOfferADraw:
        host.send("draw");
        client.send("draw");
        break;
    case Way::OtherLeaves: client.send("leave 1"); break;
    }
    if (HasFatalFailure())
        return;

    // The client ends first: the game server waits until it alone is logged in.
    EXPECT_TRUE(says(client, "OUTCOME " + std::to_string(c.clientOutcome), 60000));
    EXPECT_TRUE(says(client, "STATE S_FORT_META_INIT", 10000));
    hostEnds(c);
    {
        SCOPED_TRACE("host");
        expectFort(host, c.hostTell, c.hostBackdrop);
    }
    {
        SCOPED_TRACE("client");
        expectFort(client, c.clientTell, c.clientBackdrop);
    }
    EXPECT_TRUE(host.alive());
    EXPECT_TRUE(client.alive());
}

INSTANTIATE_TEST_SUITE_P(Ways, BattleEndOverTcpTest, ::testing::ValuesIn(kWays), caseName);

class BattleEndOverLoopbackTest : public BattleEndBase
{
protected:
    void SetUp() override
    {
        startHost("loophost");
        host.send("loopback 2 2");
        runBattle({&host});
    }
};

TEST_P(BattleEndOverLoopbackTest, TheLoopbackPlayerLeavesFirstAndTheGameServerComesBackToItsFort)
{
    const Case& c = GetParam();
    const auto loopOrders = [&](int sid) { host.send("loop107 2 " + std::to_string(sid) + " windArcher"); };
    const auto hostOrders = [&](int sid) { host.send("send107 " + std::to_string(sid) + " windArcher"); };
    switch (c.way)
    {
    case Way::HostSacrifices: sacrifice(1, 2, hostOrders, {&host}); break;
    case Way::OtherSacrifices: sacrifice(2, 1, loopOrders, {&host}); break;
    case Way::BothOfferADraw:
        host.send("draw");
        host.send("loopdraw 2");
        break;
    case Way::OtherLeaves: host.send("loopleave 2"); break;
    }
    if (HasFatalFailure())
        return;

    // The player on the loopback leaves as its client would; the game server after it.
    EXPECT_TRUE(says(host, "LOOPGONE 2", 30000));
    hostEnds(c);
    expectFort(host, c.hostTell, c.hostBackdrop);
    EXPECT_TRUE(host.alive());
}

INSTANTIATE_TEST_SUITE_P(Ways, BattleEndOverLoopbackTest, ::testing::ValuesIn(kWays), caseName);

} // namespace
