/// @file The lobby and the battle's watch between processes on 127.0.0.1: a game server
/// whose host dies is replaced by the first player after it, who keeps the board that
/// the others then verify; a lobby that finds a scripted root server by a LAN broadcast,
/// logs in, takes its welcome and is sent on to a battle; two machines searching at
/// once, of which only the lower query id launches a root server.
#include "battle_peers.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

using namespace battletest;

namespace
{

bool havePython()
{
    return std::system("python3 -c 'import struct' >/dev/null 2>&1") == 0;
}

/// The lines of a text file.
std::vector<std::string> fileLines(const fs::path& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool waitForLine(const fs::path& path, const std::string& prefix, int timeoutMs = 20000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        for (const std::string& l : fileLines(path))
            if (l.rfind(prefix, 0) == 0)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

/// The states a peer entered, in order, repeats of one state folded.
std::vector<std::string> statesOf(const Peer& p)
{
    std::vector<std::string> out;
    for (const std::string& l : p.linesStarting("STATE "))
        if (out.empty() || out.back() != l.substr(6))
            out.push_back(l.substr(6));
    return out;
}

bool entered(const Peer& p, const std::string& state)
{
    const std::vector<std::string> s = statesOf(p);
    return std::find(s.begin(), s.end(), state) != s.end();
}

int squidsOf(const std::string& status)
{
    const size_t at = status.find(" squids ");
    return at == std::string::npos ? -1 : std::stoi(status.substr(at + 8));
}

/// A free UDP port on the loopback.
int freeUdpPort()
{
    for (int tries = 0; tries < 20; ++tries)
    {
        const int port = nettest::freeTcpPort();
        if (port > 0)
            return port;
    }
    return 0;
}

class LobbyMigrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
    }
    int port = 0;
};

TEST_F(LobbyMigrationTest, AHostThatDiesIsReplacedByTheNextPlayerAndTheBoardStaysWhole)
{
    Peer host, second, third;
    ASSERT_TRUE(host.start("host", "host", {std::to_string(port), "3", "1"}));
    ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
    host.send("populate");
    ASSERT_NE(host.waitFor("POPULATED"), "");
    ASSERT_TRUE(second.start("client", "second", {std::to_string(port), "1002", "1"}));
    ASSERT_EQ(second.waitFor("REPLY"), "REPLY 1 2");
    ASSERT_TRUE(third.start("client", "third", {std::to_string(port), "1003", "1"}));
    ASSERT_EQ(third.waitFor("REPLY"), "REPLY 1 3");
    ASSERT_NE(third.waitFor("FORT 3"), "");
    ASSERT_NE(second.waitFor("FORT 3"), "");
    third.send("status");
    const int before = squidsOf(third.waitFor("STATUS"));
    ASSERT_GT(before, 0);

    host.killNow();
    // Player 2 comes first after the host: it takes the game over and logs in to itself;
    // player 3 reconnects to it and gets the board again.
    ASSERT_NE(second.waitFor("STATE S_BATT_SERVER_TAKEOVER"), "");
    ASSERT_NE(second.waitFor("STATE S_BATT_RECONNECT_REPLY"), "");
    ASSERT_NE(third.waitFor("STATE S_BATT_INIT"), "");
    ASSERT_EQ(third.waitFor("REPLY"), "REPLY 1 3");
    EXPECT_FALSE(entered(third, "S_BATT_SERVER_TAKEOVER")) << "exactly one player takes over";
    ASSERT_NE(third.waitFor("FORT 3", 40000), "") << "the player's own fort comes again after the reply";
    third.drain(500);

    second.send("verify");
    ASSERT_NE(second.waitFor("VERIFY-SENT"), "");
    const std::string verified = third.waitFor("VERIFIED");
    EXPECT_EQ(verified, "VERIFIED 0") << "the new server's board is the one the player rebuilt";
    if (verified != "VERIFIED 0")
        for (const std::string& l : third.lines)
            if (l.rfind("FORT", 0) == 0 || l.rfind("STATE", 0) == 0 || l.rfind("VERIFY ", 0) == 0)
                std::cout << l << "\n";
    second.send("status");
    third.send("status");
    const int onServer = squidsOf(second.waitFor("STATUS")), onPlayer = squidsOf(third.waitFor("STATUS"));
    EXPECT_EQ(onServer, onPlayer);
    EXPECT_EQ(onServer, before) << "nothing of the board was lost with the host";

    // The new server leaves too: the last player, alone, takes over at once.
    second.stop();
    EXPECT_NE(third.waitFor("STATE S_BATT_SERVER_TAKEOVER"), "");
    EXPECT_NE(third.waitFor("STATE S_BATT_RECONNECT_REPLY"), "");
}

TEST_F(LobbyMigrationTest, ALobbyFindsTheRootServerByBroadcastLogsInAndIsSentToItsBattle)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    const int rootPort = nettest::freeTcpPort(), broadcastPort = freeUdpPort();
    const fs::path log = fs::absolute("root_session.log");
    fs::remove(log);
    const std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/support/root_server.py";
    const std::string command = "python3 " + script + " " + std::to_string(rootPort) + " " +
                                std::to_string(broadcastPort) + " " + log.string() +
                                " 127.0.0.1 --sub-id 1002 --seconds 25 >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(waitForLine(log, "LISTENING"));

