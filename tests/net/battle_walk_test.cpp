/// @file Walks between battle peers as processes over TCP: a unit ordered on the game
/// server walks there, and the player's copy, replaying the path record, stands where
/// the game server's stands at the same times since each peer began the walk, and
/// arrives at the same point after the same time. Orders from a player who does not own
/// the unit move nothing. A carrier destroyed with a bomb leaves a buried item in its
/// place somewhere, the same one on every peer.
#include "battle_peers.h"

#include <array>
#include <cmath>
#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace battletest;

namespace
{

struct Walk
{
    int vertices = 0;
    double duration = 0.0, speed = 0.0;
    std::map<int, std::pair<double, double>> poses;          ///< k -> pose at k * 0.25 s
    std::map<int, std::array<double, 3>> frames;             ///< k -> since, x, y
    double endX = 0.0, endY = 0.0, endDuration = -1.0;
};

/// The walk of the unit as the peer reported it, once it arrived there.
Walk walkOf(Peer& p, int sid)
{
    Walk w;
    const std::string id = " " + std::to_string(sid) + " ";
    const std::string arrived = p.waitFor("ARRIVED" + id, 30000);
    if (arrived.empty())
        return w;
    std::istringstream(arrived.substr(8 + id.size() - 1)) >> w.endX >> w.endY >> w.endDuration;
    for (const std::string& l : p.linesStarting("WALK" + id))
        std::istringstream(l.substr(4 + id.size())) >> w.vertices >> w.duration >> w.speed;
    for (const std::string& l : p.linesStarting("POSE" + id))
    {
        int k = 0;
        double x = 0, y = 0;
        std::istringstream(l.substr(4 + id.size())) >> k >> x >> y;
        w.poses[k] = {x, y};
    }
    for (const std::string& l : p.linesStarting("AT" + id))
    {
        int k = 0;
        double since = 0, x = 0, y = 0;
        std::istringstream(l.substr(2 + id.size())) >> k >> since >> x >> y;
        w.frames[k] = {since, x, y};
    }
    return w;
}

class BattleWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        port = nettest::freeTcpPort();
        ASSERT_TRUE(host.start("host", "walkhost", {std::to_string(port), "2", "1"}));
        ASSERT_NE(host.waitFor("READY"), "");
        ASSERT_EQ(host.waitFor("REPLY"), "REPLY 1 1");
        ASSERT_TRUE(player.start("client", "walkplayer", {std::to_string(port), "1002", "1"}));
        ASSERT_EQ(player.waitFor("REPLY"), "REPLY 1 2");
        ASSERT_NE(player.waitFor("PKT 110"), "");
    }

    int port = 0;
    Peer host, player;
};

