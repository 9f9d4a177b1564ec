/// @file One squid on the screen: its shadow, its picture in its owner's colours or as
/// a silhouette, its banner and paralysis mark, and the selection marks with the
/// hit-point bar.
#include "display/Renderer.h"

#include "core/format.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "net/Player.h"
#include "core/trace.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "world/MainSquid.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"

#include <algorithm>

namespace
{

// Turns one draw record into pixels. drawSquidRecord() gets the screen point from the stored pixel
// position and the published scroll, then either draws just the shadow or picks one way to show
// the picture and lays the extra parts, banner, paralysis mark and selection over it. The ways are
// tried in the order abstract, invisible, hidden building, normal, and the first that fits wins.
// drawTileRow() feeds it whole rows, while Squid::drawShape() and MainSquid::drawTypeFrame() draw
// at a point given by the caller, without a record.
bool isBuilding(const RiftType& type)
{
    return (type.genus & BUILDING_GENUS_MASK) || type.getTypeNum() == altarType ||
           type.getTypeNum() == emptyGeyserType;
}

/// Reports a squid whose stored pixel position is not the one the view computes.
[[gnu::noinline, gnu::cold]] void reportScreenPoint(const MainSquid& s, const ScreenPos& sc, int sx, int sy)
{
    char extra[200];
    xlatSnprintf(extra, sizeof extra, "ty=%s fr=%d %d=%d %d=%d\n", s.getTypeName(), int(s.frame), sc.x, sx, sc.y,
                 sy);
    setAssertExtraInfo(extra);
    MX_ASSERT_TEXT(sc.x == sx, "sc.x == sc_x");
    MX_ASSERT_TEXT(sc.y == sy, "sc.y == sc_y");
}

/// The squid's stored pixel position must be the one the view computes.
inline void checkScreenPoint(const MainSquid& s, int sx, int sy)
{
    ScreenPos sc;
    sc.fromBoard(s.x, s.y);
    if (sc.x != sx || sc.y != sy) [[unlikely]]
        reportScreenPoint(s, sc, sx, sy);
}

void drawShadow(const MainSquid& s, const RiftType& type, int sx, int sy)
{
    if ((s.stateFlags & (sfINVISIBLE | sfABSTRACT)) || hideBuildings)
        return;
    // Shadow frames follow the numFrames pictures in the same shape table. A frame number already
    // in the second half is folded back first: with 8 frames, both 3 and 11 lead to shadow 11.
    int frame = s.frame;
    if (frame >= type.numFrames)
        frame -= type.numFrames;
    drawShapeRemapped(type.shapes, frame + type.numFrames, sx, sy, shadowTable);
}

void drawBanner(const MainSquid& s, int owner, int sx, int sy)
{
    // Rounds up to the tile: 5.0 stays 5 and 5.25 becomes 6. Off the board the sid is 0, which
    // counts as no squid, so the grid is not read outside its range.
    const int tx = int(s.x + 0.9999f), ty = int(s.y + 0.9999f);
    const int sid = (0 <= tx && tx < boardDimInTiles && 0 <= ty && ty < boardDimInTiles) ? getGridSid(tx, ty) : 0;
    const MainSquid* under = sid ? getMainSquid(sid) : nullptr;
    if (!under || under->isFree() || under->getType() == noIslandType)
        return;
    // Slot 0 gives frame -1 and no banner; slot 3 gives frame 2. The owner must be a valid index
    // here, which the caller checks.
    const int frame = colorSlots[owner] - 1;
    if (frame >= 0)
        drawShape(getType(playerBannerType)->shapes, frame, sx, sy);
}

void drawSelection(const MainSquid& s, const RiftType& type, int owner, int sx, int sy)
{
    // Recorded before the header is read, so it is set even when no marks can be drawn.
    lastSelectedSquidDrawn = s.getSid();
    FrameHeader h;
    if (!type.getFrameHeader(s.frame, h))
        return;
    const int left = sx - h.hx, top = sy - h.hy, right = left + h.w, bottom = top + h.h;
    const int qW = h.w / 4, qH = (h.h - 1) / 4;
    // An owner or slot out of range falls back to slot 0, so neither table is read past its end.
    const int slot = (0 <= owner && owner < NUM_COLOR_SLOTS) ? colorSlots[owner] : 0;
    const int colour = selectionColors[(0 <= slot && slot < NUM_COLOR_SLOTS) ? slot : 0];
    // Two passes, the second one pixel further in, make the brackets at the two bottom corners two
    // pixels thick. Their arms are a quarter of the frame long.
    for (int in = 0; in < 2; ++in)
    {
        const int l = left + in, r = right - in, b = bottom - in;
        drawLine(l, b - qH, l, b, colour);
        drawLine(l, b, l + qW, b, colour);
        drawLine(r, b - qH, r, b, colour);
        drawLine(r - qW, b, r, b, colour);
    }
    if (!s.hasHitPoints())
        return;
    // The maximum is at least 1 because the bar's length is divided by it; clamping hp keeps the
    // bar inside its box.
    const int maxHP = std::max(1, s.getMaxHitPoints());
    const int hp = std::clamp(s.getHitPoints(), 0, maxHP);
    int barColour = colorLeafGreen;
    // With a maximum of 100, 25 is still red, 26 to 50 are yellow and 51 is green.
    if (hp <= maxHP / 4)
        barColour = colorRed;
    else if (hp <= maxHP / 2)
        barColour = colorYellow;
    const int barLeft = left + h.w / 2 - 10;
    fillRect(barLeft - 1, top - 9, barLeft + 20, top - 2, colorBlack);
    // A full bar is 19 pixels long and leaves a one-pixel black border on each side; 50 of 100
    // gives 950 / 100 = 9 pixels.
    fillRect(barLeft, top - 8, barLeft + hp * 19 / maxHP, top - 3, barColour);
}

} // namespace

