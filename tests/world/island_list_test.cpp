/// @file The chunk map, the theme types, and the island list with its fills checked
/// against a plain breadth-first recount on random boards.
#include "island_fixture.h"

#include "core/IntList.h"
#include "world/frameLookup.h"
#include "world/graph.h"
#include "world/islandInfo.h"
#include "world/unit.h"
#include "core/state.h"
#include "net/Player.h"
#include "units/mission.h"
#include "world/ChunkMap.h"
#include "world/islandList.h"

#include <deque>
#include <map>

namespace
{

using namespace islandtest;

TEST(ChunkMapCells, ClampingBoundsAndRecords)
{
    ChunkMap map;
    map.getCell(0, 15).islandId = 3;
    EXPECT_EQ(map.getCellIslandId(-1, 20), 3) << "(-1, 20) clamps to (0, 15)";
    // Comparing addresses proves that both calls reach the very same cell, with x held to 15 and y
    // to 0 on the default map.
    EXPECT_EQ(&map.getCell(40, -5), &map.getCell(15, 0));
    EXPECT_FALSE(map.isCellUsed(4, 4));
    map.clear();
    EXPECT_EQ(map.getCellIslandId(0, 15), ISLAND_NONE);

    ChunkMap small(4, 3);
    // The limits come from the map's own size: on a 4 by 3 map the last cell is (3, 2), not (15,
    // 15).
    EXPECT_EQ(&small.getCell(9, 9), &small.getCell(3, 2));
    EXPECT_TRUE(small.isValid());
}

TEST(ChunkMapCells, OpeningsFollowTheLetterSides)
{
    ChunkMap map;
    struct Case
    {
        char letter;
        int direction;
        // Even directions are the four sides, odd ones the diagonals between them. O opens toward
        // 1 although 0 is shut, and M stays shut toward 7 although 6 is open, so a diagonal
        // neither needs both neighbouring sides nor is satisfied by just either one.
        bool opens;
    } cases[] = {{'A', 0, true}, {'A', 3, true}, {'A', 7, true}, {'P', 0, false}, {'P', 5, false},
                 {'J', 0, true}, {'J', 4, true}, {'J', 2, false}, {'O', 1, true}, {'O', 2, true},
                 {'O', 0, false}, {'M', 6, true}, {'M', 7, false}, {'N', 7, true}};
    for (const Case& c : cases)
    {
        map.getCell(2, 2).letter = static_cast<uint8_t>(c.letter);
        EXPECT_EQ(map.cellOpensToward(2, 2, c.direction), c.opens) << c.letter << " toward " << c.direction;
    }
}

class ChunkMapIslands : public IslandBoardTest
{
};

TEST_F(ChunkMapIslands, BoundsAndRecordsOfAnIsland)
{
    int id0 = islandList.addIsland(1, 0);
    int id1 = islandList.addIsland(2, 1);
    theChunkMap.getCell(3, 4).islandId = static_cast<uint8_t>(id1);
    theChunkMap.getCell(4, 4).islandId = static_cast<uint8_t>(id1);
    theChunkMap.getCell(7, 9).islandId = static_cast<uint8_t>(id0);
    // The rectangle's far sides are exclusive: cells (3, 4) and (4, 4) give {3, 4, 5, 5}.
    EXPECT_EQ(theChunkMap.getIslandBounds(id1), (CellRect{3, 4, 5, 5}));
    EXPECT_EQ(theChunkMap.getIslandBounds(id0), (CellRect{7, 9, 8, 10}));

    Terr t;
    t.setShape(7, 3);
    t.flags = TERR_IN_USE | TERR_HOME;
    t.setChunkCoords(2, 5);
    t.tag[0] = 200;
    // Writes the record to each cell that holds the island's id. The cell of the other island at
    // (7, 9) must keep its empty record.
    theChunkMap.setIslandInfo(id1, t);
    EXPECT_EQ(theChunkMap.getCell(3, 4).terr, t);
    EXPECT_EQ(theChunkMap.getCell(4, 4).terr, t);
    EXPECT_EQ(theChunkMap.getCell(7, 9).terr, Terr{});
    Terr back = theChunkMap.getIslandInfo(id1);
    // Shape, turns, offset, seed and flags are read back one by one to show that no packed field
    // spills into another.
    EXPECT_EQ(back.shape(), 7);
    EXPECT_EQ(back.quarterTurns(), 3);
    EXPECT_EQ(back.xChunkCoord(), 2);
    EXPECT_EQ(back.yChunkCoord(), 5);
    EXPECT_EQ(back.seed(), 200);
    EXPECT_TRUE(back.isHome());
    EXPECT_EQ(reports(), 0);

    int otherId = islandList.addIsland(3, 2);
    EXPECT_EQ(theChunkMap.getIslandBounds(otherId), CellRect{}) << "no cell holds it";
    EXPECT_EQ(theChunkMap.getIslandInfo(otherId), Terr{});
    EXPECT_EQ(theChunkMap.getIslandBounds(50), CellRect{}) << "unknown island";
    // The three failing lookups add up to four reports, so the count follows failed checks and not
    // calls.
    EXPECT_EQ(reports(), 4);
}

TEST_F(ChunkMapIslands, BattleSeatBlocks)
{
    inBattleMode = 1;
    // Indexed by player number, with slot 0 as filler. Each seat is a block of 2 by 2 cells with
    // exclusive far sides, so {7, 11, 9, 13} covers columns 7 and 8 and rows 11 and 12.
    const CellRect expected[9] = {{},           {7, 11, 9, 13}, {7, 3, 9, 5},   {3, 7, 5, 9},  {11, 7, 13, 9},
                                  {3, 3, 5, 5}, {11, 11, 13, 13}, {3, 11, 5, 13}, {11, 3, 13, 5}};
    Terr any;
    // An offset that matches no seat's corner, so a result that took the offset into account would
    // show.
    any.setChunkCoords(4, 4);
    for (int player = 1; player <= 8; ++player)
        EXPECT_EQ(theChunkMap.getPlayerIslandRect(player, any), expected[player]) << "player " << player;
    EXPECT_EQ(reports(), 0);
    // Players run from 1 to 8; either neighbour of that range gets an empty rectangle and one
    // report.
    EXPECT_EQ(theChunkMap.getPlayerIslandRect(0, any), CellRect{});
    EXPECT_EQ(theChunkMap.getPlayerIslandRect(9, any), CellRect{});
    EXPECT_EQ(reports(), 2);
    // The playable part leaves a border one cell wide on each side of the 16 by 16 map.
    EXPECT_EQ(wholeMapRect(), (CellRect{1, 1, 15, 15}));
    inBattleMode = 0;
}

TEST_F(ChunkMapIslands, MissionBlocksAndFortTerritoriesTakeTheShapesExtent)
{
    // A shape's extent is decoded through the frames of the puzzle piece type, so the type needs
    // them before any rectangle is asked for.
    giveLetterFrames(puzzlePieceType);
    Terr t;
    t.setShape(4, 1); // three cells in a row, turned a quarter: 1 x 3
    t.setChunkCoords(2, 3);
    // The offset (2, 3) moves by (4, 3) to (6, 6); the turned shape, 1 wide and 3 high, then ends
    // at (7, 9).
    EXPECT_EQ(fortTerritoryRect(t), (CellRect{6, 6, 7, 9}));
    inBattleMode = 1;
    inMission = 1;
    // In a mission the offset counts from the whole map's corner (1, 1), which gives (3, 4), and
    // the size is the shape's own instead of a 2 by 2 seat.
    EXPECT_EQ(theChunkMap.getPlayerIslandRect(2, t), (CellRect{3, 4, 4, 7}));
    inMission = 0;
    EXPECT_EQ(theChunkMap.getPlayerIslandRect(2, t), (CellRect{7, 3, 9, 5})) << "outside a mission: the seat";
    inBattleMode = 0;
    EXPECT_EQ(reports(), 0);
}

TEST(ThemeTypes, FactoriesVortexesAndBatteries)
{
    const int factories[] = {windFactoryType, rainFactoryType, thunderFactoryType, sunFactoryType};
    const int vortexes[] = {windVortexType, rainVortexType, thunderVortexType};
    const int batteries[] = {windBatteryType, rainBatteryType, thunderBatteryType};
    for (int theme = 0; theme < 8; ++theme)
    {
        // Only themes 0 to 3 have a factory, while vortexes and batteries repeat every three
        // themes: theme 7 takes entry 7 % 3 = 1.
        if (theme < 4)
            EXPECT_EQ(getThemeFactoryType(theme), factories[theme]);
        EXPECT_EQ(getThemeVortexType(theme), vortexes[theme % 3]) << theme;
        EXPECT_EQ(getThemeBatteryType(theme), batteries[theme % 3]) << theme;
    }
    // This test has no fixture that resets the counter, so it measures the difference.
    int before = assertReportCount;
    EXPECT_EQ(getThemeFactoryType(4), 0);
    EXPECT_EQ(getThemeFactoryType(-1), 0);
    EXPECT_EQ(getThemeVortexType(-2), 0);
    EXPECT_EQ(getThemeBatteryType(-1), 0);
    EXPECT_EQ(assertReportCount - before, 4);
}

class IslandListTest : public IslandBoardTest
{
protected:
    // Boards of hundreds of separate isles would outnumber the graphs.
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        graphsInUse = 0;
    }
    void TearDown() override
    {
        // Switched back on because the flag is global and other tests rely on the graphs.
        graphsInUse = 1;
        IslandBoardTest::TearDown();
    }
};

