/// @file Terrain builder: grid steps, identical squids from separate processes, builds at
/// the board's edges, fringe pictures under avoided flags and running out of sids.
#include "island_fixture.h"
#include "typeTestSupport.h"

#include "core/options.h"
#include "world/ChunkMap.h"
#include "world/islandList.h"
#include "world/islandTile.h"
#include "core/state.h"
#include "world/terrainBuilder.h"
#include "net/Player.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{

// The index is a four-bit side mask with 1 for north, 2 for east, 4 for south and 8 for west. F
// stands at index 6, east and south, which are the sides joined in the north-west cell of
// placeBlock's block; P at index 0 is joined on no side.
constexpr char MASK_LETTERS[] = "PNOILJFBMHKEGDCA";

/// Isle frames: a default, one J frame, 36 interior pictures, then one frame per side
/// mask whose edges open to the south carry the fringe flag. Fringe frames: per letter a
/// plain picture (unless onlyLit) and its lit and unlit twins.
void giveTerrainFrames(bool withInterior, bool onlyLit)
{
    // The order of the pushes fixes the frame numbers that the tests rely on: 0 is the default, 1
    // the J frame, 2 to 37 the interior pictures and 38 to 53 the sixteen masks. Without the
    // interior pictures the masks move down to 2 to 17 and the type has 18 frames instead of 54.
    RiftType* isle = getType(isleType);
    isle->frameKeys.clear();
    auto push = [](RiftType* t, char a, char b, uint8_t flags) {
        FrameKey k;
        k.k[0] = static_cast<uint8_t>(a);
        k.k[1] = static_cast<uint8_t>(b);
        k.k[2] = 0;
        k.k[3] = flags;
        t->frameKeys.push_back(k);
    };
    push(isle, 'A', 'A', 0);
    push(isle, 'J', 'P', FRAME_RIM);
    for (int i = 0; withInterior && i < 36; ++i)
        push(isle, 'A', 'A', 0);
    // A clear bit 4 means that the south side is not joined to land, so those eight masks get the
    // fringe flag.
    for (int mask = 0; mask < 16; ++mask)
        push(isle, MASK_LETTERS[mask], 'A', (mask & 4) ? 0 : FRAME_FRINGE);
    isle->numFrames = static_cast<int>(isle->frameKeys.size());
    isle->buildOrientationTables();

    RiftType* fringe = getType(fringeType);
    // The old keys go first because some tests call this again for each case, and appended keys
    // would shift the frame numbers.
    fringe->frameKeys.clear();
    for (int mask = 0; mask < 16; ++mask)
    {
        if (!onlyLit)
            push(fringe, MASK_LETTERS[mask], 'A', 0);
        push(fringe, MASK_LETTERS[mask], 'A', FRAME_LIT);
        push(fringe, MASK_LETTERS[mask], 'A', FRAME_UNLIT);
    }
    fringe->numFrames = static_cast<int>(fringe->frameKeys.size());
    fringe->buildOrientationTables();
}

/// Puts a 2 x 2 island block with its corner at cell (cx, cy).
void placeBlock(ChunkMap& map, int cx, int cy, int islandId, int seed)
{
    // With y growing southward the four letters decode through MASK_LETTERS to masks 6, 3, 12 and
    // 9. Each cell is joined to its two neighbours within the block and has coast on its two outer
    // sides.
    const char letters[2][2] = {{'F', 'I'}, {'G', 'H'}}; // [dx][dy]: joined toward each other
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy)
        {
            ChunkMapCell& c = map.getCell(cx + dx, cy + dy);
            c.islandId = static_cast<uint8_t>(islandId);
            c.letter = static_cast<uint8_t>(letters[dx][dy]);
            c.terr.flags = TERR_IN_USE;
            // The first tag byte is the seed the builder reads back, as the firstSeed test shows,
            // so a seed has to fit in 0 to 255.
            c.terr.tag[0] = static_cast<uint8_t>(seed);
            // Cells are numbered column by column: the one to the south of the corner gets 1 and
            // the one to the east gets 2.
            c.cellNumber = dx * 2 + dy;
        }
}

