/// @file Finders on a full board: the placement-sized area search, a one-tile lookup,
/// and the connection search around a bridge piece by hash and by border walk.
#include "core/mxassert.h"
#include "core/state.h"
#include "core/random.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/connection.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

/// A surface type whose one frame joins its neighbours on all four sides (the letter
/// names the sides, "A" all of them; "P", none, is the second letter, for the corners).
void joinOnAllSides(int typeNum, uint32_t genus)
{
    RiftType* t = getType(typeNum);
    t->genus = genus;
    t->typeFlags = TYPE_FLAG_SURFACE;
    FrameKey key;
    key.k[0] = 'A';
    key.k[1] = 'P';
    key.k[2] = 1;
    t->frameKeys.assign(1, key);
    t->numFrames = 1;
    t->defaultFrame = 0;
    t->buildOrientationTables();
}

/// A board the game could hold: a grid of bridge lines every 16 tiles, an island of
/// 6 x 6 pieces in each square they enclose, joined to the lines on two sides (about
/// 15,000 surface pieces in one connected graph), and 1,500 units and residences.
/// Pieces that join nothing would need a graph each, and the table holds 250.
std::vector<int> makeBoard()
{
    resetTypeTable();
    joinOnAllSides(islandType, gISLAND);
    joinOnAllSides(bridgeType, gBRIDGE);
    getType(dudeType)->genus = gGUY;
    getType(residenceType)->genus = gRESIDENCE;
    getType(residenceType)->footX = getType(residenceType)->footY = 3;
    server = 0;
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    initGraphs();
    std::vector<int> bridges;
    RandomGenerator rng(99);
    for (int y = 8; y < 248; ++y)
        for (int x = 8; x < 248; ++x)
        {
            const bool line = x % 16 == 0 || y % 16 == 0;
            const bool island = x % 16 >= 1 && x % 16 <= 6 && y % 16 >= 1 && y % 16 <= 6;
            const int type = line ? bridgeType : island ? islandType : 0;
            if (!type)
                continue;
            Squid* s = createSquid(type, allocPREDICTABLE);
            if (!s)
                continue;
            s->asMainSquid()->popTo(x + 0.5f, y + 0.5f, 0);
            if (type == bridgeType && bridges.size() < 1000)
                bridges.push_back(s->getSid());
        }
    for (int n = 0; n < 1500; ++n)
        if (Squid* s = createSquid(n % 3 ? dudeType : residenceType, allocCLIENT))
            s->asMainSquid()->popTo(4.5f + rng.below(245), 4.5f + rng.below(245), 0);
    return bridges;
}

/// The board's figures beside the timings: graphs in use and assertion reports of
/// its set-up (0 on a legal board).
void describeBoard(benchmark::State& state, int reportsBefore)
{
    state.counters["graphs"] = countGraphs();
    state.counters["set_up_reports"] = assertReportCount - reportsBefore;
}

void BM_AreaSearchOfAPiece(benchmark::State& state)
{
    const int reports = assertReportCount;
    makeBoard();
    describeBoard(state, reports);
    RandomGenerator rng(5);
    int64_t found = 0;
    for (auto _ : state)
    {
        int x = 8 + rng.below(236), y = 8 + rng.below(236);
        SquidFinder f;
        for (int ok = f.init(x - 2, y - 2, x + 2, y + 2); ok; ok = f.next())
            ++found;
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AreaSearchOfAPiece);

void BM_FindSquidOnATile(benchmark::State& state)
{
    const int reports = assertReportCount;
    makeBoard();
    describeBoard(state, reports);
    RandomGenerator rng(6);
    for (auto _ : state)
        benchmark::DoNotOptimize(findSquid(BoardCoord(8.5f + rng.below(236), 8.5f + rng.below(236)), dudeType));
}
BENCHMARK(BM_FindSquidOnATile);

void BM_ConnectionsOfABridgePiece(benchmark::State& state)
{
    const int reports = assertReportCount;
    const std::vector<int> bridges = makeBoard();
    describeBoard(state, reports);
    const int flags = static_cast<int>(state.range(0));
    size_t k = 0;
    for (auto _ : state)
    {
        ConnectionFinder f;
        int n = 0;
        for (int ok = f.initForSquid(bridges[k++ % bridges.size()], flags | cfNO_CONNECTION_TEST); ok; ok = f.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ConnectionsOfABridgePiece)->Arg(0)->Arg(cfBORDER_WALK);

} // namespace