void drawSquidRecord(const DrawRecord& record)
{
    MainSquid* squid = static_cast<MainSquid*>(record.item);
    if (!MX_ASSERT(squid))
        return;
    MainSquid& s = *squid;
    const RiftType& type = *s.getRiftType();
    if (!type.shapes)
        return;
    int sx = int(s.pixelX) - publishedView.scrollPixX;
    int sy = int(s.pixelY) - publishedView.scrollPixY;
    // Checked before the hot foot is taken off, because fromBoard() gives the point without it.
    checkScreenPoint(s, sx, sy);
    sx -= type.hotFootX;
    sy -= type.hotFootY;
    if (record.flags & DRF_SHADOW)
    {
        drawShadow(s, type, sx, sy);
        return;
    }

    // For an altar, getQ() takes the owner's place in everything below: the ghost test, the colour
    // row, the banner and the selection colour.
    const int owner = type.getTypeNum() == altarType ? s.getQ() : s.getOwner();
    const bool ovDraw = s.stateFlags & sfOVDRAW;
    const bool abstract = s.stateFlags & sfABSTRACT;
    const bool invisible = s.stateFlags & sfINVISIBLE;
    const bool building = isBuilding(type);
    // Frame -1 means that an override-draw squid has no base frame; the normal branch then draws
    // nothing and leaves the picture to drawExtra().
    const int frame = ovDraw ? s.getBaseFrame() : s.frame;
    // A silhouette of an override-draw squid without a base frame shows the default one.
    const int silhouetteFrame = frame == -1 ? type.defaultFrame : frame;

    if (abstract)
        drawShapeRemapped(type.shapes, silhouetteFrame, sx, sy, abstractTable);
    else if (invisible)
    {
        // Only the owning player sees the ghost of an invisible squid.
        if (owner == myPlayerId() && frame != -1)
            drawShapeRemapped(type.shapes, frame, sx, sy, ghostTable);
    }
    else if (hideBuildings && building)
        drawShapeRemapped(type.shapes, silhouetteFrame, sx, sy, ghostTable);
    else if (frame != -1)
    {
        const uint8_t* row = owner > 0 ? ownerColorRow(type.getTypeNum(), owner) : nullptr;
        if (row)
        {
            // The table is shared state that the translated draw reads, so it has to be set right
            // before each such draw.
            setTranslationTable(row);
            drawShapeTranslated(type.shapes, frame, sx, sy);
        }
        else
            drawShape(type.shapes, frame, sx, sy);
    }
    if (ovDraw && !abstract && !(hideBuildings && (invisible || building)))
        s.drawExtra(sx, sy);

    if (!invisible)
    {
        if (bannerMode && (type.typeFlags & TYPE_FLAG_CREATES_ISLAND) && inBattleMode && owner > 0 &&
            owner < NUM_COLOR_SLOTS)
            drawBanner(s, owner, sx, sy);
        if (s.stateFlags & sfPARALYZED)
        {
            int footX = 1, footY = 1;
            s.getFootSize(footX, footY);
            const RiftType* mark = getType(bombParalyzeType);
            drawShape(mark->shapes, mark->defaultFrame, sx - footX / 2, sy - footY / 2);
        }
    }
    // Comes last so that the marks lie over everything else drawn for this squid.
    if ((s.stateFlags & sfSELECTED) && !inMetamapMode)
        drawSelection(s, type, owner, sx, sy);
}

