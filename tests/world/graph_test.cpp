/// @file Connectivity graphs kept by the squids' pops and destroys, checked against a
/// union-find recount of the joined squids on random boards, and the graph table.
#include "island_fixture.h"

#include "core/options.h"
#include "world/graph.h"
#include "core/fortBoard.h"
#include "core/state.h"
#include "net/Player.h"
#include "world/CanonDecoder.h"

#include <map>
#include <numeric>

namespace
{

using namespace islandtest;

// Fixture for the graph tests: each test starts with graphs switched on, an empty graph table and
// reset players, so the graph numbers and counts it reads come only from pieces it lays itself.
class GraphTest : public IslandBoardTest
{
protected:
    // Also called from test bodies that need several boards, with no TearDown in between, so it
    // must bring the board and the graph table back to a fresh state by itself.
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        graphsInUse = 1;
        initGraphs();
        initPlayers();
    }
    void TearDown() override
    {
        // Tests add player squids and switch graphs off; both are put back before the base class
        // tears the board down.
        initPlayers();
        graphsInUse = 1;
        IslandBoardTest::TearDown();
    }

    int graphAt(int x, int y) { return getGraphNumAt(static_cast<float>(x), static_cast<float>(y)); }
    // The tile must hold a squid, since the lookup is dereferenced unchecked.
    void destroyAt(int x, int y) { getMainSquid(getGridSid(x, y))->destroySquid(0); }
};

/// Surface squids in the world grouped by a union-find over joined side neighbours.
std::map<int, std::vector<int>> recountComponents()
{
    // Indexed directly by sid, so it needs a slot for every squid number; slots that are not
    // surfaces stay their own root and never reach the result.
    std::vector<int> parent(numSquids);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int s) {
        while (parent[s] != s)
            s = parent[s] = parent[parent[s]];
        // Path halving: each step points s at its grandparent and moves there. With 5 under 4 and
        // 4 under root 3, parent[5] becomes 3 and the walk ends at once.
        return s;
    };
    std::vector<int> surfaces;
    for (MainSquid* m : squidtest::squidsInWorld())
        if (m->isSurface())
            surfaces.push_back(m->getSid());
    for (int sid : surfaces)
    {
        MainSquid* a = getMainSquid(sid);
        // Steps of two over the eight directions visit the four sides only; surfaces that touch
        // just at a corner do not join.
        for (int d = 0; d < 8; d += 2)
        {
            int nx = static_cast<int>(a->x + DIRECTION_OFFSET_X[d]);
            int ny = static_cast<int>(a->y + DIRECTION_OFFSET_Y[d]);
            MainSquid* b = getMainSquid(getGridSid(nx, ny));
            // The neighbour is passed first, so the direction is turned round: for d = 2 the test
            // looks from b back to a along 6. An empty neighbouring tile gives no b and joins
            // nothing.
            if (b && b->isSurface() && canConnect(b->getType(), b->getFrame(), a->getType(), a->getFrame(), (d + 4) % 8))
                parent[root(sid)] = root(b->getSid());
        }
    }
    std::map<int, std::vector<int>> groups;
    // Grouping waits until all joins are done, because a root found earlier may since have been
    // hung under another. The key is just whichever sid ended up as root.
    for (int sid : surfaces)
        groups[root(sid)].push_back(sid);
    return groups;
}

