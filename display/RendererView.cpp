/// @file The renderer object, its view (scroll position, zoom, limits) and the
/// conversions between board and screen.
#include "display/Renderer.h"

#include "core/mxassert.h"
#include "ui/minimap.h"
#include "display/Screen.h"
#include "display/ShapeToBuffer.h"
#include "world/BoardCoord.h"

#include <cmath>

// Keeps the view twice: the renderer's own copy, which its methods change, and publishedView,
// which drawing and the board conversions read after publish() has copied it. scrollTo(),
// scrollBy() and centreOn() only set a target that the next present applies, while setViewTiles()
// and setViewPixels() move view and target at once. Free functions that go through theRenderer
// test it for null first, so they may be called before createRenderer().
ViewBlock publishedView;
Renderer* theRenderer = nullptr;

int redrawAll = 0;
int backgroundColor = START_BACKGROUND_COLOR;
int parallaxDivisor = DEFAULT_PARALLAX_DIVISOR;
int hideBuildings = 0;
int showDirtyRects = 0;
int fillDirtyRects = 0;
int noMergeDirtyRects = 0;
// Exclusive like every other rectangle, so that the last column and row are redrawn too.
ViewArea viewRect;
ViewBox viewBox;
int lastSelectedSquidDrawn = 0;

namespace
{

int32_t viewZoom()
{
    return theRenderer ? theRenderer->view.zoom : ZOOM_ONE;
}

/// Sets the tile sizes and their float copies from a zoom.
void applyZoom(ViewBlock& v, int zoom)
{
    v.zoom = zoom;
    // The zoom is fixed point with 16 fraction bits, and the product is widened to 64 bits so that
    // it cannot overflow. The size is cut to whole pixels: a base height of 11 at zoom 0x8000
    // gives 5. The float copy is then 5.0 too, while zoomf keeps the exact ratio.
    v.tileW = int32_t((int64_t(BASE_TILE_W) * zoom) >> 16);
    v.tileH = int32_t((int64_t(BASE_TILE_H) * zoom) >> 16);
    v.tileWf = float(v.tileW);
    v.tileHf = float(v.tileH);
    v.zoomf = float(zoom) / float(ZOOM_ONE);
}

void setScrollPixels(ViewBlock& v, int px, int py)
{
    MX_ASSERT_TEXT(px >= 0, "scrollPosPixX >= 0");
    MX_ASSERT_TEXT(py >= 0, "scrollPosPixY >= 0");
    v.scrollPixX = px;
    v.scrollPixY = py;
    v.scrollPixXf = float(px);
    v.scrollPixYf = float(py);
}

} // namespace

Renderer::Renderer() : drawList(DRAW_LIST_SIZE), rowRecords(TILE_ROW_RECORDS)
{
    // resetView() derives the scroll limits from the screen size, so the screen must have its size
    // before the renderer is made.
    MX_ASSERT_TEXT(screenWidth != 0, "backBufferW != 0");
    resetView();
}

void createRenderer()
{
    // A second call keeps the existing renderer and merely sets the hook again.
    if (!theRenderer)
        theRenderer = new Renderer();
    shapeToBufferHooks.viewZoom = viewZoom;
}

bool rendererExists()
{
    return theRenderer != nullptr;
}

void resetView()
{
    if (theRenderer)
        theRenderer->resetView();
}

const void* rendererViewBlock()
{
    // Points at the renderer's own view, which can be ahead of publishedView until the next
    // publish().
    return theRenderer ? &theRenderer->view : nullptr;
}

float rendererTileWidth()
{
    return publishedView.tileWf;
}

float rendererTileHeight()
{
    return publishedView.tileHf;
}

void Renderer::publish()
{
    publishedView = view;
}

void Renderer::resetView()
{
    view = ViewBlock{};
    // The zoom must be set before setBoardSize(), which multiplies the tile sizes. The targets are
    // then made equal to the view, so the next present finds nothing to scroll or zoom.
    applyZoom(view, ZOOM_ONE);
    setScrollPixels(view, 0, 0);
    setBoardSize(boardDimInTiles, boardDimInTiles);
    targetX = targetY = 0;
    targetZoom = view.zoom;
    publish();
    requestMinimapFullRedraw();
    redrawAll = 1;
}

void Renderer::setBoardSize(int width, int height)
{
    // In pixels at the current tile size: 100 tiles of 16 pixels on a 640-pixel screen give 960. A
    // board smaller than the screen gives a negative limit, which present() turns into 0.
    view.maxScrollX = view.tileW * width - screenWidth;
    view.maxScrollY = view.tileH * height - screenHeight;
    publishedView.maxScrollX = view.maxScrollX;
    publishedView.maxScrollY = view.maxScrollY;
}

void Renderer::scrollTo(int pixelX, int pixelY)
{
    // The given point is to become the screen's centre: 1000 on a 640-pixel screen gives a target
    // of 680. The target may lie off the board here, as present() clamps it before use.
    targetX = pixelX - screenWidth / 2;
    targetY = pixelY - screenHeight / 2;
    ++viewMoves;
}

