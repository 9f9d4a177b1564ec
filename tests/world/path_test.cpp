/// @file Path search on fixture boards and random boards, checked against a plain
/// breadth-first reference; flights and arrival times.
#include "island_fixture.h"

#include "core/clock.h"
#include "world/graph.h"
#include "world/path.h"
#include "world/spot.h"
#include "world/CanonDecoder.h"

#include <deque>
#include <memory>

namespace
{

using namespace islandtest;

// Directions run clockwise in steps of 45 degrees: 0 is (0, -1), 2 is (1, 0), which the tests call
// east, and 4 is (0, 1). Even numbers are sides and odd ones diagonals, so the two sides of
// diagonal d are d - 1 and (d + 1) % 8. The loops below rely on this parity.
constexpr int STEP_X[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int STEP_Y[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool walkable(int x, int y)
{
    // Either bit of 0x06 is enough to make a tile walkable, but 0x08 overrules both. Clearing 0x06
    // therefore closes a tile while its squid stays in place.
    const uint8_t s = Spot::get(x, y);
    return (s & 0x06) && !(s & 0x08);
}

// Looks only at the tile stepped onto, not the one being left, so the walkability of a starting
// tile must be asked separately. There is no range check here; referenceSteps makes its own before
// calling.
bool joined(int ax, int ay, int d)
{
    const int bx = ax + STEP_X[d], by = ay + STEP_Y[d];
    return walkable(bx, by) && areConnected(getGridSid(ax, ay), getGridSid(bx, by), d);
}

/// Fewest side steps from a to b over walkable joined tiles; -1 when b cannot be reached.
int referenceSteps(int ax, int ay, int bx, int by)
{
    // One entry for each tile of a 256 x 256 board, indexed y * 256 + x. The value -1 means not
    // reached yet and so doubles as the visited mark.
    std::vector<int> dist(65536, -1);
    std::deque<int> queue{ay * 256 + ax};
    dist[ay * 256 + ax] = 0;
    while (!queue.empty())
    {
        int t = queue.front();
        queue.pop_front();
        // Tiles leave the queue in order of distance, so the first time b comes out its distance
        // is the smallest one. With a equal to b this answers 0 at once.
        if (t == by * 256 + bx)
            return dist[t];
        // Stepping by 2 leaves out the diagonals, which makes the result a count of side steps.
        for (int d = 0; d < 8; d += 2)
        {
            int nx = t % 256 + STEP_X[d], ny = t / 256 + STEP_Y[d];
            // The range tests must stand before the dist lookup. From tile (0, 5) a step west
            // gives nx = -1, and 5 * 256 - 1 would be the entry of (255, 4).
            if (nx < 0 || ny < 0 || nx > 255 || ny > 255 || dist[ny * 256 + nx] >= 0 || !joined(t % 256, t / 256, d))
                continue;
            // The distance is set when a tile is queued, not when it is taken out, so no tile
            // enters the queue twice.
            dist[ny * 256 + nx] = dist[t] + 1;
            queue.push_back(ny * 256 + nx);
        }
    }
    return -1;
}

/// Walks the path's runs tile by tile: every step joined and walkable, a diagonal only
/// where both of its sides are. Answers the number of steps, or -1 with the reason.
int walkPath(const Path& p, std::string& why)
{
    int steps = 0;
    // Vertices are taken in pairs, so a path of no vertices or of one counts 0 steps. The heading
    // of a pair's first vertex governs the run between them.
    for (int i = 0; i + 1 < p.nVert; ++i)
    {
        int x = static_cast<int>(p.vertices[i][0]), y = static_cast<int>(p.vertices[i][1]);
        const int ex = static_cast<int>(p.vertices[i + 1][0]), ey = static_cast<int>(p.vertices[i + 1][1]);
        const int h = p.headings[i];
        // A pair of vertices at one point, as at a turn, does no steps here. The guard ends the
        // loop when the heading misses the end vertex; 600 is more than any straight run on a
        // board 256 tiles wide needs.
        for (int guard = 0; (x != ex || y != ey) && guard < 600; ++guard)
        {
            if (h & 1)
            {
                // For heading 3 the sides are 2 and 4. For heading 7 they are 6 and 0, which is
                // why the sum is taken modulo 8.
                const int sideA = h - 1, sideB = (h + 1) % 8;
                // The comma stores the reason first and then makes -1 the value returned.
                if (!joined(x, y, sideA) || !joined(x, y, sideB))
                    return why = "diagonal without its sides", -1;
            }
            if (!joined(x, y, h))
                return why = "step off the joined ground", -1;
            x += STEP_X[h];
            y += STEP_Y[h];
            ++steps;
        }
        if (x != ex || y != ey)
            return why = "vertex not on the run's line", -1;
    }
    return steps;
}

class PathTest : public IslandBoardTest
{
protected:
    // The graphs must be switched on and set up before a test lays tiles. Some tests call this
    // again midway to start over with a fresh board and a report count of zero.
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        graphsInUse = 1;
        initGraphs();
        path = std::make_unique<Path>();
    }

    // Each call gets a new Path, so vertices of an earlier search cannot pass for a result of this
    // one. The tests read the outcome from path afterwards. Flag 1 restricts the search to side
    // steps.
    int find(int ox, int oy, int tx, int ty, int flags = 0)
    {
        path = std::make_unique<Path>();
        return findPath(path.get(), static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(tx),
                        static_cast<float>(ty), flags, 0);
    }

    /// A w x h board from (50, 60) of isles and some bridges on fill percent of the
    /// tiles, mostly open ones so that long paths with turns and dead ends form;
    /// answers the tiles laid.
    std::vector<std::pair<int, int>> layRandomBoard(RandomGenerator& rng, int w, int h, int fill)
    {
        std::vector<std::pair<int, int>> tiles;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (rng.range(0, 100) < fill)
                {
                    // The letter is drawn in a statement of its own, ahead of the draw inside the
                    // lay call. C++ leaves the order of evaluating arguments open, so two draws
                    // among them could give different boards for one seed.
                    const char letter = rng.range(0, 100) < 65 ? 'A' : randomLetter(rng);
                    lay(rng.range(0, 5) == 0 ? tBridge : tIsle, 50 + i, 60 + j, letter);
                    tiles.push_back({50 + i, 60 + j});
                }
        return tiles;
    }

    // Holds the result of the last find. SetUp fills it too, so tests can hand it straight to
    // Path::search without a find before.
    std::unique_ptr<Path> path;
};

TEST_F(PathTest, FixtureBoards)
{
    // Two islands: a bridge of five pieces joins the left one to the right one; a third
    // island stands apart.
    layRows(10, 10, {"AAA", "AAA", "AAA"});
    // The bridge covers x 13 to 17 on row 11, the middle row of both islands, so it touches x 12
    // on the left and x 18 on the right.
    layRows(13, 11, {"kkkkk"});
    layRows(18, 10, {"AAA", "AAA", "AAA"});
    layRows(30, 10, {"AA"});

    EXPECT_EQ(find(11, 11, 30, 10), 0) << "no bridge to the third island";
    EXPECT_EQ(path->nVert, 0);

    ASSERT_EQ(find(11, 11, 11, 11), 1);
    ASSERT_EQ(path->nVert, 1) << "origin equal to destination";
    EXPECT_EQ(path->headings[0], 0);

    ASSERT_EQ(find(13, 11, 17, 11), 1) << "along the bridge";
    // A straight run has just its two ends as vertices, and the last one repeats the heading of
    // the run.
    ASSERT_EQ(path->nVert, 2);
    EXPECT_EQ(path->vertices[0][0], 13.0f);
    EXPECT_EQ(path->vertices[1][0], 17.0f);
    EXPECT_EQ(path->headings[0], 2);
    EXPECT_EQ(path->headings[1], 2);

    ASSERT_EQ(find(10, 10, 20, 12), 1) << "island, bridge, island";
    std::string why;
    // The two ends lie 10 columns and 2 rows apart, so the reference cannot be below 12. The
    // search may use diagonals here, so equality also says that they saved nothing on this board.
    EXPECT_EQ(walkPath(*path, why), referenceSteps(10, 10, 20, 12)) << why;
    EXPECT_EQ(path->vertices[0][0], 10.0f);
    EXPECT_EQ(path->vertices[path->nVert - 1][0], 20.0f);
    // Each change of heading shows as two vertices at one point.
    for (int i = 0; i + 1 < path->nVert; ++i)
        if (path->vertices[i][0] == path->vertices[i + 1][0] && path->vertices[i][1] == path->vertices[i + 1][1])
            EXPECT_NE(path->headings[i], path->headings[i + 1]);

    EXPECT_EQ(find(11, 11, 40, 40), 0) << "no squid at the destination";
    EXPECT_EQ(Path::search(path.get(), 40, 40, 11, 11, 0), 0) << "the flood starts on an empty tile";
    EXPECT_EQ(reports(), 0);
}

TEST_F(PathTest, ReachabilityAndWalkableOrigin)
{
    layRows(10, 10, {"AAA"});
    // The squid of tile (10, 10) stays, so the tile keeps its place in the graph. That separates
    // the two answers below: the graph test alone gives 1, the search for a path gives 0.
    Spot::clearBits(10, 10, 0x06);
    EXPECT_EQ(findPath(nullptr, 10, 10, 12, 10, 0, 0), 1) << "a null path asks only for the graph";
    EXPECT_EQ(find(10, 10, 12, 10), 0) << "the origin is not walkable ground";
    EXPECT_EQ(find(12, 10, 11, 10), 1);
    EXPECT_EQ(findPath(nullptr, 10, 10, 50, 50, 0, 0), 0);
    EXPECT_TRUE(isSameGraphAt(10, 10, 12, 10));
    // Two points without a graph count as the same, so a true answer does not by itself mean that
    // a path exists.
    EXPECT_TRUE(isSameGraphAt(50, 50, 60, 60)) << "two points on no graph";
    EXPECT_FALSE(isSameGraphAt(10, 10, 60, 60));
}

TEST_F(PathTest, LongDetourAroundAGap)
{
    // A U of one-tile paths: the two ends are side by side but joined only around the U.
    std::vector<std::pair<int, int>> u;
    for (int y = 20; y <= 80; ++y)
        u.push_back({20, y});
    for (int x = 21; x <= 60; ++x)
        u.push_back({x, 80});
    for (int y = 79; y >= 20; --y)
        u.push_back({60, y});
    for (int x = 59; x >= 21; --x)
        u.push_back({x, 20});
    // Drops (21, 20), the tile between the two ends. What stays is 61 + 40 + 60 + 38 = 199 tiles
    // from (20, 20) to (22, 20), hence 198 steps.
    u.pop_back();
    layPath(tIsle, u);
    ASSERT_EQ(find(20, 20, 22, 20), 1);
    std::string why;
    EXPECT_EQ(walkPath(*path, why), static_cast<int>(u.size()) - 1) << why;
    // One vertex for the start, two for each turn and one for the end: 8 for the headings south,
    // east, north and west.
    EXPECT_EQ(path->nVert, 1 + 2 * 3 + 1) << "three turns";
    EXPECT_EQ(reports(), 0);
}

TEST_F(PathTest, DiagonalsOnlyWhereBothSidesJoin)
{
    giveLetterFrames(tIsle, 0, 'A');
    layRows(10, 10, {"AAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAA"});
    ASSERT_EQ(find(10, 10, 14, 14), 1);
    ASSERT_EQ(path->nVert, 2) << "one diagonal run";
    EXPECT_EQ(path->headings[0], 3);

    ASSERT_EQ(find(10, 10, 14, 14, 1), 1) << "sides only";
    std::string why;
    // Four steps east and four south replace the four diagonal ones.
    EXPECT_EQ(walkPath(*path, why), 8) << why;
    for (int i = 0; i < path->nVert; ++i)
        EXPECT_EQ(path->headings[i] % 2, 0);

    // A tile whose letter joins nothing to the east blocks the diagonals beside it.
    getMainSquid(getGridSid(11, 10))->frame = 'P' - 'A';
    // With (11, 10) changed as well, both side neighbours of (10, 10) are cut off from it. The
    // diagonal to (11, 11) needs both of those sides, so no way out of the corner is left, while
    // (11, 11) itself still reaches the far corner in 3 diagonal steps.
    getMainSquid(getGridSid(10, 11))->frame = 'P' - 'A';
    ASSERT_EQ(find(10, 10, 14, 14), 0) << "the corner tile is cut off";
    ASSERT_EQ(find(11, 11, 14, 14), 1);
    EXPECT_EQ(path->headings[0], 3);
    EXPECT_EQ(walkPath(*path, why), 3) << why;
}

TEST_F(PathTest, TilesMarkedByStructuresCostMore)
{
    layRows(10, 10, {"AA", "AA"});
    // Without diagonals there are two routes of two steps, over (11, 10) or over (10, 11), so the
    // first heading tells which one was taken.
    ASSERT_EQ(find(10, 10, 11, 11, 1), 1);
    EXPECT_EQ(path->headings[0], 2) << "a tie goes to the earlier direction: east";
    getMainSquid(getGridSid(11, 10))->q = 0x2;
    ASSERT_EQ(find(10, 10, 11, 11, 1), 1);
    EXPECT_EQ(path->headings[0], 4) << "the marked tile costs 30 more";
    // 0x6 keeps the 0x2 of the case before and adds 0x4, so the return to the eastern route comes
    // from the added bit alone.
    getMainSquid(getGridSid(11, 10))->q = 0x6;
    ASSERT_EQ(find(10, 10, 11, 11, 1), 1);
    EXPECT_EQ(path->headings[0], 2) << "bit 2 lifts the mark";
}

TEST_F(PathTest, AStaircaseStopsAtSixHundredVertices)
{
    std::vector<std::pair<int, int>> stairs{{20, 20}};
    for (int i = 0; i < 400; ++i)
    {
        auto [x, y] = stairs.back();
        // Even turns go east and odd ones south, so 400 steps lead from (20, 20) to (220, 220)
        // with a turn after each step but the last. No diagonal can shorten this, since just one
        // of its two sides is laid.
        stairs.push_back(i % 2 == 0 ? std::make_pair(x + 1, y) : std::make_pair(x, y + 1));
    }
    layPath(tIsle, stairs);
    ASSERT_EQ(find(20, 20, 220, 220), 1);
    // The whole staircase would take 1 + 2 * 399 + 1 = 800 vertices. The search still answers 1,
    // so success does not promise that the last vertex is the destination.
    EXPECT_EQ(path->nVert, MAX_PATH_LENGTH);
    EXPECT_EQ(reports(), 1) << "one report for the whole search";
    std::string why;
    // A list of 600 vertices with two at each turn covers about 300 steps. walkPath would give -1
    // for a broken run, so this also checks that the part kept is sound.
    EXPECT_GT(walkPath(*path, why), 250) << why;

    SetUp();
    // 250 tiles make 249 steps and 248 turns, or 498 vertices, which fits.
    stairs.resize(250);
    layPath(tIsle, stairs);
    ASSERT_EQ(find(20, 20, stairs.back().first, stairs.back().second), 1);
    EXPECT_EQ(path->nVert, 1 + 2 * 248 + 1) << "a vertex pair at each of 248 turns";
    EXPECT_EQ(walkPath(*path, why), 249) << why;
    EXPECT_EQ(reports(), 0);
}

TEST_F(PathTest, RandomBoardsAgreeWithABreadthFirstReference)
{
    for (int seed : {5, 6, 7})
    {
        SetUp();
        giveLetterFrames(tIsle, 0, seed == 7 ? 'A' : 'P');
        RandomGenerator rng(seed * 131);
        const std::vector<std::pair<int, int>> tiles = layRandomBoard(rng, 20, 20, 80);
        int found = 0;
        for (int k = 0; k < 150; ++k)
        {
            auto [ox, oy] = tiles[rng.range(0, static_cast<int>(tiles.size()))];
            auto [tx, ty] = tiles[rng.range(0, static_cast<int>(tiles.size()))];
            const bool sameGraph = isSameGraphAt(ox, oy, tx, ty);
            const int want = referenceSteps(ox, oy, tx, ty);
            // Checks the graphs by themselves, before any search, so a failure here points at them
            // rather than at the path code.
            EXPECT_EQ(sameGraph, want >= 0) << "graphs and the reference, seed " << seed;
            for (int flags : {1, 0})
            {
                const int got = find(ox, oy, tx, ty, flags);
                ASSERT_EQ(got, want >= 0 ? 1 : 0) << "seed " << seed << " (" << ox << "," << oy << ") => (" << tx << ","
                                                  << ty << ")";
                if (!got)
                    continue;
                std::string why;
                const int steps = walkPath(*path, why);
                // Must stop the test before the comparisons below, because a failed walk gives -1
                // and would pass the "at most" check.
                ASSERT_GE(steps, 0) << why;
                if (flags == 1)
                    EXPECT_EQ(steps, want) << "sides only: a shortest path";
                else
                    EXPECT_LE(steps, want);
                EXPECT_EQ(path->vertices[0][0], ox);
                EXPECT_EQ(path->vertices[path->nVert - 1][1], ty);
                // Adds 1 in the sides-only pass and 0 in the other, so each reachable pair counts
                // once. The check after the loop keeps a board without paths from passing
                // unnoticed.
                found += flags;
            }
        }
        EXPECT_GT(found, 10) << "seed " << seed;
        EXPECT_EQ(reports(), 0);
    }
}

TEST_F(PathTest, DirectedFloodWalksTheFullFloodsPaths)
{
    // The search floods toward the origin only; the walk back over its distances must
    // be the one over the whole breadth-first flood, vertex for vertex, and the last
    // search's map, asked about anywhere, the breadth-first one.
    for (int seed : {11, 12, 13, 14})
    {
        SetUp();
        giveLetterFrames(tIsle, 0, seed % 2 ? 'A' : 'P');
        RandomGenerator rng(seed * 977);
        const std::vector<std::pair<int, int>> tiles = layRandomBoard(rng, 48, 36, 62 + seed);
        Path full;
        int compared = 0;
        for (int k = 0; k < 120; ++k)
        {
            auto [fx, fy] = tiles[rng.range(0, static_cast<int>(tiles.size()))];
            auto [tx, ty] = tiles[rng.range(0, static_cast<int>(tiles.size()))];
            for (int sides : {1, 0})
            {
                // Both objects serve all the queries, so the counts are cleared to keep vertices
                // of the previous query out of the comparison.
                full.nVert = path->nVert = 0;
                const int want = Path::searchWithFullFlood(&full, fx, fy, tx, ty, sides);
                std::vector<bool> sameSteps;
                // Sampled before the next search, which replaces the distances that sameRegionStep
                // reads. The points span x 40 to 97 and y 55 to 99, so some fall outside the board
                // laid at (50, 60); q = 10 asks about (70, 80) in direction 2.
                for (int q = 0; q < 40; ++q)
                    sameSteps.push_back(Path::sameRegionStep(40 + q * 3 % 60, 55 + q * 7 % 45, q % 8));
                const int got = Path::search(path.get(), fx, fy, tx, ty, sides);
                ASSERT_EQ(got, want) << "seed " << seed << " (" << fx << "," << fy << ") => (" << tx << "," << ty << ")";
                ASSERT_EQ(path->nVert, full.nVert) << "seed " << seed << " query " << k;
                for (int v = 0; v < full.nVert; ++v)
                {
                    ASSERT_EQ(path->vertices[v][0], full.vertices[v][0]) << "seed " << seed << " query " << k;
                    ASSERT_EQ(path->vertices[v][1], full.vertices[v][1]) << "seed " << seed << " query " << k;
                    ASSERT_EQ(path->headings[v], full.headings[v]) << "seed " << seed << " query " << k;
                }
                for (int q = 0; q < 40; ++q)
                    ASSERT_EQ(Path::sameRegionStep(40 + q * 3 % 60, 55 + q * 7 % 45, q % 8), sameSteps[size_t(q)]);
                compared += got;
            }
        }
        EXPECT_GT(compared, 40) << "seed " << seed;
        EXPECT_EQ(reports(), 0);
    }
}

TEST_F(PathTest, SameRegionStepStaysOnTheBoard)
{
    layRows(10, 10, {"AAA"});
    ASSERT_EQ(find(10, 10, 12, 10), 1);
    EXPECT_FALSE(Path::sameRegionStep(10, 10, 2)) << "distances 3 and 2";
    EXPECT_TRUE(Path::sameRegionStep(40, 40, 2)) << "both unflooded";
    // A neighbour past the edge is an ordinary question, answered false without a report. A tile
    // or direction out of range, as in the last two calls, is reported once each.
    EXPECT_FALSE(Path::sameRegionStep(255, 10, 2)) << "the neighbour is off the board";
    EXPECT_EQ(reports(), 0);
    EXPECT_FALSE(Path::sameRegionStep(256, 10, 6));
    EXPECT_FALSE(Path::sameRegionStep(10, 10, 8));
    EXPECT_EQ(reports(), 2);
}

TEST(PathTimes, FlightsAndArrivalTimes)
{
    Path p;
    p.appendFlight({10, 10}, {14, 12}, 22, 0);
    ASSERT_EQ(p.nVert, 4);
    // The flight rises at the start, crosses and comes down at the end. A height of 22 shows as 2
    // rows: 10 becomes 8 at the start and 12 becomes 10 at the end.
    EXPECT_FLOAT_EQ(p.vertices[1][1], 8.0f);
    EXPECT_FLOAT_EQ(p.vertices[2][0], 14.0f);
    EXPECT_FLOAT_EQ(p.vertices[2][1], 10.0f);
    EXPECT_EQ(p.headings[3], 2) << "four-way heading from a to b";
    Path late;
    late.appendFlight({10, 10}, {11, 14}, 22, 21);
    EXPECT_EQ(late.nVert, 3) << "the last stage of the rise";
    Path flat;
    flat.appendFlight({10, 10}, {11, 14}, 0, 0);
    ASSERT_EQ(flat.nVert, 2);
    // The heading follows the longer axis: 1 column against 4 rows gives 4, while 4 columns
    // against 2 rows gave 2 above.
    EXPECT_EQ(flat.headings[1], 4);

    Path q;
    q.append(0, 0, 2);
    q.append(4, 0, 2);
    q.append(4, 0, 4);
    q.append(4, 3, 4);
    frameGameTime = 1000.0;
    q.computeTimes(999.0, 2.0f, 90.0f, 6);
    // The heading passed in replaces the first vertex's own 2, so the turn from it is charged to
    // the first run.
    EXPECT_EQ(q.headings[0], 6);
    EXPECT_DOUBLE_EQ(q.times[0], 1000.0) << "a recent start begins at the frame time";
    EXPECT_DOUBLE_EQ(q.times[1], 1000.0 + 2.0 + 2.0) << "4 tiles at 2, and the half turn from 6 to 2 at 90 degrees a second";
    // These two vertices share a point, so the time between them is the turn alone: from 2 to 4 is
    // 90 degrees, one second at this rate.
    EXPECT_DOUBLE_EQ(q.times[2], q.times[1] + 1.0);
    EXPECT_DOUBLE_EQ(q.times[3], q.times[2] + 1.5);
    q.computeTimes(900.0, 2.0f, 90.0f, 2);
    EXPECT_DOUBLE_EQ(q.times[0], 900.0) << "an old start is kept";
    EXPECT_DOUBLE_EQ(q.times[1], 902.0) << "no turn from 2 to 2";
    // The frame time is a global, so it is put back for the tests that follow.
    frameGameTime = 0.0;
}

} // namespace
