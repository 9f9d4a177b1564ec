/// @file The renderer's view: board-screen conversion, scrolling and zoom, the dirty
/// rectangle list with its merging, the invalidations and the draw list order.
#include "core/mxassert.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "raster_fixture.h"
#include "renderer_fixture.h"
#include "world/RiftTypeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// Checks the renderer's view and redraw bookkeeping against numbers worked out for a 640 x 480
// screen and 16 x 11 pixel tiles. The tests set a scroll target, a zoom or rectangles and read the
// result from the renderer, from publishedView or, through live(), from the dirty list. A scroll
// target takes effect in present() or applyScroll(), while setViewPixels and setViewTiles act at
// once. Setting dirtyCount to 0 empties the list between steps. The DrawListOrder tests use no
// renderer and compare sortDrawList with a written order or a stable sort.
class RendererViewTest : public RendererFixture
{
protected:
    void SetUp() override { openRenderer(SM_BACK_BUFFER_DIB); }
};

// Leaves the flags out, so a test that cares about them has to read them itself.
bool same(const DirtyRect& a, const DirtyRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(RendererViewTest, BoardToScreenAndBackLandsOneTileFurther)
{
    r->setViewPixels(160, 110);
    ScreenPos p;
    int outX = 0, outY = 0;
    // For y, 20.25 * 11 + 0.5 is 223.25, truncated to 223; less the scroll of 110 that is 113.
    p.fromBoard(12.5f, 20.25f, &outX, &outY);
    EXPECT_EQ(p.x, 200 - 160 + 0) << "trunc(12.5 * 16 + 0.5) - scroll";
    EXPECT_EQ(p.y, 223 - 110);
    EXPECT_EQ(outX, p.x);
    EXPECT_EQ(outY, p.y);
    // Picking relies on the extra tile: screen to board adds one.
    const BoardPoint back = screenToBoard(p.x, p.y);
    EXPECT_FLOAT_EQ(back.x, 13.5f);
    // The rounding to whole pixels shows here: (113 + 110) / 11 + 1 is 21.27, hence the tolerance.
    EXPECT_NEAR(back.y, 21.25f, 0.05f);
    EXPECT_FLOAT_EQ(publishedView.viewX, 10.0f);
    EXPECT_FLOAT_EQ(publishedView.viewY, 10.0f);
}

// Half the screen is taken off the point to get the view's corner. centreOn takes tiles and
// truncates, so 40.9 * 16 = 654.4 gives 654 and 30.5 * 11 = 335.5 gives 335. The far limit is the
// board less the screen, 4096 - 640 and 2816 - 480.
TEST_F(RendererViewTest, ScrollTargetsPutThePointAtTheScreenCentreWithinTheBoard)
{
    struct Case
    {
        const char* what;
        void (*move)(Renderer&);
        int x, y; ///< the target after present's clamping
    } cases[] = {
        {"scrollTo", [](Renderer& v) { v.scrollTo(1000, 700); }, 1000 - 320, 700 - 240},
        {"centreOn", [](Renderer& v) { v.centreOn(40.9f, 30.5f); }, 654 - 320, 335 - 240},
        {"scrollBy", [](Renderer& v) { v.scrollBy(17, -3); }, 17, 0},
        {"past the left", [](Renderer& v) { v.scrollTo(-500, 100); }, 0, 0},
        {"past the far corner", [](Renderer& v) { v.scrollTo(100000, 100000); }, 256 * 16 - 640, 256 * 11 - 480},
    };
    for (const Case& c : cases)
    {
        r->resetView();
        // Each call counts as a move, even past the left, where clamping leaves the view at 0, 0.
        const int moves = r->viewMoves;
        c.move(*r);
        EXPECT_EQ(r->viewMoves, moves + 1) << c.what;
        r->present();
        EXPECT_EQ(r->targetX, c.x) << c.what;
        EXPECT_EQ(r->targetY, c.y) << c.what;
        EXPECT_EQ(publishedView.scrollPixX, c.x) << c.what << ": the present scrolls there";
        EXPECT_EQ(publishedView.scrollPixY, c.y) << c.what;
        EXPECT_FLOAT_EQ(publishedView.viewX, float(c.x) / 16) << c.what << ": the tile position follows";
        EXPECT_FLOAT_EQ(publishedView.viewY, float(c.y) / 11) << c.what;
    }
}

TEST_F(RendererViewTest, ZoomScalesTilesFramesAndTheVisibleArea)
{
    EXPECT_EQ(publishedView.tileW, 16);
    EXPECT_EQ(r->getVisibleTiles().right, 40);
    // The zoom is 16.16 fixed point, so 0x20000 means 2.0; the tile size follows only in
    // present().
    r->targetZoom = 0x20000;
    r->present();
    EXPECT_EQ(publishedView.tileW, 32);
    EXPECT_EQ(publishedView.tileH, 22);
    EXPECT_FLOAT_EQ(publishedView.zoomf, 2.0f);
    EXPECT_EQ(redrawAll, 1) << "a zoom change redraws everything";
    EXPECT_FLOAT_EQ(rendererTileWidth(), 32.0f);
    const TileRect t = r->getVisibleTiles();
    // 640 / 32 is 20 columns, and 480 / 22 = 21.8 counts as 21 rows.
    EXPECT_EQ(t.right - t.left, 20);
    EXPECT_EQ(t.bottom - t.top, 21);
    r->setBoardSize(256, 256);
    EXPECT_EQ(publishedView.maxScrollX, 32 * 256 - 640);

    r->setViewTiles(3.5f, 2.0f);
    EXPECT_EQ(publishedView.scrollPixX, 112);
    EXPECT_EQ(publishedView.scrollPixY, 44);
    const BoardPoint c = r->getViewCentre();
    EXPECT_FLOAT_EQ(c.x, (112 + 320) / 32.0f);
    EXPECT_FLOAT_EQ(c.y, (44 + 240) / 22.0f);
}

// Two rectangles join when their union adds little area. With the one-row gap 1000 + 900 pixels
// become 2000 and merge; the far pair would turn 200 pixels into 1200 and stays apart. Right and
// bottom edges are exclusive, so a rectangle that starts at x 640 or ends at y 0 covers no pixel
// of the screen.
TEST_F(RendererViewTest, DirtyRectanglesMergeByTheOneEighthRule)
{
    struct Case
    {
        const char* what;
        std::vector<DirtyRect> added; ///< flags in the flags field
        std::vector<DirtyRect> expected;
    } cases[] = {
        {"stacked rectangles merge", {{0, 0, 100, 10}, {0, 10, 100, 20}}, {{0, 0, 100, 20}}},
        {"far apart stay separate", {{0, 0, 10, 10}, {110, 0, 120, 10}}, {{0, 0, 10, 10}, {110, 0, 120, 10}}},
        {"a small gap merges", {{0, 0, 100, 10}, {0, 11, 100, 20}}, {{0, 0, 100, 20}}},
        {"an opaque container kills", {{10, 10, 20, 20}, {0, 0, 100, 100, DR_OPAQUE}}, {{0, 0, 100, 100}}},
        {"inside an opaque one is dropped", {{0, 0, 100, 100, DR_OPAQUE}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        {"off the screen is ignored", {{640, 0, 700, 10}, {0, -20, 10, 0}}, {}},
        {"the union keeps the entry's flags", {{0, 0, 50, 50, DR_SCREEN_FIXED}, {10, 10, 60, 60}}, {{0, 0, 60, 60}}},
    };
    for (const Case& c : cases)
    {
        // Entries left by the previous case could merge with the new ones.
        r->dirtyCount = 0;
        for (const DirtyRect& d : c.added)
            r->addDirtyRect(d.left, d.top, d.right, d.bottom, d.flags);
        const std::vector<DirtyRect> got = live();
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(same(got[i], c.expected[i])) << c.what << " entry " << i;
    }
    r->dirtyCount = 0;
    r->addDirtyRect(0, 0, 50, 50, DR_SCREEN_FIXED | DR_DEAD);
    r->addDirtyRect(10, 10, 60, 60, 0);
    EXPECT_EQ(r->dirty[0].flags, DR_SCREEN_FIXED) << "added without the dead bit, merged keeping its flags";
}

TEST_F(RendererViewTest, HundredAndFirstRectangleTurnsIntoAFullRedraw)
{
    // The steps of 64 and 48 keep the 2 x 2 rectangles from merging: two neighbours hold 8 pixels,
    // their union 66 * 2 = 132.
    for (int i = 0; i < MAX_DIRTY_RECTS; ++i)
        r->addDirtyRect((i % 10) * 64, (i / 10) * 48, (i % 10) * 64 + 2, (i / 10) * 48 + 2, 0);
    EXPECT_EQ(r->dirtyCount, MAX_DIRTY_RECTS);
    EXPECT_EQ(redrawAll, 0);
    // This one lies inside the first rectangle, yet a full list turns to the full redraw without
    // trying to merge.
    r->addDirtyRect(1, 1, 2, 2, 0);
    EXPECT_EQ(redrawAll, 1);
    EXPECT_EQ(r->dirtyCount, MAX_DIRTY_RECTS);

    noMergeDirtyRects = 1;
    r->dirtyCount = 0;
    r->addDirtyRect(0, 0, 10, 10, 0);
    r->addDirtyRect(0, 0, 10, 10, 0);
    EXPECT_EQ(r->dirtyCount, 2) << "the no-merge switch keeps them apart";
}

TEST_F(RendererViewTest, InvalidationsClampIntoTheViewAndSkipEmptyRectangles)
{
    viewRect = ViewArea{100, 50, 400, 300};
    // Here the last numbers before the flags are width and height, so 0 and -1 mean empty;
    // invalidateBox takes two corners, and its box ends before the view begins at 100, 50.
    invalidateRect(10, 10, 0, 5, 0);
    invalidateRect(10, 10, 5, -1, 0);
    invalidateBox(0, 0, 90, 40, 0);
    EXPECT_TRUE(live().empty());
    invalidateBox(0, 0, 200, 100, 0);
    invalidateRect(600, 400, 30, 30, 0);
    const std::vector<DirtyRect> got = live();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(same(got[0], {100, 50, 200, 100}));
    EXPECT_TRUE(same(got[1], {600, 400, 630, 430})) << "invalidateRect does not clamp";
    // The last column and row of the view are inside it.
    r->dirtyCount = 0;
    viewRect = ViewArea{};
    // A default ViewArea is the whole screen, so 700 and 500 are cut to the exclusive edges 640
    // and 480.
    invalidateBox(630, 470, 700, 500, 0);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_TRUE(same(live()[0], {630, 470, 640, 480}));
    redrawAll = 1;
    r->dirtyCount = 0;
    invalidateSquidFrame(dudeType, 0, 10, 10, 0);
    EXPECT_EQ(r->dirtyCount, 0) << "nothing while everything is redrawn anyway";
}

/// A type whose frame 0 is w x h with the hot spot (hx, hy), and a shadow frame.
class FrameRectTest : public RendererViewTest
{
protected:
    // Only dudeType gets shapes, which leaves bridgeType as the type without any. The block holds
    // two frames but numFrames is 1, because a shadow is found at frame + numFrames, here index 1.
    void SetUp() override
    {
        RendererViewTest::SetUp();
        resetTypeTable();
        FrameHeader f;
        f.w = 10, f.h = 20, f.hx = 5, f.hy = 18;
        FrameHeader s;
        s.w = 30, s.h = 6, s.hx = 2, s.hy = 3;
        block = masterBlock({{f, shapeFromPicture({"1"}, 0, 0)}, {s, shapeFromPicture({"2"}, 0, 0)}});
        RiftType* t = getType(dudeType);
        // The type points into block, so block must not be resized or freed while the type is in
        // use.
        t->shapes = block.data();
        t->shapesSize = block.size();
        t->numFrames = 1;
    }
    void TearDown() override
    {
        resetTypeTable();
        RendererViewTest::TearDown();
    }
    std::vector<uint8_t> block;
};

// The hot spot lands on the tile's pixel, 160, 110. The rectangle is one pixel larger than the
// scaled frame, and that pixel is added after scaling: 10 * 2 + 1 = 21, not 22. setZoom alone
// leaves the anchor at 160, 110.
TEST_F(FrameRectTest, FrameRectangleFromTheHotSpotAtTheZoom)
{
    const DirtyRect a = getTypeFrameRect(dudeType, 0, 10, 10);
    EXPECT_TRUE(same(a, {160 - 5, 110 - 18, 160 - 5 + 11, 110 - 18 + 21}));
    EXPECT_TRUE(same(getTypeFrameRect(bridgeType, 0, 10, 10), {0, 0, 0, 0})) << "a type without shapes";
    r->setZoom(0x20000);
    const DirtyRect z = getTypeFrameRect(dudeType, 0, 10, 10);
    EXPECT_TRUE(same(z, {160 - 10, 110 - 36, 160 - 10 + 21, 110 - 36 + 41}));
    r->setZoom(0x10000);

    // The insets are left, top, right and bottom: 155 + 1, 92 + 2, 166 - 3, 113 - 4.
    invalidateTypeFrame(dudeType, 0, 10, 10, 0, 1, 2, 3, 4);
    invalidateTypeFrameUnclipped(dudeType, 0, 0, 0, 0);
    const std::vector<DirtyRect> got = live();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(same(got[0], {156, 94, 163, 109})) << "insets move every edge inward";
    EXPECT_TRUE(same(got[1], {-5, -18, 6, 3})) << "unclipped";
}

TEST_F(FrameRectTest, SelectedSquidsMakeRoomForTheMarksAndShadowsForTheirFrame)
{
    invalidateSquidFrame(dudeType, 0, 10, 10, DR_SELECTED);
    ASSERT_EQ(live().size(), 1u);
    // 11 wide: 9 more on each side, then 3 more, and 9 above for the hit-point bar.
    const DirtyRect s = live()[0];
    EXPECT_TRUE(same(s, {155 - 12, 92 - 9, 166 + 12, 113}));
    EXPECT_GE(s.right - s.left, 21 + 2) << "room for the 21-pixel bar";
    EXPECT_EQ(s.flags, DR_SELECTED);

    r->dirtyCount = 0;
    getType(dudeType)->typeFlags |= TYPE_FLAG_SHADOW;
    // The frame (475, 312)-(486, 333) and the shadow overlap but do not merge: 231 + 217 pixels
    // against a union of 34 * 22 = 748.
    invalidateSquidFrame(dudeType, 0, 30, 30, 0);
    const std::vector<DirtyRect> got = live();
    ASSERT_EQ(got.size(), 2u) << "the frame and its shadow frame (frame + numFrames)";
    EXPECT_TRUE(same(got[1], {480 - 2, 330 - 3, 480 - 2 + 31, 330 - 3 + 7}));
}

TEST_F(RendererViewTest, ScrollMovesPendingRectanglesAndAddsTheUncoveredStrips)
{
    r->addDirtyRect(100, 100, 200, 150, 0);
    r->addDirtyRect(300, 300, 320, 320, DR_SCREEN_FIXED);
    // The view goes right by one pixel, so the picture goes left by one. A screen-fixed entry must
    // cover both the place its pixels moved to and the place where it is drawn again, hence 299 to
    // 320.
    r->targetX = 1;
    r->targetY = 0;
    r->applyScroll();
    EXPECT_TRUE(r->scrolled);
    const std::vector<DirtyRect> got = live();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(same(got[0], {99, 100, 199, 150})) << "moved with the board";
    EXPECT_TRUE(same(got[1], {299, 300, 320, 320})) << "screen-fixed: old and new place";
    EXPECT_TRUE(same(got[2], {639, 0, 640, 480})) << "the one-pixel column that came into view";

    r->dirtyCount = 0;
    r->scrolled = false;
    r->targetY = 25;
    // Left, top, width and height: the box ends at row 440, and moving down by 25 uncovers the
    // rows from 415. targetX is still 1, so no column is added.
    viewBox = ViewBox{0, 40, 640, 400};
    r->applyScroll();
    const std::vector<DirtyRect> strips = live();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_TRUE(same(strips[0], {0, 415, 640, 440})) << "a row at the bottom of the view box";
    r->applyScroll();
    EXPECT_EQ(live().size(), 1u) << "no move, nothing added";
}

// A record is x, y, item and order; the higher order comes first, then the smaller y, then the
// smaller x. Of the records with order 20, y 1 comes before y 9 and x 1 before x 2. No record
// holds 4.
TEST(DrawListOrder, FarFirstThenTopRowsThenLeftToRightWithTiesInListOrder)
{
    // item holds the record's place in the expected order; the three records that tie on
    // order, y and x keep their list order (6, 7, 8).
    std::vector<DrawRecord> list = {
        {5, 5, (void*)6, 10}, {1, 9, (void*)2, 20}, {2, 9, (void*)3, 20}, {9, 1, (void*)1, 20},
        {5, 5, (void*)7, 10}, {0, 0, (void*)9, -5}, {5, 5, (void*)8, 10}, {4, 5, (void*)5, 10},
    };
    sortDrawList(list.data(), int(list.size()));
    std::vector<int> got;
    for (const DrawRecord& d : list)
        got.push_back(int(reinterpret_cast<intptr_t>(d.item)));
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9}));
}