/// Every component holds one graph of its own whose count is its size.
::testing::AssertionResult graphsMatchRecount()
{
    // Maps a graph number to the component that claimed it; a second component claiming the same
    // number makes the emplace below fail, which catches a split that was missed.
    std::map<int, int> componentOfGraph;
    for (auto& [key, members] : recountComponents())
    {
        // Groups are created by adding a member, so members[0] exists. Its graph is the reference
        // for the rest, and neither NO_GRAPH nor the scratch graph 0 is acceptable for a joined
        // surface.
        const int g = getMainSquid(members[0])->graphNum;
        if (g == NO_GRAPH || g == 0)
            return ::testing::AssertionFailure() << "sid " << members[0] << " has graph " << g;
        for (int sid : members)
            if (getMainSquid(sid)->graphNum != g)
                return ::testing::AssertionFailure() << "sids " << members[0] << " and " << sid << " joined, graphs " << g
                                                     << " and " << int(getMainSquid(sid)->graphNum);
        if (!componentOfGraph.emplace(g, key).second)
            return ::testing::AssertionFailure() << "graph " << g << " holds two parts";
        if (graphRecord(g)->numSurface != members.size() || !graphRecord(g)->inUse)
            return ::testing::AssertionFailure() << "graph " << g << " counts " << graphRecord(g)->numSurface << " of "
                                                 << members.size();
    }
    // The extra one is the scratch graph. This catches records left in use after their last squid
    // has gone or moved to another graph, which the loop over components cannot see.
    if (countGraphs() != static_cast<int>(componentOfGraph.size()) + 1)
        return ::testing::AssertionFailure() << countGraphs() << " graphs in use for " << componentOfGraph.size()
                                             << " parts and the scratch graph";
    return ::testing::AssertionSuccess();
}

// Compares the step-by-step bookkeeping with the recount after each phase, so a failure names the
// seed and the phase that broke it. Random letters give pieces that touch without joining as well
// as pieces that join.
TEST_F(GraphTest, IncrementalGraphsMatchARecountWhilePiecesComeAndGo)
{
    for (int seed : {11, 12, 13})
    {
        SetUp();
        RandomGenerator rng(seed);
        std::vector<std::pair<int, int>> tiles;
        for (int j = 0; j < 18; ++j)
            for (int i = 0; i < 18; ++i)
                tiles.push_back({40 + i, 50 + j});
        // Fisher-Yates shuffle; the upper bound of range is exclusive, so k - 1 can be drawn too.
        // A random laying order makes pieces bridge graphs that already exist instead of only
        // growing one from a corner.
        for (size_t k = tiles.size(); k > 1; --k)
            std::swap(tiles[k - 1], tiles[rng.range(0, static_cast<int>(k))]);
        std::vector<std::pair<int, int>> laid;
        for (auto [x, y] : tiles)
        {
            // Leaves about a quarter of the 324 tiles empty, so the board falls into several
            // parts.
            if (rng.range(0, 100) >= 75)
                continue;
            lay(rng.range(0, 4) == 0 ? tBridge : tIsle, x, y, randomLetter(rng));
            laid.push_back({x, y});
        }
        ASSERT_TRUE(graphsMatchRecount()) << "seed " << seed << " after laying";
        for (int round = 0; round < 6; ++round)
        {
            // laid mirrors the occupied tiles, so each pick has a squid to destroy; the erase
            // keeps it that way, and the loop stops early if nothing is left.
            for (int k = 0; k < 20 && !laid.empty(); ++k)
            {
                int pick = rng.range(0, static_cast<int>(laid.size()));
                destroyAt(laid[pick].first, laid[pick].second);
                laid.erase(laid.begin() + pick);
            }
            ASSERT_TRUE(graphsMatchRecount()) << "seed " << seed << " round " << round;
            for (int k = 0; k < 10; ++k)
            {
                auto [x, y] = tiles[rng.range(0, static_cast<int>(tiles.size()))];
                // An occupied tile uses up the attempt, so a round relays at most ten pieces.
                if (getGridSid(x, y))
                    continue;
                lay(tIsle, x, y, randomLetter(rng));
                laid.push_back({x, y});
            }
            ASSERT_TRUE(graphsMatchRecount()) << "seed " << seed << " round " << round << " after relaying";
        }
        // A rebuild from the squids alone must arrive at the same partition as the incremental
        // updates, though the graph numbers may differ.
        rebuildGraphs(true);
        EXPECT_TRUE(graphsMatchRecount()) << "seed " << seed << " after a rebuild";
        EXPECT_EQ(reports(), 0);
    }
}

