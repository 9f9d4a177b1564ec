/// @file The renderer: the board view, board-screen conversion, the dirty rectangles
/// and the per-frame redraw of everything that meets them, and presentation with
/// pixel scrolling.
#pragma once

#include "display/viewBlock.h"
#include "world/BoardCoord.h"

#include <cstdint>
#include <vector>

class MainSquid;

inline constexpr int MAX_DIRTY_RECTS = 100;
inline constexpr int DRAW_LIST_SIZE = 5000;
inline constexpr int MAX_TILE_ROWS = 49;
inline constexpr int TILE_ROW_RECORDS = 1781;
inline constexpr int MAX_CLOUD_DIRTY_RECTS = 4;
inline constexpr int DEFAULT_PARALLAX_DIVISOR = 15;
inline constexpr int START_BACKGROUND_COLOR = 167;
/// Genus bits of the pieces drawn as ghosts while buildings are hidden.
inline constexpr uint32_t BUILDING_GENUS_MASK = 0x90564A00u;

/// Dirty rectangle flags.
inline constexpr int DR_DEAD = 0x1;         ///< absorbed by a later rectangle
inline constexpr int DR_SCREEN_FIXED = 0x2; ///< grows over its old and new place on a scroll
inline constexpr int DR_OPAQUE = 0x4;       ///< gumps cover it: no background, no board
inline constexpr int DR_SELECTED = 0x10;    ///< a selected squid's widened frame

/// Screen rectangle, right and bottom exclusive, with its flags.
struct DirtyRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int flags = 0;
};

/// Kinds of draw records.
enum DrawKind : uint8_t
{
    DK_SQUID = 0,
    DK_TILE_ROW = 1,
    DK_GUMP = 2,
    DK_SYSTEM = 3,
    DK_CURSOR = 4,
};
/// Flag byte of a draw record: draw the squid's shadow frame.
inline constexpr uint8_t DRF_SHADOW = 0x4;

/// One thing to draw into a dirty rectangle; x and y are board coordinates.
struct DrawRecord
{
    float x = 0, y = 0;
    void* item = nullptr;
    int16_t order = 0; ///< the depth scale: lower is nearer
    uint8_t kind = DK_SQUID;
    uint8_t flags = 0;
    uint32_t listIndex = 0; ///< place in the list before sorting (set by the sort)
};

/// A row of terrain squid records, drawn in row order.
struct TileRow
{
    DrawRecord* records = nullptr;
    int count = 0;
};

/// A whole-tile rectangle of the board.
struct TileRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// A float board point.
struct BoardPoint
{
    float x = 0, y = 0;
};

class Renderer
{
public:
    Renderer();

    /// Kept first: the 64 bytes published as the view.
    ViewBlock view;
    int targetX = 0, targetY = 0;
    int targetZoom = ZOOM_ONE;
    bool scrolled = false;
    bool fullPresent = false;
    int dirtyCount = 0;
    DirtyRect dirty[MAX_DIRTY_RECTS];
    /// View moves asked for since the state machine last cleared it.
    int viewMoves = 0;

    std::vector<DrawRecord> drawList;
    std::vector<DrawRecord> rowRecords;
    TileRow rows[MAX_TILE_ROWS];

    /// Zoom 1.0, scroll 0, 0, limits of the 256 x 256 board, a full redraw.
    void resetView();
    void setBoardSize(int width, int height);
    /// The view moves so that the board pixel comes to the screen centre.
    void scrollTo(int pixelX, int pixelY);
    void scrollBy(int dx, int dy);
    void centreOn(float x, float y);
    /// Board point at the centre of viewRect, of the whole screen.
    BoardPoint getViewCentre() const;
    BoardPoint getScreenCentreBoard() const;
    int getViewCentreX() const;
    int getViewCentreY() const;
    TileRect getVisibleTiles() const;
    /// The view (and the scroll target) in tiles or pixels.
    void setViewTiles(float x, float y);
    void setViewPixels(int px, int py);
    void setZoom(int zoom);

    /// Adds a screen rectangle, merging it with the list (see the one-eighth rule).
    void addDirtyRect(int left, int top, int right, int bottom, int flags);
    /// Copies the redrawn rectangles to the display, then moves toward the target.
    void present();
    void applyScroll();

    /// Copies the view block into the published view.
    void publish();
};

/// The one renderer (null before createRenderer).
extern Renderer* theRenderer;
void createRenderer();
bool rendererExists();
/// Renderer::resetView of the one renderer (entering a mode).
void resetView();

