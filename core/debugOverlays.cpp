/// @file Debug overlays: tile boxes of nested one-pixel outlines over the sid grid, the
/// spot flags, the squids' positions and the surface squids' graphs, drawn straight
/// onto the screen after the renderer's frame; and the trace's mirror in the chat.
#include "core/debugOverlays.h"

#include "core/mxassert.h"
#include "core/options.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/TextContext.h"
#include "display/palette.h"
#include "net/chat.h"
#include "ui/StyleText.h"
#include "world/BoardCoord.h"
#include "world/MainSquid.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>

int sidGridOverlay = 0;
int spotOverlay = 0;
int positionOverlay = 0;

namespace
{

/// Spot bits that the sid grid overlay shows: white, black.
constexpr uint8_t SPOT_SHOWN_WHITE = 0x40;
constexpr uint8_t SPOT_SHOWN_BLACK = 0x80;
/// Spot bits that the spot overlay shows: a structure's inner tiles in yellow, island
/// and bridge ground in red.
constexpr uint8_t SPOT_GROUND = 0x06;

/// Draws with the drawing surface locked and the clip rectangle saved for its lifetime.
class OverlayDrawing
{
public:
    OverlayDrawing() : saved_(clipRect) { lockDrawSurface(); }
    ~OverlayDrawing()
    {
        setClipRect(saved_.left, saved_.top, saved_.right, saved_.bottom);
        unlockDrawSurface();
    }
    OverlayDrawing(const OverlayDrawing&) = delete;
    OverlayDrawing& operator=(const OverlayDrawing&) = delete;

private:
    ScreenRect saved_;
};

/// Limits drawing to the rectangle inside the board's view; false when nothing of it
/// is left.
bool clipTo(int left, int top, int right, int bottom)
{
    left = std::max(left, viewRect.left);
    top = std::max(top, viewRect.top);
    right = std::min(right, viewRect.right);
    bottom = std::min(bottom, viewRect.bottom);
    if (left >= right || top >= bottom)
        return false;
    setClipRect(left, top, right, bottom);
    return true;
}

/// count outlines from first on, each one pixel inside the one before, in the box of
/// the tile whose bottom right corner is the screen point (x, y), as a squid's position
/// is its footprint's; drawn only inside the box.
void tileBox(int x, int y, int first, int count, int colour)
{
    const int left = x - publishedView.tileW, top = y - publishedView.tileH;
    if (!clipTo(left, top, x, y))
        return;
    for (int k = first; k < first + count; ++k)
        if (left + k < x - k && top + k < y - k)
            drawRectOutline(left + k, top + k, x - k, y - k, colour);
}

/// The screen point of a board point, as the renderer places what stands there.
ScreenPos screenOf(float x, float y)
{
    ScreenPos p;
    p.fromBoard(x, y);
    return p;
}

/// The renderer's visible tiles and one more to the right and below: a tile's box lies
/// up and left of its corner, so with the view scrolled by part of a tile the box of
/// the tile after the last shows in part.
TileRect visibleTiles()
{
    if (!theRenderer)
        return TileRect{};
    TileRect t = theRenderer->getVisibleTiles();
    ++t.right;
    ++t.bottom;
    return t;
}

/// Every world squid whose footprint meets the visible tiles.
template <class Visit>
void forVisibleSquids(Visit visit)
{
    const TileRect t = visibleTiles();
    SquidFinder finder;
    for (int more = finder.init(t.left, t.top, t.right, t.bottom); more; more = finder.next())
        if (MainSquid* m = getSquid(finder.current)->asMainSquid())
            visit(*m);
}

template <class Visit>
void forVisibleTiles(Visit visit)
{
    const TileRect t = visibleTiles();
    for (int y = t.top; y <= t.bottom; ++y)
        for (int x = t.left; x <= t.right; ++x)
            visit(x, y);
}

/// Runs one overlay when its switch is set: drawing, then the whole screen presented.
template <class Draw>
void runOverlay(int on, Draw draw)
{
    if (!on || !theRenderer || !drawSurf)
        return;
    {
        OverlayDrawing drawing;
        draw();
    }
    presentScreen();
}

int graphColour(int graphNum)
{
    if (graphNum == 0)
        return colorBlack;
    if (graphNum == NO_GRAPH)
        return colorWhite;
    return debugColors[graphNum % NUM_DEBUG_COLORS];
}

/// The sid grid overlay's colour of a spot byte, -1 for none. Both bits set is a
/// contradiction the overlay reports, then shows as black.
int sidGridColour(uint8_t spot)
{
    int colour = -1;
    if (spot & SPOT_SHOWN_WHITE)
        colour = colorWhite;
    if (spot & SPOT_SHOWN_BLACK)
    {
        if (colour != -1)
            assertFailed("color == -1", "ClientDebug", __LINE__);
        colour = colorBlack;
    }
    return colour;
}

} // namespace