TEST_F(GraphTest, BridgeSplitsAndJoins)
{
    // Two islands joined by a bridge of three pieces.
    layRows(10, 10, {"AAk", "AA"});
    layRows(13, 10, {"kkAA"});
    layRows(15, 11, {"AA"});
    ASSERT_EQ(graphAt(10, 10), graphAt(16, 11));
    const int whole = graphAt(10, 10);
    // Four isles and one bridge piece on the left, two bridge pieces and four isles on the right:
    // 5 + 2 + 4 = 11.
    EXPECT_EQ(graphRecord(whole)->numSurface, 11);

    destroyAt(13, 10);
    EXPECT_NE(graphAt(10, 10), graphAt(16, 11)) << "the middle piece gone: two graphs";
    EXPECT_EQ(graphAt(12, 10), graphAt(10, 10));
    EXPECT_EQ(graphAt(14, 10), graphAt(16, 11));
    // Without the middle piece each side keeps its four isles and one bridge piece, 5 + 5 = 10;
    // the destroyed piece must be counted in neither.
    EXPECT_EQ(graphRecord(graphAt(10, 10))->numSurface + graphRecord(graphAt(16, 11))->numSurface, 10);
    EXPECT_TRUE(graphsMatchRecount());

    destroyAt(14, 10);
    EXPECT_TRUE(graphsMatchRecount()) << "an end piece gone: still one graph a side";
    EXPECT_EQ(graphRecord(graphAt(16, 11))->numSurface, 4);

    lay(tBridge, 13, 10, 'K');
    // The piece at 13 only extends the left graph to 6; this one touches both sides and merges
    // them.
    lay(tBridge, 14, 10, 'K');
    EXPECT_EQ(graphAt(10, 10), graphAt(16, 11)) << "relaid: joined again";
    EXPECT_TRUE(graphsMatchRecount());
    EXPECT_EQ(reports(), 0);
}

TEST_F(GraphTest, AJoiningPieceTakesTheLargerGraphAndTheFirstOnATie)
{
    layRows(10, 10, {"AAA.A"});
    layRows(10, 11, {"A"});
    // The big graph has four tiles, three in the row and one below it; the small one has a single
    // tile. The joining piece brings the total to 4 + 1 + 1 = 6.
    const int big = graphAt(10, 10), small = graphAt(14, 10);
    ASSERT_NE(big, small);
    lay(tIsle, 13, 10, 'A');
    EXPECT_EQ(graphAt(13, 10), big);
    EXPECT_EQ(graphAt(14, 10), big) << "the smaller graph is flooded in";
    EXPECT_EQ(graphRecord(small)->inUse, 0) << "and its record cleared";
    EXPECT_EQ(graphRecord(big)->numSurface, 6);

    SetUp();
    layRows(20, 20, {"A.A"});
    const int left = graphAt(20, 20), right = graphAt(22, 20);
    lay(tIsle, 21, 20, 'A');
    EXPECT_EQ(graphAt(22, 20), left) << "equal sizes: the first neighbour in walk order (left)";
    EXPECT_EQ(graphRecord(right)->inUse, 0);
    EXPECT_EQ(reports(), 0);
}