/// One line per squid in the world: sid, type, position and frame.
std::string squidLines()
{
    // The sid is part of each line, so two texts agree only if the squids also received the same
    // sids and are listed in the same order, not merely if the land looks alike.
    std::ostringstream out;
    for (MainSquid* m : squidtest::squidsInWorld())
        out << m->getSid() << ' ' << m->getType() << ' ' << m->x << ' ' << m->y << ' '
            << int(m->getFrame()) << '\n';
    return out.str();
}

class TerrainTest : public islandtest::IslandBoardTest
{
protected:
    void SetUp() override
    {
        IslandBoardTest::SetUp();
        squidtest::defineType(fringeType, gFRINGE, 0, 1, 1);
        giveTerrainFrames(true, false);
        // The pattern and random state are set to fixed values for each test, because the land
        // that grows depends on them and the thresholds below are checked against it.
        resetInteriorPatterns();
        seedInteriorPatterns(1234);
        randomState = 55;
        archipelago = 0;
        archipelagoPercent = 0;
        archipelagoMade = 0;
        inBattleMode = 1;
    }
    void TearDown() override
    {
        inBattleMode = 0;
        IslandBoardTest::TearDown();
    }

    /// A battle board: four home blocks and a shared island in the middle.
    void battleBoard()
    {
        // Seeds are 17, 34, 51 and 68 for players 1 to 4, so the home blocks differ from each
        // other and from the shared island with seed 5. The shared block has island id 0 and
        // covers cells 7 and 8 in both directions.
        for (int p = 1; p <= 4; ++p)
        {
            CellRect r = battleSeatRect(BATTLE_SEAT[p]);
            placeBlock(theChunkMap, r.x0, r.y0, p, 17 * p);
        }
        placeBlock(theChunkMap, 7, 7, 0, 5);
    }

    // The bounds are in cells and the end is exclusive: (2, 2, 3, 3) covers the single cell (2,
    // 2), which is tiles 32 to 47 each way. The defaults cover the whole board.
    std::unique_ptr<TerrainBuilder> builder(int x0 = 0, int y0 = 0, int x1 = 16, int y1 = 16)
    {
        return std::make_unique<TerrainBuilder>(1, ISLAND_NONE, x0, y0, x1, y1, theChunkMap);
    }
};

// The percentage is 50 plus the draw minus the filled share, and at least 20; both divisions drop
// the fraction. For a draw of 5 with 60 tiles filled, 6000 / 256 gives 23 %, 55 - 23 leaves 32 %,
// and 32 % of 256 is 81.92, hence 81 tiles.
TEST(TerrainBudget, AChunkGrowsWhatItsDrawLeavesAfterItsFilledShareDownToAFifth)
{
    struct Case
    {
        int draw, filled, tiles;
    } cases[] = {
        {29, 0, 202},  // 79 % of 256
        {0, 0, 128},   // 50 %
        {0, 256, 51},  // a full chunk still gets the floor of 20 %
        {29, 256, 51},
        {29, 3, 199},  // 3 tiles are 1 % (toward zero): 78 %
        {10, 2, 153},  // 2 tiles are 0 %: 60 %
        {0, 77, 51},   // 30 % filled: 20 %, the floor itself
        {0, 78, 51},   // 30 % too (7800 / 256 = 30.47)
        {5, 60, 81},   // 23 % filled: 32 %
    };
    for (const Case& c : cases)
        EXPECT_EQ(chunkLandBudget(c.draw, c.filled), c.tiles) << c.draw << ", " << c.filled;
}

TEST(ArchipelagoLandShare, TheGameServerDrawsItAsTwoDrawsFromHalfOfEachEnd)
{
    // 15 % and 35 %: each draw is 7..16, so the share is 14..32 and leans to the middle.
    randomState = 55;
    // The extremes start outside the possible range so that the first draw replaces both. If the
    // ten values of a draw are equally likely, 14 and 32 each need one pair in a hundred, so 4000
    // rounds should meet both about forty times.
    int lowest = 100, highest = 0, sum = 0;
    constexpr int draws = 4000;
    for (int i = 0; i < draws; ++i)
    {
        drawArchipelagoVariation();
        lowest = std::min(lowest, archipelagoPercent);
        highest = std::max(highest, archipelagoPercent);
        sum += archipelagoPercent;
    }
    EXPECT_EQ(lowest, 14);
    EXPECT_EQ(highest, 32);
    EXPECT_NEAR(double(sum) / draws, 23.0, 0.5);
    // This test runs without the fixture, so it puts the shared percentage back itself.
    archipelagoPercent = 0;
}

