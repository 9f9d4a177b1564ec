/// @file The terrain builder's grid steps: bounds, random growth, island shapes, smoothing,
/// erosion, edges and the archipelago's seeds.
#include "world/terrainBuilder.h"

#include <algorithm>
#include <cstring>

#include "core/state.h"
#include "world/ChunkMap.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

int archipelagoMinPercent = 15;
int archipelagoMaxPercent = 35;
int archipelagoPercent = 0;
int archipelagoMargin = 2;
int archipelagoMade = 0;

namespace
{
// Neighbour steps around a tile: 0 is y - 1, 2 is x + 1, 4 is y + 1 and 6 is x - 1, with the
// diagonals at odd numbers. fillGap and erodeCell rely on that parity.
constexpr int DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool onGrid(int x, int y)
{
    return 0 <= x && x < TERRAIN_SIZE && 0 <= y && y < TERRAIN_SIZE;
}
} // namespace

// The chunk map is held by reference, so it must outlive the builder.
TerrainBuilder::TerrainBuilder(int player_, int islandFilter_, int x0, int y0, int x1, int y1,
                               const ChunkMap& map_)
    : player(player_), islandFilter(islandFilter_), map(map_)
{
    if (inBattleMode)
        avoidFlags = FRAME_UNLIT;
    // Player 0 replaces the battle setting above instead of adding to it.
    if (player == 0)
        avoidFlags = FRAME_LIT | FRAME_UNLIT;
    codeType[LAND] = codeType[EDGE] = isleType;
    // Edge tiles stay in the land class, so sameLand still sees them as land while markEdges is
    // turning tiles into edges.
    landClasses[LAND] = landClasses[EDGE] = LAND;
    std::memset(cells, EMPTY, sizeof cells);
    std::memset(ids, ISLAND_NONE, sizeof ids);
    setBounds(x0, y0, x1, y1);
}

void TerrainBuilder::setBounds(int x0, int y0, int x1, int y1)
{
    // Clamped both ways so that no loop over the tile bounds leaves the grid.
    auto clampChunk = [](int v) { return std::clamp(v, 0, CHUNK_MAP_MAX); };
    chunkX0 = clampChunk(x0);
    chunkY0 = clampChunk(y0);
    chunkX1 = clampChunk(x1);
    chunkY1 = clampChunk(y1);
    tileX0 = chunkX0 * CHUNK_SIZE_IN_TILES;
    tileY0 = chunkY0 * CHUNK_SIZE_IN_TILES;
    tileX1 = chunkX1 * CHUNK_SIZE_IN_TILES;
    tileY1 = chunkY1 * CHUNK_SIZE_IN_TILES;
}

// Off the grid reads as empty, which lets the neighbour scans run at the border without tests of
// their own.
uint8_t TerrainBuilder::code(int x, int y) const
{
    return onGrid(x, y) ? cells[x * TERRAIN_SIZE + y] : EMPTY;
}

int TerrainBuilder::id(int x, int y) const
{
    return onGrid(x, y) ? ids[x * TERRAIN_SIZE + y] : ISLAND_NONE;
}

void TerrainBuilder::setCell(int x, int y, uint8_t c, int islandId)
{
    if (!onGrid(x, y))
        return;
    cells[x * TERRAIN_SIZE + y] = c;
    ids[x * TERRAIN_SIZE + y] = static_cast<uint8_t>(islandId);
}

bool TerrainBuilder::inCellBounds(int x, int y) const
{
    // The upper bounds count as inside here, although the fill loops stop before them, so callers
    // test onGrid as well.
    return tileX0 <= x && x <= tileX1 && tileY0 <= y && y <= tileY1;
}

bool TerrainBuilder::sameLand(int x, int y, int cls, int islandId) const
{
    return inCellBounds(x, y) && onGrid(x, y) && landClass(code(x, y)) == cls && id(x, y) == islandId;
}

int TerrainBuilder::trySetCell(int x, int y, uint8_t c, int islandId)
{
    if (!inCellBounds(x, y) || !onGrid(x, y) || code(x, y) == c)
        return 0;
    // Comes after the grid test, so the chunk looked up belongs to a real tile. It keeps growth
    // from spilling into another island's chunk.
    if (!archipelago && islandId != map.getCellIslandId(x / CHUNK_SIZE_IN_TILES, y / CHUNK_SIZE_IN_TILES))
        return 0;
    setCell(x, y, c, islandId);
    return 1;
}

// The upper bounds are excluded. Unlike trySetCell it checks no chunk owner, and a tile that
// already has the code keeps its old id.
int TerrainBuilder::fillRect(int x0, int y0, int x1, int y1, uint8_t c, int islandId)
{
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (onGrid(x, y) && code(x, y) != c)
            {
                setCell(x, y, c, islandId);
                ++changed;
            }
    return changed;
}