TEST_F(GraphTest, LookupsAndTheTable)
{
    layRows(10, 10, {"AA"});
    EXPECT_EQ(graphAt(30, 30), NO_GRAPH) << "empty tile";
    EXPECT_EQ(graphAt(-5, 10), NO_GRAPH);
    EXPECT_EQ(getGraphNumAt(9.5f, 9.5f), graphAt(10, 10)) << "a point rounds up to its tile";
    EXPECT_EQ(getGraph(getGridSid(11, 10)), getGraphAt(10.0f, 10.0f));
    EXPECT_EQ(getGraphAt(30.0f, 30.0f), nullptr);
    EXPECT_EQ(getSidGraphNum(0), 0);
    MainSquid* dude = popNew(squidtest::tDude, 11.0f, 10.0f);
    EXPECT_EQ(getSidGraphNum(dude->getSid()), graphAt(11, 10)) << "a walker: the graph under it";

    // With graphs off, lookups answer NO_GRAPH even over ground, and not even player 0 counts as
    // connected.
    graphsInUse = 0;
    EXPECT_EQ(graphAt(10, 10), NO_GRAPH);
    EXPECT_FALSE(isConnectedToPlayer(dude->getSid(), 0));
    enableGraphs(NO_GRAPH);
    EXPECT_TRUE(isConnectedToPlayer(dude->getSid(), 0)) << "player 0 is always connected";

    // The table: every record but the scratch graph taken, then one more.
    initGraphs();
    EXPECT_EQ(countGraphs(), 1);
    EXPECT_EQ(graphRecord(NO_GRAPH), nullptr);
    // Records are handed out lowest free number first, starting at 1 because 0 is the scratch
    // graph.
    for (int g = 1; g < MAX_GRAPHS; ++g)
        ASSERT_EQ(allocGraph(), g);
    EXPECT_EQ(countGraphs(), MAX_GRAPHS);
    // None of the records just taken has a squid in it, so the rebuild, which goes by the squids
    // on the board, can give them back and the allocation succeeds.
    const int afterRebuild = allocGraph();
    EXPECT_LT(afterRebuild, MAX_GRAPHS) << "a full table is rebuilt before giving up";
    EXPECT_EQ(graphAt(10, 10), graphAt(11, 10));
    EXPECT_EQ(countGraphs(), 3) << "scratch, the island, the new one";
    freeGraph(NO_GRAPH);
    freeGraph(afterRebuild);
    EXPECT_EQ(countGraphs(), 2);
    EXPECT_EQ(reports(), 0);
    // Freeing NO_GRAPH above is silently accepted, while a number that is no record is reported.
    freeGraph(300);
    EXPECT_EQ(reports(), 1);
}

TEST_F(GraphTest, ARebuildWithMorePartsThanGraphsRunsOutOnce)
{
    // Laying with graphs off keeps the pops from taking records, so the shortage first appears in
    // the rebuild. Letter P has no sides and the isles stand two tiles apart, so each of the 260
    // is a part of its own.
    graphsInUse = 0;
    for (int i = 0; i < 260; ++i)
        lay(tIsle, 10 + (i % 20) * 2, 10 + (i / 20) * 2, 'P');
    graphsInUse = 1;
    rebuildGraphs(true);
    int without = 0;
    for (MainSquid* m : squidtest::squidsInWorld())
        without += m->graphNum == NO_GRAPH;
    // The scratch graph and the rebuild's marker take two records.
    EXPECT_EQ(without, 260 - (MAX_GRAPHS - 2));
    EXPECT_EQ(countGraphs(), MAX_GRAPHS - 1) << "the marker is given back";
    // One report for the whole rebuild, however many parts are left without a graph.
    EXPECT_EQ(reports(), 1);
}

TEST_F(GraphTest, ConnectedToPlayerFollowsOwnersAndAlliances)
{
    layRows(10, 10, {"AA"});
    MainSquid* ground = getMainSquid(getGridSid(10, 10));
    // Player 3's pieces of this ground are laid from the ground itself.
    addPlayerSquid(3, ground->getSid());
    EXPECT_TRUE(isConnectedToPlayer(ground->getSid(), 3));
    EXPECT_FALSE(isConnectedToPlayer(ground->getSid(), 4)) << "no squid of player 4 there";
    ground->setOwner(5);
    EXPECT_FALSE(isConnectedToPlayer(ground->getSid(), 3)) << "another player's squid";
    buildOnEnemyBridge = 1;
    EXPECT_TRUE(isConnectedToPlayer(ground->getSid(), 3));
    // Cleared first, so that the next check passes through edit mode alone.
    buildOnEnemyBridge = 0;
    inEditMode = 1;
    EXPECT_TRUE(isConnectedToPlayer(ground->getSid(), 3)) << "the fort editor ignores owners";
    inEditMode = 0;
}