TEST_F(TerrainTest, TheCoreBlockFollowsTheSeed)
{
    struct Case
    {
        // The expected corners fit x = 3 + seed % 8 and y = 10 - seed % 8: seed 3 gives (6, 7),
        // and seed 8 comes round to the corner of seed 0. The core is four tiles wide and high.
        int seed, x0, y0; ///< the core's first tile within the chunk
    } cases[] = {{0, 3, 10}, {7, 10, 3}, {8, 3, 10}, {3, 6, 7}};
    for (const Case& c : cases)
    {
        theChunkMap.clear();
        ChunkMapCell& cell = theChunkMap.getCell(2, 2);
        cell.islandId = 1;
        cell.letter = 'P'; // opens nowhere: no strips toward neighbours
        cell.terr.tag[0] = static_cast<uint8_t>(c.seed);
        auto b = builder(2, 2, 3, 3);
        b->shapeIslands();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(b->code(32 + c.x0 + x, 32 + c.y0 + y), 'x') << "seed " << c.seed;
        // The whole grid is scanned, not just the cell, so that land grown anywhere else is found.
        // The accepted range runs to 48, one tile past the cell's own 32 to 47.
        for (int y = 0; y < TERRAIN_SIZE; ++y)
            for (int x = 0; x < TERRAIN_SIZE; ++x)
                if (b->code(x, y) != '.')
                {
                    EXPECT_TRUE(x >= 32 && x <= 48 && y >= 32 && y <= 48) << "grown outside the chunk";
                    EXPECT_EQ(b->id(x, y), 1);
                }
    }
}

TEST_F(TerrainTest, GapFillingAndErosionFollowTheirNeighbourCounts)
{
    struct Case
    {
        const char* rows[3]; ///< around the centre tile; 'x' land of island 1, 'y' of island 2
        bool gapFilled;      ///< fillGap on an empty centre
        int erodeLimit4;     ///< erodeCell on a land centre with limit 4
    } cases[] = {
        {{"..x", "..x", "xxx"}, true, 0},  // north-east round to south-west: five in a run
        {{"...", "..x", "xxx"}, false, 0}, // four: east, south-east, south, south-west
        {{"..y", "..x", "xxx"}, false, 0}, // the run is broken by another island
        {{".x.", "x.x", "..."}, false, 0}, // orthogonal neighbours only, no diagonal run
    };
    for (const Case& c : cases)
    {
        // A fresh builder per case gives an empty grid, so land from the previous case cannot
        // count as a neighbour. Both islands are stored with the code 'x' and differ only in their
        // id, which is what breaks the run in the third case.
        auto b = builder();
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (c.rows[j][i] != '.')
                    b->setCell(40 + i, 40 + j, 'x', c.rows[j][i] == 'x' ? 1 : 2);
        b->fillGap(41, 41);
        EXPECT_EQ(b->code(41, 41), c.gapFilled ? 'x' : '.') << c.rows[0] << "/" << c.rows[1] << "/" << c.rows[2];
    }

    // Orthogonal neighbours weigh 2 and diagonal ones 1, and the tile goes when the sum does not
    // exceed the limit. In the first case 2 + 2 + 1 = 5 is above 4, so the tile stays; the other
    // two cases both reach exactly 4.
    struct Erode
    {
        const char* rows[3];
        int removed;
    } erodes[] = {
        {{"x..", "xx.", ".x."}, 0}, // two orthogonal and one diagonal: 5 stays
        {{"...", "xx.", ".x."}, 1}, // two orthogonal only: 4 goes
        {{"x.x", ".x.", "x.x"}, 1}, // four diagonals: 4 goes
    };
    for (const Erode& e : erodes)
    {
        auto b = builder();
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (e.rows[j][i] == 'x')
                    b->setCell(40 + i, 40 + j, 'x', 1);
        EXPECT_EQ(b->erodeCell(41, 41, 4), e.removed) << e.rows[0] << "/" << e.rows[1] << "/" << e.rows[2];
    }
}

