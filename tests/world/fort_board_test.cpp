/// @file The fort's board: the territory list of a fort built into islands over the
/// whole chunk map, and the chunk map's clear and in-use mark.
#include "island_fixture.h"

#include "core/fortBoard.h"
#include "core/fortIdentity.h"
#include "world/islandbuilder.h"
#include "net/Player.h"
#include "world/ChunkMap.h"
#include "world/islandList.h"

namespace
{

class FortBoardTest : public islandtest::IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        squidtest::giveAllFrames(puzzlePieceType);
    }
};

Terr fortEntry(int chunkX, int chunkY, uint8_t flags)
{
    Terr e;
    e.setShape(0, 0);
    e.flags = flags;
    e.setChunkCoords(chunkX, chunkY);
    e.tag[0] = 17;
    return e;
}

TEST_F(FortBoardTest, OwnEntriesBecomeIslandsAndAwayOrUnusedOnesDoNot)
{
    // Entries of a fort carry "own" in the bit where a chunk-map record keeps "skipped":
    // the own home territory must still stand on the board.
    struct Case
    {
        uint8_t flags;
        bool built;
    } cases[] = {
        {TERR_IN_USE | TERR_OWN, true},
        {TERR_IN_USE, true},
        {TERR_IN_USE | TERR_OWN | TERR_AWAY, false},
        {TERR_OWN, false},
    };
    Terr list[NUM_TERRITORIES] = {};
    for (int i = 0; i < 4; ++i)
        list[i * 5] = fortEntry(1 + 4 * i, 1, cases[i].flags);
    clearChunkMap(1);
    buildTerritoriesAndIslands(list, NUM_TERRITORIES);

    EXPECT_EQ(islandList.getTotal(), 2);
    EXPECT_EQ(countOwnedIslands(myPlayerId()), 2);
    EXPECT_TRUE(islandZeroExists());
    for (int i = 0; i < 4; ++i)
    {
        int island = islandList.findByTerritory(i * 5);
        EXPECT_EQ(island != ISLAND_NONE, cases[i].built) << "entry " << i * 5;
        if (island == ISLAND_NONE)
            continue;
        // The whole map starts at cell (1, 1), one cell in from the board's edge.
        CellRect cells = theChunkMap.getIslandBounds(island);
        EXPECT_GE(cells.x0, 2 + 4 * i) << "entry " << i * 5;
        EXPECT_LT(cells.x0, 2 + 4 * (i + 1)) << "entry " << i * 5;
        EXPECT_EQ(theChunkMap.getIslandInfo(island).flags, TERR_IN_USE) << "no fort bits in the map";
    }
    int isles = 0;
    for (MainSquid* m : squidtest::squidsInWorld())
        isles += m->getType() == isleType;
    EXPECT_GT(isles, 0) << "the islands' ground is built";
}

TEST_F(FortBoardTest, ClearingTheChunkMapEmptiesItAndSetsItsMark)
{
    Terr list[NUM_TERRITORIES] = {};
    list[0] = fortEntry(1, 1, TERR_IN_USE | TERR_OWN);
    clearChunkMap(1);
    buildTerritoriesAndIslands(list, NUM_TERRITORIES);
    auto usedCells = [] {
        int n = 0;
        for (int x = 0; x < CHUNK_MAP_MAX; ++x)
            for (int y = 0; y < CHUNK_MAP_MAX; ++y)
                n += theChunkMap.isCellUsed(x, y);
        return n;
    };
    ASSERT_GT(usedCells(), 0);
    clearChunkMap(0);
    EXPECT_EQ(usedCells(), 0);
    EXPECT_FALSE(theChunkMap.isValid());
    clearChunkMap(1);
    EXPECT_TRUE(theChunkMap.isValid());
}

} // namespace
