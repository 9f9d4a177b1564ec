/// @file The placement test: board margin, the blocked-tile map, what stands on each
/// cell, the ground under it, its connection to the player, and the owner of its tile.
#include "world/placement.h"

#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "ui/piecegump.h"
#include "world/ChunkMap.h"
#include "net/Player.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/connection.h"
#include "world/graph.h"
#include "world/islandList.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstring>

// Decides whether a canon may be placed at a point and, for the local player, fills the map of
// blocked tiles. RiftType::checkPlacement checks the board margin, has fillBlockMap mark the
// surroundings, then walks the canon's cells with testCell, which stops the test at the first
// squid that forbids the piece. The cells share one CellVerdict: a connection found by one cell
// serves the others, while one cell without uniform ground spoils sameIsland for the whole canon.
// That verdict is finally joined with the owner of the tile under the point.
uint8_t placementBlockMap[PLACEMENT_MAP_SIZE][PLACEMENT_MAP_SIZE];
int lastPlacementBadOwner = 0;

namespace
{

constexpr int ISLAND_MAP_SIZE = 8;
constexpr uint8_t spotDROP_BLOCKING = 0x10;

/// A player counts as allied with itself.
bool allied(int owner, int player)
{
    return owner == player || (getPlayer(owner) && getPlayer(owner)->isAlly(player));
}

/// Owners whose pieces count as the player's own.
bool friendlyOwner(int owner, int player)
{
    return inEditMode || owner == player || (superAlly && allied(owner, player));
}

void markBlocked(int a, int b)
{
    // Large footprints of multi-cell canons reach past the map: those tiles are not drawn.
    if (a >= 0 && a < PLACEMENT_MAP_SIZE && b >= 0 && b < PLACEMENT_MAP_SIZE)
        placementBlockMap[a][b] = 1;
}

int tileOf(float v)
{
    // Drops the fraction, so 7.9 gives tile 7.
    return static_cast<int>(v);
}

CanonDecoder decoderFor(const RiftType& type, int canon, float x, float y, int rotation)
{
    return pieceDecoder(type.getTypeNum(), canon, rotation, x, y);
}

/// The map around the canon for the local player: tiles without ground, and island
/// pieces of another owner who is no friend. An island piece without an owner belongs
/// to no other player: it stays unmarked, as the test itself lets pieces join it.
void fillBlockMap(const RiftType& type, int canon, float x, float y, int rotation, int player)
{
    std::memset(placementBlockMap, 0, sizeof placementBlockMap);
    CanonDecoder cd = decoderFor(type, canon, x, y, rotation);
    if (!cd.isValid())
        return;
    const int x1 = tileOf(cd.getPoint().x), y1 = tileOf(cd.getPoint().y);
    // The scan runs from one tile past the first cell back over the canon's width and height. With
    // x1 = 20, 2 columns and footX 2, x0 is 16 and the loop covers x from 15 to 21.
    const int x0 = std::max(1, x1 - cd.getColumns() * type.footX);
    const int y0 = std::max(1, y1 - cd.getRows() * type.footY);
    for (int ty = y0 - 1; ty <= y1 + 1; ++ty)
        for (int tx = x0 - 1; tx <= x1 + 1; ++tx)
        {
            if (Spot::get(tx, ty) & spotDROP_BLOCKING)
                continue;
            MainSquid* ground = getMainSquid(getGridSid(tx, ty));
            bool blocked = ground == nullptr;
            if (ground && (ground->getGenus() & gISLAND))
            {
                const int owner = ground->getOwner();
                blocked = owner != 0 && owner != player && !inEditMode && !(superAlly && allied(owner, player));
            }
            if (blocked)
                markBlocked(x1 + 1 - tx, y1 + 1 - ty);
        }
}

/// What the cells found out together.
struct CellVerdict
{
    bool connected = false;
    // Cells only ever clear this. Ids are compared within one cell, not between cells.
    bool sameIsland = true;
    bool onBridge = false;
    bool allNoIsland = true;
};

/// The squids on one cell's tiles; false when one of them forbids the piece.
bool testCell(const RiftType& type, const CanonDecoder& cd, float x, float y, int player, int strict, bool local,
              CellVerdict& v)
{
    uint8_t islandIds[ISLAND_MAP_SIZE][ISLAND_MAP_SIZE];
    // Tiles that no suitable island piece covers keep ISLAND_NONE, and that makes the comparison
    // below fail.
    std::memset(islandIds, ISLAND_NONE, sizeof islandIds);
    const int right = tileOf(cd.getPoint().x), bottom = tileOf(cd.getPoint().y);
    // The cell's point lies in the last tile of its footprint: right 10 with footX 2 gives left 9.
    const int left = right - type.footX + 1, top = bottom - type.footY + 1;
    const uint32_t genus = type.genus;

    SquidFinder finder;
    for (int found = finder.init(left, top, right, bottom); found; found = finder.next())
    {
        MainSquid* s = getMainSquid(finder.current);
        if (!s)
            continue;
        const RiftType& t = *s->getRiftType();
        // Provisional squids of the clients never block the game server.
        const bool provisional = server && isClientSid(finder.current);
        if (!provisional && !type.mayShareTileWith(t.getTypeNum(), strict))
        {
            // The marks are set before the refusal is decided, so an abstract squid is marked even
            // when strict is 0 and it does not forbid the piece.
            if (local)
                for (int u = 0; u < t.footX; ++u)
                    for (int w = 0; w < t.footY; ++w)
                    {
                        // i and j count tiles back from the canon's point. The + 1 below matches
                        // fillBlockMap, where index 0 is the border tile beyond the first cell.
                        const int i = tileOf(x - (s->x - u)), j = tileOf(y - (s->y - w));
                        if (0 <= i && i < type.footX && 0 <= j && j < type.footY)
                            markBlocked(i + 1, j + 1);
                    }
            if (!s->isAbstract() || strict)
                return false;
        }
        if ((t.genus & gBRIDGE) && (genus & (gPRIEST | gNUGGET | gBOMB)) && !s->isAbstract())
        {
            v.onBridge = true;
            MX_ASSERT_TEXT(type.footX == type.footY, "footX == footY == 1");
        }
        if (t.genus & gISLAND)
        {
            if (t.getTypeNum() != noIslandType)
                v.allNoIsland = false;
            const bool rim = s->getFrameFlags() & FRAME_RIM;
            // Rim and inner tiles need different flags. Without the right one no id is recorded,
            // so the type finds no ground here even though an island piece is present.
            if (type.typeFlags & (rim ? TYPE_FLAG_MAY_DROP_ON_RIM : TYPE_FLAG_MAY_DROP_ON_ISLE))
            {
                const int id = islandList.getIslandIdAtCell(tileOf(s->x), tileOf(s->y));
                const FootTiles f = s->getFootTiles();
                for (int ty = f.r0; ty <= f.r1; ++ty)
                    for (int tx = f.c0; tx <= f.c1; ++tx)
                        if (tx - left >= 0 && tx - left < ISLAND_MAP_SIZE && ty - top >= 0 && ty - top < ISLAND_MAP_SIZE)
                            islandIds[tx - left][ty - top] = static_cast<uint8_t>(id);
                if (!v.connected)
                    v.connected = isConnectedToPlayer(finder.current, player);
            }
        }
    }

    const int first = islandIds[0][0];
    if (first == ISLAND_NONE)
        v.sameIsland = false;
    for (int i = 0; i < std::min(type.footX, ISLAND_MAP_SIZE); ++i)
        for (int j = 0; j < std::min(type.footY, ISLAND_MAP_SIZE); ++j)
            if (islandIds[i][j] != first)
                v.sameIsland = false;

    // Without a connected island underneath, the cell may still connect through a piece around it.
    // The search is skipped once an earlier cell, or the type itself, has settled the connection.
    if (!v.connected)
    {
        ConnectionFinder around;
        for (int found = around.initForCanon(cd, cfBORDER_WALK); found && !v.connected; found = around.next())
        {
            MainSquid* q = getMainSquid(around.current);
            if (q && (friendlyOwner(q->getOwner(), player) || buildOnEnemyBridge))
                v.connected = isConnectedToPlayer(around.current, player);
        }
    }
    return true;
}

} // namespace