TEST_F(IslandListTest, EntriesAndLookups)
{
    EXPECT_EQ(islandList.getTotal(), 0);
    EXPECT_FALSE(islandList.exists(0));
    EXPECT_TRUE(islandList.existsOrNone(ISLAND_NONE));
    int a = islandList.addIsland(1, 0);
    int b = islandList.addIsland(2, 0);
    int c = islandList.addIsland(0, 3);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 2);
    EXPECT_TRUE(islandList.exists(c));
    EXPECT_FALSE(islandList.exists(3));
    EXPECT_FALSE(islandList.exists(-1));
    // A new entry has no rectangle yet; -10000 marks that until a build or setRect fills it in.
    EXPECT_EQ(islandList.getRect(a).x0, -10000.0f);

    islandList.setVortexSid(b, 77);
    // Island 40 does not exist: the write is dropped and the read gives 0, both without a report,
    // as the last check of this test confirms.
    islandList.setVortexSid(40, 5);
    EXPECT_EQ(islandList.getVortexSid(b), 77);
    EXPECT_EQ(islandList.getVortexSid(40), 0);

    // The arguments are island, owner and territory, and outside single play both of the latter
    // have to agree.
    EXPECT_TRUE(islandList.matches(b, 2, 0));
    EXPECT_FALSE(islandList.matches(b, 1, 0));
    EXPECT_FALSE(islandList.matches(b, 2, 1));
    EXPECT_FALSE(islandList.matches(9, 2, 0));
    inSingle = 1;
    EXPECT_TRUE(islandList.matches(b, 5, 0)) << "single play: any owner";
    EXPECT_FALSE(islandList.matches(b, 2, 7)) << "single play: another territory";
    EXPECT_FALSE(islandList.matches(c, 0, 3)) << "single play: no owner";
    inSingle = 0;

    EXPECT_EQ(islandList.findIsland(2, 0), b);
    EXPECT_EQ(islandList.findIsland(2, 3), ISLAND_NONE);
    EXPECT_EQ(islandList.findByTerritory(3), c);
    EXPECT_EQ(islandList.findByTerritory(5), ISLAND_NONE);
    inFortMode = 1;
    // Nobody owns an island of territory 3 as player 4, but c is unowned; fort mode accepts it,
    // and without that mode the same call finds nothing.
    EXPECT_EQ(islandList.findIsland(4, 3), c) << "fort mode: an unowned island of the territory";
    inFortMode = 0;
    EXPECT_EQ(islandList.findIsland(4, 3), ISLAND_NONE);

    EXPECT_EQ(islandList.countOwnedBy(1), 1);
    EXPECT_EQ(islandList.countOwnedBy(0), 1);
    // Unowned islands are not counted as someone else's: with owners 1, 2 and 0, player 1 faces
    // one other island and player 3 faces two.
    EXPECT_EQ(islandList.countOwnedByOthers(1), 1);
    EXPECT_EQ(islandList.countOwnedByOthers(3), 2);

    islandList.clear();
    EXPECT_EQ(islandList.getTotal(), 0);
    EXPECT_FALSE(islandList.exists(a));
    EXPECT_EQ(reports(), 0);
}