void drawTileRow(const TileRow& row)
{
    // The next tiles' squids are fetched while this one draws.
    constexpr int AHEAD = 4;
    for (int i = 0; i < row.count; ++i)
    {
        // The test keeps the look-ahead inside the row: of 10 records, i = 5 fetches the last one,
        // and from i = 6 on nothing is fetched.
        if (i + AHEAD < row.count)
            __builtin_prefetch(row.records[i + AHEAD].item);
        drawSquidRecord(row.records[i]);
    }
}

void Squid::drawShape(int x, int y, const void* shapes, int frame)
{
    const RiftType* type = getRiftType();
    // Null shapes stand for the type's own table and frame -1 for the squid's current frame. The
    // point is used as given, without subtracting the hot foot.
    if (!shapes)
        shapes = type->shapes;
    if (frame == -1)
        frame = this->frame;
    if (!shapes)
        return;
    if (stateFlags & sfINVISIBLE)
    {
        if (owner == myPlayerId())
            drawShapeRemapped(shapes, frame, x, y, ghostTable);
        return;
    }
    if (const uint8_t* row = ownerColorRow(typeNum, owner))
    {
        setTranslationTable(row);
        drawShapeTranslated(shapes, frame, x, y);
    }
    else
        ::drawShape(shapes, frame, x, y);
}

void MainSquid::drawTypeFrame(int screenX, int screenY, const RiftType* type, int frame)
{
    // Only the numFrames pictures are accepted, so a shadow frame cannot be drawn through here.
    if (!type || !type->shapes || frame < 0 || frame >= type->numFrames)
        return;
    // The type's hot foot moves the picture at every zoom, as it moves the squids' own
    // pictures, so that a frame drawn here stands where a squid of the type would.
    const int32_t zoom = publishedView.zoom;
    const float scale = publishedView.zoomf;
    // The scaled offset is cut toward zero: a hot foot of 5 at half zoom moves the picture by 2.
    const int x = screenX - static_cast<int>(static_cast<float>(type->hotFootX) * scale);
    const int y = screenY - static_cast<int>(static_cast<float>(type->hotFootY) * scale);
    if (zoom == ZOOM_ONE)
        ::drawShape(type->shapes, frame, x, y);
    else
        ::drawShapeScaled(type->shapes, frame, x, y, 0, zoom, zoom);
}
