/// @file Hash and grid upkeep: a board of several thousand squids that all move every frame.
#include "core/state.h"
#include "core/random.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Fills a board with squids and times one step of all of them, each step being a depop at the old
// place and a popTo at the new one. makeBoard resets the types, the squids, SquidHash and Spot
// before it creates the first squid, and stores squid and velocity under the same index, which
// moveAll relies on. None of this set-up is timed.
struct Board
{
    std::vector<MainSquid*> squids;
    std::vector<BoardCoord> velocity;
};

Board makeBoard(int count)
{
    resetTypeTable();
    getType(dudeType)->genus = gGUY;
    getType(sunBlockerType)->genus = gDROP_BLOCKING;
    getType(sunBlockerType)->footX = getType(sunBlockerType)->footY = 2;
    getType(residenceType)->genus = gRESIDENCE;
    getType(residenceType)->footX = getType(residenceType)->footY = 3;
    server = 0;
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    Board board;
    RandomGenerator rng(1234);
    const int types[] = {dudeType, dudeType, sunBlockerType, residenceType};
    for (int i = 0; i < count; ++i)
    {
        Squid* s = createSquid(types[i % 4], allocCLIENT);
        // A null result ends the filling early, so the throughput and the squids counter use the
        // size reached, not the count asked for.
        if (!s)
            break;
        MainSquid* m = s->asMainSquid();
        m->popTo(4.0f + rng.below(2480) / 10.0f, 4.0f + rng.below(2480) / 10.0f, 0);
        board.squids.push_back(m);
        // Draws from 0 to 20 give steps of -0.25 to 0.25. A squid with zero velocity still goes
        // through depop and popTo.
        board.velocity.push_back({(rng.below(21) - 10) / 40.0f, (rng.below(21) - 10) / 40.0f});
    }
    return board;
}

/// Every squid steps once, staying clear of the edges where footprints would leave the board.
void moveAll(Board& board)
{
    for (size_t i = 0; i < board.squids.size(); ++i)
    {
        MainSquid& m = *board.squids[i];
        BoardCoord& v = board.velocity[i];
        float nx = m.x + v.x;
        float ny = m.y + v.y;
        // A step over the edge is not taken; only the direction turns. From 251.9 with v.x = 0.25
        // the squid stays for this frame, then goes to 251.65.
        if (nx <= 4.0f || nx >= 252.0f)
            v.x = -v.x, nx = m.x;
        if (ny <= 4.0f || ny >= 252.0f)
            v.y = -v.y, ny = m.y;
        m.depop(0);
        m.popTo(nx, ny, 0);
    }
}

void BM_SquidsMoveEveryFrame(benchmark::State& state)
{
    Board board = makeBoard(static_cast<int>(state.range(0)));
    for (auto _ : state)
        moveAll(board);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(board.squids.size()));
    state.counters["squids"] = static_cast<double>(board.squids.size());
}
BENCHMARK(BM_SquidsMoveEveryFrame)->Arg(1000)->Arg(4000)->Arg(5900);

} // namespace