TEST_F(GraphTest, StructuresDetachTheGroundUnderTheirInnerTiles)
{
    layRows(18, 18, {"AAAA", "AAAA", "AAAA"});
    const int g = graphAt(18, 18);
    EXPECT_EQ(graphRecord(g)->numSurface, 12);
    MainSquid* residence = popNew(squidtest::tResidence, 20.0f, 20.0f);
    // Only the tile one less in x and y than the residence's position leaves the graph, taking the
    // count from 12 to 11; the ground at (18, 18) stays in.
    EXPECT_EQ(graphAt(19, 19), NO_GRAPH) << "the inner tile";
    EXPECT_EQ(graphAt(18, 18), g);
    EXPECT_EQ(graphRecord(g)->numSurface, 11);
    residence->destroySquid(0);
    EXPECT_EQ(graphAt(19, 19), g) << "rejoined when the structure goes";
    EXPECT_TRUE(graphsMatchRecount());
    EXPECT_EQ(reports(), 0);
}

TEST_F(GraphTest, AnIslandBlockThatGoesSplitsTheBridgesOnItsTwoSides)
{
    // The block's cells keyed by their place, F C G / B A D / I E H as the data set
    // keys them: H, the block's corner, stands for the whole block in the graphs, which
    // see it go as a three by three surface of one frame joining every side.
    defineType(noIslandType, gISLAND, TYPE_FLAG_SURFACE, 1, 1);
    defineType(fakeThreeByThreeSurfaceType, gISLAND, TYPE_FLAG_SURFACE, 3, 3);
    const std::string keys = "FCGBADIEH";
    // Replaces a type's frames with one per letter, in order, so the frame index is the letter's
    // place in the string. An empty string leaves the type without frames.
    auto keyed = [](int typeNum, const std::string& letters) {
        RiftType* t = getType(typeNum);
        t->frameKeys.clear();
        for (char c : letters)
        {
            FrameKey k;
            k.k[0] = static_cast<uint8_t>(c);
            k.k[1] = 'P';
            k.k[2] = 1;
            t->frameKeys.push_back(k);
        }
        t->numFrames = static_cast<int>(letters.size());
        t->defaultFrame = 0;
    };
    keyed(noIslandType, keys);
    keyed(fakeThreeByThreeSurfaceType, "A");
    std::vector<int> cells;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            MainSquid* m = make(noIslandType);
            // Set before the pop, which joins graphs by frame. The index matches the key string:
            // the cell at i = 2, j = 1 gets frame 5, letter D.
            m->frame = static_cast<uint8_t>(3 * j + i);
            m->popTo(static_cast<float>(41 + i), static_cast<float>(49 + j), 0);
            cells.push_back(m->getSid());
        }
    // The dots leave columns 41 to 43 to the block, so the two bridges are connected only through
    // it.
    layRows(38, 50, {"kkk...kkk"});
    ASSERT_EQ(graphAt(38, 50), graphAt(46, 50));
    // Goes in laying order, so the corner cell H, which stands for the block, is destroyed last.
    for (int sid : cells)
        getMainSquid(sid)->destroySquid(0);
    EXPECT_NE(graphAt(38, 50), graphAt(46, 50)) << "the block gone: a graph a side";
    EXPECT_TRUE(graphsMatchRecount());
    EXPECT_EQ(reports(), 0);
    keyed(noIslandType, "");
    keyed(fakeThreeByThreeSurfaceType, "");
}

