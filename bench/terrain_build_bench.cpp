/// @file Benchmark of building a full battle board: eight home islands at their seats and
/// the shared island in the middle, every isle and fringe squid made with predictable sids.
#include "core/state.h"
#include "world/unit.h"
#include "core/random.h"
#include "world/ChunkMap.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/frameLookup.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/terrainBuilder.h"

#include <benchmark/benchmark.h>

namespace
{

// Lays out nine islands of 2 x 2 cells in the chunk map and times buildTerrain on it. The types,
// the map and the battle flags are set once, while squids, SquidHash and Spot are reset before
// every build with the clock stopped, so that each build starts from the same state. The position
// of a letter in this string is its mask, from 0 for P to 15 for A.
constexpr char MASK_LETTERS[] = "PNOILJFBMHKEGDCA";

void setUpTypes()
{
    resetTypeTable();
    RiftType* isle = getType(isleType);
    isle->genus = gISLAND;
    isle->typeFlags = TYPE_FLAG_SURFACE;
    isle->frameKeys.clear();
    for (int mask = 0; mask < 16; ++mask)
    {
        FrameKey k;
        k.k[0] = static_cast<uint8_t>(MASK_LETTERS[mask]);
        k.k[1] = 'A';
        // Masks with bit 4 set go without the fringe flag: mask 6 (F) has none, mask 3 (I) has it.
        k.k[3] = (mask & 4) ? 0 : FRAME_FRINGE;
        isle->frameKeys.push_back(k);
    }
    isle->numFrames = 16;
    // Comes after the keys and numFrames are filled in, since the tables are built from the type's
    // frames.
    isle->buildOrientationTables();
    RiftType* fringe = getType(fringeType);
    fringe->genus = gFRINGE;
    fringe->frameKeys = isle->frameKeys;
    fringe->numFrames = 16;
    fringe->buildOrientationTables();
}

void placeBlock(int cx, int cy, int islandId, int seed)
{
    // The first index is x, the second y: for a block at (7, 7), cell (8, 7) gets G and cell (7,
    // 8) gets I.
    const char letters[2][2] = {{'F', 'I'}, {'G', 'H'}};
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy)
        {
            ChunkMapCell& c = theChunkMap.getCell(cx + dx, cy + dy);
            c.islandId = static_cast<uint8_t>(islandId);
            c.letter = static_cast<uint8_t>(letters[dx][dy]);
            c.terr.flags = TERR_IN_USE;
            c.terr.tag[0] = static_cast<uint8_t>(seed);
        }
}

void BM_BuildBattleBoard(benchmark::State& state)
{
    setUpTypes();
    server = boss = 1;
    inBattleMode = 1;
    seedInteriorPatterns(7);
    theChunkMap.clear();
    for (int p = 1; p <= 8; ++p)
    {
        CellRect r = battleSeatRect(BATTLE_SEAT[p]);
        // The seeds run from 31 to 31 * 8 = 248, so they still fit the one-byte tag and differ
        // between the eight islands.
        placeBlock(r.x0, r.y0, p, 31 * p);
    }
    placeBlock(7, 7, 0, 3);
    int squids = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        Spot::init();
        state.ResumeTiming();
        benchmark::DoNotOptimize(buildTerrain(1, 0, 0, 16, 16, theChunkMap, ISLAND_NONE));
        squids = predictableCount;
    }
    state.counters["squids"] = squids;
    // The flag is global, so it is cleared for whatever runs next in this process.
    inBattleMode = 0;
}
BENCHMARK(BM_BuildBattleBoard)->Unit(benchmark::kMillisecond);

} // namespace