TEST_F(TerrainTest, SeedsAndScatterCountsOfTheArchipelago)
{
    // The builder exists before the block is placed, yet the second firstSeed call sees the
    // block's seed, so the map is read at the time of the call and not copied when the builder is
    // made.
    auto b = builder(3, 3, 6, 6);
    EXPECT_EQ(b->firstSeed(), 9011) << "no used cell";
    placeBlock(theChunkMap, 4, 4, 0, 42);
    EXPECT_EQ(b->firstSeed(), 42);

    // This sets the builder's own member, not the global of the same name that the fixture clears.
    b->archipelago = 1;
    b->scatterSeeds(122);
    int land = 0;
    for (int y = 0; y < TERRAIN_SIZE; ++y)
        for (int x = 0; x < TERRAIN_SIZE; ++x)
            land += b->code(x, y) == 'x';
    EXPECT_LE(land, 122);
    EXPECT_GT(land, 100) << "seeds may land on one tile twice, but not often";

    // Every chunk holds another island: the scatter gives up instead of looping.
    theChunkMap.clear();
    for (int cy = 0; cy < 16; ++cy)
        for (int cx = 0; cx < 16; ++cx)
            theChunkMap.getCell(cx, cy).islandId = 5;
    // The check is mainly that scatterSeeds returns at all when no tile can take a seed. Tile (50,
    // 50) lies in cell (3, 3), inside the builder's range, and stands as a sample for the
    // untouched grid.
    auto full = builder(3, 3, 6, 6);
    full->scatterSeeds(10);
    EXPECT_EQ(full->code(50, 50), '.');
}