    Peer host, lobby;
    ASSERT_TRUE(host.start("host", "host", {std::to_string(port), "2", "1"}));
    ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
    ASSERT_TRUE(lobby.start("lobby", "lobby", {std::to_string(port), "1002", "1", std::to_string(broadcastPort)}));
    ASSERT_EQ(lobby.waitFor("REPLY", 25000), "REPLY 1 2") << "the battle server packet led to the host";
    ASSERT_NE(lobby.waitFor("STATE S_BATT_RUNNING"), "");
    lobby.send("zones");
    // Zones 3, 7 and 9 in their order; the friends of zone 7; the friend of an unlisted
    // zone is dropped.
    EXPECT_EQ(lobby.waitFor("ZONES"), "ZONES 3: 7:5001,5002, 9:");

    const std::vector<std::string> want = {"S_META_INIT",          "S_META_FIND_SERVER",
                                           "S_META_AWAITING_FIND_SERVER", "S_META_FOUND_SERVER",
                                           "S_META_CHAL_AWAITING_CONNECT", "S_META_CHAL_AWAITING_REPLY",
                                           "S_META_CHAL_REPLY",    "S_META_CHAL_CONNECTED",
                                           "S_META_CHAL_CONNECTED_MONITOR", "S_BATT_INIT"};
    std::vector<std::string> got = statesOf(lobby);
    got.resize(std::min(got.size(), want.size()));
    EXPECT_EQ(got, want);

