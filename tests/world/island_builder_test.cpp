/// @file Island builder: pieces marked in chunk maps under quarter turns, the fit test,
/// territory lists, islands registered on the board and the territory picture, and a
/// new fort's first island finished with its priest.
#include "island_fixture.h"

#include "core/options.h"
#include "core/state.h"
#include "world/islandbuilder.h"
#include "world/template.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{

// Builds one list entry that counts as used, since entries without TERR_IN_USE are skipped. tag[0]
// is the piece's seed and stays 9, so two entries with equal shape, turns and offset are equal
// records.
Terr territory(int shape, int turns, int cx = 0, int cy = 0)
{
    Terr t;
    t.setShape(shape, turns);
    t.flags = TERR_IN_USE;
    t.setChunkCoords(cx, cy);
    t.tag[0] = 9;
    return t;
}

class IslandBuilderTest : public islandtest::IslandBoardTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it defines the isle and bridge types and empties the
        // island list and chunk map that the tests build on.
        IslandBoardTest::SetUp();
        // Puzzle pieces decode their cells through frames of every letter and variant.
        squidtest::giveAllFrames(puzzlePieceType);
    }
};

TEST_F(IslandBuilderTest, PiecesCoverTheCellsTheirExtentDescribes)
{
    for (int shape : {0, 1, 5, 12})
        for (int turns = 0; turns < 4; ++turns)
        {
            Terr t = territory(shape, turns, 2, 3);
            auto map = std::make_unique<ChunkMap>(14, 14);
            IslandBuilder b;
            // The window starts at cell (1, 1), and the piece's own offset (2, 3) is added to it,
            // so the piece's top left corner has to land on (1 + 2, 1 + 3) = (3, 4).
            b.set(map.get(), 1, 1, 14, 14, 0);
            ASSERT_EQ(b.placeTerritory(t, 7, false), 7) << "outside the world the index is the id";
            int w = 0, h = 0;
            t.getExtent(w, h);
            // Starts inside out so that the first marked cell sets all four sides. With no marked
            // cell x0 stays 99 and the checks below fail. x1 and y1 are exclusive, which makes
            // their differences the width and height.
            CellRect r{99, 99, -1, -1};
            for (int x = 0; x < 14; ++x)
                for (int y = 0; y < 14; ++y)
                    if (map->getCellIslandId(x, y) == 7)
                        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
            EXPECT_EQ(r.x0, 3) << shape << "/" << turns;
            EXPECT_EQ(r.y0, 4) << shape << "/" << turns;
            EXPECT_EQ(r.x1 - r.x0, w) << shape << "/" << turns;
            EXPECT_EQ(r.y1 - r.y0, h) << shape << "/" << turns;
            int cells = 0;
            for (int x = 0; x < 14; ++x)
                for (int y = 0; y < 14; ++y)
                    if (map->getCellIslandId(x, y) == 7)
                    {
                        // Each cell carries the whole record and not just the island id, so a
                        // piece can be read back from any cell it covers.
                        EXPECT_EQ(map->getCell(x, y).terr, t);
                        EXPECT_GE(map->getCell(x, y).letter, 'A');
                        EXPECT_LE(map->getCell(x, y).letter, 'P');
                        ++cells;
                    }
            // The rectangle alone would also match a piece with wrong gaps or fillings; the cell
            // count rules that out.
            EXPECT_EQ(cells, t.countCells());
        }
}

TEST_F(IslandBuilderTest, FitsRefusesTheFarEdgeAndTakenCells)
{
    auto map = std::make_unique<ChunkMap>(14, 14);
    IslandBuilder b;
    // The window of 10 by 10 is smaller than the 14 by 14 map, so a refusal must come from the
    // builder's own limits and not from the edge of the map.
    b.set(map.get(), 0, 0, 10, 10, 0);
    Terr t = territory(1, 0);
    int w = 0, h = 0;
    t.getExtent(w, h);
    struct Case
    {
        int cx, cy;
        // An offset of 10 - w ends exactly on the window's edge and fits; 11 - w sticks out by one
        // cell and is refused. The same pair is tried for the height.
        int fits;
    } cases[] = {{0, 0, 1}, {10 - w, 10 - h, 1}, {11 - w, 0, 0}, {0, 11 - h, 0}};
    for (const Case& c : cases)
    {
        Terr at = territory(1, 0, c.cx, c.cy);
        EXPECT_EQ(b.fits(packTerritory(at)), c.fits) << c.cx << "," << c.cy;
    }
    b.placeTerritory(territory(1, 0, 0, 0), 3, false);
    // The same record fitted at (0, 0) in the first case above, so only the cells marked since
    // then can turn the answer to 0.
    EXPECT_EQ(b.fits(packTerritory(territory(1, 0, 0, 0))), 0) << "cells hold an island";
}