void drawGraphOverlay()
{
    runOverlay(drawGraphNums, [] {
        forVisibleSquids([](MainSquid& m) {
            if (m.isSurface())
                tileBox(m.pixelX - publishedView.scrollPixX, m.pixelY - publishedView.scrollPixY, 0, 3,
                        graphColour(m.graphNum));
        });
    });
}

void drawSidGridOverlay()
{
    runOverlay(sidGridOverlay, [] {
        forVisibleTiles([](int x, int y) {
            const int colour = sidGridColour(Spot::get(x, y));
            if (colour == -1)
                return;
            const ScreenPos p = screenOf(float(x), float(y));
            tileBox(p.x, p.y, 0, 3, colour);
            const int sid = getGridSid(x, y);
            if (sid > 0 && sid < numSquids && (getSquid(sid)->q & 1))
                tileBox(p.x, p.y, 3, 3, colorGrey);
        });
    });
}

void drawSpotOverlay()
{
    runOverlay(spotOverlay, [] {
        forVisibleTiles([](int x, int y) {
            const uint8_t spot = Spot::get(x, y);
            const ScreenPos p = screenOf(float(x), float(y));
            if (spot & spotSTRUCTURE_INNER)
                tileBox(p.x, p.y, 0, 3, colorYellow);
            else if (spot & SPOT_GROUND)
                tileBox(p.x, p.y, 0, 3, colorRed);
        });
    });
}

void drawPositionOverlay()
{
    runOverlay(positionOverlay, [] {
        const int w = publishedView.tileW, h = publishedView.tileH;
        forVisibleSquids([w, h](MainSquid& m) {
            const ScreenPos p = screenOf(m.x, m.y);
            const int left = p.x - w / 2, top = p.y - h / 2;
            if (!clipTo(left - 2, top - 2, left + w + 2, top + h + 2))
                return;
            for (int k = 0; k < 3; ++k)
                drawRectOutline(left - k, top - k, left + w + k, top + h + k, colorBlue);
        });
    });
}

void toggleDrawWater()
{
    positionOverlay = !positionOverlay;
}

void highlightSquid(int sid)
{
    if (sid <= 0 || sid >= numSquids || !theRenderer)
        return;
    Squid& s = *getSquid(sid);
    if (s.isFree() || s.isDead() || !s.asMainSquid())
        return;
    drawDebugTileBox(s.x, s.y, colorYellow);
}

void drawDebugTileBox(float x, float y, int colour)
{
    if (!theRenderer || !drawSurf)
        return;
    OverlayDrawing drawing;
    // The tile the point lies on: its bottom right corner is the point rounded up.
    const BoardCoord tile = BoardCoord(x, y).roundUp();
    const ScreenPos p = screenOf(tile.x, tile.y);
    tileBox(p.x, p.y, 0, 3, colour);
}

std::string traceChatText(const char* line)
{
    std::string text;
    const char* rest = line ? line : "";
    while (rest[0] == '~' && rest[1] != '\0')
    {
        text.append(rest, 2);
        rest += 2;
    }
    return text + quoteStyleText(rest);
}

void traceToChat(const char* line)
{
    if (!sendDebugToChat || !line)
        return;
    TextContext tan;
    tan.color = colorTan;
    chatPrintfAs(tan, traceChatText(line).c_str());
}
