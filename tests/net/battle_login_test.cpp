/// @file Battles between processes: a game server and players over TCP on 127.0.0.1,
/// each with a home and a data directory of its own, and the host's own player over
/// the loopback. The login sequence in its order, the forts in login order at the
/// predictable counts every peer builds them at, the board mirrored and verified sid by
/// sid (compressed and plain), refusals, relogins, a player killed mid-transfer, and a
/// hostile player whose packets change nothing the others see.
#include "battle_peers.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <sstream>
#include <thread>

using namespace battletest;

namespace
{

class BattleLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
    }

    /// A host of players players; "READY" once it serves.
    void startHost(Peer& host, int players, int cs)
    {
        ASSERT_TRUE(host.start("host", "host", {std::to_string(port), std::to_string(players), std::to_string(cs)}));
        ASSERT_NE(host.waitFor("READY"), "");
        // The host's own player logs in over the loopback first.
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
    }

    void startClient(Peer& client, const std::string& dir, int subId, int cs = 1)
    {
        ASSERT_TRUE(client.start("client", dir, {std::to_string(port), std::to_string(subId), std::to_string(cs)}));
    }

    /// Verification of every sid: the number of differences the client found.
    int verify(Peer& host, Peer& client)
    {
        host.send("verify");
        EXPECT_NE(host.waitFor("VERIFY-SENT"), "");
        const std::string line = client.waitFor("VERIFIED");
        const int found = line.empty() ? -1 : std::stoi(line.substr(9));
        if (found != 0)
            for (const std::string& l : client.linesStarting("VERIFY "))
                std::cout << l << "\n";
        return found;
    }

    /// Waits until the game server's ready flags reached the client with the player's
    /// own among them, at most 20 s: the server took its ready answer then.
    static bool heardReady(Peer& client, int playerId)
    {
        for (int i = 0; i < 400; ++i)
        {
            for (const std::string& l : client.linesStarting("PLAYERS-READY "))
                if (std::stoul(l.substr(14)) & (1u << playerId))
                    return true;
            client.drain(50);
        }
        return false;
    }

    /// The live squid count of a status line.
    static int squidsOf(const std::string& status)
    {
        const size_t at = status.find(" squids ");
        return at == std::string::npos ? -1 : std::stoi(status.substr(at + 8));
    }
    static std::string recordsOf(const std::string& status, int first, int last)
    {
        std::istringstream in(status);
        std::string word, out;
        in >> word;
        for (int id = 1; id <= last && in >> word; ++id)
            if (id >= first)
                out += word + " ";
        return out;
    }

    /// The packets a peer took, the keep-alives that come every few seconds left out.
    static size_t packetsButKeepAlives(const Peer& p)
    {
        const std::vector<int> types = packetTypes(p);
        return static_cast<size_t>(std::count_if(types.begin(), types.end(),
                                                 [](int t) { return t != MxPacket100::TYPE; }));
    }

    int port = 0;
};

class BattleMirrorTest : public BattleLoginTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(BattleMirrorTest, APlayerWhoLogsInGetsTheSequenceTheFortsInOrderAndTheWholeBoard)
{
    const int cs = GetParam();
    Peer host, client;
    startHost(host, 2, cs);
    host.send("populate");
    ASSERT_NE(host.waitFor("POPULATED"), "");
    startClient(client, "client", 1002);
    ASSERT_EQ(client.waitFor("REPLY"), "REPLY 1 2");

    // The login's own packets in their order: begin, options, the records, the
    // archipelago, the records again as the player is marked in, then the reply.
    std::vector<int> types = packetTypes(client);
    std::vector<int> head(types.begin(), types.end());
    head.erase(std::remove(head.begin(), head.end(), MxPlayerInfo::TYPE), head.end());
    ASSERT_GE(head.size(), 4u);
    EXPECT_EQ(std::vector<int>(head.begin(), head.begin() + 4),
              (std::vector<int>{MxLoginBegin::TYPE, MxBattleOptions::TYPE, MxCreateArchipelago::TYPE, MxLoginReply::TYPE}));
    EXPECT_EQ(types[2], MxPlayerInfo::TYPE) << "every record follows the options";

