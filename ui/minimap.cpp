/// @file The minimap's image with its dirty cells, and the minimap gump that shows a
/// window of it with the frame of the map view.
#include "ui/minimap.h"

#include "core/selection.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "units/carrier.h"
#include "world/BoardCoord.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Maintains a picture of the board, one byte per pixel and two tiles to a pixel, and shows a
// scrollable window of it. Changes arrive as dirty cells or as a request for a full redraw;
// updateMinimap consumes both through drawCell, which paints ground from Spot and then squids from
// SquidHash. The gump turns presses and drags into view moves or unit orders. In the other
// direction, recentre() scrolls the window after the map view, except during a drag. The image
// outlives the gump, so a newly opened minimap starts with a full redraw.
int minimapCellsDrawn = 0;
int minimapColourCycling = 0;

namespace
{

/// Spot bit of island ground.
constexpr uint8_t SPOT_ISLAND = 0x2;

struct Cell
{
    int x, y;
};

std::vector<uint8_t> image; ///< empty until the first update
MinimapGump* gump = nullptr;
// The uniqueHandle of gump, or 0 for none; minimapGump() uses it to confirm that the pointer still
// names a registered gump.
int gumpHandle = 0;
bool fullRedraw = false;
// The first dirtyCount entries are distinct cells. When the list is full, fullRedraw stands in for
// what does not fit.
Cell dirty[MINIMAP_MAX_DIRTY];
int dirtyCount = 0;
int frameCounter = 0;

/// What the last update saw of the map view.
struct LastView
{
    float viewX = -1, viewY = -1;
    ViewArea rect{-1, -1, -1, -1};

    bool operator==(const LastView& o) const
    {
        return viewX == o.viewX && viewY == o.viewY && rect.left == o.rect.left && rect.top == o.rect.top &&
               rect.right == o.rect.right && rect.bottom == o.rect.bottom;
    }
};
LastView lastView;

LastView currentView()
{
    return LastView{publishedView.viewX, publishedView.viewY, viewRect};
}

struct Colours
{
    int black, ground, bridge, battleIsland, playerIsland;
};

Colours colours()
{
    return Colours{findNearestColor(0, 0, 0), findNearestColor(22, 255, 22), findNearestColor(255, 255, 22),
                   findNearestColor(22, 255, 22), findNearestColor(255, 22, 255)};
}

/// A pixel of the image; points outside it are left alone.
void put(int px, int py, int colour)
{
    if (px < 0 || px >= MINIMAP_SIZE || py < 0 || py >= MINIMAP_SIZE)
        return;
    // With colour cycling on, each pixel takes the low byte of the update counter, so cells drawn
    // in different updates differ: update 300 writes 44. The image must already be allocated.
    image[size_t(py) * MINIMAP_SIZE + size_t(px)] = uint8_t(minimapColourCycling ? frameCounter & 0xFF : colour);
}

bool onBoard(float x, float y)
{
    return x >= 0.0f && x < 256.0f && y >= 0.0f && y < 256.0f;
}

/// The squids of one hash cell that stand in the minimap cell (cx, cy), drawn by their
/// kind.
void drawChain(int hx, int hy, int level, int cx, int cy, const Colours& c)
{
    for (int s = SquidHash::getCell(hx, hy, level); s != 0;)
    {
        MainSquid* m = getMainSquid(s);
        if (!m)
            break;
        // Advanced before the tests below, so that their continue moves along the chain instead of
        // meeting the same squid again.
        s = m->next;
        // onBoard() has to come first: int() truncates towards zero, so x = -0.5 would otherwise
        // pass for column 0.
        if (!onBoard(m->x, m->y) || int(m->x) / MINIMAP_CELL_TILES != cx || int(m->y) / MINIMAP_CELL_TILES != cy)
            continue;
        const int px = int(m->x) / 2, py = int(m->y) / 2;
        // Outside the metamap only bridges are drawn, one pixel each; in it only the two island
        // types are.
        if (!inMetamapMode)
        {
            if (m->getGenus() & gBRIDGE)
                put(px, py, c.bridge);
            continue;
        }
        const int type = m->getType();
        if (type != battleIslandType && type != playerIslandType)
            continue;
        const int colour = type == battleIslandType ? c.battleIsland : c.playerIsland;
        // Rounds down to an even pixel so that an island fills its whole cell: tile 39 is pixel
        // 19, which gives 18, and pixels 18 and 19 are painted.
        const int bx = px & ~1, by = py & ~1;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                put(bx + dx, by + dy, colour);
    }
}

void drawCell(int cx, int cy, const Colours& c)
{
    ++minimapCellsDrawn;
    // Blackened first, so that what has left the cell disappears. Ground and then squids are
    // painted over it.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            put(2 * cx + dx, 2 * cy + dy, c.black);
    // Cell 9 covers tiles 36 to 39 and pixels 18 and 19. One island tile among the four sharing a
    // pixel is enough to colour it.
    for (int ty = 4 * cy; ty < 4 * cy + 4; ++ty)
        for (int tx = 4 * cx; tx < 4 * cx + 4; ++tx)
            if (Spot::get(tx, ty) & SPOT_ISLAND)
                put(tx / 2, ty / 2, c.ground);
    // Every level: a squid of a large picture (the metamap's islands) is hashed in the
    // wide cells of level 3, which drawChain narrows to this cell's squids.
    for (int level = 0; level < HASH_LEVEL_COUNT; ++level)
    {
        const int size = SquidHash::cellSize(level);
        const int x0 = cx * MINIMAP_CELL_TILES / size, y0 = cy * MINIMAP_CELL_TILES / size;
        // Divides the cell's last tile, not the first tile of the next cell. With four-tile cells
        // and a hash size of 4, cell 5 ends at tile 23, so x1 is 5 and not 6.
        const int x1 = ((cx + 1) * MINIMAP_CELL_TILES - 1) / size, y1 = ((cy + 1) * MINIMAP_CELL_TILES - 1) / size;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                drawChain(x, y, level, cx, cy, c);
    }
}

bool minimapShown()
{
    return gump && (gump->flags & GF_SHOWN) && !(gump->flags & (GF_VOID | GF_DEAD));
}

} // namespace

