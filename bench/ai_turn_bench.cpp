/// @file The turn of eight computer players on a full battle board: eight islands of
/// isle tiles in two rows with enemy pieces in reach, each brain scanning and laying
/// archers. One iteration is one frame's turns of all eight; the counter "frameShare"
/// is that time as a share of the 75 fps frame budget. Beside it, the reference: one
/// plain walk over the sid grid of the playable area, the least any full scan costs.
#include "letter_frames.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "core/Kernel.h"
#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "world/ChunkMap.h"
#include "world/MainSquid.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/frameLookup.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

constexpr int PLAYERS = 8;
constexpr int ISLAND_W = 40, ISLAND_H = 40;
/// Islands at x 16 + 56 i (four a row), rows at y 40 and 140.
constexpr int ISLAND_PITCH = 56;
constexpr double FRAME_BUDGET = 1.0 / 75;

uint64_t benchMs = 0;
uint64_t benchTicks()
{
    return benchMs;
}

void define(int typeNum, uint32_t genus, uint32_t typeFlags)
{
    RiftType* t = getType(typeNum);
    t->genus = genus;
    t->typeFlags = typeFlags;
    t->footX = t->footY = 1;
}

MainSquid* put(int typeNum, float x, float y, int owner, int allocFlags = allocSERVER)
{
    Squid* s = createSquid(typeNum, allocFlags);
    MainSquid* m = s ? s->asMainSquid() : nullptr;
    if (!m)
        return nullptr;
    m->setOwner(owner);
    m->setHitPoints(getType(typeNum)->maxHitPoints);
    m->popTo(x, y, 0);
    return m;
}

/// Eight players, each on its island with a neighbour's piece in reach and a brain.
void buildBoard()
{
    resetTypeTable();
    initKernel();
    initPlayers();
    initSquids(NUM_SQUIDS);
    SquidHash::init();
    Spot::init();
    graphsInUse = 1;
    initGraphs();
    islandList.clear();
    theChunkMap = ChunkMap();
    server = boss = 1;
    inBattleMode = 1;
    setMyPlayerId(1, 1);
    define(isleType, gISLAND, TYPE_FLAG_SURFACE);
    benchboard::giveLetterFrames(isleType);
    define(sunArcherType, gEMPLACEMENT | gGUN, TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_HAS_HIT_POINTS);
    RiftType& archer = *getType(sunArcherType);
    archer.group = grARCHER;
    archer.range = 8.0f;
    archer.cost = 300.0f;
    archer.maxHitPoints = 80;
    archer.hpPerSec = 5.0f;
    define(dudeType, gGUY, TYPE_FLAG_HAS_HIT_POINTS);
    getType(dudeType)->maxHitPoints = 20;
    for (int id = 1; id <= PLAYERS; ++id)
    {
        const int x0 = 16 + ISLAND_PITCH * ((id - 1) % 4), y0 = (id - 1) < 4 ? 40 : 140;
        const int island = islandList.addIsland(id, id);
        for (int y = y0; y < y0 + ISLAND_H; ++y)
            for (int x = x0; x < x0 + ISLAND_W; ++x)
                if (MainSquid* isle = put(isleType, float(x), float(y), id, allocPREDICTABLE))
                    isle->setIslandId(island);
        theChunkMap.getCell(x0 / 16 + 1, y0 / 16 + 1).islandId = static_cast<uint8_t>(island);
        Player& p = *getPlayer(id);
        p.island = island;
        p.subId = 1000 + id;
        p.flags |= PF_LOGGED_IN;
        MainSquid* home = put(dudeType, float(x0) + 0.5f, float(y0) + 0.5f, id);
        addPlayerSquid(id, home->getSid());
        home->addContainedType(isleType, 0, CFF_PRODUCT, 0, 0);
        // A piece of the next player on this island's east shore, in the archers' reach.
        put(dudeType, float(x0 + ISLAND_W - 1), float(y0 + ISLAND_H / 2), id % PLAYERS + 1);
    }
    for (int id = 1; id <= PLAYERS; ++id)
    {
        AiSettings s;
        s.techList[0] = '\0';
        s.enemy = id % PLAYERS + 1;
        s.startMoney = 1'000'000;
        s.timeBetweenMoves = 0.5f;
        createAi(id, s);
        getSquid(getPlayerSid(id))->addContainedType(sunArcherType, 0, CFF_TELEPORT, addCLIENT, 0);
    }
}

void tearDownBoard()
{
    deleteAllAis();
    initKernel();
    initPlayers();
    initSquids(0);
    server = boss = 0;
    inBattleMode = 0;
}

void BM_EightComputerPlayersOneFrame(benchmark::State& state)
{
    benchMs = 1'000'000;
    setClockSources(benchTicks, nullptr);
    updateFrameClock();
    buildBoard();
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        benchMs += 13;
        updateFrameClock();
        const auto start = std::chrono::steady_clock::now();
        runComputerPlayers();
        runProcesses();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    state.counters["frameShare"] = frames ? seconds / double(frames) / FRAME_BUDGET : 0.0;
    tearDownBoard();
    setClockSources(nullptr, nullptr);
}
BENCHMARK(BM_EightComputerPlayersOneFrame)->Iterations(3000);

void BM_ReferenceWalkOfThePlayableArea(benchmark::State& state)
{
    buildBoard();
    for (auto _ : state)
    {
        int found = 0;
        for (int y = AI_AREA_MIN; y <= AI_AREA_MAX; ++y)
            for (int x = AI_AREA_MIN; x <= AI_AREA_MAX; ++x)
                found += getGridSid(x, y) != 0;
        benchmark::DoNotOptimize(found);
    }
    tearDownBoard();
}
BENCHMARK(BM_ReferenceWalkOfThePlayableArea);

} // namespace