/// A run of tiles from a to b along one axis (both ends included).
std::vector<std::pair<int, int>> run(std::pair<int, int> a, std::pair<int, int> b)
{
    std::vector<std::pair<int, int>> out;
    // Each step is the sign of the difference: -1, 0 or 1. The ends must share a row or column, or
    // the loop would step past b and never return; equal ends give a single tile.
    const int dx = (b.first > a.first) - (b.first < a.first), dy = (b.second > a.second) - (b.second < a.second);
    for (auto p = a;; p = {p.first + dx, p.second + dy})
    {
        out.push_back(p);
        if (p == b)
            return out;
    }
}

/// Runs joined end to end (each run after the first starts beside the last one's end).
std::vector<std::pair<int, int>> path(std::initializer_list<std::pair<std::pair<int, int>, std::pair<int, int>>> runs)
{
    // A run may begin on the tile where the previous one ended; that repeat is dropped, so a
    // corner such as (10, 32) appears once. Only the last tile is compared, so paths crossing
    // themselves keep duplicates.
    std::vector<std::pair<int, int>> out;
    for (const auto& r : runs)
        for (const auto& p : run(r.first, r.second))
            if (out.empty() || out.back() != p)
                out.push_back(p);
    return out;
}

// In each case the ground is one connected path, and the expected point is the first tile of it
// that the walk meets. The two northern cases share their ground, which touches the rectangle at
// (23, 20) and (20, 28), so only the starting point decides the answer.
TEST_F(GraphTest, TheEdgeWalkFindsTheBorderPointInThePointsGraph)
{
    // The rectangle (20, 20)-(30, 30); the point's ground reaches its border where the
    // walk, counter-clockwise from the side facing the point, meets it first.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> ground; ///< joined isles under the point
        BoardCoord point;
        // 2 starts at a corner instead of the side's midpoint, 4 widens the ring by one tile; 0 is
        // the plain walk.
        int flags;
        BoardCoord found;
    } cases[] = {
        {"the facing midpoint is already in the graph", path({{{10, 25}, {20, 25}}}), {10, 25}, 0, {20, 25}},
        {"down the west side, then east along the bottom",
         path({{{10, 25}, {10, 32}}, {{10, 32}, {27, 32}}, {{27, 32}, {27, 30}}}), {10, 25}, 0, {27, 30}},
        {"flag 4 walks the ring one tile further out",
         path({{{10, 25}, {10, 32}}, {{10, 32}, {27, 32}}, {{27, 32}, {27, 30}}}), {10, 25}, 4, {27, 31}},
        {"no ring holds it: the walk moves inward ring by ring", {{25, 27}}, {25, 27}, 0, {25, 27}},
        {"a point to the north starts at the north midpoint, going west",
         path({{{23, 20}, {23, 10}}, {{23, 10}, {15, 10}}, {{15, 10}, {15, 28}}, {{15, 28}, {20, 28}}}), {15, 10}, 0,
         {23, 20}},
        {"with flag 2 at the corner toward the centre, going down",
         path({{{23, 20}, {23, 10}}, {{23, 10}, {15, 10}}, {{15, 10}, {15, 28}}, {{15, 28}, {20, 28}}}), {15, 10}, 2,
         {20, 28}},
    };
    // Side midpoints lie at 25. For the lone tile (25, 27) the rings shrink until the one from
    // (23, 23) to (27, 27) has it on its border.
    const BoardRect r(20, 20, 30, 30);
    for (const Case& c : cases)
    {
        // A fresh board per case, since ground left from an earlier one could join the new path
        // and offer an earlier meeting point.
        SetUp();
        layPath(tIsle, c.ground);
        // The walk looks for the graph under the point, so the point itself must stand on ground.
        ASSERT_NE(graphAt(static_cast<int>(c.point.x), static_cast<int>(c.point.y)), NO_GRAPH) << c.what;
        const BoardCoord got = r.edgeWalk(c.point, c.flags);
        EXPECT_EQ(got.x, c.found.x) << c.what;
        EXPECT_EQ(got.y, c.found.y) << c.what;
    }
}

} // namespace
