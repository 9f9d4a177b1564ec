/// @file The computer players' board: two islands of isle squids, the brain's player 2
/// on the west one joined to its player by a home squid, the enemy player 1 on the east
/// one, an archer technology of the brain's, enemy targets, and a clock of the test's own.
#pragma once

#include "world/island_fixture.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "core/Kernel.h"
#include "core/clock.h"
#include "net/Player.h"
#include "world/forms.h"
#include "world/frameLookup.h"
#include "world/graph.h"
#include "world/islandList.h"

#include <cstdint>

namespace aitest
{

using namespace islandtest;

inline uint64_t fakeMs = 0;
inline uint64_t fakeTicks()
{
    return fakeMs;
}

/// The brain's player and its enemy.
constexpr int ME = 2, ENEMY = 1;
/// The brain's gun: a one-tile archer of reach 6 that needs no mana.
constexpr int tArcher = sunArcherType;
/// Targets: a strong one (12 hit points a second) and a weak one (2).
constexpr int tStrong = thunderArcherType, tWeak = windArcherType;
/// The islands: the brain's from x 20 to 39, the enemy's from x 44 to 53, rows 20..29.
constexpr int MY_X0 = 20, MY_X1 = 39, ENEMY_X0 = 44, ENEMY_X1 = 53, ROW0 = 20, ROW1 = 29;

class AiBoardTest : public IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        initKernel();
        graphsInUse = 1;
        initGraphs();
        initPlayers();
        setMyPlayerId(ENEMY, ENEMY);
        fakeMs = 5'000'000;
        setClockSources(fakeTicks, nullptr);
        updateFrameClock();
        inBattleMode = 1;

        defineType(tArcher, gEMPLACEMENT | gGUN, TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
        RiftType& archer = *getType(tArcher);
        archer.group = grARCHER;
        archer.range = 6.0f;
        archer.cost = 300.0f;
        archer.maxHitPoints = 80;
        archer.hpPerSec = 5.0f;
        for (int t : {tStrong, tWeak})
        {
            defineType(t, gEMPLACEMENT | gGUN, TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
            getType(t)->group = grMISC;
            getType(t)->maxHitPoints = 100;
        }
        getType(tStrong)->hpPerSec = 12.0f;
        getType(tWeak)->hpPerSec = 2.0f;

        myIsland = islandList.addIsland(ME, 0);
        enemyIsland = islandList.addIsland(ENEMY, 1);
        for (int y = ROW0; y <= ROW1; ++y)
        {
            for (int x = MY_X0; x <= MY_X1; ++x)
                lay(tIsle, x, y, 'A', myIsland)->setOwner(ME);
            for (int x = ENEMY_X0; x <= ENEMY_X1; ++x)
                lay(tIsle, x, y, 'A', enemyIsland)->setOwner(ENEMY);
        }
        // The chunk cells of the islands: x 16..31 and 48..63 of rows 16..31.
        theChunkMap.getCell(1, 1).islandId = static_cast<uint8_t>(myIsland);
        theChunkMap.getCell(3, 1).islandId = static_cast<uint8_t>(enemyIsland);
        getPlayer(ME)->island = myIsland;
        getPlayer(ENEMY)->island = enemyIsland;
        for (int id : {ME, ENEMY})
            getPlayer(id)->subId = 1000 + id;
        // The squid of each player that its island's pieces count as joined to.
        for (int id : {ME, ENEMY})
        {
            MainSquid* home = popNew(squidtest::tDude, id == ME ? 20.5f : 53.5f, 20.5f);
            home->setOwner(id);
            addPlayerSquid(id, home->getSid());
            home->addContainedType(tIsle, 0, CFF_PRODUCT, 0, 0);
        }
    }
    void TearDown() override
    {
        deleteAllAis();
        initKernel();
        setClockSources(nullptr, nullptr);
        updateFrameClock();
        inBattleMode = 0;
        initPlayers();
        IslandBoardTest::TearDown();
    }

    /// The brain of player 2 with the archer as its one layable technology.
    Ai& makeBrain(AiSettings settings = AiSettings())
    {
        settings.techList[0] = '\0';
        settings.enemy = ENEMY;
        createAi(ME, settings);
        Ai& brain = *getAi(ME);
        getSquid(getPlayerSid(ME))->addContainedType(tArcher, 0, CFF_TELEPORT, addCLIENT, 0);
        return brain;
    }
    /// A piece of the enemy with full hit points.
    MainSquid* target(int type, float x, float y)
    {
        MainSquid* m = popNew(type, x, y);
        m->setOwner(ENEMY);
        m->setHitPoints(getType(type)->maxHitPoints);
        return m;
    }
    /// Scan turns until the scan completes; answers how many were taken.
    static int scanToTheEnd(Ai& brain, int type)
    {
        int turns = 1;
        while (brain.scanStep(type, 0, brain.bestWorth))
            ++turns;
        return turns;
    }
    /// The bridge canons use two variants of each letter.
    static void giveBridgeVariants()
    {
        RiftType& bridge = *getType(tBridge);
        for (int i = 0; i < 16; ++i)
        {
            FrameKey k;
            k.k[0] = static_cast<uint8_t>('A' + i);
            k.k[1] = 'P';
            k.k[2] = 2;
            bridge.frameKeys.push_back(k);
        }
        bridge.numFrames = static_cast<int>(bridge.frameKeys.size());
        bridge.buildOrientationTables();
    }
    /// Island pieces join their neighbours only: the sides toward the sky are edges.
    static void openIslandEdges()
    {
        for (int y = ROW0; y <= ROW1; ++y)
            for (int x = MY_X0; x <= ENEMY_X1; ++x)
                if (MainSquid* m = getMainSquid(getGridSid(x, y)))
                {
                    int sides = 0;
                    for (int d = 0; d < 8; d += 2)
                        if (getGridSid(x + int(DIRECTION_OFFSET_X[d]), y + int(DIRECTION_OFFSET_Y[d])))
                            sides |= directionSide(d);
                    m->frame = static_cast<uint8_t>(sidesLetter(sides) - 'A');
                }
    }
    static void advance(double seconds)
    {
        fakeMs += static_cast<uint64_t>(seconds * 1000.0 + 0.5);
        updateFrameClock();
    }

    int myIsland = 0, enemyIsland = 0;
};

} // namespace aitest