int RiftType::checkPlacement(int canon, float x, float y, int rotation, int player, int strict) const
{
    lastPlacementBadOwner = 0;
    // This answer comes before the map is refilled, so placementBlockMap keeps the content of an
    // earlier test. The margin refusal below does the same.
    if (genus & gNOT_REAL)
        return 1;

    int bounds[4] = {1000, 1000, 0, 0};
    int tileWidth = 16, tileHeight = 11;
    getCanonBounds(bounds, getTypeNum(), canon, rotation, &tileWidth, &tileHeight, 0);
    // The margin is the canon's larger extent in tiles, cut to a whole number. Bounds 48 wide and
    // 22 high give 3 and 2, so m is 3 and x and y must lie within 3 to 253.
    const int m = static_cast<int>(std::max((bounds[2] - bounds[0]) / 16.0f, (bounds[3] - bounds[1]) / 11.0f));
    if (!(m <= x && x <= 256 - m && m <= y && y <= 256 - m))
        return 0;

    const bool local = player == myPlayerId();
    // Has to run before the cells are tested: it zeroes the map, to which testCell then adds its
    // own marks.
    if (local)
        fillBlockMap(*this, canon, x, y, rotation, player);

    CellVerdict v;
    // Types that need no connection start out connected, which also spares testCell its searches.
    // A bridge always has to find one.
    v.connected = (group == NO_GROUP || (genus & (gGEYSER | gPRIEST | gBURIED))) && !(genus & gBRIDGE);
    for (CanonDecoder cd = decoderFor(*this, canon, x, y, rotation); cd.isValid(); cd.next())
        if (!testCell(*this, cd, x, y, player, strict, local, v))
            return 0;

    const bool bridge = genus & gBRIDGE;
    const bool createsIsland = typeFlags & TYPE_FLAG_CREATES_ISLAND;
    // One reason is enough: bridges need no ground, island makers may stand where no real island
    // is, and other pieces need uniform island ground or a bridge that carries them.
    const bool groundOK = bridge || (createsIsland && v.allNoIsland) || v.sameIsland || v.onBridge;
    // Overlapping an island unevenly must refuse an island maker even if another reason made
    // groundOK true, so the connection is withdrawn.
    if (createsIsland && !v.allNoIsland && !v.sameIsland)
        v.connected = false;

    // Rounds up to the next tile but leaves whole numbers alone: 10.2 gives 11, 10.0 gives 10.
    const int tx = tileOf(x + 0.9999f), ty = tileOf(y + 0.9999f);
    MainSquid* under = getMainSquid(getGridSid(tx, ty));
    bool badOwner = false;
    if ((genus & (gWALKER | gBALLOON | gFACTORY)) && !(genus & gPRIEST))
    {
        if (!under)
            badOwner = true;
        else if ((genus & gFACTORY) && under->getOwner() == 0)
            badOwner = false;
        else
            badOwner = !friendlyOwner(under->getOwner(), player);
        // Factories and vortices can still be refused for a bad owner, but that is not published
        // in lastPlacementBadOwner.
        lastPlacementBadOwner = (genus & (gFACTORY | gVORTEX)) ? 0 : badOwner;
    }

    // Priests need neither ground, connection nor owner; only the margin and the squids on their
    // tiles can refuse them.
    if (genus & gPRIEST)
        return 1;

    bool enemyTile = false;
    // Unlike friendlyOwner, this accepts an ally's tile without superAlly, and edit mode does not
    // lift it.
    if (!bridge && under && under->getOwner() != 0 && !allied(under->getOwner(), player))
        enemyTile = !(genus & (gPRIEST | gFACTORY | gBURIED));

    return v.connected && groundOK && !badOwner && !enemyTile;
}