TEST_F(IslandBuilderTest, TerritoryListsSkipUnusedAndSkippedEntries)
{
    // Zeroed entries have no TERR_IN_USE flag, so the range of 20 holds only three used entries,
    // one of which is skipped.
    Terr list[20] = {};
    list[0] = territory(0, 0, 0, 0);
    list[4] = territory(0, 0, 4, 0);
    list[9] = territory(0, 0, 8, 0);
    list[9].flags |= TERR_SKIPPED;
    auto map = std::make_unique<ChunkMap>(14, 14);
    IslandBuilder b;
    b.set(map.get(), 0, 0, 14, 14, 1);
    // The range runs from the first index up to, but not including, the second; that is why 3, 3
    // further down is empty.
    b.placeTerritories(list, 0, 20);
    EXPECT_EQ(map->getCellIslandId(1, 1), 0);
    EXPECT_EQ(map->getCellIslandId(5, 1), 4) << "picture maps carry territory indexes";
    for (int x = 7; x < 14; ++x)
        for (int y = 0; y < 14; ++y)
            EXPECT_FALSE(map->isCellUsed(x, y)) << "skipped entry at " << x << "," << y;
    int reports0 = reports();
    b.placeTerritories(list, 3, 3);
    EXPECT_EQ(reports(), reports0 + 1) << "an empty range is reported";
}

TEST_F(IslandBuilderTest, TheBattleIslandIsRegisteredAndBuilt)
{
    inBattleMode = 1;
    archipelago = 0;
    IslandBuilder b;
    b.setGlobal(0);
    int island = b.buildBattle(territory(2, 1));
    // Reset before the first ASSERT, which leaves the test on failure and would otherwise carry
    // battle mode into later tests.
    inBattleMode = 0;
    ASSERT_EQ(island, 0);
    EXPECT_EQ(islandList.getTotal(), 1);
    CellRect cells = theChunkMap.getIslandBounds(0);
    EXPECT_EQ(cells.x0, 6);
    EXPECT_EQ(cells.y0, 6);
    BoardRect r = islandList.getRect(0);
    // The chunk map counts in cells and the island list in tiles, at 16 tiles to a cell: cell 6
    // begins at tile 96.
    EXPECT_EQ(r.x0, cells.x0 * 16.0f);
    int isles = 0;
    for (MainSquid* m : squidtest::squidsInWorld())
        isles += m->getType() == isleType && m->getIslandId() == 0;
    EXPECT_GT(isles, 100);
}

TEST_F(IslandBuilderTest, TheTerritoryPictureHasLand)
{
    TerrainImage image = buildIslandImage(territory(0, 0));
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 14 * 16);
    int land = 0;
    for (int i = 0; i < image.width * image.height; ++i)
        land += image.pixels[i] != 0;
    EXPECT_GT(land, 100);
    // The caller owns the pixel buffer and has to release it with free.
    std::free(image.pixels);
}

TEST_F(IslandBuilderTest, AHomeIslandStandsAtItsSeatFromTheHomeEntryOrEntryZero)
{
    std::filesystem::create_directories("d");
    inBattleMode = 1;
    struct Case
    {
        int homeEntry; ///< -1: no entry is marked as home
        int expectedTerritory;
    } cases[] = {{-1, 0}, {4, 4}};
    for (const Case& c : cases)
    {
        // Both the list and the chunk map are emptied for each case; an island left from the case
        // before would still occupy the seat.
        islandList.clear();
        theChunkMap = ChunkMap();
        Template& fort = templateSlot(2);
        fort.close();
        fort.create("d/Seat.fort", true);
        Terr list[NUM_TERRITORIES];
        for (int i = 0; i < NUM_TERRITORIES; ++i)
            list[i] = territory(0, 0, 9, 9); // far offsets: a seat ignores them
        if (c.homeEntry >= 0)
            list[c.homeEntry].flags |= TERR_HOME;
        fort.writeTerrList(list);
        IslandBuilder b;
        b.setGlobal(2);
        int island = b.placeFort();
        ASSERT_NE(island, ISLAND_NONE) << c.homeEntry;
        // The entry's territory is the index in the fort's list, which shows whether the home
        // entry (4) or the fallback (0) was taken.
        EXPECT_EQ(islandList.entry(island).territory, c.expectedTerritory) << c.homeEntry;
        EXPECT_EQ(islandList.getOwner(island), 2);
        CellRect cells = theChunkMap.getIslandBounds(island);
        EXPECT_EQ(cells.x0, 7) << "player 2 sits at the block (7, 3)-(9, 5)";
        EXPECT_EQ(cells.y0, 3);
        fort.close();
    }
    inBattleMode = 0;
}