TEST_F(IslandListTest, TileLookups)
{
    // Lays isles on (10, 10), (11, 10) and (10, 11) and a bridge on (11, 11), so one case can ask
    // for a tile that is occupied but is no isle.
    layRows(10, 10, {"AA", "Ab"});
    MainSquid* isle = getMainSquid(getGridSid(10, 10));
    isle->setIslandId(4);
    isle->setOwner(3);
    struct Case
    {
        float x, y;
        int id;
        bool isle;
        // These lookups round down: (10.7, 10.2) still answers for tile (10, 10), as the neighbour
        // at (11, 10) has another island id. Bridges, empty tiles and points off the board give no
        // island and owner 0.
        int owner;
    } cases[] = {{10.0f, 10.0f, 4, true, 3}, {10.7f, 10.2f, 4, true, 3}, {11.0f, 11.0f, ISLAND_NONE, false, 0},
                 {12.0f, 12.0f, ISLAND_NONE, false, 0}, {-3.0f, 10.0f, ISLAND_NONE, false, 0},
                 {300.0f, 10.0f, ISLAND_NONE, false, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(islandList.getIslandIdAt({c.x, c.y}), c.id) << c.x << "," << c.y;
        EXPECT_EQ(islandList.isIslandAt(c.x, c.y), c.isle) << c.x << "," << c.y;
        EXPECT_EQ(islandList.getIsleOwnerAt(c.x, c.y), c.owner) << c.x << "," << c.y;
    }

    inFortMode = 1;
    int id = islandList.addIsland(0, 0);
    // Adds ids 1 to 4 with territories 10 to 13, so the isle marked with id 4 belongs to territory
    // 13.
    for (int i = 0; i < 4; ++i)
        islandList.addIsland(0, i + 10);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(islandList.getTerritoryAtCell(10, 10), 13);
    EXPECT_EQ(islandList.getTerritoryAt({9.5f, 9.5f}), 13) << "rounded up to tile (10, 10)";
    islandList.setVortexSid(4, 99);
    // Like the territory lookup, and unlike getIslandIdAt, this one rounds up: (9.2, 9.1) means
    // tile (10, 10).
    EXPECT_EQ(islandList.getVortexSidAt({9.2f, 9.1f}), 99);
    EXPECT_EQ(reports(), 0);
    EXPECT_EQ(islandList.getTerritoryAtCell(11, 11), -1) << "a bridge has no island";
    EXPECT_EQ(reports(), 1);
    inFortMode = 0;
}

/// Island id per tile and the islands' rectangles (first and last tile), recounted breadth-first: every isle
/// still holding id 0 in scan order starts island `total` (127 past the cap), which
/// enters each isle that its letters reach and that does not hold that id yet.
struct Recount
{
    std::map<int, int> idOfTile;
    std::vector<BoardRect> rects;
};

Recount recountIslands(int cap)
{
    Recount r;
    auto isleAt = [](int x, int y) -> MainSquid* {
        MainSquid* m = getMainSquid(getGridSid(x, y));
        return m && m->getType() == isleType ? m : nullptr;
    };
    // The ids are copied off the squids, so the recount can renumber freely without touching the
    // board that is tested afterwards.
    for (int tile = 0; tile < 65536; ++tile)
        if (MainSquid* m = isleAt(tile % 256, tile / 256))
            r.idOfTile[tile] = m->getIslandId();
    const int step[4][3] = {{SIDE_NORTH, 0, -1}, {SIDE_EAST, 1, 0}, {SIDE_SOUTH, 0, 1}, {SIDE_WEST, -1, 0}};
    for (int tile = 0; tile < 65536; ++tile)
    {
        auto it = r.idOfTile.find(tile);
        if (it == r.idOfTile.end() || it->second != 0)
            continue;
        const int count = static_cast<int>(r.rects.size());
        const int id = count < cap ? count : ISLAND_NONE;
        // Inside out until the first tile enters. Island 0 enters none, because its starting tile
        // already holds 0, and so it keeps this rectangle.
        BoardRect rect(257, 257, -1, -1);
        std::deque<int> queue;
        auto enter = [&](int x, int y) {
            auto at = r.idOfTile.find(y * 256 + x);
            // The range test matters despite the lookup: x = -1 in row y has the same key as x =
            // 255 in the row above, and the fill would wrap round the board. Tiles that already
            // hold the id are turned away, which ends the fill.
            if (x < 0 || y < 0 || x > 255 || y > 255 || at == r.idOfTile.end() || at->second == id)
                return;
            // Only the same id stops a tile from being entered, so a later island takes over tiles
            // that an earlier one had numbered.
            at->second = id;
            rect = BoardRect(std::min<float>(rect.x0, x), std::min<float>(rect.y0, y), std::max<float>(rect.x1, x),
                             std::max<float>(rect.y1, y));
            queue.push_back(y * 256 + x);
        };
        enter(tile % 256, tile / 256);
        while (!queue.empty())
        {
            const int t = queue.front();
            queue.pop_front();
            const int sides = orientationSides(isleAt(t % 256, t / 256)->getOrientation());
            for (auto& s : step)
                if (sides & s[0])
                    enter(t % 256 + s[1], t / 256 + s[2]);
        }
        // Islands past the cap add no rectangle, so the count stays at the cap and all later ones
        // get ISLAND_NONE too.
        if (id != ISLAND_NONE)
            r.rects.push_back(rect);
    }
    return r;
}

TEST_F(IslandListTest, BuildFromIslesMatchesARecountOnRandomBoards)
{
    for (int seed : {1, 2, 3, 4})
    {
        // Run again for each seed to get an empty board and a fresh report count.
        SetUp();
        RandomGenerator rng(seed * 7919);
        const int x0 = 20 + rng.range(0, 50), y0 = 30 + rng.range(0, 50);
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 60; ++i)
                if (rng.range(0, 100) < 70)
                    lay(tIsle, x0 + i, y0 + j, randomLetter(rng));
        // A bridge open on all sides right beside the first column: it must neither join an island
        // nor get counted.
        lay(tBridge, x0 - 1, y0, 'A');
        // Has to run before buildFromIsles, which overwrites the ids that the recount starts from.
        Recount expected = recountIslands(MAX_ISLANDS);
        int made = islandList.buildFromIsles();
        ASSERT_GT(made, 1) << "seed " << seed;
        EXPECT_EQ(made, static_cast<int>(expected.rects.size())) << "seed " << seed;
        for (auto [tile, id] : expected.idOfTile)
            ASSERT_EQ(getMainSquid(getGridSid(tile % 256, tile / 256))->getIslandId(), id)
                << "seed " << seed << " tile " << tile % 256 << "," << tile / 256;
        for (int id = 0; id < made; ++id)
        {
            BoardRect got = islandList.getRect(id), want = expected.rects[id];
            EXPECT_TRUE(got.x0 == want.x0 && got.y0 == want.y0 && got.x1 == want.x1 && got.y1 == want.y1)
                << "seed " << seed << " island " << id;
            EXPECT_EQ(islandList.entry(id).owner, 0);
            EXPECT_EQ(islandList.entry(id).territory, -1);
        }
        // Running into the cap is reported once for the whole build, however many islands are left
        // over.
        EXPECT_EQ(reports(), made == MAX_ISLANDS ? 1 : 0);
    }
}