TEST_F(BattleWalkTest, ThePlayersCopyWalksWhereTheGameServersWalks)
{
    host.send("unit 2");
    std::istringstream in(host.waitFor("UNIT").substr(5));
    int sid = 0;
    double sx = 0, sy = 0, gx = 0, gy = 0;
    in >> sid >> sx >> sy >> gx >> gy;
    ASSERT_GT(sid, 0) << "no walkable land on the board";
    host.send("track " + std::to_string(sid));
    player.send("track " + std::to_string(sid));
    const std::string goal = " " + std::to_string(gx) + " " + std::to_string(gy);

    // The game server's own player does not own the unit: its order moves nothing.
    host.send("order " + std::to_string(sid) + goal);
    EXPECT_NE(host.waitFor("move order for sid " + std::to_string(sid) + " from connection"), "");
    player.drain(300);
    EXPECT_TRUE(host.linesStarting("WALK").empty());
    EXPECT_TRUE(player.linesStarting("WALK").empty());

    player.send("order " + std::to_string(sid) + goal);
    const Walk server = walkOf(host, sid);
    const Walk copy = walkOf(player, sid);
    ASSERT_GE(server.endDuration, 0.0) << "the game server's walk never ended";
    ASSERT_GE(copy.endDuration, 0.0) << "the player's copy never ended its walk";
    EXPECT_GT(server.vertices, 2) << "the walk turns";
    EXPECT_EQ(copy.vertices, server.vertices);
    EXPECT_NEAR(copy.duration, server.duration, 1e-4) << "both arrive after the same time";
    EXPECT_GT(server.duration, 3.0);
    EXPECT_EQ(copy.endX, server.endX);
    EXPECT_EQ(copy.endY, server.endY);
    EXPECT_NEAR(server.endX, std::floor(gx), 1.0);
    EXPECT_NEAR(server.endY, std::floor(gy), 1.0);

    // The walk itself: the same pose at the same times since each began it.
    ASSERT_EQ(copy.poses.size(), server.poses.size());
    EXPECT_EQ(server.poses.at(0), std::make_pair(sx, sy)) << "the walk starts where the unit stood";
    for (const auto& [k, pose] : server.poses)
    {
        SCOPED_TRACE("pose " + std::to_string(k));
        EXPECT_NEAR(copy.poses.at(k).first, pose.first, 1e-3);
        EXPECT_NEAR(copy.poses.at(k).second, pose.second, 1e-3);
    }
    // And the units as the frames moved them: apart by no more than the unit walks in the
    // time between the two frames that passed the sample's time.
    EXPECT_GE(copy.frames.size(), static_cast<size_t>(server.duration / 0.25) - 1) << "the copy walked, not jumped";
    for (const auto& [k, at] : copy.frames)
    {
        SCOPED_TRACE("frame at sample " + std::to_string(k));
        ASSERT_TRUE(server.frames.count(k));
        const auto& there = server.frames.at(k);
        const double apart = std::hypot(at[1] - there[1], at[2] - there[2]);
        EXPECT_LE(apart, server.speed * std::abs(at[0] - there[0]) + 2e-3);
        // A sample is reported by the first frame after its time; that frame comes late
        // by the record's way from the game server and by the time this process waited
        // for a processor, a few tenths of a second on a loaded machine. A copy whose walk
        // began seconds before its clock (a start time taken wrongly) is later still.
        EXPECT_LT(at[0] - k * 0.25, 1.0) << "the copy's frames keep up with its clock";
    }
}

/// The sids of the FOUND line the peer answers for a type.
std::set<int> found(Peer& p, const std::string& type)
{
    p.send("find " + type);
    std::istringstream in(p.waitFor("FOUND").substr(5));
    std::set<int> sids;
    std::string item;
    while (in >> item)
        sids.insert(std::stoi(item.substr(0, item.find(':'))));
    return sids;
}

TEST_F(BattleWalkTest, ACarrierDestroyedWithABombLeavesABuriedItemOnEveryPeer)
{
    host.send("unit 2");
    std::istringstream in(host.waitFor("UNIT").substr(5));
    int sid = 0;
    in >> sid;
    ASSERT_GT(sid, 0) << "no walkable land on the board";
    host.send("cargo " + std::to_string(sid) + " bombExplodeSmall");
    ASSERT_EQ(host.waitFor("CARGO"), "CARGO " + std::to_string(sid));
    const std::set<int> before = found(host, "buried");
    EXPECT_EQ(found(player, "buried"), before);

    host.send("kill " + std::to_string(sid));
    ASSERT_NE(host.waitFor("KILLED"), "");
    const std::set<int> after = found(host, "buried");
    ASSERT_EQ(after.size(), before.size() + 1) << "the bomb went back into the ground";
    // The player's board hears of it: the same buried item, and the unit gone.
    std::set<int> seen;
    for (int i = 0; i < 50 && seen != after; ++i)
    {
        player.drain(100);
        seen = found(player, "buried");
    }
    EXPECT_EQ(seen, after);
    EXPECT_EQ(found(player, "sunWalker").count(sid), 0u);
}

} // namespace
