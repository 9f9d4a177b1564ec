/// @file The gumps in the renderer's frame on the real 8-bit buffer: draw records, depth
/// order, clipping, the full-screen gump, invalidation around a scroll, and anchored
/// gumps that follow their squid when the view scrolls.
#include "ui_harness.h"

#include "core/mxassert.h"

using namespace uitest;

namespace
{

// Its helpers turn the renderer's draw list and dirty list into text, so a test can compare a
// whole list and a failure shows the gumps or rectangles in readable form.
class GumpDraw : public UiHarness
{
protected:
    /// The draw records for a screen rectangle, as gump names.
    static std::vector<std::string> recordsFor(int left, int top, int right, int bottom, int max = DRAW_LIST_SIZE)
    {
        std::vector<DrawRecord> list(DRAW_LIST_SIZE);
        const int n = collectGumpDrawItems(left, top, right, bottom, list.data(), max);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(list[i].kind, DK_GUMP);
            // The cast holds only while each recorded gump is a ProbeGump; a test that shows
            // another kind cannot use this helper.
            auto* g = static_cast<ProbeGump*>(list[i].item);
            EXPECT_EQ(list[i].order, g->depth);
            names.push_back(g->name);
        }
        return names;
    }
    /// The dirty rectangles as text, in list order.
    static std::vector<std::string> dirtyRects()
    {
        std::vector<std::string> out;
        for (int i = 0; i < theRenderer->dirtyCount; ++i)
        {
            const DirtyRect& d = theRenderer->dirty[i];
            // Dead entries keep their place in the array and still count in dirtyCount, so they
            // have to be stepped over.
            if (!(d.flags & DR_DEAD))
                out.push_back(std::to_string(d.left) + "," + std::to_string(d.top) + "," + std::to_string(d.right) +
                              "," + std::to_string(d.bottom));
        }
        return out;
    }
};