TEST(DrawListOrder, ManyEqualKeysSortLikeAStableSort)
{
    // The seed is fixed, so each run sorts the same list. Only 3 * 3 * 2 = 18 keys are possible,
    // which makes ties common, and the item tells tied records apart by their starting place.
    std::mt19937 rng(7);
    std::vector<DrawRecord> list(DRAW_LIST_SIZE);
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = DrawRecord{float(rng() % 3), float(rng() % 3), (void*)(intptr_t)i, int16_t(rng() % 2)};
    std::vector<DrawRecord> expected = list;
    std::stable_sort(expected.begin(), expected.end(), [](const DrawRecord& a, const DrawRecord& b) {
        if (a.order != b.order)
            return a.order > b.order;
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    });
    sortDrawList(list.data(), int(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i].item, expected[i].item) << "place " << i;
}

TEST(DrawListOrder, NegativeAndZeroCoordinatesSortByTheirValues)
{
    // -0 and +0 tie, negative values come before positive ones, and the extremes of the
    // draw order and of the floats keep their places.
    const float values[] = {-0.0f, 0.0f, -1.5f, -1.25f, 1.25f, -300.0f, 255.99f, 1e-30f, -1e-30f, 3.4e38f, -3.4e38f};
    // INT16_MIN cannot be negated within 16 bits, so a sort that turned the order round by its
    // sign would misplace it.
    const int16_t orders[] = {INT16_MIN, -1, 0, 1, INT16_MAX};
    std::mt19937 rng(11);
    std::vector<DrawRecord> list(600);
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = DrawRecord{values[rng() % std::size(values)], values[rng() % std::size(values)], (void*)(intptr_t)i,
                             orders[rng() % std::size(orders)]};
    std::vector<DrawRecord> expected = list;
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i].listIndex = uint32_t(i);
    std::stable_sort(expected.begin(), expected.end(), drawsBefore);
    sortDrawList(list.data(), int(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i].item, expected[i].item) << "place " << i;
}

// toScreenRect converts, draws and presents in one call. The right and bottom edges are exclusive:
// column 223 and row 131 belong to the outline, 224 and 132 do not, and (190, 120) shows that the
// inside is not filled.
TEST_F(RendererViewTest, ARectangleOutlineIsDrawnFromItsCornersAndPresentedAtOnce)
{
    colorWhite = 250;
    std::memset(dibSurf->pixels(), 3, size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    const int presents = window->presentCount();
    // (10, 10)-(14, 12) in tiles is (160, 110)-(224, 132) in pixels at scroll 0, 0.
    BoardRect(10, 10, 14, 12).toScreenRect();
    EXPECT_GT(window->presentCount(), presents);
    const uint8_t* p = dibSurf->pixels();
    auto at = [p](int x, int y) { return p[size_t(y) * SCREEN_WIDTH + x]; };
    struct Case
    {
        int x, y;
        uint8_t colour;
    } cases[] = {{160, 110, 250}, {223, 110, 250}, {160, 131, 250}, {223, 131, 250}, {190, 110, 250},
                 {224, 110, 3},   {160, 132, 3},   {190, 120, 3},   {159, 110, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << "," << c.y;
}

} // namespace