// --- The image ------------------------------------------------------------------------------

void markMinimapDirty(float x, float y, uint32_t)
{
    // Marks made while the minimap is not shown are dropped; toggleMinimap() makes up for them
    // with a full redraw on opening.
    if (!minimapShown() || !onBoard(x, y))
        return;
    const Cell cell{int(x) / MINIMAP_CELL_TILES, int(y) / MINIMAP_CELL_TILES};
    for (int i = 0; i < dirtyCount; ++i)
        if (dirty[i].x == cell.x && dirty[i].y == cell.y)
            return;
    // Reached only for a cell not yet listed, so repeated marks on a full list do not force a full
    // redraw.
    if (dirtyCount == MINIMAP_MAX_DIRTY)
    {
        fullRedraw = true;
        return;
    }
    dirty[dirtyCount++] = cell;
}

void requestMinimapFullRedraw()
{
    fullRedraw = true;
}

void updateMinimap()
{
    // Done before the shown test, so the image exists even while the minimap is closed, and its
    // first full redraw stays pending until it is shown.
    if (image.empty())
    {
        image.assign(size_t(MINIMAP_SIZE) * MINIMAP_SIZE, 0);
        fullRedraw = true;
    }
    if (!minimapShown())
        return;
    const LastView view = currentView();
    // Changed cells count as well as a moved view, because recentre() also invalidates the gump.
    if (dirtyCount > 0 || fullRedraw || !(view == lastView))
    {
        lastView = view;
        gump->recentre();
    }
    ++frameCounter;
    const Colours c = colours();
    if (fullRedraw)
    {
        for (int cy = 0; cy < MINIMAP_CELLS; ++cy)
            for (int cx = 0; cx < MINIMAP_CELLS; ++cx)
                drawCell(cx, cy, c);
    }
    else
        for (int i = 0; i < dirtyCount; ++i)
            drawCell(dirty[i].x, dirty[i].y, c);
    dirtyCount = 0;
    fullRedraw = false;
}

const uint8_t* minimapImage()
{
    return image.empty() ? nullptr : image.data();
}

int minimapDirtyCount()
{
    return dirtyCount;
}

bool minimapFullRedrawPending()
{
    return fullRedraw;
}

// --- The gump -------------------------------------------------------------------------------

MinimapGump::MinimapGump() : Gump(GUMP_TYPE_MINIMAP, MINIMAP_SIZE, MINIMAP_SIZE, GF_SHOWN | GF_MOUSE | GF_TRACK_POINTER)
{
    setLookMessage("%s", translateText("Sky Overview"));
    setHelpName("minimapGump");
}

MinimapGump::~MinimapGump()
{
    // The shared pointer and handle are cleared only if they still name this gump, not a later
    // one.
    if (gump == this)
    {
        gump = nullptr;
        gumpHandle = 0;
    }
}

void MinimapGump::recentre()
{
    // During a drag idle() scrolls the window and the view follows it; recentring here would work
    // against that.
    if (dragging)
        return;
    const int viewW = viewRect.right - viewRect.left, viewH = viewRect.bottom - viewRect.top;
    // Puts the view's frame in the middle of the window. For a window 100 wide, a frame 20 wide
    // and a view starting at tile 120, this is -40 + 60 = 20, so the frame is drawn from 40 to 60.
    const int tx = int((width - float(viewW / (2 * BASE_TILE_W))) * -0.5f) +
                   (viewRect.left / BASE_TILE_W + int(publishedView.viewX)) / 2;
    const int ty = int((height - float(viewH / (2 * BASE_TILE_H))) * -0.5f) +
                   (viewRect.top / BASE_TILE_H + int(publishedView.viewY)) / 2;
    // The outer max keeps the offset at 0 when the gump is wider than the image and the upper
    // limit turns negative.
    scrollX = std::max(0, std::min(tx, MINIMAP_SIZE - int(width)));
    scrollY = std::max(0, std::min(ty, MINIMAP_SIZE - int(height)));
    invalidate();
}

void MinimapGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    scrollX = std::max(0, std::min(scrollX, MINIMAP_SIZE - int(width)));
    scrollY = std::max(0, std::min(scrollY, MINIMAP_SIZE - int(height)));
    Gump::place(px, py, newParent, placeFlags);
}

void MinimapGump::paint()
{
    if (image.empty())
        return;
    int x0 = 0, y0 = 0;
    screenPos(x0, y0);
    const GumpRect r = screenRect();
    ClipSaver clip(ScreenRect{r.left, r.top, r.right, r.bottom}, true);
    // Limits the copy to the image when the gump is larger than it.
    const int w = std::min(MINIMAP_SIZE, int(width)), h = std::min(MINIMAP_SIZE, int(height));
    screenBltFromBuffer(x0, y0, image.data(), MINIMAP_SIZE, scrollX, scrollY, scrollX + w, scrollY + h);
    const int viewW = viewRect.right - viewRect.left, viewH = viewRect.bottom - viewRect.top;
    const int left = (viewRect.left / BASE_TILE_W + int(publishedView.viewX)) / 2 + x0 - scrollX;
    const int top = (viewRect.top / BASE_TILE_H + int(publishedView.viewY)) / 2 + y0 - scrollY;
    drawRectOutline(left, top, left + viewW / (2 * BASE_TILE_W), top + viewH / (2 * BASE_TILE_H),
                    findNearestColor(255, 255, 255));
}

void MinimapGump::centreViewAt(int lx, int ly)
{
    // Two tiles to a pixel: scrollX 20 and lx 15 give tile 70.
    if (theRenderer)
        theRenderer->centreOn(float((scrollX + lx) * 2), float((scrollY + ly) * 2));
    invalidate();
}

int MinimapGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    const bool release = (event.code & IE_RELEASE) != 0;
    if (code != IE_LEFT_BUTTON)
        return Gump::handleEvent(event, px, py);
    if (release)
    {
        dragging = 0;
        setIdling(false);
        return 1;
    }
    const GumpPoint local = screenToLocal(float(px), float(py));
    const int lx = int(local.x), ly = int(local.y);
    const int mode = getCursorMode();
    // While an order is being aimed, a press sends the selected squid to that map point and starts
    // no drag.
    if (mode == CURSOR_UNIT_ORDER || mode == CURSOR_ORDER_ANCHORED)
    {
        issueUnitOrder(getSelectedSid(), BoardCoord(float((scrollX + lx) * 2), float((scrollY + ly) * 2)));
        setCursorMode(CURSOR_NORMAL);
        return 1;
    }
    centreViewAt(lx, ly);
    // Captured so that the release ending the drag reaches this gump even when the pointer has
    // left it.
    captureEvents();
    dragging = 1;
    setIdling(true);
    return Gump::handleEvent(event, px, py);
}

// Deliberately does nothing: during a drag idle() reads the pointer itself.
void MinimapGump::trackPointer(const InputEvent&, int, int) {}

void MinimapGump::idle()
{
    if (!dragging)
        return;
    // Made only for the pointer position it carries; it is not dispatched.
    const InputEvent pointer = makeKeyEvent(IE_LEFT_BUTTON);
    const GumpPoint local = screenToLocal(float(pointer.x), float(pointer.y));
    const int lx = int(std::floor(local.x)), ly = int(std::floor(local.y));
    if (lx <= 0)
        scrollX = std::max(0, scrollX - MINIMAP_EDGE_STEP);
    if (lx >= int(width))
        scrollX = std::max(0, std::min(MINIMAP_SIZE - int(width), scrollX + MINIMAP_EDGE_STEP));
    if (ly <= 0)
        scrollY = std::max(0, scrollY - MINIMAP_EDGE_STEP);
    if (ly >= int(height) - 1)
        scrollY = std::max(0, std::min(MINIMAP_SIZE - int(height), scrollY + MINIMAP_EDGE_STEP));
    // Uses the offsets just changed, so a pointer held at an edge keeps moving the view until the
    // scroll limit.
    centreViewAt(lx, ly);
}

// --- Opening and closing ----------------------------------------------------------------------

MinimapGump* createMinimap()
{
    gump = new MinimapGump();
    gumpHandle = gump->uniqueHandle;
    return gump;
}

MinimapGump* minimapGump()
{
    return gumpHandle && findGump(gumpHandle) == gump ? gump : nullptr;
}

void toggleMinimap()
{
    if (MinimapGump* g = minimapGump())
    {
        g->kill();
        // Cleared at once, so that the minimap counts as closed from here on.
        gump = nullptr;
        gumpHandle = 0;
        return;
    }
    if (!rootGump)
        return;
    createMinimap()->place(100, 100, rootGump, 0);
    fullRedraw = true;
}

bool isMinimapGump(Gump* g)
{
    return g && gumpHandle && g->uniqueHandle == gumpHandle;
}
