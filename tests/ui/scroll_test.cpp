/// @file Scroll bars: the clamping of range, page and value, the thumb's place, arrow
/// clicks that the owner may take, page requests from the track, thumb dragging through
/// the event feeder, horizontal bars, and bars too short for a track.
#include "widget_fixture.h"

#include "ui/ScrollGump.h"

using namespace uitest;

namespace
{

// Drives scroll bars through their own calls and through simulated clicks and drags, then checks
// the value, the thumb and what the owner was told. Each placed bar sits at the corner of a probe
// gump at (100, 100), so screen points are 100 plus the place in the bar. An arrow first sends the
// owner a change request and moves the bar only if the owner answers 0; a page click sends the
// request and leaves the move to the owner. A changed value is reported in a second event, which
// heard() lists in order.
class ScrollBars : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        owner = probe("owner", 100, 100, 200, 200, 0);
        owner->answer = 0; // takes no request: the bar moves itself
    }
    ScrollBarGump* bar(float w, float h)
    {
        auto* b = new ScrollBarGump(w, h, INK_TAN, INK_BLACK);
        b->place(0, 0, owner);
        return b;
    }
    /// What the owner heard from the bar: "request y" and "changed".
    std::vector<std::string> heard(const ScrollBarGump* b) const
    {
        std::vector<std::string> out;
        // The event's x carries the bar's handle, which keeps apart several bars under one owner;
        // for a request, y says which: 1 and 2 are the arrows, 3 and 4 the page clicks.
        for (const Seen& s : seen)
            if (s.gump == "owner" && s.x == b->uniqueHandle)
                out.push_back(s.code == cmdSGChangeRequest ? "request " + std::to_string(s.y)
                              : s.code == cmdSGValChanged  ? std::string("changed")
                                                           : std::string("other"));
        return out;
    }

    ProbeGump* owner = nullptr;
};

TEST_F(ScrollBars, RangePageAndValueAreClamped)
{
    struct Step
    {
        char op; ///< 'r' setRange(a, b), 'p' setPageSize(a), 'v' setValue(a)
        int a, b;
    };
    // Page is held between 0 and max - min, and value between min and max - page. With range 0 to
    // 10 and page 4, a value of 9 becomes 10 - 4 = 6; raising the page to 20 cuts it to 10 and
    // pushes the value to 0.
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        int min, max, page, value;
    } const cases[] = {
        {"as built", {}, 0, 100, 10, 50},
        {"a range of one value gets a second", {{'r', 5, 5}}, 5, 6, 1, 5},
        {"the ends in either order", {{'r', 30, 10}}, 10, 30, 10, 20},
        {"a value keeps a whole page in range", {{'r', 0, 10}, {'p', 4, 0}, {'v', 9, 0}}, 0, 10, 4, 6},
        {"a page longer than the range", {{'r', 0, 10}, {'p', 4, 0}, {'v', 9, 0}, {'p', 20, 0}}, 0, 10, 10, 0},
        {"a value below the range", {{'r', 20, 40}, {'p', 5, 0}, {'v', -3, 0}}, 20, 40, 5, 20},
        {"a negative page is none", {{'p', -4, 0}, {'v', 100, 0}}, 0, 100, 0, 100},
        {"a narrower range refits page and value", {{'v', 90, 0}, {'r', 0, 8}}, 0, 8, 8, 0},
    };
    for (const Case& c : cases)
    {
        ScrollBarGump b(10, 100, INK_TAN, INK_BLACK);
        for (const Step& s : c.steps)
            s.op == 'r' ? b.setRange(s.a, s.b) : s.op == 'p' ? b.setPageSize(s.a) : b.setValue(s.a);
        EXPECT_EQ((std::vector<int>{b.min, b.max, b.page, b.value}), (std::vector<int>{c.min, c.max, c.page, c.value}))
            << c.what;
    }
}

