/// @file The island builder: territory pieces into chunk-map cells, island-list entries,
/// island squids and pictures.
#include "world/islandbuilder.h"

#include <memory>

#include "core/mxassert.h"
#include "core/options.h"
#include "core/fortBoard.h"
#include "units/addRandom.h"
#include "world/ChunkMap.h"
#include "core/state.h"
#include "net/Player.h"
#include "world/CanonDecoder.h"
#include "world/RiftTypeNumbers.h"
#include "world/graph.h"
#include "world/islandList.h"

// Marks territory pieces in a chunk map and turns the marked cells into island squids or a
// picture. A map, rectangle and player are set first, then pieces are placed, then build or
// makeImage reads the cells back. On theChunkMap the island list supplies the ids; on another map
// the caller's index serves as the id, so pictures leave the island list alone.
uint32_t packTerritory(const Terr& terr)
{
    return terr.shapeBits | (uint32_t(terr.flags) << 8) | (uint32_t(terr.chunkCoords) << 16) |
           (uint32_t(terr.tag[0]) << 24);
}

void IslandBuilder::set(ChunkMap* map, int ax0, int ay0, int ax1, int ay1, int player)
{
    cMap = map;
    x0 = ax0;
    y0 = ay0;
    x1 = ax1;
    y1 = ay1;
    playerId = player;
}

void IslandBuilder::setWholeMap(ChunkMap* map)
{
    set(map, 1, 1, 15, 15, 1);
}

// Leaves x0..y1 as they are, so a fresh builder still has -1 there and fails ready() until a
// rectangle is given.
void IslandBuilder::setGlobal(int player)
{
    cMap = &theChunkMap;
    playerId = player;
}

bool IslandBuilder::ready() const
{
    return MX_ASSERT_TEXT(rectIsValid(), "cRect.isValid()") && MX_ASSERT_TEXT(cMap, "cMap");
}

int IslandBuilder::placeTerritory(const Terr& terr, int index, bool atOrigin)
{
    if (!ready())
        return index;
    int ox = atOrigin ? 0 : terr.xChunkCoord();
    int oy = atOrigin ? 0 : terr.yChunkCoord();
    // The new id must replace the index before the loop, because the loop writes it into each
    // cell.
    if (inWorld())
        index = islandList.addIsland(playerId, index);
    int n = 0;
    for (CanonDecoder cd(puzzlePieceType, terr.shape(), terr.quarterTurns() * 2, float(x0 + ox), float(y0 + oy),
                         false);
         cd.isValid(); cd.next(), ++n)
    {
        BoardCoord p = cd.getPoint();
        ChunkMapCell& cell = cMap->getCell(int(p.x), int(p.y));
        cell.islandId = static_cast<uint8_t>(index);
        cell.letter = static_cast<uint8_t>(cd.getOrientation());
        cell.terr = terr;
        cell.cellNumber = n;
    }
    if (inWorld())
    {
        // The bounds are looked up by island id, so this has to follow the marking. Cells become
        // tiles here: a bound of 3 cells is stored as 48.
        CellRect r = cMap->getIslandBounds(index);
        islandList.setRect(index, r.x0 * 16.0f, r.y0 * 16.0f, r.x1 * 16.0f, r.y1 * 16.0f);
    }
    return index;
}

int IslandBuilder::fits(uint32_t code) const
{
    if (!ready())
        return 0;
    // Undoes packTerritory without a Terr: 0x00320045 gives shape 5, 1 quarter turn, ox 2 and oy
    // 3.
    int shape = code & 0x3F, turns = (code >> 6) & 3;
    int ox = (code >> 16) & 0xF, oy = (code >> 20) & 0xF;
    for (CanonDecoder cd(puzzlePieceType, shape, turns * 2, float(x0 + ox), float(y0 + oy), false); cd.isValid();
         cd.next())
    {
        int cx = int(cd.getPoint().x), cy = int(cd.getPoint().y);
        // x1 and y1 are exclusive: with x1 = 14, column 13 is the last that fits. The range tests
        // come first, so isCellUsed is asked only about cells that passed them.
        if (cx >= x1 || cy >= y1 || cx < 0 || cy < 0 || cMap->isCellUsed(cx, cy))
            return 0;
    }
    return 1;
}

void IslandBuilder::placeTerritories(const Terr* list, int first, int end)
{
    if (!MX_ASSERT_TEXT(first != end, "iStart != iEnd") || !list)
        return;
    for (int i = first; i < end; ++i)
        if ((list[i].flags & TERR_IN_USE) && !(list[i].flags & TERR_SKIPPED))
            placeTerritory(list[i], i, false);
}

int IslandBuilder::build(int islandId)
{
    if (!ready() || !MX_ASSERT_TEXT(inWorld(), "inWorld()"))
        return 0;
    // The terrain result alone is answered; the edge farms added below do not change it.
    int done = buildTerrain(playerId, x0, y0, x1, y1, *cMap, islandId);
    for (int id = 0; id < islandList.getTotal(); ++id)
    {
        if (islandId != ISLAND_NONE && id != islandId)
            continue;
        CellRect r = cMap->getIslandBounds(id);
        addRandomEdgeFarms(r.x0 * 16, r.y0 * 16, r.x1 * 16, r.y1 * 16, id, cMap->getIslandInfo(id).countCells());
    }
    return done;
}

int IslandBuilder::buildBattle(const Terr& terr)
{
    MX_ASSERT_TEXT(inBattleMode, "inBattleMode");
    MX_ASSERT_TEXT(terr.chunkCoords == 0, "terr.xChunkCoord == 0 && terr.yChunkCoord == 0");
    MX_ASSERT_TEXT(islandList.getTotal() == 0, "islandList.getTotal() == 0");
    MX_ASSERT_TEXT(playerId == 0, "playerId == INVALID_PLAYER_ID");
    // The battle rectangle comes from the piece itself and replaces whatever was set before, so it
    // must be stored before placeTerritory uses x0 and y0.
    CellRect r = fortTerritoryRect(terr);
    x0 = r.x0;
    y0 = r.y0;
    x1 = r.x1;
    y1 = r.y1;
    int island = placeTerritory(terr, ISLAND_NONE, true);
    build(island);
    if (boss && !archipelago)
    {
        CellRect b = cMap->getIslandBounds(island);
        addRandomResidences(b.x0 * 16, b.y0 * 16, b.x1 * 16, b.y1 * 16, island, 1);
    }
    if (archipelagoMade)
        islandList.buildFromIsles();
    // Comes after terrain, farms and residences, so the graphs are rebuilt with all of them on the
    // board.
    rebuildGraphs(true);
    return island;
}

TerrainImage IslandBuilder::makeImage() const
{
    if (!ready())
        return {};
    return makeTerrainImage(playerId, x0, y0, x1, y1, *cMap, ISLAND_NONE);
}

TerrainImage buildIslandImage(const Terr& terr)
{
    auto map = std::make_unique<ChunkMap>(14, 14);
    IslandBuilder b;
    b.set(map.get(), 0, 0, 14, 14, 0);
    b.placeTerritory(terr, 0, true);
    return b.makeImage();
}

void addRandomIsland()
{
    IslandBuilder builder;
    builder.setWholeMap(&theChunkMap);
    // setWholeMap has just set player 1, so the local player must be put in after it.
    builder.playerId = myPlayerId();
    builder.addRandom();
}