// Picks random tiles and, where one is land of this island, fills the 3 x 3 block around it. New
// land therefore always touches old land, and a chunk without any never grows. The last block may
// overshoot: with 3 tiles left it can still add 8.
void TerrainBuilder::growRandom(int islandId, int cx0, int cy0, int cx1, int cy1, int count,
                                RandomGenerator& rng)
{
    if (count <= 0)
        return;
    // Counts failed tries in a row, as each success sets it back; this ends growth when no room is
    // left.
    int tries = 1000;
    while (count > 0 && tries-- != 0)
    {
        // For a single chunk the offset is 0..14, so column 15 is reached only as a neighbour of a
        // picked tile.
        int x = cx0 * 16 + rng.below((cx1 - cx0) * 16 - 1);
        int y = cy0 * 16 + rng.below((cy1 - cy0) * 16 - 1);
        rng.below(1); // kept so that every try makes three draws
        if (code(x, y) != LAND || (!archipelago && id(x, y) != islandId))
            continue;
        int before = count;
        for (int yy = y - 1; yy <= y + 1; ++yy)
            for (int xx = x - 1; xx <= x + 1; ++xx)
                count -= trySetCell(xx, yy, LAND, islandId);
        if (count != before)
            tries = 1000;
    }
}

int chunkLandBudget(int draw, int filled)
{
    // Draw 10 with 64 tiles filled gives 60 - 25 = 35 percent, or 89 tiles. Draw 0 with 200 filled
    // gives 50 - 78, raised to 20 percent, or 51 tiles.
    const int percent = std::max(20, draw + 50 - 100 * filled / 256);
    return percent * 256 / 100;
}

// Lays a solid core in each chunk first and scatters random land afterwards, because growRandom
// needs land to start from. Smoothing comes last to close the notches this leaves.
void TerrainBuilder::shapeIslands()
{
    int counters[99] = {};
    int budget[16][16] = {};
    for (int cy = chunkY0; cy < chunkY1; ++cy)
        for (int cx = chunkX0; cx < chunkX1; ++cx)
        {
            if (!map.isCellUsed(cx, cy))
                continue;
            const ChunkMapCell& cell = map.getCell(cx, cy);
            int islandId = cell.islandId;
            // Ids from 99 up would run past the counters array.
            if ((islandFilter != ISLAND_NONE && islandId != islandFilter) || islandId >= 99)
                continue;
            int s = cell.terr.tag[0];
            // The seed comes only from the chunk's tag and its turn within the island, so chunks
            // with equal tags still differ while each peer gets the same draws.
            RandomGenerator r(4323 * counters[islandId] + s);
            ++counters[islandId];
            // With s & 7 = 3 the offsets are 7 and 8, and the 4 x 4 block covers columns 6..9 and
            // rows 7..10. Over all eight values the block stays within 3..13 of the chunk.
            int xs = cx * 16 + 4 + (s & 7);
            int ys = cy * 16 + 4 + (7 - (s & 7));
            int filled = fillRect(xs - 1, ys - 1, xs + 3, ys + 3, LAND, islandId);
            // One rectangle is stretched to every side that opens, so two openings fill the corner
            // between them. In the example above, opening right and down covers columns 7..15 and
            // rows 8..15, 72 tiles, of which 63 are new.
            int left = xs, top = ys, right = xs + 2, bottom = ys + 2;
            if (map.cellOpensToward(cx, cy, 0))
                top = cy * 16;
            if (map.cellOpensToward(cx, cy, 4))
                bottom = cy * 16 + 16;
            if (map.cellOpensToward(cx, cy, 6))
                left = cx * 16;
            if (map.cellOpensToward(cx, cy, 2))
                right = cx * 16 + 16;
            filled += fillRect(left, top, right, bottom, LAND, islandId);
            // The second chunk of each island gets a solid 10 x 10 square as well.
            if (counters[islandId] == 2)
                filled += fillRect(cx * 16 + 3, cy * 16 + 3, cx * 16 + 13, cy * 16 + 13, LAND, islandId);
            budget[cx][cy] = chunkLandBudget(r.below(30), filled);
        }
    scatterAll(budget, counters);
    smooth(2);
}

// Takes over the counters where shapeIslands left them: an island counted to 3 goes on with 3, 4
// and 5, so no seed multiplier repeats. A chunk passed over there has a budget of 0 and grows
// nothing, yet still moves its counter.
void TerrainBuilder::scatterAll(const int (&budget)[16][16], int (&counters)[99])
{
    for (int cy = chunkY0; cy < chunkY1; ++cy)
        for (int cx = chunkX0; cx < chunkX1; ++cx)
        {
            const ChunkMapCell& cell = map.getCell(cx, cy);
            int islandId = cell.islandId;
            if (!archipelago && (islandId == ISLAND_NONE || islandId >= 99))
                continue;
            if (archipelago)
            {
                // The archipelago grows only in chunks of no island or island 0, all under id 0.
                if (islandId != ISLAND_NONE && islandId != 0)
                    continue;
                islandId = 0;
            }
            RandomGenerator r(cell.terr.tag[0] + 4323 * counters[islandId]);
            ++counters[islandId];
            growChunk(islandId, cx, cy, budget[cx][cy], r);
        }
}

