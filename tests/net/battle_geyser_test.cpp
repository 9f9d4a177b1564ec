/// @file Geysers and island placements between battle peers as processes: the game
/// server's archipelago land share reaches every player, and with its generator's seed
/// fixed its initial geysers stand where they stood in another run, on island blocks in
/// the sky, every player sees them and the squids placed on the islands alike, and a
/// geyser mined dry goes on every peer and leaves its marker.
#include "battle_peers.h"

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

using namespace battletest;

namespace
{

/// The host's program-wide generator as the battle begins: the archipelago's land share
/// is drawn from it, so it decides how much ground the central geysers find.
const char* const HOST_SEED = "2";

class BattleGeyserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
    }

    /// A battle of two: the host with predictable geysers, and one player over TCP.
    void startBattle(Peer& host, Peer& client, const std::string& hostDir, const std::string& clientDir)
    {
        host.environment = {{"BATTLE_PEER_SEED", HOST_SEED}};
        ASSERT_TRUE(host.start("host", hostDir, {std::to_string(port), "2", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        host.send("set predictableGeysers 1");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(client.start("client", clientDir, {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(client.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(client.waitFor("PKT 110"), "");
        // The host places its geysers as the battle starts; they, the ground under them
        // and the placements reach the player in the frames after.
        settle(host, client, "geysers", "GEYSERS", true);
        settle(host, client, "grounded", "GROUNDED");
        settle(host, client, "placements", "PLACEMENTS");
    }

    /// Waits, at most 10 s, until the player's answer to command is the host's (what the
    /// test then checks), and with some entries when hostHasSome is set.
    static void settle(Peer& host, Peer& client, const std::string& command, const std::string& answer,
                       bool hostHasSome = false)
    {
        eventually(
            [&] {
                const std::string onHost = ask(host, command, answer);
                return (!hostHasSome || !entries(onHost).empty()) && ask(client, command, answer) == onHost;
            },
            10);
    }

    static std::string ask(Peer& p, const std::string& command, const std::string& answer)
    {
        p.send(command);
        return p.waitFor(answer);
    }

    int verify(Peer& host, Peer& client)
    {
        host.send("verify");
        EXPECT_NE(host.waitFor("VERIFY-SENT"), "");
        const std::string line = client.waitFor("VERIFIED");
        return line.empty() ? -1 : std::stoi(line.substr(9));
    }

    /// The "sid@x,y" entries of a GEYSERS line.
    static std::vector<std::string> entries(const std::string& line)
    {
        std::istringstream in(line);
        std::vector<std::string> out;
        std::string word;
        in >> word >> word;
        while (in >> word)
            out.push_back(word);
        return out;
    }
    /// Word i of a reply (0 is its name).
    static std::string field(const std::string& line, int i)
    {
        std::istringstream in(line);
        std::string word;
        for (int k = 0; k <= i && in >> word; ++k)
        {
        }
        return word;
    }
    static std::string placeOf(const std::string& entry) { return entry.substr(entry.find('@') + 1); }
    static std::vector<std::string> placesOf(const std::string& line)
    {
        std::vector<std::string> out;
        for (const std::string& e : entries(line))
            out.push_back(placeOf(e));
        return out;
    }

    int port = 0;
};

TEST_F(BattleGeyserTest, PlacementIsTheSameOnEveryPeerAndInEveryRun)
{
    std::string firstRun, firstPlacements, firstShare;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        Peer host, client;
        if (run == 1)
            port = nettest::freeTcpPort();
        startBattle(host, client, "host" + std::to_string(run), "client" + std::to_string(run));
        // The host's draw reaches the player with the archipelago: two draws of 7..16.
        const std::string share = ask(host, "landshare", "LANDSHARE");
        EXPECT_EQ(ask(client, "landshare", "LANDSHARE"), share) << "the player grew the host's archipelago";
        const int percent = std::stoi(field(share, 1));
        EXPECT_GE(percent, 14);
        EXPECT_LE(percent, 32);
        const std::string hostGeysers = ask(host, "geysers", "GEYSERS");
        // Two players: 3 home geysers each and (12 - 2) x 2 central ones, of which the
        // half that must stand on ground finds none: the battle has no shared island.
        ASSERT_EQ(entries(hostGeysers).size(), 16u) << hostGeysers;
        EXPECT_EQ(ask(client, "geysers", "GEYSERS"), hostGeysers) << "the player lists the host's geysers";
        // Those placed in the sky stand on the island block laid under them, on every peer.
        EXPECT_EQ(ask(host, "grounded", "GROUNDED"), "GROUNDED 16");
        EXPECT_EQ(ask(client, "grounded", "GROUNDED"), "GROUNDED 16");
        EXPECT_EQ(verify(host, client), 0);

        const std::string hostPlaced = ask(host, "placements", "PLACEMENTS");
        EXPECT_EQ(ask(client, "placements", "PLACEMENTS"), hostPlaced) << "residences, priests and edge farms";
        if (run == 0)
        {
            firstRun = hostGeysers;
            firstPlacements = hostPlaced;
            firstShare = share;
        }
        else
        {
            EXPECT_EQ(share, firstShare) << "another run with the seed, the same land share";
            EXPECT_EQ(placesOf(hostGeysers), placesOf(firstRun)) << "another run, the same geysers";
            // The edge farms come from the islands' seeds; a residence a fort lacked is
            // placed where the clock says.
            EXPECT_EQ(field(hostPlaced, 3), field(firstPlacements, 3)) << "another run, as many edge farms";
            EXPECT_EQ(field(hostPlaced, 5), field(firstPlacements, 5)) << "another run, the same edge farms";
            EXPECT_GT(std::stoi(field(hostPlaced, 3)), 0) << hostPlaced;
        }
        host.send("quit");
        client.send("quit");
    }
}

TEST_F(BattleGeyserTest, AGeyserMinedDryGoesOnEveryPeerAndLeavesItsMarker)
{
    Peer host, client;
    startBattle(host, client, "host", "client");
    const std::vector<std::string> geysers = entries(ask(host, "geysers", "GEYSERS"));
    ASSERT_FALSE(geysers.empty());
    // The last central geyser stands in the sky.
    const std::string sky = geysers.back();
    const int sid = std::stoi(sky.substr(0, sky.find('@')));
    std::string mined;
    for (int i = 0; i < 100 && mined != "MINED " + std::to_string(sid) + " 0"; ++i)
        mined = ask(host, "mine " + std::to_string(sid), "MINED");
    ASSERT_EQ(mined, "MINED " + std::to_string(sid) + " 0");
    settle(host, client, "geysers", "GEYSERS");
    settle(host, client, "placements", "PLACEMENTS");
    const std::string left = ask(client, "geysers", "GEYSERS");
    EXPECT_EQ(left.find(" " + sky), std::string::npos) << "the player saw it go";
    EXPECT_EQ(ask(host, "geysers", "GEYSERS"), left);
    std::string placed = ask(host, "placements", "PLACEMENTS");
    EXPECT_EQ(field(placed, 4), "1") << "one marker where it ran dry";
    EXPECT_EQ(ask(client, "placements", "PLACEMENTS"), placed);
    EXPECT_EQ(verify(host, client), 0);

    // Placed again, what the player sees is still the host's board.
    ask(host, "regeysers", "GEYSERS");
    settle(host, client, "geysers", "GEYSERS");
    EXPECT_EQ(ask(client, "geysers", "GEYSERS"), ask(host, "geysers", "GEYSERS"));
    EXPECT_EQ(verify(host, client), 0);
}

} // namespace