TEST_F(IslandListTest, SeparateLettersAndTheIslandLimit)
{
    EXPECT_EQ(islandList.buildFromIsles(), 0) << "no isles";
    EXPECT_EQ(islandList.getTotal(), 0);

    // The first island of an empty list is id 0, whose fill finds its isles holding 0
    // already: it stays without isles, and the scan goes on to the same tile.
    layRows(10, 10, {"PP", "JL"});
    // Id 0 is used up on (10, 10) without changing it, (11, 10) becomes 1, J at (10, 11) becomes 2
    // and L at (11, 11) becomes 3, which makes four.
    EXPECT_EQ(islandList.buildFromIsles(), 4);
    EXPECT_EQ(islandList.getRect(0).x0, 257.0f);
    EXPECT_EQ(islandList.getIslandIdAtCell(11, 10), 1) << "two P tiles side by side stay apart";
    EXPECT_EQ(islandList.getIslandIdAtCell(10, 11), 2);
    EXPECT_EQ(islandList.getIslandIdAtCell(10, 10), 2) << "J reaches the P above it and takes it over";
    EXPECT_EQ(islandList.getIslandIdAtCell(11, 11), 3) << "L opens only south";
    // A build starts only from isles that hold 0. J's fill gave (10, 10) the id 2, so none is
    // left.
    EXPECT_EQ(islandList.buildFromIsles(), 0) << "every isle has its id";

    SetUp();
    // 150 single isles: ids 0..99, the others keep "no island", one report.
    for (int i = 0; i < 150; ++i)
        lay(tIsle, 10 + (i % 15) * 2, 10 + (i / 15) * 2, 'A');
    EXPECT_EQ(islandList.buildFromIsles(), MAX_ISLANDS);
    EXPECT_EQ(islandList.getTotal(), MAX_ISLANDS);
    // Isle 99 stands in column 9 of row 6, as 6 * 15 + 9 = 99, and gets the last free id; isle 100
    // beside it is the first without one.
    EXPECT_EQ(islandList.getIslandIdAtCell(10 + 9 * 2, 10 + 6 * 2), 99);
    EXPECT_EQ(islandList.getIslandIdAtCell(10 + 10 * 2, 10 + 6 * 2), ISLAND_NONE);
    EXPECT_EQ(islandList.getIslandIdAtCell(10 + 14 * 2, 10 + 9 * 2), ISLAND_NONE);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(islandList.addIsland(1, 1), ISLAND_NONE);
    EXPECT_EQ(reports(), 2);
}