TEST_F(IslandBuilderTest, OnlyTheGameServerFinishesAnIsland)
{
    for (int asBoss : {0, 1})
    {
        boss = asBoss;
        islandList.clear();
        theChunkMap = ChunkMap();
        IslandBuilder b;
        // Working on the board's own chunk map makes the placement register an island, whose id
        // finishIsland then needs.
        b.setWholeMap(&theChunkMap);
        b.setGlobal(1);
        int island = b.placeTerritory(territory(0, 0, 2, 2), 0, false);
        b.finishIsland(island);
        // Both sides are reduced to bool because the flag test yields the mask's bit and not
        // necessarily 1.
        EXPECT_EQ(bool(theChunkMap.getIslandInfo(island).flags & TERR_FINISHED), bool(asBoss)) << asBoss;
    }
}

TEST_F(IslandBuilderTest, TheFortPictureMapCarriesTerritoryIndexes)
{
    std::filesystem::create_directories("d");
    Template& fort = myTemplate();
    fort.close();
    fort.create("d/Picture.fort", true);
    Terr list[NUM_TERRITORIES];
    list[3] = territory(0, 0, 1, 1);
    list[7] = territory(0, 0, 6, 6);
    fort.writeTerrList(list);
    islandList.clear();
    ChunkMap copy(14, 14);
    TerrainImage image = buildMyFortImage(&copy);
    std::free(image.pixels);
    EXPECT_EQ(islandList.getTotal(), 0) << "a picture registers no island";
    // The cells carry the entries' indexes, from each entry's own offset.
    for (auto [index, at] : {std::pair{3, 1}, std::pair{7, 6}})
    {
        // An index found in no cell leaves 99 here, so a missing piece fails as clearly as a
        // misplaced one.
        int x0 = 99, y0 = 99;
        for (int x = 0; x < 14; ++x)
            for (int y = 0; y < 14; ++y)
                if (copy.getCellIslandId(x, y) == index)
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
        EXPECT_EQ(x0, at) << index;
        EXPECT_EQ(y0, at) << index;
    }
    EXPECT_FALSE(copy.isCellUsed(0, 0));

    int before = reports();
    ChunkMap wrong(16, 16);
    // Releasing the result is fine even if the refused call returns no pixels, as free accepts a
    // null pointer.
    std::free(buildMyFortImage(&wrong).pixels);
    EXPECT_EQ(reports(), before + 1) << "a copy map of another size is refused";
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            EXPECT_FALSE(wrong.isCellUsed(x, y));
    fort.close();
}

} // namespace

TEST_F(IslandBuilderTest, ANewFortsFirstIslandIsFinishedWithItsPriest)
{
    // Every piece the placement needs stands on plain isles here.
    for (int type : {int(priestType), int(rainFactoryType), int(sunArcherType), int(sunWalkerType)})
        squidtest::defineType(type, type == priestType ? gPRIEST : gEMPLACEMENT,
                              TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_HAS_HIT_POINTS, 1, 1);
    squidtest::giveAllFrames(isleType);
    inFortMode = boss = server = 1;
    setMyPlayerId(1, 1);
    IslandBuilder b;
    b.setWholeMap(&theChunkMap);
    b.playerId = 1;
    const int island = b.placeTerritory(territory(0, 0, 1, 1), 0, false);
    ASSERT_EQ(island, 0);
    // Placing only marks cells and registers the island; building lays the squids that the later
    // steps stand on.
    b.build(island);

    addRandomIsland();

    EXPECT_TRUE(theChunkMap.getIslandInfo(0).flags & TERR_FINISHED);
    // Collecting the owners lets one comparison check both that there is a single priest and that
    // it belongs to player 1.
    std::vector<int> priests;
    int factories = 0;
    for (MainSquid* m : squidtest::squidsInWorld())
    {
        if (m->getType() == priestType)
            priests.push_back(m->getOwner());
        factories += m->getType() == rainFactoryType;
    }
    EXPECT_EQ(priests, std::vector<int>{1}) << "one priest, the fort's own";
    EXPECT_EQ(factories, 0) << "the factory stood only for the placement";
    // These modes are globals that outlive the test, so they are put back for the tests that
    // follow.
    inFortMode = boss = server = 0;
}