TEST_F(ScrollBars, LayoutPutsArrowsAtTheEndsAndTheThumbAtTheValue)
{
    ScrollBarGump* v = bar(10, 100);
    EXPECT_EQ(v->horizontal, 0);
    EXPECT_EQ((std::vector<float>{v->arrow1->y, v->arrow2->y, v->track->y, v->track->height}),
              (std::vector<float>{0, 90, 10, 80}));
    EXPECT_EQ(v->arrow1->direction, ARROW_UP);
    struct Case
    {
        // The thumb is measured within the track, one pixel in from its sides. For value 50 of 0
        // to 100 and page 10, a = 50 * 80 / 100 = 40 and b = 10 * 80 / 100 = 8, so it runs from 40
        // + 1 = 41 to 40 + 8 - 1 = 47. With no page the bottom falls above the top: 25 and 23.
        int min, max, page, value;
        GumpRect thumb;
    } const cases[] = {
        {0, 100, 10, 50, {1, 41, 9, 47}}, // a = 40, b = 8 on a track of 80
        {0, 100, 10, 0, {1, 1, 9, 7}},
        {0, 100, 0, 30, {1, 25, 9, 23}},  // no page: an empty thumb
        {50, 150, 10, 50, {1, 1, 9, 7}},  // measured from the range's start
        {0, 8, 8, 0, {1, 1, 9, 79}},
    };
    for (const Case& c : cases)
    {
        // Range, then page, then value: each is clamped against those set before it.
        v->setRange(c.min, c.max);
        v->setPageSize(c.page);
        v->setValue(c.value);
        const GumpRect& t = v->track->thumb;
        EXPECT_EQ((std::vector<int>{t.left, t.top, t.right, t.bottom}),
                  (std::vector<int>{c.thumb.left, c.thumb.top, c.thumb.right, c.thumb.bottom}))
            << c.min << ".." << c.max << " page " << c.page << " value " << c.value;
    }

    // The longer side decides the direction, and the arrows are squares of the shorter side, which
    // leaves 100 - 2 * 10 = 80 for the track.
    ScrollBarGump* h = bar(100, 10);
    EXPECT_EQ(h->horizontal, 1);
    EXPECT_EQ((std::vector<float>{h->arrow2->x, h->track->x, h->track->width}), (std::vector<float>{90, 10, 80}));
    EXPECT_EQ((std::vector<int>{h->arrow1->direction, h->arrow2->direction}), (std::vector<int>{ARROW_LEFT, ARROW_RIGHT}));
    EXPECT_EQ(h->track->thumb.left, 41);

    ScrollBarGump defaults(0, 0, INK_TAN, INK_BLACK);
    EXPECT_EQ((std::vector<float>{defaults.width, defaults.height}), (std::vector<float>{40, 40}));
}

TEST_F(ScrollBars, ArrowsMoveTheBarOnlyWhenTheOwnerDoesNotTakeTheRequest)
{
    ScrollBarGump* b = bar(10, 100);
    click(105, 195); // the bottom arrow
    EXPECT_EQ(b->value, 51);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"request 1", "changed"}));
    seen.clear();
    click(105, 105); // the top arrow
    EXPECT_EQ(b->value, 50);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"request 2", "changed"}));

    // An owner that takes the request moves the bar itself, or leaves it.
    seen.clear();
    // The owner's move gives 60; the answer 1 keeps the bar from adding its own step, which would
    // give 61 and a second report.
    owner->onEvent = [&](const InputEvent& e, int, int) {
        if (e.code == cmdSGChangeRequest)
            b->setValue(b->value + 10);
        return e.code == cmdSGChangeRequest ? 1 : 0;
    };
    click(105, 195);
    EXPECT_EQ(b->value, 60);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"request 1", "changed"}));
    seen.clear();
    owner->onEvent = [](const InputEvent& e, int, int) { return e.code == cmdSGChangeRequest ? 1 : 0; };
    click(105, 195);
    EXPECT_EQ(b->value, 60);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"request 1"})) << "no change, no report";

    // At the end of the range an arrow moves nothing and reports no change.
    owner->onEvent = nullptr;
    // 90 is the last value, 100 less the page of 10. The list is cleared afterwards so that only
    // the click is heard.
    b->setValue(90);
    seen.clear();
    click(105, 195);
    EXPECT_EQ(b->value, 90);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"request 1"}));
}

TEST_F(ScrollBars, HoldingAnArrowRepeats)
{
    ScrollBarGump* b = bar(10, 100);
    press(105, 195);
    frame(0);
    // Ten frames make 0.51 s. Only the last three, at 0.408, 0.459 and 0.51 s, lie past 0.4 s, so
    // each of them gives one repeat.
    for (int i = 0; i < 10; ++i)
        frame(0.051);
    release(105, 195);
    frame(0);
    EXPECT_EQ(b->value, 50 + 3 + 1) << "three repeats after 0.4 s, then the release";
}

