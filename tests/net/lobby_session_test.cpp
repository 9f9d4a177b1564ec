/// @file A lobby between processes on 127.0.0.1: a machine finds the scripted root server,
/// mirrors its lobby (battles, players, description), takes an empty battle as its
/// master, describes it, ticks its ready box and presses start once, and is sent on to
/// the battle's game server; and a root server that lies first about lengths, ids,
/// slots, counts, numbers and texts, after which the mirror holds only the truth.
#include "battle_peers.h"

#include <csignal>
#include <fstream>
#include <thread>

using namespace battletest;

namespace
{

bool havePython()
{
    return std::system("python3 -c 'import struct' >/dev/null 2>&1") == 0;
}

std::vector<std::string> fileLines(const fs::path& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

int countLines(const fs::path& path, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : fileLines(path))
        n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

bool waitForLine(const fs::path& path, const std::string& prefix, int timeoutMs = 20000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        if (countLines(path, prefix) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

/// Asks for the mirror until it holds what the lobby sent (or the time runs out);
/// answers the last "CHAL" line.
std::string mirrorHolding(Peer& lobby, const std::string& part, int timeoutMs = 20000)
{
    std::string last;
    for (int waited = 0; waited < timeoutMs; waited += 250)
    {
        lobby.send("chal");
        last = lobby.waitFor("CHAL", 5000);
        if (last.find(part) != std::string::npos)
            return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return last;
}

class LobbySessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        rootPort = nettest::freeTcpPort();
        broadcastPort = nettest::freeTcpPort();
        log = fs::absolute("root_lobby.log");
        fs::remove(log);
    }
    void startRoot(const char* mode)
    {
        const std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/support/root_server.py";
        const std::string command = "python3 " + script + " " + std::to_string(rootPort) + " " +
                                    std::to_string(broadcastPort) + " " + log.string() + " 127.0.0.1 --sub-id 1002 " +
                                    mode + " --seconds 40 >/dev/null 2>&1 &";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(waitForLine(log, "LISTENING"));
    }
    bool startLobby(Peer& lobby)
    {
        return lobby.start("lobby", "lobby",
                           {std::to_string(port), "1002", "1", std::to_string(broadcastPort), "allowSinglePlayerBattle=1"});
    }
    int port = 0, rootPort = 0, broadcastPort = 0;
    fs::path log;
};

TEST_F(LobbySessionTest, ALobbyMirrorsTheRootServerJoinsABattleAndIsSentToItOnItsStart)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    startRoot("--lobby");
    Peer host, lobby;
    ASSERT_TRUE(host.start("host", "host", {std::to_string(port), "2", "1"}));
    ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
    ASSERT_TRUE(startLobby(lobby));
    ASSERT_NE(lobby.waitFor("STATE S_META_CHAL_CONNECTED_MONITOR", 25000), "");

    // Battles 3 (its master in slot 2, described) and 5; the local player 5 and two more.
    const std::string mirror = mirrorHolding(lobby, "P9:");
    EXPECT_NE(mirror.find("CHAL 5 "), std::string::npos) << mirror;
    EXPECT_NE(mirror.find("B3:[0 0 8 0 0 0 0 0]'Come and fight'"), std::string::npos) << mirror;
    EXPECT_NE(mirror.find("B5:[0 0 0 0 0 0 0 0]"), std::string::npos) << mirror;
    EXPECT_NE(mirror.find("P8:Master:3/2:"), std::string::npos) << mirror;
    EXPECT_NE(mirror.find("P9:Wanderer:0/0:1"), std::string::npos) << mirror;

    // The local player takes the empty battle 5 and becomes its master.
    lobby.send("join 5 0");
    ASSERT_TRUE(waitForLine(log, "GOT 30 battle 5 slot 0"));
    EXPECT_NE(mirrorHolding(lobby, "B5:[5 ").find("P5:Lobbyist:5/0:"), std::string::npos);
    EXPECT_TRUE(waitForLine(log, "GOT 103 battle 5 length 16")) << "the new master sends the default options";
    lobby.send("describe Dawn raid");
    EXPECT_TRUE(waitForLine(log, "GOT 113 battle 5 text Dawn raid"));

    lobby.send("ready");
    ASSERT_EQ(lobby.waitFor("PRESS"), "PRESSED");
    // The whole flags word: valid, master, ready, and connected to itself as the master.
    ASSERT_TRUE(waitForLine(log, "GOT 31 sub 1002 flags 0x2007"));
    mirrorHolding(lobby, "P5:Lobbyist:5/0:8199");
    lobby.send("start");
    ASSERT_EQ(lobby.waitFor("PRESS"), "PRESSED");
    lobby.send("start");
    EXPECT_TRUE(waitForLine(log, "START"));
    ASSERT_EQ(lobby.waitFor("REPLY", 25000), "REPLY 1 2") << "the battle server packet led to the game server";
    EXPECT_EQ(countLines(log, "START"), 1) << "one start for two presses";
    EXPECT_NE(lobby.waitFor("STATE S_BATT_RUNNING"), "");
}

TEST_F(LobbySessionTest, ARootServerThatLiesFirstLeavesOnlyTheTruthInTheMirror)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    startRoot("--hostile");
    Peer lobby;
    ASSERT_TRUE(startLobby(lobby));
    ASSERT_NE(lobby.waitFor("STATE S_META_CHAL_CONNECTED_MONITOR", 25000), "");
    ASSERT_TRUE(waitForLine(log, "SENT lies"));
    lobby.drain(1500);
    const std::string mirror = mirrorHolding(lobby, "P9:");
    EXPECT_EQ(mirror, "CHAL 5 B3:[0 0 8 0 0 0 0 0]'Come and fight' B5:[0 0 0 0 0 0 0 0]'' P5:Lobbyist:0/0:1 "
                      "P8:Master:3/2:8199 P9:Wanderer:0/0:1");
    lobby.send("status");
    EXPECT_NE(lobby.waitFor("STATUS"), "") << "the lobby lives on after the lies";
    EXPECT_EQ(countLines(log, "CLOSED"), 0) << "no lie ends the connection";
}

} // namespace