TEST_F(IslandListTest, FillsReachLargeIslandsWithoutRecursion)
{
    // A winding one-tile path of 12,000 isles: a recursive fill would nest as deep.
    const int width = 120, rows = 100;
    std::vector<std::pair<int, int>> path;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < width; ++i)
            path.push_back({j % 2 == 0 ? i : width - 1 - i, j});
    std::map<std::pair<int, int>, int> sides;
    for (size_t k = 0; k + 1 < path.size(); ++k)
    {
        auto [ax, ay] = path[k];
        auto [bx, by] = path[k + 1];
        // The path never goes up, so three directions are enough here; north turns up only as the
        // way back.
        int toward = bx > ax ? SIDE_EAST : bx < ax ? SIDE_WEST : SIDE_SOUTH;
        int back = toward == SIDE_EAST ? SIDE_WEST : toward == SIDE_WEST ? SIDE_EAST : SIDE_NORTH;
        sides[path[k]] |= toward;
        sides[path[k + 1]] |= back;
    }
    for (auto [tile, mask] : sides)
        lay(tIsle, 10 + tile.first, 10 + tile.second, sidesLetter(mask));
    // Takes id 0, which fresh isles hold already and which a fill would therefore not enter. The
    // path becomes island 1, and the build's result counts only what it added itself.
    islandList.addIsland(0, -1);
    EXPECT_EQ(islandList.buildFromIsles(), 1);
    BoardRect r = islandList.getRect(1);
    EXPECT_EQ(r.x0, 10.0f);
    EXPECT_EQ(r.y0, 10.0f);
    EXPECT_EQ(r.x1, 129.0f) << "the last tile's own coordinate";
    EXPECT_EQ(r.y1, 109.0f);

    IslandFill fill;
    // Starts in the middle of the path, so the owner has to spread in both directions to reach all
    // 12,000 isles.
    fill.start(70, 60, 5);
    int owned = 0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < width; ++i)
            owned += islandList.getIsleOwnerAtCell(10 + i, 10 + j) == 5;
    EXPECT_EQ(owned, width * rows);
    EXPECT_EQ(reports(), 0);
}