// Records come newest sibling first, with a parent ahead of its children. Children of a plain
// parent are visited only when the area meets that parent: "outside" is therefore recorded for the
// whole screen but not for the area at 200, 200, which misses the panel.
TEST_F(GumpDraw, RecordsCoverTheShownGumpsThatMeetTheArea)
{
    ProbeGump* panel = probe("panel", 0, 0, 100, 100);
    probe("inside", 10, 10, 20, 20, GF_MOUSE, panel);
    probe("outside", 200, 200, 20, 20, GF_MOUSE, panel); // beyond its parent, which is not loose
    ProbeGump* loose = probe("loose", 300, 0, 50, 50);
    loose->flags |= GF_LOOSE_CHILDREN;
    probe("loose child", 100, 100, 20, 20, GF_MOUSE, loose);
    ProbeGump* hidden = probe("hidden", 0, 0, 640, 480);
    probe("under hidden", 0, 0, 640, 480, GF_MOUSE, hidden);
    hidden->flags &= ~GF_SHOWN;

    struct Case
    {
        GumpRect area;
        std::vector<std::string> names;
    } cases[] = {
        {{0, 0, 640, 480}, {"loose", "loose child", "panel", "outside", "inside"}},
        {{15, 15, 16, 16}, {"panel", "inside"}},
        {{400, 100, 420, 120}, {"loose child"}}, // its loose parent is missed but descended
        {{200, 200, 220, 220}, {}},              // a child outside a plain parent is not drawn
        {{50, 50, 50, 60}, {}},                  // an empty area meets nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordsFor(c.area.left, c.area.top, c.area.right, c.area.bottom), c.names)
            << c.area.left << "," << c.area.top;

    const int before = reports();
    EXPECT_EQ(recordsFor(0, 0, 640, 480, 2).size(), 2u) << "at most max records";
    EXPECT_EQ(reports(), before + 1);
}

TEST_F(GumpDraw, TheNearerGumpCoversTheFartherAndClippedGumpsStayInside)
{
    ProbeGump* far = probe("far", 100, 100, 100, 100, GF_MOUSE, nullptr, 40);
    ProbeGump* near = probe("near", 150, 150, 100, 100, GF_MOUSE, nullptr, 41);
    near->depth = far->depth - 1;
    ProbeGump* spill = probe("spill", 300, 300, 50, 50, GF_MOUSE, nullptr, 42);
    // Painting five pixels beyond its own area, this gump starts at x 295 and reaches the pixel at
    // 297. The clipped one would likewise reach 397 but for GF_CLIP.
    spill->overpaint = 5;
    ProbeGump* clipped = probe("clipped", 400, 300, 50, 50, GF_MOUSE | GF_CLIP, nullptr, 43);
    clipped->overpaint = 5;
    fullFrame();
    EXPECT_EQ(pixel(120, 120), 40);
    EXPECT_EQ(pixel(175, 175), 41) << "the lower depth is drawn last";
    EXPECT_EQ(pixel(240, 240), 41);
    EXPECT_EQ(pixel(50, 50), BACKGROUND);
    EXPECT_EQ(pixel(297, 320), 42) << "without GF_CLIP a gump paints where it likes";
    EXPECT_EQ(pixel(397, 320), BACKGROUND) << "with GF_CLIP only inside itself";
    EXPECT_EQ(pixel(400, 320), 43);

    // Drawn again after a move: the old place shows the background.
    far->moveTo(400, 10);
    // An ordinary frame follows rather than a full one, so the move itself must have marked the
    // old and the new place for drawing.
    frame();
    EXPECT_EQ(pixel(120, 120), BACKGROUND);
    EXPECT_EQ(pixel(410, 20), 40);
}

TEST_F(GumpDraw, AFullScreenGumpHidesWhatWasPlacedAfterIt)
{
    probe("before", 0, 0, 100, 100, GF_MOUSE, nullptr, 50);
    ProbeGump* screen = probe("screen", 0, 0, 640, 480, GF_MOUSE, nullptr, 51);
    screen->depth = 0; // farther than the gump placed before it
    screen->setFullScreen(true);
    ProbeGump* after = probe("after", 200, 200, 100, 100, GF_MOUSE, nullptr, 52);
    // The nearest depth of the three does not help this gump: while the other one is full-screen,
    // being placed later is what keeps it off the screen.
    after->depth = -100;
    fullFrame();
    EXPECT_EQ(pixel(250, 250), 51) << "a gump placed after the full-screen one is not drawn";
    EXPECT_EQ(pixel(50, 50), 50) << "an older one nearer than it is";
    screen->setFullScreen(false);
    fullFrame();
    EXPECT_EQ(pixel(250, 250), 52);
}

TEST_F(GumpDraw, AroundAScrollOnlyTheScreenFixedGumpsAreInvalidated)
{
    const int sid = squidAt(10, 10);
    probe("plain", 10, 10, 20, 20);
    ProbeGump* fixed = probe("fixed", 40, 10, 20, 20);
    fixed->flags |= GF_FIXED;
    ProbeGump* anchored = probe("anchored", 0, 0, 20, 20);
    // A placed gump must be made void before it is placed again, because placing it while it is
    // still linked is reported as an error.
    anchored->makeVoid();
    anchored->anchorToSid(sid);
    anchored->place(0, 0, rootGump);
    ProbeGump* loose = probe("loose", 100, 10, 20, 20);
    loose->flags |= GF_LOOSE_CHILDREN;
    probe("loose child", 100, 0, 20, 20, GF_MOUSE, loose);
    ProbeGump* hidden = probe("hidden", 300, 10, 20, 20);
    hidden->flags &= ~GF_SHOWN;
    // Placing the gumps has already filled the dirty list, so it is emptied to leave only what
    // invalidateAllGumps adds.
    theRenderer->dirtyCount = 0;
    invalidateAllGumps();
    // The loose child has a rectangle of its own at 100 + 100, 10 + 0, outside its parent. The
    // GF_FIXED gump, the anchored one and the hidden one add none.
    EXPECT_EQ(dirtyRects(), (std::vector<std::string>{"100,10,120,30", "200,10,220,30", "10,10,30,30"}));
}

TEST_F(GumpDraw, AnchoredGumpsFollowTheirSquidWhenTheViewScrolls)
{
    const int sid = squidAt(20, 20); // screen 320, 220 at scroll 0, 0
    ProbeGump* tag = probe("tag", -10, -5, 20, 10, GF_MOUSE, nullptr, 60);
    tag->makeVoid();
    tag->anchorToSid(sid);
    tag->place(-10, -5, rootGump);
    ProbeGump* mark = probe("mark", 4, 3, 6, 4, GF_MOUSE, tag, 61);
    probe("panel", 50, 50, 30, 30, GF_MOUSE, nullptr, 62);
    fullFrame();
    EXPECT_EQ(pixel(311, 216), 60);
    EXPECT_EQ(pixel(315, 219), 61);

    struct Case
    {
        // The steps add up, since the scroll is not put back between cases: after all four the
        // view has moved by 64, 44.
        int dx, dy;
    } cases[] = {{32, 22}, {-16, 0}, {0, 33}, {48, -11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        // The first present carries out the scroll, and the frame drawn after it repairs what the
        // moved picture left wrong before the second present shows it. The pixels are then kept
        // for comparison with a full redraw.
        rendererScrollBy(c.dx, c.dy);
        rendererPresent(); // the view moves, the picture with it
        renderFrame();
        rendererPresent();
        const std::vector<uint8_t> scrolled = pixels();

        int sx, sy;
        tag->screenPos(sx, sy);
        ScreenPos squidPos;
        squidPos.fromBoard(20, 20);
        EXPECT_EQ(sx, squidPos.x - 10);
        EXPECT_EQ(sy, squidPos.y - 5);
        EXPECT_EQ(pixel(sx + 1, sy + 1), 60);
        EXPECT_EQ(pixel(sx + 5, sy + 4), 61) << "its children move with it";
        EXPECT_EQ(pixel(55, 55), 62) << "a gump of the screen stays";

        const GumpPoint local = tag->screenToLocal(float(sx + 3), float(sy + 2));
        EXPECT_FLOAT_EQ(local.x, 3);
        EXPECT_FLOAT_EQ(local.y, 2);
        int mx, my;
        mark->screenPos(mx, my);
        // The nested gump must map its own screen corner back to 0, 0, which takes both its
        // parent's offset and the squid's position into account.
        const GumpPoint inMark = mark->screenToLocal(float(mx), float(my));
        EXPECT_FLOAT_EQ(inMark.x, 0);
        EXPECT_FLOAT_EQ(inMark.y, 0);

        fullFrame();
        EXPECT_EQ(scrolled, pixels()) << "the scrolled picture is what a full redraw paints";
    }
}

TEST_F(GumpDraw, AnAnchoredGumpIsClampedWhereItsSquidShowsIt)
{
    ProbeGump* label = probe("label", 0, 0, 40, 10, GF_MOUSE, nullptr, 70);
    label->makeVoid();
    label->anchorToSid(squidAt(39, 2)); // screen 624, 22
    label->place(0, 0, rootGump);
    int sx, sy;
    label->screenPos(sx, sy);
    // The squid is at x 624 and the label is 40 wide, so it may start at 600 at most. Its stored x
    // becomes 600 - 624 = -24, which leaves the anchor unchanged.
    EXPECT_EQ(sx, SCREEN_WIDTH - 40) << "kept on the screen";
    EXPECT_EQ(sy, 22);
    EXPECT_FLOAT_EQ(label->x, -24) << "the position stays relative to the squid";
}

} // namespace