    // What the lobby said to the root server: its query, its login with the version and
    // its name, its hello.
    const std::vector<std::string> said = fileLines(log);
    auto has = [&](const std::string& prefix) {
        return std::any_of(said.begin(), said.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("GOT 102 query "));
    EXPECT_TRUE(has("GOT 28 version 10.37 oldest 32 sub 1002 zone 1 name Fort1002"));
    EXPECT_TRUE(has("GOT 22 server -1 level 0"));
    EXPECT_TRUE(has("SENT 27 127.0.0.1"));
}

TEST_F(LobbyMigrationTest, OfTwoMachinesSearchingAtOnceOnlyTheLowerQueryIdLaunchesARootServer)
{
    const int broadcastPort = freeUdpPort();
    // Nothing listens on the base port: a launched machine keeps trying its own address.
    const std::vector<std::string> settings = {std::to_string(broadcastPort), "rootServerExe=launch.sh",
                                               "lanAddress=127.0.0.1",
                                               "rootServerBasePort=" + std::to_string(nettest::freeTcpPort())};
    Peer a, b;
    std::vector<std::string> args = {std::to_string(port), "2001", "1"};
    args.insert(args.end(), settings.begin(), settings.end());
    ASSERT_TRUE(a.start("lobby", "searchA", args));
    args[1] = "2002";
    ASSERT_TRUE(b.start("lobby", "searchB", args));
    // The program they launch: it notes that it ran and with what.
    for (Peer* p : {&a, &b})
    {
        const fs::path exe = p->home / "launch.sh";
        std::ofstream(exe) << "#!/bin/sh\necho \"$@\" >> launched.txt\n";
        fs::permissions(exe, fs::perms::owner_all);
    }
    ASSERT_NE(a.waitFor("STATE S_META_AWAITING_FIND_SERVER"), "");
    ASSERT_NE(b.waitFor("STATE S_META_AWAITING_FIND_SERVER"), "");
    a.send("lanid");
    b.send("lanid");
    const uint32_t idA = static_cast<uint32_t>(std::stoul(a.waitFor("LANID").substr(6)));
    const uint32_t idB = static_cast<uint32_t>(std::stoul(b.waitFor("LANID").substr(6)));
    ASSERT_NE(idA, idB);
    Peer& lower = idA < idB ? a : b;
    Peer& higher = idA < idB ? b : a;

    // The search runs its full length first: under the sanitizers and a loaded machine
    // that takes well over 10 s.
    ASSERT_NE(lower.waitFor("STATE S_META_LAUNCH_SERVER", 30000), "");
    ASSERT_NE(lower.waitFor("STATE S_META_AWAITING_LAUNCH_SERVER"), "");
    ASSERT_TRUE(waitForLine(lower.home / "launched.txt", "lan")) << "the program ran with the one argument";
    // The higher id heard the lower one's queries until it launched: 12 s after the
    // last one it may launch in its turn, not before.
    higher.drain(3000);
    EXPECT_FALSE(entered(higher, "S_META_LAUNCH_SERVER"));
    EXPECT_FALSE(fs::exists(higher.home / "launched.txt"));
}

/// Two network namespaces joined by a veth pair, made for one test and removed after it;
/// ok is false (with the reason) where this machine cannot make them.
struct NamespacePair
{
    std::string a, b, reason;
    bool ok = false;
    NamespacePair()
    {
        const std::string tag = std::to_string(getpid() % 100000);
        a = "cvxlanA" + tag;
        b = "cvxlanB" + tag;
        const std::string setup = "ip netns add " + a + " && ip netns add " + b +
                                  " && ip link add vA" + tag + " type veth peer name vB" + tag +
                                  " && ip link set vA" + tag + " netns " + a + " && ip link set vB" + tag +
                                  " netns " + b + " && ip -n " + a + " addr add 10.213.7.1/24 brd + dev vA" + tag +
                                  " && ip -n " + b + " addr add 10.213.7.2/24 brd + dev vB" + tag + " && ip -n " + a +
                                  " link set vA" + tag + " up && ip -n " + b + " link set vB" + tag +
                                  " up && ip -n " + a + " link set lo up && ip -n " + b + " link set lo up";
        ok = std::system(("(" + setup + ") >/dev/null 2>&1").c_str()) == 0;
        if (!ok)
            reason = "network namespaces cannot be made here (needs ip and the right to use it)";
    }
    ~NamespacePair()
    {
        std::system(("ip netns del " + a + " >/dev/null 2>&1; ip netns del " + b + " >/dev/null 2>&1").c_str());
    }
};

TEST_F(LobbyMigrationTest, TheSearchFindsARootServerOnAnotherMachineByARealBroadcast)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    NamespacePair net;
    if (!net.ok)
        GTEST_SKIP() << net.reason;
    const int rootPort = nettest::freeTcpPort(), broadcastPort = freeUdpPort();
    const fs::path log = fs::absolute("root_netns.log");
    fs::remove(log);
    const std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/support/root_server.py";
    const std::string command = "ip netns exec " + net.a + " python3 " + script + " " + std::to_string(rootPort) + " " +
                                std::to_string(broadcastPort) + " " + log.string() +
                                " --bind 10.213.7.1 --broadcast 10.213.7.255 --sub-id 1002 --seconds 20"
                                " >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(waitForLine(log, "LISTENING"));

    Peer lobby;
    lobby.prefix = {"ip", "netns", "exec", net.b};
    ASSERT_TRUE(lobby.start("lobby", "lobbyNetns", {std::to_string(port), "1002", "1", std::to_string(broadcastPort),
                                                    "lanBroadcastAddress=10.213.7.255"}));
    ASSERT_NE(lobby.waitFor("STATE S_META_FOUND_SERVER", 20000), "");
    ASSERT_NE(lobby.waitFor("STATE S_META_CHAL_CONNECTED_MONITOR", 20000), "");
    EXPECT_TRUE(waitForLine(log, "GOT 102 query ")) << "the query crossed to the other machine";
    EXPECT_TRUE(waitForLine(log, "GOT 28 version 10.37 oldest 32 sub 1002 zone 1 name Fort1002"));
    const std::vector<std::string> said = fileLines(log);
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [](const std::string& l) { return l.find(" from 10.213.7.2") != std::string::npos; }))
        << "from the other machine's address";
}

} // namespace
