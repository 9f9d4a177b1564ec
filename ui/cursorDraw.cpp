/// @file The ghost in the renderer's frame: two draw records per ghost squid, one for its
/// outline and picture and one for the blocked tiles, the mana letters, the refusal
/// message and the price.
#include "ui/cursorState.h"

#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/VFXDraw.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "net/Player.h"
#include "ui/Gump.h"
#include "ui/piecegump.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/placement.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cctype>
#include <cstring>

namespace
{

// Goes into a record's flags; drawCursorItem reads it back to choose between the picture pass and
// the notes pass.
constexpr uint8_t RECORD_PICTURE = 0;
constexpr uint8_t RECORD_NOTES = 2;
constexpr int DAIS_DEPTH = -20;
constexpr int BRIDGE_DEPTH = -1;
constexpr int OVER_GUMP_DEPTH = 9;
constexpr int ISLAND_PART_DEPTH = 20;
/// Spot bit of tiles that hold an island.
constexpr uint8_t SPOT_ISLAND = 0x2;
// Pixels from one mana letter up to the next. updateDropState reserves the same 16 per letter in
// the box height, so the two must change together.
constexpr int MANA_STEP = 16;
constexpr int PRICE_ICON_DROP = 3;

// Compares the pointer with the squids the ghost's sids resolve to now, and reads from m only
// after a match, so a pointer left from a destroyed ghost is not followed.
bool isGhost(const MainSquid* m)
{
    for (int i = 0; i < cursor.numSids; ++i)
        if (getSquid(cursor.sids[i]) == m) return !m->isFree();
    return false;
}

bool plainGhostType(const RiftType& t, int typeNum)
{
    return !(t.genus & (gBRIDGE | gFLYER)) && typeNum != bridgeConnectorType;
}

// The order of the tests matters: a dais or bridge keeps its fixed depth even over a gump, while
// other pieces follow the gump. A gump at depth 100 gives 91 for the picture and 90 for the notes.
int recordDepth()
{
    const RiftType& t = *cursor.type;
    if (t.genus & gDAIS) return DAIS_DEPTH;
    if (t.genus & gBRIDGE) return BRIDGE_DEPTH;
    if (Gump* g = liveGump(cursor.targetGump)) return g->depth - OVER_GUMP_DEPTH;
    return t.depth;
}

// pixelX and pixelY count from the board's corner, so adding the screen position of board point
// (0, 0) gives the screen point.
void screenPoint(const MainSquid& m, int& sx, int& sy)
{
    ScreenPos origin;
    origin.fromBoard(0.0f, 0.0f);
    sx = int(m.pixelX) + origin.x;
    sy = int(m.pixelY) + origin.y;
}

void drawThrough(const uint8_t* shapes, int frame, int x, int y, const uint8_t* table)
{
    if (!table) return drawShape(shapes, frame, x, y);
    setTranslationTable(table);
    drawShapeTranslated(shapes, frame, x, y);
}

void drawPicture(const MainSquid& m, int sx, int sy)
{
    // The squid's own type, not the carried one: a ghost may also hold bridge connectors or island
    // parts, which have their own shapes and hot foot.
    const RiftType& t = *m.getRiftType();
    if (!t.shapes) return;
    const int x = sx - t.hotFootX, y = sy - t.hotFootY;
    if (cursor.placeOk)
    {
        // Without a positive player id the row stays null, and drawThrough then draws the shape
        // untranslated.
        const uint8_t* row = myPlayerId() > 0 ? ownerColorRow(m.getType(), myPlayerId()) : nullptr;
        drawThrough(t.shapes, m.frame, x, y, row);
        if (m.getType() == geyserBrightenerType && getType(windVortexType)->shapes)
            drawShape(getType(windVortexType)->shapes, 0, x, y);
    }
    else
        drawThrough(t.shapes, m.frame, x, y,
                    m.getType() == bridgeType ? redTable : HIGHLIGHT_TABLE);
}

void drawBlockedTiles(int sx, int sy)
{
    const RiftType& t = *cursor.type;
    const ScreenRect saved = clipRect;
    // The map has the same size for every piece, so clipping to the footprint, which lies left of
    // and above the hot point, cuts off the cells that do not belong to it.
    setClipRect(std::max(saved.left, sx - TILE_PIXELS_X * t.footX),
                std::max(saved.top, sy - TILE_PIXELS_Y * t.footY), std::min(saved.right, sx),
                std::min(saved.bottom, sy));
    for (int a = 0; a < PLACEMENT_MAP_SIZE; ++a)
        for (int b = 0; b < PLACEMENT_MAP_SIZE; ++b)
            if (placementBlockMap[a][b])
            {
                // Index 1 is the tile whose lower right corner is the hot point: a = 1 ends at sx,
                // a = 2 one tile further left, and a = 0 falls right of sx and is clipped.
                const int right = sx - (a - 1) * TILE_PIXELS_X,
                          bottom = sy - (b - 1) * TILE_PIXELS_Y;
                fillRectStippled(right - TILE_PIXELS_X, bottom - TILE_PIXELS_Y, right, bottom,
                                 colorRed);
            }
    setClipRect(saved.left, saved.top, saved.right, saved.bottom);
}

void drawManaColumn(int sx, int sy)
{
    const uint8_t* shapes = getType(manaType)->shapes;
    if (!shapes) return;
    // One tile in from the box's left edge, in the margin updateDropState adds there. The first
    // letter stands lowest and the rest climb.
    const int x = sx - cursor.boxLeft + TILE_PIXELS_X;
    int y = sy - 2;
    for (const char* c = cursor.manaString.c_str(); *c; ++c, y -= MANA_STEP)
    {
        // Lower-case letters blink. The continue still runs the loop's step of y, so a hidden
        // letter leaves its gap and the others stay put.
        if (std::islower(static_cast<unsigned char>(*c)) && !cursor.blinkOn) continue;
        const int frame = manaLetterIndex[static_cast<unsigned char>(*c)];
        drawShapeRemapped(shapes, frame, x + 1, y + 1, blackTable);
        drawShape(shapes, frame, x, y);
    }
}

void drawNotes(const MainSquid& m, int sx, int sy)
{
    const RiftType& t = *cursor.type;
    const bool overGump = liveGump(cursor.targetGump) != nullptr;
    if (!cursor.placeOk && !overGump && plainGhostType(t, cursor.typeNum) &&
        ((screenModeFlags & SM_DIRECT_DRAW) || cursor.blinkOn))
        drawBlockedTiles(sx, sy);
    // Each ghost squid has a notes record, but the letters, message and price belong to the whole
    // piece, so only the first squid draws them.
    if (overGump || cursor.numSids == 0 || getSquid(cursor.sids[0]) != &m) return;
    drawManaColumn(sx, sy);
    const int message = cursorMessageIndex();
    if (message != MSG_NONE)
    {
        const char* text = translateText(cursorMessages[message]);
        int w = 0, h = 0;
        measureText(text, w, h, cursor.messageText);
        const int left = sx - cursor.boxLeft, top = sy - cursor.boxTop;
        drawText(text, left + (cursor.boxWidth - w) / 2, top + (cursor.boxHeight - h) / 2,
                 cursor.messageText);
    }
    if (cursor.flags & CUR_PAY_ON_DROP)
    {
        // Centres the price under the footprint, 8 being half of a 16-pixel tile: footX 3 and
        // priceWidth 40 give sx - 44. invalidateCursorGhost repeats this formula and must stay in
        // step.
        const int x = sx - 8 * t.footX - cursor.priceWidth / 2;
        drawText(cursor.price, x, sy, cursor.priceText);
        if (const uint8_t* icon = getType(fortGumpType)->shapes)
            drawShape(icon, 3, x + cursor.priceTextWidth + cursor.iconHotX,
                      sy + cursor.iconHotY + PRICE_ICON_DROP);
    }
}

} // namespace