// Works in place, so a tile filled early in a pass helps its later neighbours. Testing the four
// straight neighbours first loses nothing, because five tiles in a row around a gap always include
// one.
void TerrainBuilder::smooth(int passes)
{
    for (int pass = 0; pass < passes; ++pass)
        for (int y = tileY0 + 1; y <= tileY1 - 1; ++y)
            for (int x = tileX0 + 1; x <= tileX1 - 2; ++x)
                if (code(x, y) == EMPTY && (code(x, y - 1) == LAND || code(x, y + 1) == LAND ||
                                            code(x - 1, y) == LAND || code(x + 1, y) == LAND))
                    fillGap(x, y);
}

void TerrainBuilder::fillGap(int x, int y)
{
    int run = 0;
    int runId = ISLAND_NONE;
    // Thirteen steps are a full turn plus five, so a run that crosses from direction 7 to 0 is
    // found too.
    for (int step = 0; step < 13; ++step)
    {
        int d = step % 8;
        int nx = x + DX[d], ny = y + DY[d];
        if (code(nx, ny) != LAND)
        {
            run = 0;
            continue;
        }
        if (run == 0)
            runId = id(nx, ny);
        // Land of another id breaks the run, so two islands together do not fill a gap.
        if (id(nx, ny) != runId)
        {
            run = 0;
            continue;
        }
        // The run must end on a diagonal. Land at 7, 0, 1, 2, 3 fills the gap at step 11, while 0
        // to 4 alone does not, since 4 is a straight side.
        if (++run >= 5 && (d & 1))
        {
            setCell(x, y, LAND, runId);
            return;
        }
    }
}

// Straight neighbours weigh 2 and diagonals 1, at most 12. With limit 4 a tile held by two
// straight neighbours goes, and one more diagonal saves it. Edge tiles are not touched, so this
// belongs before markEdges.
int TerrainBuilder::erodeCell(int x, int y, int limit)
{
    if (code(x, y) != LAND)
        return 0;
    int sum = 0;
    for (int d = 0; d < 8; ++d)
        if (code(x + DX[d], y + DY[d]) == LAND)
            sum += (d & 1) ? 1 : 2;
    if (sum > limit)
        return 0;
    setCell(x, y, EMPTY, ISLAND_NONE);
    return 1;
}

// Each removal weakens its neighbours, so passes repeat until one removes nothing. Land only
// shrinks, so this must end.
void TerrainBuilder::erodeAll()
{
    int removed = 1;
    while (removed)
    {
        removed = 0;
        for (int y = tileY0 + 1; y <= tileY1 - 2; ++y)
            for (int x = tileX0 + 1; x <= tileX1 - 2; ++x)
                removed += erodeCell(x, y, 4);
    }
}

void TerrainBuilder::markEdges()
{
    for (int y = tileY0; y < tileY1; ++y)
        for (int x = tileX0; x < tileX1; ++x)
        {
            if (code(x, y) != LAND)
                continue;
            int islandId = id(x, y);
            // A neighbour of another island counts as foreign, so both sides of a shared border
            // become edges, as do tiles at the rim of the grid.
            for (int d = 0; d < 8; ++d)
                if (!sameLand(x + DX[d], y + DY[d], LAND, islandId))
                {
                    setCell(x, y, EDGE, islandId);
                    break;
                }
        }
}

// Takes the first used chunk, scanning row by row; 9011 stands in when none is used.
int TerrainBuilder::firstSeed() const
{
    for (int cy = chunkY0; cy < chunkY1; ++cy)
        for (int cx = chunkX0; cx < chunkX1; ++cx)
            if (map.isCellUsed(cx, cy))
                return map.getCell(cx, cy).terr.tag[0];
    return 9011;
}

void TerrainBuilder::scatterSeeds(int n)
{
    RandomGenerator r(firstSeed() * 93);
    // Bounded so that a rectangle without free chunks cannot hold the build forever;
    // the bound depends only on the seed, so every peer stops at the same draw.
    for (int tries = 0; n > 0 && tries < 100000; ++tries)
    {
        // x is drawn before y, and swapping them would change the land built from the same seed.
        int x = r.range(tileX0 + 2, tileX1 - 2);
        int y = r.range(tileY0 + 2, tileY1 - 2);
        int islandId = map.getCellIslandId(x / 16, y / 16);
        if (islandId == ISLAND_NONE || islandId == 0)
        {
            // Drawing the same tile twice counts twice, so fewer than n separate tiles may result.
            setCell(x, y, LAND, 0);
            --n;
        }
    }
}

// Takes chunk numbers with the upper ones excluded, and is not held to the builder's own bounds.
// Ids are cleared along with the codes.
void TerrainBuilder::clearChunkRect(int cx0, int cy0, int cx1, int cy1)
{
    for (int y = cy0 * 16; y < cy1 * 16; ++y)
        for (int x = cx0 * 16; x < cx1 * 16; ++x)
            setCell(x, y, EMPTY, ISLAND_NONE);
}