// Module state.
extern int redrawAll;
extern int backgroundColor;
extern int parallaxDivisor;
extern int hideBuildings;
extern int showDirtyRects;
extern int fillDirtyRects;
/// While set, added rectangles stay separate (a movie's changed rectangles).
extern int noMergeDirtyRects;
/// The board's area on the screen; right and bottom exclusive.
struct ViewArea
{
    int left = 0, top = 0, right = 640, bottom = 480;
};
extern ViewArea viewRect;
/// The same area as x, y, width, height.
struct ViewBox
{
    int x = 0, y = 0, w = 640, h = 480;
};
extern ViewBox viewBox;
/// The sid of the last selected squid drawn.
extern int lastSelectedSquidDrawn;

// Conversions (they read the published view).

/// x = viewX + (screenX + 16) / 16, y = viewY + (screenY + 11) / 11: one tile beyond
/// the point, which picking relies on.
BoardPoint screenToBoard(int screenX, int screenY);

struct ScreenPos
{
    int x = 0, y = 0;
    /// trunc(x * 16 + 0.5) - scrollPixX, likewise y; stored and returned. Inline, as
    /// every squid drawn checks its stored position against it.
    ScreenPos& fromBoard(float bx, float by, int* outX = nullptr, int* outY = nullptr)
    {
        x = int(bx * 16 + 0.5f) - publishedView.scrollPixX;
        y = int(by * 11 + 0.5f) - publishedView.scrollPixY;
        if (outX)
            *outX = x;
        if (outY)
            *outY = y;
        return *this;
    }
};

/// Whether a screen rectangle (right >= left, bottom >= top) overlaps viewRect shrunk by
/// margin pixels on every side, strictly; false when the shrunk view is empty.
bool rectMeetsView(int left, int top, int right, int bottom, int margin);

// Invalidation, in screen pixels.

void invalidateRect(int x, int y, int width, int height, int flags);
void invalidateBox(int left, int top, int right, int bottom, int flags);
/// The frame's rectangle with its hot spot at board point (x, y); all 0 without shapes.
DirtyRect getTypeFrameRect(int typeNum, int frame, float x, float y);
void invalidateSquidFrame(int typeNum, int frame, float x, float y, int flags);
void invalidateTypeFrame(int typeNum, int frame, float x, float y, int flags, int insetLeft, int insetTop,
                         int insetRight, int insetBottom);
void invalidateTypeFrameUnclipped(int typeNum, int frame, float x, float y, int flags);
void invalidateAll();
void addCloudDirtyRect(int left, int top, int right, int bottom);
void clearCloudDirtyRects();
void redrawCloudDirtyRects();
int cloudDirtyRectCount();
/// 0 means the default; a change redraws everything.
void setParallaxDivisor(int divisor);

/// Pixels per tile of the current view.
float rendererTileWidth();
float rendererTileHeight();
/// The view block of the renderer (null while there is none).
const void* rendererViewBlock();

// The frame.

/// Redraws every dirty rectangle from its draw list.
void renderFrame();
/// Renderer::present of the one renderer.
void rendererPresent();
/// Sorts far to near: draw order descending, then y, then x ascending; records that
/// tie on all three keep their list order.
void sortDrawList(DrawRecord* records, int count);
inline bool drawsBefore(const DrawRecord& a, const DrawRecord& b)
{
    if (a.order != b.order)
        return a.order > b.order;
    if (a.y != b.y)
        return a.y < b.y;
    if (a.x != b.x)
        return a.x < b.x;
    return a.listIndex < b.listIndex;
}

// Squids.

void drawSquidRecord(const DrawRecord& record);
void drawTileRow(const TileRow& row);

// The view as the input handler reads and moves it.

/// screenToBoard as a board point.
BoardCoord screenToBoardCoord(int x, int y);
/// Renderer::scrollBy and Renderer::getViewCentre of the one renderer.
void rendererScrollBy(int dx, int dy);
BoardCoord rendererViewCentre();
/// viewRect (right and bottom exclusive) and viewBox.
void rendererViewArea(int& left, int& top, int& right, int& bottom);
void rendererViewBoxArea(int& x, int& y, int& width, int& height);
/// Buildings drawn as ghosts; the toggle redraws everything.
bool hideBuildingsOn();
void toggleHideBuildings();
uint32_t rendererBuildingGenusMask();
/// Marks the board display changed (the island list was changed).
void markBoardChanged();