void Renderer::scrollBy(int dx, int dy)
{
    // Counts from the current scroll, not from the target, so of two calls before a present only
    // the second takes effect. The added half screen cancels the one scrollTo() subtracts.
    scrollTo(view.scrollPixX + screenWidth / 2 + dx, view.scrollPixY + screenHeight / 2 + dy);
}

void Renderer::centreOn(float x, float y)
{
    scrollTo(int(x * 16), int(y * 11));
}

BoardPoint Renderer::getViewCentre() const
{
    // Measures from the middle of viewRect, where getScreenCentreBoard() uses the whole screen;
    // the two differ when viewRect is not centred on the screen.
    return {float(view.scrollPixX + getViewCentreX()) / float(view.tileW),
            float(view.scrollPixY + getViewCentreY()) / float(view.tileH)};
}

BoardPoint Renderer::getScreenCentreBoard() const
{
    return {float(view.scrollPixX + screenWidth / 2) / float(view.tileW),
            float(view.scrollPixY + screenHeight / 2) / float(view.tileH)};
}

int Renderer::getViewCentreX() const
{
    return (viewRect.left + viewRect.right) / 2;
}

int Renderer::getViewCentreY() const
{
    return (viewRect.top + viewRect.bottom) / 2;
}

TileRect Renderer::getVisibleTiles() const
{
    const int x = int(view.viewX), y = int(view.viewY);
    return {x, y, x + screenWidth / view.tileW, y + screenHeight / view.tileH};
}

// Both keep the target with the view, so that the next present does not scroll back.
void Renderer::setViewTiles(float x, float y)
{
    view.viewX = x;
    view.viewY = y;
    // The scroll is cut to whole pixels while viewX and viewY keep their fraction: tile 2.53 at 16
    // pixels scrolls to 40.
    setScrollPixels(view, int(view.tileWf * x), int(view.tileHf * y));
    targetX = view.scrollPixX;
    targetY = view.scrollPixY;
    publish();
}

void Renderer::setViewPixels(int px, int py)
{
    setScrollPixels(view, px, py);
    view.viewX = float(px) / view.tileWf;
    view.viewY = float(py) / view.tileHf;
    targetX = px;
    targetY = py;
    publish();
}

void Renderer::setZoom(int zoom)
{
    if (!MX_ASSERT(zoom > 0))
        return;
    // Changes the tile sizes but not the scroll, which applyScroll() sets right afterwards.
    // targetZoom is not touched either, so a caller that wants the zoom to outlast the next
    // present must set that as well.
    applyZoom(view, zoom);
    MX_ASSERT_TEXT(view.scrollPixX >= 0, "scrollPosPixX >= 0");
    MX_ASSERT_TEXT(view.scrollPixY >= 0, "scrollPosPixY >= 0");
    publish();
}

BoardPoint screenToBoard(int screenX, int screenY)
{
    return {publishedView.viewX + float(screenX + BASE_TILE_W) * (1.0f / 16),
            publishedView.viewY + float(screenY + BASE_TILE_H) * (1.0f / 11)};
}

BoardCoord screenToBoardCoord(int x, int y)
{
    const BoardPoint p = screenToBoard(x, y);
    return BoardCoord(p.x, p.y);
}

void rendererScrollBy(int dx, int dy)
{
    if (theRenderer)
        theRenderer->scrollBy(dx, dy);
}

BoardCoord rendererViewCentre()
{
    if (!theRenderer)
        return invalidCoord;
    const BoardPoint p = theRenderer->getViewCentre();
    return BoardCoord(p.x, p.y);
}

void rendererViewArea(int& left, int& top, int& right, int& bottom)
{
    left = viewRect.left, top = viewRect.top, right = viewRect.right, bottom = viewRect.bottom;
}

void rendererViewBoxArea(int& x, int& y, int& width, int& height)
{
    x = viewBox.x, y = viewBox.y, width = viewBox.w, height = viewBox.h;
}

bool hideBuildingsOn()
{
    return hideBuildings != 0;
}

void toggleHideBuildings()
{
    hideBuildings = !hideBuildings;
    // The switch changes how buildings look all over the picture, so everything has to be redrawn.
    invalidateAll();
}

uint32_t rendererBuildingGenusMask()
{
    return BUILDING_GENUS_MASK;
}

void markBoardChanged()
{
    requestMinimapFullRedraw();
}

bool rectMeetsView(int left, int top, int right, int bottom, int margin)
{
    // The margin shrinks the view on every side, and a negative one widens it. The sums are 64-bit
    // so that a large margin cannot overflow.
    const int64_t l = int64_t(viewRect.left) + margin, r = int64_t(viewRect.right) - margin;
    const int64_t t = int64_t(viewRect.top) + margin, b = int64_t(viewRect.bottom) - margin;
    if (r <= l || b <= t || right < left || bottom < top)
        return false;
    // Touching edges do not meet: with the view at 10..630, a rectangle ending at 10 misses and
    // one ending at 11 meets it.
    return left < r && right > l && top < b && bottom > t;
}