    // The host's fort first, at the count it was built at, then the player's own after
    // the board; each built here at exactly that count.
    EXPECT_EQ(client.waitFor("FORT"), "FORT 1 1 ok");
    const std::string own = client.waitFor("FORT");
    EXPECT_EQ(own.substr(0, 7), "FORT 2 ");
    EXPECT_NE(own.find(" ok"), std::string::npos) << own;
    ASSERT_NE(client.waitFor("PKT 110"), "");
    EXPECT_EQ(client.linesStarting("FLAGS"), std::vector<std::string>{"FLAGS 1 0 0 0 0 1 8"})
        << "the debug flags every peer starts with, before the ready flags";

    const int boardType = cs ? MxCompressedUpdate::TYPE : MxSquidUpdate::TYPE;
    types = packetTypes(client);
    const auto firstFort = std::find(types.begin(), types.end(), MxFortData::TYPE);
    const auto ownFort = std::find(firstFort + 1, types.end(), MxFortData::TYPE);
    EXPECT_GE(std::count(firstFort, ownFort, boardType), 40) << "the board comes between the two forts";
    EXPECT_GE(std::count(firstFort, ownFort, MxContentFormUpdate::TYPE), 1);
    EXPECT_GE(std::count(firstFort, ownFort, MxDependFormUpdate::TYPE), 2);

    EXPECT_EQ(verify(host, client), 0);
    // Destroys reach the mirror too; the freed slots keep their types on both sides.
    host.send("destroy 6");
    ASSERT_NE(host.waitFor("DESTROYED"), "");
    EXPECT_EQ(verify(host, client), 0);

    // The host lays its first geysers as it begins the battle, which may come after the
    // verifications above: once it runs, a verification has them reach the client first.
    for (int i = 0; i < 200 && host.linesStarting("STATE S_BATT_RUNNING").empty(); ++i)
        host.drain(50);
    EXPECT_EQ(verify(host, client), 0);
    host.send("status");
    client.send("status");
    const std::string hs = host.waitFor("STATUS"), cl = client.waitFor("STATUS");
    EXPECT_EQ(squidsOf(hs), squidsOf(cl));
    EXPECT_EQ(recordsOf(hs, 1, 2), recordsOf(cl, 1, 2)) << "the records mirror the host's";
}