TEST_F(ScrollBars, APageClickBesideTheThumbIsOnlyARequest)
{
    ScrollBarGump* b = bar(10, 100); // thumb at 41..47 of the track, which starts at y 10
    // Track y 70 lies below the thumb and 5 above it. The owner answers 0 here too, yet unlike
    // with an arrow the bar does not move itself.
    click(105, 100 + 10 + 70);
    click(105, 100 + 10 + 5);
    EXPECT_EQ(b->value, 50);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"request 3", "request 4"}));

    seen.clear();
    owner->onEvent = [&](const InputEvent& e, int, int) {
        if (e.code == cmdSGChangeRequest && e.x == b->uniqueHandle && e.y == SCROLL_PAGE_FORWARD)
            b->setValue(b->value + b->page);
        return 0;
    };
    click(105, 100 + 10 + 70);
    EXPECT_EQ(b->value, 60);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"request 3", "changed"})) << "the owner moved it";
}

TEST_F(ScrollBars, DraggingTheThumbReportsEveryMoveAlsoAtTheEnd)
{
    ScrollBarGump* b = bar(10, 100);
    const int thumbY = 100 + 10 + 44;
    press(105, thumbY);
    frame(0);
    EXPECT_EQ(captureGump(), b->track);
    pointTo(105, thumbY + 8);
    frame(0);
    // 49 * 100 / 80 is 61 in whole numbers. The pixel between thumb and track edge is counted in,
    // as 48 would give 60.
    EXPECT_EQ(b->value, (41 + 8) * 100 / 80) << "the thumb's top plus the drag, in values";
    pointTo(105, thumbY + 200);
    frame(0);
    EXPECT_EQ(b->value, 90);
    // The value is already at its end, but a drag still reports, where an arrow click would report
    // nothing.
    pointTo(105, thumbY + 210);
    frame(0);
    EXPECT_EQ(b->value, 90);
    EXPECT_EQ(heard(b), (std::vector<std::string>{"changed", "changed", "changed"})) << "clamped at the end too";
    release(105, thumbY + 210);
    frame(0);
    EXPECT_EQ(captureGump(), nullptr);
    EXPECT_FALSE(b->track->flags & GF_TRACK_POINTER);
    pointTo(105, thumbY);
    frame(0);
    EXPECT_EQ(b->value, 90) << "no drag after the release";
}

TEST_F(ScrollBars, AHorizontalTrackIgnoresPressesButItsArrowsWork)
{
    ScrollBarGump* b = bar(100, 10);
    // Track x 10 and 70, on either side of the thumb at 41 to 47; on a vertical bar these would be
    // page requests.
    click(100 + 20, 105);
    click(100 + 80, 105);
    EXPECT_EQ(heard(b), std::vector<std::string>{});
    b->dragBy(30);
    EXPECT_EQ(b->value, 50);
    click(100 + 95, 105);
    EXPECT_EQ(b->value, 51);
}

TEST_F(ScrollBars, ABarNoLongerThanItsArrowsDoesNotDrag)
{
    // Two arrows of 10 leave a track of 0 at height 20 and less than none at 15, so there is no
    // length to turn pixels into values. The drag must then change nothing and report nothing.
    for (float h : {20.0f, 15.0f})
    {
        ScrollBarGump* b = bar(10, h);
        const int before = reports();
        b->dragBy(5);
        EXPECT_EQ(b->value, 50) << h;
        EXPECT_EQ(reports(), before) << h;
        b->kill();
    }
}

TEST_F(ScrollBars, ArrowsShowTheirTriangle)
{
    // At size 9 the outline fills all nine columns but only eight rows, so the last row stays
    // background.
    auto* arrow = new ArrowButtonGump(9, ARROW_UP, INK_YELLOW);
    arrow->place(0, 0, rootGump);
    fullFrame();
    // The triangle stands on the outline's bottom row, its apex 2 below the top.
    EXPECT_EQ(picture(0, 0, 9, 9), (std::vector<std::string>{
                                       ".sssssss.",
                                       "sMMMMMMMs",
                                       "sMMMyMMMs",
                                       "sMMmyynns",
                                       "sMMymynns",
                                       "sMMymmyns",
                                       "snynnnyns",
                                       ".syyyyyy.",
                                       ".........",
                                   }));
}

} // namespace
