/// @file Path search on a 256 x 256 board of many islands joined by bridges, side by
/// side with the A* search of the Boost Graph Library on the same tiles, and the cost
/// of keeping the connectivity graphs as pieces are laid and destroyed.
#include "letter_frames.h"

#include "core/fortBoard.h"
#include "core/state.h"
#include "world/CanonDecoder.h"
#include "world/unit.h"
#include "core/random.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/frameLookup.h"
#include "world/graph.h"
#include "world/path.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#if __has_include(<boost/graph/astar_search.hpp>)
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
// Set only when the compiler finds the Boost header; without it the A* benchmarks below are left
// out and the others still build.
#define CIRROVEX_HAVE_BOOST_GRAPH 1
#endif

namespace
{

// Seven islands of 22 tiles start every 34, which leaves gaps of 12. The last starts at 8 + 6 * 34
// = 212 and ends at 233, inside the 256 tiles of the board.
constexpr int ISLANDS_PER_ROW = 7;
constexpr int ISLAND_SIZE = 22;
constexpr int ISLAND_PITCH = 34;
constexpr int ISLAND_ORIGIN = 8;

using benchboard::giveLetterFrames;

/// The board: tiles of isles (1) and bridges (2), laid with the letters of their
/// neighbours, and the query pairs.
struct PathBoard
{
    // One byte a tile, indexed by tile(); 0 is an empty tile.
    std::vector<uint8_t> kind = std::vector<uint8_t>(65536, 0);
    std::vector<std::pair<int, int>> queries; ///< tile indexes (origin, destination)
    int bridgeX = 0, bridgeY = 0;             ///< the middle of the bridge between islands 0 and 1
};

// Row-major index: (3, 2) gives 515, and 515 % 256 and 515 / 256 give 3 and 2 back. The code below
// splits indexes this way throughout.
int tile(int x, int y)
{
    return y * 256 + x;
}

// Tests the spot of b alone, so the caller must have tested a. The direction is that from a to b:
// the callers pass 2 for the tile to the east and 4 for the one to the south.
bool joinedTiles(int a, int b, int direction)
{
    const uint8_t spot = Spot::get(b % 256, b / 256);
    if (!(spot & 0x06) || (spot & 0x08))
        return false;
    return areConnected(getGridSid(a % 256, a / 256), getGridSid(b % 256, b / 256), direction);
}

// Turns the letter into a frame number, which works because giveLetterFrames puts letter 'A' + i
// at frame i: 'K' is frame 10. The type must have been given those frames first. Returns null when
// no squid can be created.
MainSquid* layPiece(int typeNum, int x, int y, int letter, int popFlags)
{
    // The predictable range first, the server range once it is used up.
    const bool predictableLeft = FIRST_PREDICTABLE_SID + predictableCount + 1 < numSquids;
    Squid* s = createSquid(typeNum, predictableLeft ? allocPREDICTABLE : allocSERVER);
    if (!s)
        return nullptr;
    MainSquid* m = s->asMainSquid();
    m->frame = static_cast<uint8_t>(letter - 'A');
    m->popTo(static_cast<float>(x), static_cast<float>(y), popFlags);
    return m;
}

// Sets a side for each neighbour that holds land or bridge; a neighbour off the board counts as
// empty. The answer is right only once the kinds of all four neighbours are final.
char lettersOf(const PathBoard& b, int x, int y)
{
    int sides = 0;
    const int bits[4] = {SIDE_NORTH, SIDE_EAST, SIDE_SOUTH, SIDE_WEST};
    const int ox[4] = {0, 1, 0, -1}, oy[4] = {-1, 0, 1, 0};
    for (int d = 0; d < 4; ++d)
    {
        const int nx = x + ox[d], ny = y + oy[d];
        if (nx >= 0 && ny >= 0 && nx < 256 && ny < 256 && b.kind[tile(nx, ny)])
            sides |= bits[d];
    }
    return sidesLetter(sides);
}

// Built on the first call and shared by the benchmarks of this file, so one that changes the board
// must put it back before it ends. The steps depend on each other: kinds for the whole board, then
// pieces, then graphs, then queries that search them.
PathBoard& board()
{
    static std::unique_ptr<PathBoard> made;
    if (made)
        return *made;
    made = std::make_unique<PathBoard>();
    PathBoard& b = *made;
    resetTypeTable();
    getType(isleType)->genus = gISLAND;
    getType(isleType)->typeFlags = TYPE_FLAG_SURFACE;
    getType(bridgeType)->genus = gBRIDGE;
    getType(bridgeType)->typeFlags = TYPE_FLAG_SURFACE;
    giveLetterFrames(isleType);
    giveLetterFrames(bridgeType);
    server = 1;
    boss = 1;
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    initGraphs();

    // The fixed seed gives the same islands, bridges and queries in every run, which keeps timings
    // comparable.
    RandomGenerator rng(4242);
    for (int j = 0; j < ISLANDS_PER_ROW; ++j)
        for (int i = 0; i < ISLANDS_PER_ROW; ++i)
        {
            const int x0 = ISLAND_ORIGIN + i * ISLAND_PITCH, y0 = ISLAND_ORIGIN + j * ISLAND_PITCH;
            // Leaves out about 12 tiles in 100, so an island keeps some 426 of its 484 and paths
            // have holes to go around.
            for (int y = y0; y < y0 + ISLAND_SIZE; ++y)
                for (int x = x0; x < x0 + ISLAND_SIZE; ++x)
                    if (rng.below(100) >= 12)
                        b.kind[tile(x, y)] = 1;
            // Bridges east and south, most of them; the land under their ends is kept.
            const int gap = ISLAND_PITCH - ISLAND_SIZE;
            // The bridge from island 0 to island 1 is laid whatever the draw, because the bridge
            // piece benchmark destroys and relays its middle.
            if (i + 1 < ISLANDS_PER_ROW && (rng.below(100) < 85 || (i == 0 && j == 0)))
            {
                // An offset of 3 to 18 within the island's 22 rows, which keeps bridges away from
                // the corners.
                const int y = y0 + 3 + rng.below(ISLAND_SIZE - 6);
                // Fills any hole under both ends. The far end lies on an island not yet drawn, but
                // its turn only ever adds land, so the tile survives.
                b.kind[tile(x0 + ISLAND_SIZE - 1, y)] = 1;
                b.kind[tile(x0 + ISLAND_PITCH, y)] = 1;
                for (int x = x0 + ISLAND_SIZE; x < x0 + ISLAND_SIZE + gap; ++x)
                    b.kind[tile(x, y)] = 2;
                if (i == 0 && j == 0)
                {
                    // For island 0 this is 8 + 22 + 6 = 36, on a bridge that covers x from 30 to
                    // 41.
                    b.bridgeX = x0 + ISLAND_SIZE + gap / 2;
                    b.bridgeY = y;
                }
            }
            if (j + 1 < ISLANDS_PER_ROW && rng.below(100) < 85)
            {
                const int x = x0 + 3 + rng.below(ISLAND_SIZE - 6);
                b.kind[tile(x, y0 + ISLAND_SIZE - 1)] = 1;
                b.kind[tile(x, y0 + ISLAND_PITCH)] = 1;
                for (int y = y0 + ISLAND_SIZE; y < y0 + ISLAND_SIZE + gap; ++y)
                    b.kind[tile(x, y)] = 2;
            }
        }
    // A pass of its own, since a piece's letter depends on neighbours that the loop above may fill
    // later. The flag puts off graph work for each piece, and one rebuild afterwards covers them
    // all.
    for (int t = 0; t < 65536; ++t)
        if (b.kind[t])
            layPiece(b.kind[t] == 1 ? isleType : bridgeType, t % 256, t / 256, lettersOf(b, t % 256, t / 256),
                     pfLEAVE_GRAPHS);
    rebuildGraphs(true);

    std::vector<int> land;
    for (int t = 0; t < 65536; ++t)
        if (b.kind[t] == 1)
            land.push_back(t);
    // Draws land tiles until 200 pairs have a path. The graph comparison comes first and spares a
    // search for pairs on separate land; findPath, given no Path to fill, then confirms that a
    // route exists.
    while (b.queries.size() < 200)
    {
        const int a = land[rng.below(static_cast<int>(land.size()))];
        const int c = land[rng.below(static_cast<int>(land.size()))];
        const float ax = static_cast<float>(a % 256), ay = static_cast<float>(a / 256);
        const float cx = static_cast<float>(c % 256), cy = static_cast<float>(c / 256);
        if (isSameGraphAt(ax, ay, cx, cy) && findPath(nullptr, ax, ay, cx, cy, 1, 0))
            b.queries.push_back({a, c});
    }
    return b;
}

int runOurs(const std::pair<int, int>& q, Path& path)
{
    // The caller reuses one Path for many queries, so the vertices of the last one are dropped
    // first.
    path.nVert = 0;
    return findPath(&path, static_cast<float>(q.first % 256), static_cast<float>(q.first / 256),
                    static_cast<float>(q.second % 256), static_cast<float>(q.second / 256), 1, 0);
}

void BM_FindPathFourWay(benchmark::State& state)
{
    PathBoard& b = board();
    auto path = std::make_unique<Path>();
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(runOurs(b.queries[next], *path));
        // Goes round the 200 queries, from 199 back to 0, so a long run weighs them about evenly.
        next = (next + 1) % b.queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindPathFourWay);

#ifdef CIRROVEX_HAVE_BOOST_GRAPH

using TileGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, int>>;

/// The board's joined walkable tiles as a graph (vertex = tile index).
struct AstarBoard
{
    // A vertex for every tile, empty ones included, so that a tile index serves directly as a
    // vertex descriptor.
    TileGraph graph{65536};
    std::vector<TileGraph::vertex_descriptor> parent = std::vector<TileGraph::vertex_descriptor>(65536);
    std::vector<int> distance = std::vector<int>(65536);
};

// Copies the joins of the finished board once and does not follow later changes, so it stays true
// only while the benchmarks restore the pieces they destroy.
AstarBoard& astarBoard()
{
    static std::unique_ptr<AstarBoard> made;
    if (made)
        return *made;
    PathBoard& b = board();
    made = std::make_unique<AstarBoard>();
    for (int t = 0; t < 65536; ++t)
    {
        if (!b.kind[t] || !(Spot::get(t % 256, t / 256) & 0x06))
            continue;
        // Looks east and south only: edges are undirected, so each pair is met once. The column
        // test stops tile 255, the end of row 0, from being joined to tile 256, the start of row
        // 1.
        if (t % 256 < 255 && b.kind[t + 1] && joinedTiles(t, t + 1, 2))
            boost::add_edge(t, t + 1, 1, made->graph);
        if (t / 256 < 255 && b.kind[t + 256] && joinedTiles(t, t + 256, 4))
            boost::add_edge(t, t + 256, 1, made->graph);
    }
    return *made;
}

struct FoundGoal
{
};

// Ends the search by an exception, as astar_search has no other early way out. A vertex is
// examined when it leaves the queue, and with this heuristic its distance is final by then.
class StopAtGoal : public boost::default_astar_visitor
{
public:
    explicit StopAtGoal(TileGraph::vertex_descriptor goal) : goal(goal) {}
    void examine_vertex(TileGraph::vertex_descriptor v, const TileGraph&)
    {
        if (v == goal)
            throw FoundGoal();
    }

private:
    TileGraph::vertex_descriptor goal;
};

// Every edge costs 1 and moves one tile along one axis, so this sum never exceeds the true
// distance and the paths found are shortest. From tile 515 (3, 2) to tile 1285 (5, 5) it is 2 + 3
// = 5.
class Manhattan : public boost::astar_heuristic<TileGraph, int>
{
public:
    explicit Manhattan(int goal) : gx(goal % 256), gy(goal / 256) {}
    int operator()(TileGraph::vertex_descriptor v) const
    {
        // The vertex is unsigned; without the casts a difference below zero would wrap to a huge
        // number.
        return std::abs(static_cast<int>(v % 256) - gx) + std::abs(static_cast<int>(v / 256) - gy);
    }

private:
    int gx, gy;
};

// Gives 1 when the visitor reports the goal and 0 when the queue runs empty. astar_search resets
// every vertex before it starts, so the shared parent and distance buffers carry nothing from one
// query to the next, and that reset is part of the time measured.
int runAstar(const std::pair<int, int>& q, AstarBoard& a)
{
    try
    {
        boost::astar_search(a.graph, q.first, Manhattan(q.second),
                            boost::predecessor_map(&a.parent[0]).distance_map(&a.distance[0]).visitor(StopAtGoal(q.second)));
    }
    catch (FoundGoal&)
    {
        return 1;
    }
    return 0;
}

void BM_BoostAstarFourWay(benchmark::State& state)
{
    PathBoard& b = board();
    AstarBoard& a = astarBoard();
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(runAstar(b.queries[next], a));
        next = (next + 1) % b.queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoostAstarFourWay);

/// Both searches over the same 200 queries in each iteration; "ratio" is our time over
/// A*'s (below 1: faster).
void BM_FindPathAgainstAstar(benchmark::State& state)
{
    PathBoard& b = board();
    AstarBoard& a = astarBoard();
    auto path = std::make_unique<Path>();
    double ours = 0.0, theirs = 0.0;
    int agree = 0;
    uint32_t checksum = 0; // of every vertex and heading found: equal runs, equal paths
    for (auto _ : state)
    {
        for (const auto& q : b.queries)
        {
            // The middle stamp ends one search and starts the other. The comparison and checksum
            // come after the last stamp and count for neither.
            auto t0 = std::chrono::steady_clock::now();
            const int found = runOurs(q, *path);
            auto t1 = std::chrono::steady_clock::now();
            const int foundAstar = runAstar(q, a);
            auto t2 = std::chrono::steady_clock::now();
            ours += std::chrono::duration<double>(t1 - t0).count();
            theirs += std::chrono::duration<double>(t2 - t1).count();
            agree += found == foundAstar;
            // Multiplying by 31 makes the order count. The vertex (3, 2) with heading 1 adds (3 *
            // 256 + 2) * 8 + 1 = 6161; overflow wraps, as the sum is unsigned.
            for (int v = 0; v < path->nVert; ++v)
                checksum = checksum * 31 + static_cast<uint32_t>(path->vertices[v][0] * 256 + path->vertices[v][1]) * 8 +
                           static_cast<uint32_t>(path->headings[v]);
        }
    }
    const double queries = static_cast<double>(state.iterations() * b.queries.size());
    state.counters["ours_us"] = ours / queries * 1e6;
    state.counters["astar_us"] = theirs / queries * 1e6;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
    // The share of queries on which both searches gave the same answer, 1 when they agreed on all.
    state.counters["agree"] = agree / queries;
    state.counters["path_checksum"] = checksum % 1000000;
}
// The checksum runs on over all iterations, so its value can be compared between runs only with a
// fixed count.
BENCHMARK(BM_FindPathAgainstAstar)->Iterations(5)->Unit(benchmark::kMillisecond);

#endif

/// The middle piece of a bridge between two island groups destroyed (a split floods one
/// side into a new graph) and laid again (the join floods the smaller graph in).
void BM_GraphUpdatesPerBridgePiece(benchmark::State& state)
{
    PathBoard& b = board();
    for (auto _ : state)
    {
        // Looked up afresh in each pass, because the piece laid at the end of the last one is a
        // new squid.
        MainSquid* m = getMainSquid(getGridSid(b.bridgeX, b.bridgeY));
        m->destroySquid(0);
        // Passes no pfLEAVE_GRAPHS, unlike the set-up of the board, so the graphs are updated
        // within the timed loop.
        layPiece(bridgeType, b.bridgeX, b.bridgeY, 'K', 0);
    }
    // Two items an iteration, the removal and the laying, so the rate is per update.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_GraphUpdatesPerBridgePiece);

/// A bridge piece laid on a coast and destroyed again: a join to one graph and a removal that
/// leaves it whole.
void BM_GraphUpdatesPerCoastPiece(benchmark::State& state)
{
    PathBoard& b = board();
    // Tile (132, 111): the first column east of island (3, 3), in its row 1. Bridges to the east
    // leave from rows 3 to 18, so none lies here with the present constants; the test below
    // catches a changed layout.
    const int x = ISLAND_ORIGIN + 3 * ISLAND_PITCH + ISLAND_SIZE, y = ISLAND_ORIGIN + 3 * ISLAND_PITCH + 1;
    if (b.kind[tile(x, y)])
    {
        state.SkipWithError("the coast tile is taken");
        return;
    }
    for (auto _ : state)
    {
        MainSquid* m = layPiece(bridgeType, x, y, 'M', 0);
        // Takes the piece away in the same pass, so that the next one finds the tile empty again.
        m->destroySquid(0);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_GraphUpdatesPerCoastPiece);

} // namespace