INSTANTIATE_TEST_SUITE_P(Coding, BattleMirrorTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Compressed" : "Plain"; });

TEST_F(BattleLoginTest, ADestroyedPieceShattersOnEveryPeerAndLeavesTheSameSquids)
{
    Peer host, client;
    startHost(host, 2, 1);
    startClient(client, "client", 1002);
    ASSERT_EQ(client.waitFor("REPLY"), "REPLY 1 2");
    ASSERT_NE(client.waitFor("PKT 110"), "");
    host.send("battery");
    const std::string placed = host.waitFor("PLACED");
    ASSERT_NE(placed, "");
    ASSERT_NE(placed, "PLACED 0");
    EXPECT_EQ(verify(host, client), 0);

    // Destroyed by damage on the game server: each peer breaks its own copy apart with
    // an explosion of its own, in squids of its client range that no one is sent. No
    // peer makes effects while it still waits for the battle to begin.
    for (int tries = 0; tries < 200; ++tries)
    {
        client.send("waiting");
        if (client.waitFor("WAITING") == "WAITING 0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    host.send("effects");
    client.send("effects");
    ASSERT_NE(host.waitFor("EFFECTS"), "");
    ASSERT_NE(client.waitFor("EFFECTS"), "");
    host.send("shatter " + placed.substr(7));
    ASSERT_NE(host.waitFor("SHATTERED"), "");
    EXPECT_EQ(verify(host, client), 0);
    host.send("effects");
    client.send("effects");
    EXPECT_EQ(host.waitFor("EFFECTS"), "EFFECTS 1 1");
    EXPECT_EQ(client.waitFor("EFFECTS"), "EFFECTS 1 1");

    host.send("status");
    client.send("status");
    const std::string hs = host.waitFor("STATUS"), cl = client.waitFor("STATUS");
    EXPECT_EQ(squidsOf(hs), squidsOf(cl));
}

TEST_F(BattleLoginTest, UnknownIdsAndTakenSlotsAreRefusedAndAReloginGetsEveryFortAgain)
{
    Peer host, first, stranger, twin;
    startHost(host, 3, 1);
    host.send("populate");
    ASSERT_NE(host.waitFor("POPULATED"), "");

    startClient(stranger, "stranger", 4242);
    EXPECT_EQ(stranger.waitFor("REPLY"), "REPLY 0 0");
    stranger.drain(300);
    EXPECT_EQ(packetTypes(stranger), std::vector<int>{MxLoginReply::TYPE}) << "nothing but the refusal";

    startClient(first, "first", 1002);
    ASSERT_EQ(first.waitFor("REPLY"), "REPLY 1 2");
    ASSERT_NE(first.waitFor("PKT 110"), "");
    // The player's ready answer brings the ready flags again, now with its own, and the
    // start signal with them: once they came, a verification marks the end of all the
    // host sent it before.
    ASSERT_TRUE(heardReady(first, 2)) << "the host took the player's ready answer";
    EXPECT_EQ(verify(host, first), 0);
    const size_t seen = packetsButKeepAlives(first);

    startClient(twin, "twin", 1002);
    EXPECT_EQ(twin.waitFor("REPLY"), "REPLY 0 0");
    EXPECT_NE(twin.waitFor("CLOSED"), "") << "the second login's connection is closed";
    first.drain(300);
    EXPECT_EQ(packetsButKeepAlives(first), seen) << "the logged-in player hears nothing of it: " << [&] {
        std::string heard;
        for (int t : packetTypes(first))
            heard += std::to_string(t) + " ";
        return heard;
    }();
    EXPECT_EQ(verify(host, first), 0);

    // The first player leaves and comes back with a new process: every fort again, its
    // own included, in login order; the host takes no fort and builds no island twice.
    first.stop();
    host.send("status");
    EXPECT_NE(host.waitFor("STATUS"), "");
    Peer again;
    startClient(again, "again", 1002);
    ASSERT_EQ(again.waitFor("REPLY"), "REPLY 1 2");
    EXPECT_EQ(again.waitFor("FORT"), "FORT 1 1 ok");
    const std::string own = again.waitFor("FORT");
    EXPECT_EQ(own.substr(0, 7), "FORT 2 ");
    EXPECT_NE(own.find(" ok"), std::string::npos) << own;
    EXPECT_EQ(verify(host, again), 0);
    host.drain(200);
    EXPECT_EQ(host.linesStarting("2: getting Fort Data").size(), 1u);
    EXPECT_EQ(host.linesStarting("2: makeBattleIsland").size(), 1u);
}

TEST_F(BattleLoginTest, APlayerKilledMidTransferLeavesTheHostServingTheOthers)
{
    Peer host, first, victim;
    startHost(host, 3, 1);
    for (int i = 0; i < 4; ++i)
    {
        host.send("populate");
        ASSERT_NE(host.waitFor("POPULATED"), "");
    }
    startClient(first, "first", 1002);
    ASSERT_EQ(first.waitFor("REPLY"), "REPLY 1 2");

    startClient(victim, "victim", 1003);
    ASSERT_NE(victim.waitFor("PKT 40"), "");
    victim.killNow();

    // The host sees the player gone and goes on serving the one who stayed.
    std::string status;
    for (int i = 0; i < 50; ++i)
    {
        host.send("status");
        status = host.waitFor("STATUS");
        if (recordsOf(status, 3, 3).rfind(std::to_string(PF_EVER_LOGGED_IN | PF_GONE), 0) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(recordsOf(status, 3, 3).substr(0, 4), std::to_string(PF_EVER_LOGGED_IN | PF_GONE) + "/");
    EXPECT_TRUE(host.alive());
    host.send("destroy 10");
    ASSERT_NE(host.waitFor("DESTROYED"), "");
    EXPECT_EQ(verify(host, first), 0);

    // And the same player logs in again.
    Peer back;
    startClient(back, "back", 1003);
    ASSERT_EQ(back.waitFor("REPLY"), "REPLY 1 3");
    EXPECT_EQ(verify(host, back), 0);
}

TEST_F(BattleLoginTest, TheHostsOwnPlayerLogsInOverTheLoopbackWithoutABoard)
{
    Peer host;
    startHost(host, 1, 1);
    // The ready flags come last of what the login brings.
    for (int i = 0; i < 400 && host.linesStarting("PKT " + std::to_string(MxReady::TYPE)).empty(); ++i)
        host.drain(50);
    host.drain(300);
    const std::vector<int> types = packetTypes(host);
    // What the host's own client takes: its login, its fort, the debug flags, the ready
    // flags; the login request is the server's own half.
    EXPECT_EQ(types.front(), MxLoginRequest::TYPE);
    EXPECT_EQ(std::count(types.begin(), types.end(), MxFortData::TYPE), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), MxSquidUpdate::TYPE), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), MxCompressedUpdate::TYPE), 0) << "no board to itself";
    EXPECT_NE(std::find(types.begin(), types.end(), MxReady::TYPE), types.end());
    EXPECT_EQ(host.linesStarting("FLAGS"), std::vector<std::string>{"FLAGS 1 0 0 0 0 1 8"});
    EXPECT_EQ(host.linesStarting("FORT"), std::vector<std::string>{"FORT 1 1 server"});
    EXPECT_EQ(host.linesStarting("1: makeBattleIsland").size(), 1u);
    host.send("status");
    EXPECT_EQ(recordsOf(host.waitFor("STATUS"), 1, 1).substr(0, 2),
              std::to_string(PF_LOGGED_IN | PF_EVER_LOGGED_IN | PF_HOST | PF_READY).substr(0, 2));
}

TEST_F(BattleLoginTest, AHostilePlayerChangesNothingTheOthersSee)
{
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    Peer host, first, imageMaker;
    startHost(host, 3, 1);
    host.send("populate");
    ASSERT_NE(host.waitFor("POPULATED"), "");
    startClient(first, "first", 1002);
    ASSERT_EQ(first.waitFor("REPLY"), "REPLY 1 2");
    ASSERT_NE(first.waitFor("PKT 110"), "");
    // The player's ready answer reaches the host before the records are compared.
    ASSERT_TRUE(heardReady(first, 2));
    host.send("status");
    first.send("status");
    const std::string hostBefore = host.waitFor("STATUS"), firstBefore = first.waitFor("STATUS");
    for (Peer* p : {&host, &first})
        p->send("setmoney 5000");

    // The hostile player logs in with a real fort as player 3.
    const std::string image = fs::absolute("hostile.fort").string();
    ASSERT_TRUE(imageMaker.start("image", "image", {std::to_string(port), "1003", "1", image}));
    for (int i = 0; i < 500 && !fs::exists(image); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    imageMaker.stop();
    ASSERT_TRUE(fs::exists(image));
    nettest::writeCatalogue("battle_catalogue.txt");
    // The units on the board, for the orders, pick-ups and prayers the hostile player
    // may not give: the host's walker on land with a goal it could walk to, and the
    // other player's priest.
    host.send("unit 1");
    std::istringstream placed(host.waitFor("UNIT").substr(5));
    std::string walker, priest;
    double goalX = 0, goalY = 0;
    placed >> walker >> goalX >> goalY >> goalX >> goalY;
    host.send("find sunWalker");
    std::istringstream walkers(host.waitFor("FOUND").substr(5));
    std::string walkerType;
    while (walkers >> walkerType && walkerType.rfind(walker + ":", 0) != 0)
        walkerType.clear();
    host.send("find priest");
    std::istringstream found(host.waitFor("FOUND").substr(5));
    found >> priest;
    ASSERT_FALSE(priest.empty());
    ASSERT_FALSE(walkerType.empty()) << "the walker placed on land";
    const std::string units =
        " " + walkerType + ":" + std::to_string(goalX) + ":" + std::to_string(goalY) + " " + priest;
    priest = priest.substr(0, priest.find(':'));
    const std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/net/hostile_peer.py";
    const std::string command = "python3 " + script + " " + std::to_string(port) +
                                " battle_catalogue.txt battle 1003 " + image + units + " > hostile.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "the hostile peer logged in and said everything";

    EXPECT_TRUE(host.alive());
    // The host has taken all the hostile player sent once it saw its connection end.
    for (int i = 0; i < 200; ++i)
    {
        host.send("status");
        const uint32_t flags = static_cast<uint32_t>(std::stoul("0" + recordsOf(host.waitFor("STATUS"), 3, 3)));
        if ((flags & (PF_LOGGED_IN | PF_GONE)) == PF_GONE)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The battle may have started with the hostile login: its geysers reach the player
    // before the verification ends.
    EXPECT_EQ(verify(host, first), 0);
    host.send("status");
    first.send("status");
    const std::string hostAfter = host.waitFor("STATUS"), firstAfter = first.waitFor("STATUS");
    EXPECT_EQ(recordsOf(hostAfter, 1, 2), recordsOf(hostBefore, 1, 2)) << "the host's records of the others";
    EXPECT_EQ(recordsOf(firstAfter, 1, 2), recordsOf(firstBefore, 1, 2)) << "what the other player sees";
    EXPECT_EQ(squidsOf(firstAfter), squidsOf(hostAfter)) << "the board, the hostile player's island added";
    const uint32_t hostileFlags = static_cast<uint32_t>(std::stoul(recordsOf(hostAfter, 3, 3)));
    EXPECT_EQ(hostileFlags & (PF_LOGGED_IN | PF_GONE), PF_GONE) << "the reconnect in another's name ended it";
    host.drain(200);
    EXPECT_FALSE(host.linesStarting("MxAlliances from 3 refused: another player's mask").empty());
    EXPECT_FALSE(host.linesStarting("MxAllianceComplete from 3 refused").empty());
    EXPECT_FALSE(host.linesStarting("MxDrawOffer from 3 refused").empty());
    // Lays that name no piece, and removals and drops of what the player does not own.
    for (const char* refusal : {"MxLayPieceRequest from 3 refused", "MxKillRequest from 3 refused",
                                "MxScrapRequest from 3 refused", "MxPacket80 from 3 refused",
                                "MxUpgrade from 3 refused: no workshop", "MxAscendIsland from 3 refused: no vortex",
                                "Packet of type 56 from connection 3", "Packet of type 57 from connection 3"})
        EXPECT_FALSE(host.linesStarting(refusal).empty()) << refusal;
    // No money moved: forged, refunding, negative and misaddressed transfers.
    for (Peer* p : {&host, &first})
    {
        p->send("money");
        EXPECT_EQ(p->waitFor("MONEY"), "MONEY 5000");
    }
    EXPECT_EQ(first.linesStarting("PKT 108").size(), 0u);
    // Of the chat lines only the honest one reached the other player, once, as text.
    EXPECT_EQ(first.linesStarting("CHAT "), std::vector<std::string>{"CHAT 1003 Hostile> x~r.quit"});
    EXPECT_FALSE(host.linesStarting("MxChat from 3 refused: sender is not the player of the connection").empty());
    EXPECT_FALSE(host.linesStarting("MxChat from 3 refused: a player may not send a server notice").empty());
    for (const char* reason : {"sender is not the connection's player", "a player may only give",
                               "the amount is not one a player can give", "receiver is not a logged-in player",
                               "unknown kind"})
    {
        bool found = false;
        for (const std::string& l : host.linesStarting("Money packet from connection 3 refused"))
            found = found || l.find(reason) != std::string::npos;
        EXPECT_TRUE(found) << reason;
    }
    // Nobody's unit walked, lifted anything or prayed.
    EXPECT_EQ(first.linesStarting("PKT 48").size(), 0u);
    EXPECT_EQ(first.linesStarting("PKT 109").size(), 0u);
    for (const std::string& refusal : std::vector<std::string>{
             "move order for sid " + walker + " from connection 3 refused", "move order for sid 0 from connection 3 refused",
          "move order for sid 65535 from connection 3 refused",
          "pick-up of sid " + priest + " by sid " + walker + " from connection 3 refused",
          "prayer of sid " + priest + " from connection 3 refused", "prayer of sid 65535 from connection 3 refused"})
        EXPECT_FALSE(host.linesStarting(refusal).empty()) << refusal;
}

TEST_F(BattleLoginTest, AHostileGameServerLeavesAPlayerAliveWithNoIdItLied)
{
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    nettest::writeCatalogue("server_catalogue.txt");
    const std::string script = std::string(CIRROVEX_SOURCE_DIR) + "/tests/net/hostile_peer.py";
    const std::string command = "python3 " + script + " " + std::to_string(port) +
                                " server_catalogue.txt server > hostile_server.out 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The player connects once the hostile server listens: a refused connection is no lie.
    for (int i = 0; i < 3000 && readFile("hostile_server.out").find("listening") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(readFile("hostile_server.out").find("listening"), std::string::npos) << readFile("hostile_server.out");
    Peer client;
    startClient(client, "victim", 1002);
    ASSERT_NE(client.waitFor("CLOSED", 30000), "") << "the hostile server said everything and left";
    ASSERT_TRUE(client.alive());
    EXPECT_GT(packetTypes(client).size(), 30u) << "the well-formed lies reached the handlers";
    client.send("status");
    const std::string status = client.waitFor("STATUS");
    ASSERT_NE(status, "");
    const size_t me = status.find(" me ");
    ASSERT_NE(me, std::string::npos);
    const int id = std::stoi(status.substr(me + 4));
    EXPECT_TRUE(id >= 0 && id <= 8) << status;
    EXPECT_TRUE(client.linesStarting("STATE S_BATT_INIT").size() <= 1) << "no client list made it host a battle";
    // Lay records and removals of no piece, and construction records the table refuses.
    for (const char* refusal : {"MxLayPiece from 9 refused", "MxKillInRects from 9 refused",
                                "MxUpgrade from 9 refused: no workshop", "MxAscendIsland from 9 refused: no vortex",
                                "construction record from 9 refused"})
        EXPECT_FALSE(client.linesStarting(refusal).empty()) << refusal;
    // Walks and prayers of units that are none were refused, each with its reason.
    for (const char* refusal : {"Receiving an invalid update for a path process. Client thinks the form is a sid outside",
                                "path record for sid 5, which does not walk: dropped",
                                "path record for sid 6001, which does not walk: dropped",
                                "prayer of sid 6000 from connection 9 refused", "prayer of sid 65535 from connection 9 refused",
                                "MxGunData from 9 refused: form sid outside the server's ranges",
                                "MxGunData from 9 refused: attach sid is not a live squid",
                                "MxGunData from 9 refused: length does not match the fields its flag byte names",
                                "MxGunData from 9 refused: an update for a process this peer does not have",
                                "MxFireAnimationData from 9 refused:", "MxRotateAnimationData from 9 refused:",
                                "MxFlyerData from 9 refused: attach sid is not a live squid",
                                "MxFlyerData from 9 refused: length does not match",
                                "MxFlyerData from 9 refused: form sid outside the server's ranges",
                                "MxSunAviaryData from 9 refused: attach sid is not a live squid",
                                "MxRainAviaryData from 9 refused: attach sid is not a live squid",
                                "MxWindAviaryData from 9 refused: attach sid is not a live squid",
                                "MxWindAviaryData from 9 refused: an update for a process this peer does not have"})
        EXPECT_FALSE(client.linesStarting(refusal).empty()) << refusal;
}

} // namespace
