/// @file Finders on a full board: the placement-sized area search, a one-tile lookup,
/// and the connection search around a bridge piece by hash and by border walk.
#include "core/state.h"
#include "core/random.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/connection.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

/// A board of bridge lines, island pieces between them (about 12,000 pieces), and
/// 1,500 units and residences.
std::vector<int> makeBoard()
{
    resetTypeTable();
    getType(islandType)->genus = gISLAND;
    getType(islandType)->typeFlags = TYPE_FLAG_SURFACE;
    getType(bridgeType)->genus = gBRIDGE;
    getType(bridgeType)->typeFlags = TYPE_FLAG_SURFACE;
    getType(dudeType)->genus = gGUY;
    getType(residenceType)->genus = gRESIDENCE;
    getType(residenceType)->footX = getType(residenceType)->footY = 3;
    server = 0;
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    std::vector<int> bridges;
    RandomGenerator rng(99);
    for (int y = 8; y < 248; ++y)
        for (int x = 8; x < 248; ++x)
        {
            int type = (x % 16 == 0 || y % 16 == 0) ? bridgeType : ((x * 7 + y) % 10 == 0 ? islandType : 0);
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

void BM_AreaSearchOfAPiece(benchmark::State& state)
{
    makeBoard();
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
    makeBoard();
    RandomGenerator rng(6);
    for (auto _ : state)
        benchmark::DoNotOptimize(findSquid(BoardCoord(8.5f + rng.below(236), 8.5f + rng.below(236)), dudeType));
}
BENCHMARK(BM_FindSquidOnATile);

void BM_ConnectionsOfABridgePiece(benchmark::State& state)
{
    const std::vector<int> bridges = makeBoard();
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