TEST_F(IslandListTest, AnIslandOnTheLastTilesHasAValidRectangle)
{
    // Rows and columns 252..255: the rectangle names the last tile itself.
    layRows(252, 252, {"AAAA", "AAAA", "AAAA", "AAAA"});
    // Uses up id 0, so the block is filled as island 1 and gets a real rectangle.
    islandList.addIsland(0, -1);
    ASSERT_EQ(islandList.buildFromIsles(), 1);
    const BoardRect r = islandList.getRect(1);
    EXPECT_EQ(r.x0, 252.0f);
    EXPECT_EQ(r.y0, 252.0f);
    EXPECT_EQ(r.x1, 255.0f);
    EXPECT_EQ(r.y1, 255.0f);
    EXPECT_TRUE(r.isValid());
    // Setting an owner checks the island's rectangle, so an exclusive far side of 256 here could
    // show up as a report.
    islandList.setOwner(1, 3);
    EXPECT_EQ(islandList.getOwner(1), 3);
    EXPECT_EQ(reports(), 0) << "no failed bcr.isValid()";
    // The player table outlives the test, and the island that setOwner noted there will not exist
    // in the next one.
    getPlayer(3)->island = ISLAND_NONE;
}

TEST_F(IslandListTest, SetOwnerGivesResidencesTheirTileOwnerAndThePlayerAnIsland)
{
    squidtest::defineType(squidtest::tResidence, gRESIDENCE, 0, 3, 3);
    layRows(20, 20, {"AAAA", "AAAA", "AAAA", "AAAA"});
    islandList.addIsland(0, -1);
    islandList.buildFromIsles();
    const int id = islandList.getIslandIdAtCell(20, 20);
    ASSERT_EQ(id, 1);
    IslandFill owners;
    // Gives the isles themselves owner 4; residences on the island take their owner from the tile
    // they stand on.
    owners.start(20, 20, 4);
    MainSquid* inside = popNew(squidtest::tResidence, 22.0f, 22.0f);
    // Stands on empty board outside the island's rectangle and has to keep owner 0.
    MainSquid* outside = popNew(squidtest::tResidence, 40.0f, 40.0f);
    residenceList.clear();
    residenceList.add(inside->getSid());
    residenceList.add(outside->getSid());
    getPlayer(4)->island = ISLAND_NONE;

    inFortMode = 1;
    islandList.setOwner(id, 4);
    // The call is ignored without a report; in fort mode an island's owner can be set only while
    // the editor is on.
    EXPECT_EQ(islandList.getOwner(id), 0) << "fort mode outside the editor";
    inEditMode = 1;
    islandList.setOwner(id, 4);
    inEditMode = 0;
    inFortMode = 0;
    EXPECT_EQ(islandList.getOwner(id), 4);
    EXPECT_EQ(inside->getOwner(), 4);
    EXPECT_EQ(outside->getOwner(), 0);
    EXPECT_EQ(getPlayer(4)->island, id);

    int second = islandList.addIsland(0, 1);
    // Without a rectangle setOwner would report, as the third island below shows, and blur what is
    // checked here.
    islandList.setRect(second, 50, 50, 60, 60);
    islandList.setOwner(second, 4);
    EXPECT_EQ(getPlayer(4)->island, id) << "the first island stays the player's";
    // Island 7 does not exist, and the call passes over it silently.
    islandList.setOwner(7, 4);
    EXPECT_EQ(reports(), 0);
    int third = islandList.addIsland(0, 2);
    islandList.setOwner(third, 2);
    // The missing rectangle is reported, but the owner is stored all the same.
    EXPECT_EQ(islandList.getOwner(third), 2);
    EXPECT_EQ(reports(), 1) << "an island without a rectangle";
    residenceList.clear();
    getPlayer(4)->island = ISLAND_NONE;
    getPlayer(2)->island = ISLAND_NONE;
}

} // namespace