/// Builds the battle board in a child process and returns its squid lines.
std::string buildInChild(const std::function<void()>& build)
{
    std::string path = "child_squids.txt";
    // A file left by an earlier run must not pass for this child's result if the child ends before
    // writing.
    std::remove(path.c_str());
    pid_t pid = fork();
    if (pid == 0)
    {
        build();
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // That matters because _exit runs no destructors; it also keeps the child from carrying on
        // with the rest of the test run.
        std::ofstream(path) << squidLines();
        _exit(0);
    }
    int status = 0;
    // Waiting for the child ensures that the file is complete before it is read.
    waitpid(pid, &status, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(TerrainTest, TwoProcessesBuildIdenticalSquids)
{
    battleBoard();
    auto build = [] { EXPECT_EQ(buildTerrain(1, 0, 0, 16, 16, theChunkMap, ISLAND_NONE), 1); };
    // The child has to go first: a fork after the local build would inherit its squids, and the
    // child would build on top of them.
    std::string child = buildInChild(build);
    build();
    std::string here = squidLines();
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(child, here);

    int isles = 0, fringes = 0;
    for (MainSquid* m : squidtest::squidsInWorld())
    {
        EXPECT_TRUE(isPredictableSid(m->getSid()));
        if (m->getType() == isleType)
        {
            ++isles;
            // Positions are in tiles and a cell is 16 tiles wide, so the division finds the cell
            // whose island the squid must belong to.
            int cellId = theChunkMap.getCellIslandId(int(m->x) / 16, int(m->y) / 16);
            EXPECT_EQ(m->getIslandId(), cellId) << "isle at " << m->x << "," << m->y;
        }
        fringes += m->getType() == fringeType;
    }
    EXPECT_GT(isles, 5 * 64 * 3 / 4) << "five 2 x 2 blocks, mostly land";
    EXPECT_GT(fringes, 0);
}

TEST_F(TerrainTest, TheArchipelagoIsTheSameInTwoProcessesAndKeepsTheSeatsFree)
{
    placeBlock(theChunkMap, 7, 7, 0, 9);
    islandList.addIsland(0, 0);
    archipelago = 1;
    getPlayer(1)->subId = 77;
    ASSERT_EQ(isArchipelago(), 1);
    auto build = [] { buildTerrain(0, 6, 6, 10, 10, theChunkMap, ISLAND_NONE); };
    std::string child = buildInChild(build);
    build();
    // The player's subId is cleared right after the last build that needs it, before the checks.
    getPlayer(1)->subId = 0;
    EXPECT_EQ(child, squidLines());
    // Only the local build can have set this, since the child's change stays in the child's copy.
    EXPECT_EQ(archipelagoMade, 1);
    CellRect seat = battleSeatRect(BATTLE_SEAT[1]);
    for (MainSquid* m : squidtest::squidsInWorld())
    {
        if (m->getType() != isleType)
            continue;
        int cx = int(m->x) / 16, cy = int(m->y) / 16;
        EXPECT_FALSE(cx >= seat.x0 && cx < seat.x1 && cy >= seat.y0 && cy < seat.y1) << "seat of player 1";
        // The build covers cells 6 to 9, and land may spill over into cells 5 to 11, which are
        // tiles 80 to 191.
        EXPECT_TRUE(cx >= 5 && cx < 12 && cy >= 5 && cy < 12) << "within the margin";
    }
}

TEST_F(TerrainTest, AHomeIslandBuiltFirstInABattleWithoutASharedIslandKeepsItsGround)
{
    // The player's seat is the one island of the list: the archipelago's test holds, but
    // only the battle's own island (built for no player) becomes the scatter.
    const CellRect seat = battleSeatRect(BATTLE_SEAT[1]);
    placeBlock(theChunkMap, seat.x0, seat.y0, 0, 23);
    islandList.addIsland(1, 0);
    archipelago = 1;
    getPlayer(1)->subId = 77;
    ASSERT_EQ(isArchipelago(), 1);
    // The last argument is 0, the id that the block's cells carry, where the other builds here
    // pass ISLAND_NONE.
    EXPECT_EQ(buildTerrain(1, seat.x0, seat.y0, seat.x0 + 2, seat.y0 + 2, theChunkMap, 0), 1);
    getPlayer(1)->subId = 0;
    EXPECT_EQ(archipelagoMade, 0);
    int inSeat = 0, outside = 0;
    for (MainSquid* m : squidtest::squidsInWorld())
        if (m->getType() == isleType)
        {
            const int cx = int(m->x) / 16, cy = int(m->y) / 16;
            (cx >= seat.x0 && cx < seat.x0 + 2 && cy >= seat.y0 && cy < seat.y0 + 2 ? inSeat : outside) += 1;
        }
    // The four cells hold 1024 tiles, so more than 512 isles are required.
    EXPECT_GT(inSeat, 4 * 256 / 2) << "the 2 x 2 block of the seat, mostly land";
    EXPECT_EQ(outside, 0);
}

TEST_F(TerrainTest, BuildsAtTheBoardEdgesStayOnTheBoard)
{
    placeBlock(theChunkMap, 0, 0, 1, 3);
    placeBlock(theChunkMap, 14, 14, 2, 250);
    placeBlock(theChunkMap, 14, 0, 3, 7);
    auto b = builder();
    // Valid tiles run from 0 to 255. Both calls must be refused with 0, although tile 256 is
    // directly beside the block in the north-east corner.
    EXPECT_EQ(b->trySetCell(256, 10, 'x', 3), 0) << "the tile past the board";
    EXPECT_EQ(b->trySetCell(-1, 10, 'x', 1), 0);
    // The capture has to exist before the build so that it receives the trace lines written
    // meanwhile.
    TraceCapture capture("terrain_trace.txt");
    EXPECT_EQ(buildTerrain(1, 0, 0, 16, 16, theChunkMap, ISLAND_NONE), 1);
    EXPECT_EQ(capture.text().find("popped"), std::string::npos) << "a squid was moved off its tile";
    int isles = 0;
    // This counts isles in the easternmost column of cells, from tile 240, and in the northernmost
    // row, below tile 16.
    for (MainSquid* m : squidtest::squidsInWorld())
        isles += m->getType() == isleType && (m->x >= 240 || m->y < 16);
    EXPECT_GT(isles, 100) << "the edge blocks have land";
    EXPECT_EQ(reports(), 0);
}

TEST_F(TerrainTest, FringesAvoidTheFlagsOrAreLeftOut)
{
    struct Case
    {
        int player;
        bool onlyLit;
        bool expectFringes;
    } cases[] = {{1, false, true}, {0, false, true}, {1, true, true}, {0, true, false}};
    for (const Case& c : cases)
    {
        // Each case starts from an empty world, so fringes of the previous case are not counted
        // again.
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        giveTerrainFrames(true, c.onlyLit);
        theChunkMap.clear();
        placeBlock(theChunkMap, 4, 4, 1, 11);
        EXPECT_EQ(buildTerrain(c.player, 0, 0, 16, 16, theChunkMap, ISLAND_NONE), 1);
        // Player 0 avoids both lit and unlit pictures, so with only those two defined nothing is
        // left and no fringe appears. Player 1 avoids just the unlit ones and can still take the
        // lit twin.
        int avoided = c.player == 0 ? (FRAME_LIT | FRAME_UNLIT) : FRAME_UNLIT;
        int fringes = 0;
        for (MainSquid* m : squidtest::squidsInWorld())
            if (m->getType() == fringeType)
            {
                ++fringes;
                EXPECT_EQ(getType(fringeType)->frameKeys[m->getFrame()].flags() & avoided, 0);
            }
        EXPECT_EQ(fringes > 0, c.expectFringes) << "player " << c.player << " onlyLit " << c.onlyLit;
    }
}

TEST_F(TerrainTest, InteriorFramesStayWithinTheType)
{
    for (bool withInterior : {true, false})
    {
        initSquids(NUM_SQUIDS);
        SquidHash::init();
        giveTerrainFrames(withInterior, false);
        theChunkMap.clear();
        placeBlock(theChunkMap, 4, 4, 1, 11);
        buildTerrain(1, 0, 0, 16, 16, theChunkMap, ISLAND_NONE);
        int interior = 0;
        for (MainSquid* m : squidtest::squidsInWorld())
            if (m->getType() == isleType)
            {
                EXPECT_LT(m->getFrame(), getType(isleType)->numFrames);
                // Without interior pictures the frames 2 to 17 are the side masks, so the range
                // test alone would count them; the extra condition keeps the count at zero in that
                // case.
                interior += m->getFrame() >= 2 && m->getFrame() < 38 && withInterior;
            }
        EXPECT_EQ(interior > 0, withInterior);
    }
}

TEST_F(TerrainTest, RunningOutOfPredictableSidsEndsTheBuild)
{
    battleBoard();
    // This leaves exactly 100 predictable sids. The build then returns 0, but the squids it had
    // already placed stay in the world, which is why 100 are found afterwards.
    predictableCount = numSquids - FIRST_PREDICTABLE_SID - 100;
    TraceCapture capture("terrain_trace.txt");
    EXPECT_EQ(buildTerrain(1, 0, 0, 16, 16, theChunkMap, ISLAND_NONE), 0);
    EXPECT_NE(capture.text().find("no predictable sid left"), std::string::npos);
    EXPECT_EQ(static_cast<int>(squidtest::squidsInWorld().size()), 100) << "every sid left was used";
}

TEST_F(TerrainTest, TheOutlinePictureMatchesTheGrid)
{
    placeBlock(theChunkMap, 2, 2, 4, 6);
    TerrainImage image = makeTerrainImage(1, 0, 0, 14, 14, theChunkMap, ISLAND_NONE);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 14 * 16);
    EXPECT_EQ(image.height, 14 * 16);
    int marked = 0;
    for (int i = 0; i < image.width * image.height; ++i)
        marked += image.pixels[i] != 0;
    // The image has one pixel per tile, so the four cells cover 1024 pixels and more than 512 must
    // be set.
    EXPECT_GT(marked, 2 * 256) << "most of four cells";
    // Column 100 lies in cell 6, while the block spans tiles 32 to 63.
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(image.pixels[y * image.width + 100], 0) << "no land outside the block";
    // The caller owns the pixel buffer and releases it with free, not with delete.
    std::free(image.pixels);
}

} // namespace