int collectCursorDrawItems(float, float, float, float, DrawRecord* list, int room)
{
    if (!cursorGhostShown() || !cursor.type) return 0;
    int n = 0;
    const int depth = recordDepth();
    // Rounds up to the tile: 12.25 gives 13, while 12.0 stays 12.
    const int tx = int(cursor.ghost.x + 0.9999f), ty = int(cursor.ghost.y + 0.9999f);
    const bool islandFree =
        tx >= 0 && tx < 256 && ty >= 0 && ty < 256 && !(Spot::get(tx, ty) & SPOT_ISLAND);
    // Records go in pairs, so a room of 5 takes 4 and no picture is left without its notes.
    for (int i = 0; i < cursor.numSids && n + 2 <= room; ++i)
    {
        MainSquid* m = getMainSquid(cursor.sids[i]);
        if (!m) continue;
        int d = depth;
        if (m->getType() == islandType || m->getType() == islandStalagType)
        {
            // The island preview shows only where the piece may stand and the tile has no island
            // yet.
            if (!cursor.placeOk || !islandFree) continue;
            d = ISLAND_PART_DEPTH;
        }
        list[n++] = DrawRecord{m->x, m->y, m, int16_t(d), DK_CURSOR, RECORD_PICTURE};
        list[n++] = DrawRecord{m->x, m->y, m, int16_t(d - 1), DK_CURSOR, RECORD_NOTES};
    }
    return n;
}

void drawCursorItem(const DrawRecord& record)
{
    auto* m = static_cast<MainSquid*>(record.item);
    if (!cursor.type || !m || !isGhost(m)) return;
    int sx, sy;
    screenPoint(*m, sx, sy);
    if (record.flags == RECORD_NOTES)
    {
        drawNotes(*m, sx, sy);
        return;
    }
    const RiftType& t = *cursor.type;
    // The outline spans the carried type's footprint and is drawn first, so the picture covers it.
    if (!liveGump(cursor.targetGump) && plainGhostType(t, m->getType()))
        drawRectOutline(sx - TILE_PIXELS_X * t.footX, sy - TILE_PIXELS_Y * t.footY, sx, sy,
                        cursor.placeOk ? colorWhite : colorRed);
    drawPicture(*m, sx, sy);
}
