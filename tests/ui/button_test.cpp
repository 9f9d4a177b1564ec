/// @file Buttons through the real event feeder: press, release, drag, toggle and
/// instant behaviour, auto-repeat and flashing on the fake clock, right presses, the
/// outside "SetButtonState", disabled buttons, radio groups, check boxes and text
/// buttons on the 8-bit buffer, and flashButton's refusals.
#include "widget_fixture.h"

#include "ui/ButtonGump.h"
#include "ui/PictureGump.h"

using namespace uitest;

namespace
{

// Fixture for the button tests. The tests hang their buttons under a probe gump, queue pointer
// events with press, pointTo and release, and let frame deliver them. They then compare the
// button's own fields and the reports the owner recorded in `seen`.
class Buttons : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        owner = probe("owner", 100, 100, 200, 100, 0);
    }

    /// The reports the owner received, as "command handle state".
    std::vector<std::string> reportsOf(const Gump* from) const
    {
        // A report carries the sender's unique handle in x and its state in y. Filtering on x
        // keeps several buttons under one owner apart, as the radio group test needs.
        std::vector<std::string> out;
        for (const Seen& s : seen)
        {
            if (s.gump != "owner" || s.x != from->uniqueHandle)
                continue;
            // A code outside the three known ones becomes "other", so an unexpected report makes
            // the comparison fail and does not slip by unseen.
            const char* name = s.code == cmdButtonPress         ? "press"
                               : s.code == cmdButtonRepeat      ? "repeat"
                               : s.code == cmdButtonRightPress  ? "right"
                                                                : "other";
            out.push_back(std::string(name) + " " + std::to_string(s.y));
        }
        return out;
    }
    // The button always lands on the same spot of the owner, so a test that makes a second one
    // kills the first, which would otherwise still lie under the pointer.
    ButtonGump* button(uint32_t flags)
    {
        auto* b = new ButtonGump(40, 20, flags);
        b->place(10, 10, owner);
        return b;
    }

    ProbeGump* owner = nullptr;
    // With the owner at 100,100 and the button at 10,10 inside it, the button covers x 110 to 149
    // and y 110 to 129. The point 200,180 misses it but is still over the owner.
    static constexpr int IN_X = 120, IN_Y = 120, OUT_X = 200, OUT_Y = 180; // over the button, away from it
};

// Takes each row through a whole press and release. The state is looked at between the two as
// well, because that is where instant buttons differ from the others.
TEST_F(Buttons, PressAndReleaseByKind)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        int startState;
        bool releaseInside;
        std::vector<std::string> reports;
        int endState;
    } const cases[] = {
        {"a normal button reports on the release over it", 0, 0, true, {"press 0"}, 0},
        {"released away from it, it reports nothing", 0, 0, false, {}, 0},
        {"a toggle flips on the release", BMF_TOGGLE, 0, true, {"press 1"}, 1},
        {"and back", BMF_TOGGLE, 1, true, {"press 0"}, 0},
        {"a toggle released away keeps its state", BMF_TOGGLE, 1, false, {}, 1},
        {"an instant button reports on the press", BMF_INSTANT, 0, false, {"press 1"}, 1},
        {"an instant button already on plays its click and sends nothing", BMF_INSTANT, 1, true, {}, 1},
        {"an instant toggle flips on the press", BMF_INSTANT | BMF_TOGGLE, 1, false, {"press 0"}, 0},
    };
    for (const Case& c : cases)
    {
        seen.clear();
        ButtonGump* b = button(c.flags);
        b->state = c.startState;
        press(IN_X, IN_Y);
        frame(0);
        const bool instant = c.flags & BMF_INSTANT;
        // A button that waits for the release must hold the pointer, or a release away from it
        // would go to some other gump. An instant one has done its work by now and holds nothing.
        EXPECT_EQ(captureGump() == b, !instant) << c.what;
        // Straight after the press a waiting button looks pressed whatever its state, even a
        // toggle that is on. The picture that depends on the state comes with the first drag, as
        // the next test shows.
        EXPECT_EQ(b->pressed, instant ? 0 : 1) << c.what;
        release(c.releaseInside ? IN_X : OUT_X, c.releaseInside ? IN_Y : OUT_Y);
        frame(0);
        EXPECT_EQ(reportsOf(b), c.reports) << c.what;
        EXPECT_EQ(b->state, c.endState) << c.what;
        EXPECT_EQ(b->pressed, 0) << c.what;
        // Tracking and idling serve the held press. Left set after the release, they would keep
        // the button following the pointer or repeating.
        EXPECT_FALSE(b->flags & (GF_TRACK_POINTER | GF_IDLING)) << c.what;
        EXPECT_EQ(captureGump(), nullptr) << c.what;
        // The next row puts its button on the same spot, so this one has to go first.
        b->kill();
        frame(0);
    }
}

TEST_F(Buttons, DraggingShowsWhatAReleaseThereWouldDo)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        int state;
        // For a toggle these equal the state a release at that point would leave. One that is on
        // would be flipped to 0 inside and keep its 1 outside.
        int pressedInside, pressedOutside;
    } const cases[] = {
        {"a normal button looks pressed only while the pointer is over it", 0, 0, 1, 0},
        {"a toggle that is off shows on inside, off outside", BMF_TOGGLE, 0, 1, 0},
        {"a toggle that is on shows off inside, on outside", BMF_TOGGLE, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        ButtonGump* b = button(c.flags);
        b->state = c.state;
        press(IN_X, IN_Y);
        frame(0);
        // Going out first and then back makes both looks the result of a move. Looking right after
        // the press would show the press's own picture.
        pointTo(OUT_X, OUT_Y);
        frame(0);
        EXPECT_EQ(b->pressed, c.pressedOutside) << c.what;
        pointTo(IN_X + 5, IN_Y);
        frame(0);
        EXPECT_EQ(b->pressed, c.pressedInside) << c.what;
        // Letting go before the kill ends the capture, so the next row starts with a free pointer.
        release(IN_X + 5, IN_Y);
        frame(0);
        b->kill();
    }
}

TEST_F(Buttons, HoldingRepeatsAfterTheDelayAndMovingOutAndBackRestartsIt)
{
    ButtonGump* b = button(0);
    press(IN_X, IN_Y);
    frame(0);
    // Repeats arrive with state 1 because the button is held down, while the report of the release
    // carries 0. Counting the exact text leaves that last one out.
    auto repeats = [&] {
        int n = 0;
        for (const std::string& r : reportsOf(b))
            n += r == "repeat 1";
        return n;
    };
    // Frames a little longer than the repeat interval: the first repeat comes at the
    // first frame 0.4 s after the press or later, then one a frame.
    constexpr double STEP = 0.051;
    // Seven frames make 7 * 0.051 = 0.357 s, short of the 0.4 s delay. The eighth reaches 0.408 s
    // and brings the first repeat.
    for (int i = 1; i <= 7; ++i)
        frame(STEP);
    EXPECT_EQ(repeats(), 0) << "0.36 s after the press";
    frame(STEP);
    EXPECT_EQ(repeats(), 1) << "0.41 s";
    // Each step is longer than the 0.05 s interval, so four more frames add four repeats to the
    // first, five in all.
    for (int i = 0; i < 4; ++i)
        frame(STEP);
    EXPECT_EQ(repeats(), 5) << "one every 0.05 s after the first";
    pointTo(OUT_X, OUT_Y);
    frame(STEP);
    EXPECT_EQ(b->pressed, 0);
    pointTo(IN_X, IN_Y);
    frame(STEP);
    // Counted after the frame that brought the pointer back, which is where the delay starts anew.
    // Seven further frames reach 0.357 s and must add nothing; the eighth, at 0.408 s, adds one.
    const int before = repeats();
    for (int i = 0; i < 7; ++i)
        frame(STEP);
    EXPECT_EQ(repeats(), before) << "back in: the delay starts again";
    frame(STEP);
    EXPECT_EQ(repeats(), before + 1);
    release(IN_X, IN_Y);
    frame(0.05);
    // A full second is more than twice the delay, so a repeat still running after the release
    // would show up here.
    frame(1.0);
    EXPECT_EQ(repeats(), before + 1) << "nothing after the release";
    EXPECT_EQ(reportsOf(b).back(), "press 0");
}

TEST_F(Buttons, RightPressesReportUnlessTheButtonHasHelp)
{
    ButtonGump* plain = button(0);
    press(IN_X, IN_Y, RIGHT);
    frame(0);
    EXPECT_EQ(reportsOf(plain), (std::vector<std::string>{"right 0"}));
    // Both buttons share one spot, so the plain one must be gone before the right press meant for
    // the one with help.
    plain->kill();

    seen.clear();
    ButtonGump* helped = button(0);
    helped->setHelpName("Build");
    press(IN_X, IN_Y, RIGHT);
    frame(0);
    EXPECT_EQ(reportsOf(helped), std::vector<std::string>{}) << "the help menu takes it";
}

TEST_F(Buttons, SetButtonStateFromOutsideAndDisabledButtons)
{
    ButtonGump* b = button(BMF_TOGGLE);
    // The command finds its button by unique handle, and a change made this way is reported to the
    // owner like a press by hand.
    postCommand(cmdSetButtonState, b->uniqueHandle, 1);
    frame(0);
    EXPECT_EQ(b->state, 1);
    EXPECT_EQ(reportsOf(b), (std::vector<std::string>{"press 1"}));
    // The command asks for state 0 while the button is at 1, so a button that did not compare the
    // handle would be caught by the change.
    postCommand(cmdSetButtonState, b->uniqueHandle + 1000, 0); // another button's
    frame(0);
    EXPECT_EQ(b->state, 1);

    seen.clear();
    b->setEnabled(false);
    EXPECT_TRUE(b->buttonFlags & BMF_DISABLED);
    // The state is 1 and the command asks for 0, so obeying it would show. The click and the right
    // press would add reports or take the capture.
    postCommand(cmdSetButtonState, b->uniqueHandle, 0);
    click(IN_X, IN_Y);
    press(IN_X, IN_Y, RIGHT);
    frame(0);
    EXPECT_EQ(b->state, 1) << "a disabled button ignores every event";
    EXPECT_EQ(reportsOf(b), std::vector<std::string>{});
    EXPECT_EQ(captureGump(), nullptr);
    b->setEnabled(true);
    // One flip from 1 to 0 proves that the button works again and that the events it ignored were
    // not kept for later. No frame follows, since click delivers its own events.
    click(IN_X, IN_Y);
    EXPECT_EQ(b->state, 0);
}

TEST_F(Buttons, AToggleIsNotFlippedByAReleaseOfAPressElsewhere)
{
    ButtonGump* b = button(BMF_TOGGLE);
    // This point, 400,280, lies outside the owner too, so the button has not captured the pointer
    // when the release comes over it.
    press(OUT_X + 200, OUT_Y + 100); // on the board
    frame(0);
    release(IN_X, IN_Y);
    frame(0);
    EXPECT_EQ(b->state, 0);
    EXPECT_EQ(reportsOf(b), std::vector<std::string>{});
}

TEST_F(Buttons, AFlashingPictureButtonBlinksOnceASecondUntilPressed)
{
    auto* b = new PictureButtonGump(fortGumpType, 3); // the corner frames: 3 idle, 5 lit, 6 down
    b->place(10, 10, owner);
    EXPECT_EQ(b->gumpType, GUMP_TYPE_PICTURE_BUTTON);
    EXPECT_EQ(b->width, 3);
    // flashButton takes the slot id, not the unique handle, and answers 1 when it starts the
    // blinking and 0 when it refuses.
    ASSERT_EQ(flashButton(b->id), 1);
    std::vector<int> frames;
    // Half-second frames sample each one-second step twice: lit at 0.5 and 1.0 s, idle at 1.5 and
    // 2.0 s, lit again at 2.5 s.
    for (int i = 0; i < 5; ++i)
    {
        frame(0.5);
        frames.push_back(b->picture->frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{5, 5, 3, 3, 5})) << "lit at once, then a step a second";
    fullFrame();
    EXPECT_EQ(picture(110, 110, 3, 1), (std::vector<std::string>{"SSS"}));
    EXPECT_EQ(flashButton(b->id), 0) << "already flashing";

    // The picture is three pixels wide from x 110, so the IN point at 120 would miss it.
    click(111, 111);
    EXPECT_FALSE(b->buttonFlags & BMF_FLASHING);
    EXPECT_FALSE(b->flags & GF_IDLING);
    frame(1.0);
    frame(1.0);
    EXPECT_EQ(b->picture->frame, 3) << "pressing stops the blinking for good";

    b->state = 1;
    b->setState(1);
    EXPECT_EQ(b->picture->frame, 6) << "on shows base + 3";
    EXPECT_EQ(flashButton(b->id), 0) << "a button that is on";
}

TEST_F(Buttons, FlashButtonRefusesSlotsWithoutAButton)
{
    ProbeGump* other = probe("not a button", 0, 0, 10, 10);
    ButtonGump* held = button(0);
    // Set by hand, so that the button counts as pressed without any pointer event or capture.
    held->pressed = 1;
    struct Case
    {
        const char* what;
        int id;
    } const cases[] = {
        {"an empty slot", MAX_GUMPS - 1},
        {"the root", 0},
        {"a slot past the table", MAX_GUMPS + 5},
        {"another class of gump", other->id},
        {"a pressed button", held->id},
    };
    // The refusals must be silent as well: the count of reports stays the same over all five rows.
    const int before = reports();
    for (const Case& c : cases)
        EXPECT_EQ(flashButton(c.id), 0) << c.what;
    EXPECT_EQ(reports(), before);
    EXPECT_EQ(other->idles, 0);
    EXPECT_FALSE(held->buttonFlags & BMF_FLASHING);
}

TEST_F(Buttons, ARadioGroupKeepsOneButtonOn)
{
    auto* group = new RadioGroupGump();
    group->place(0, 0, owner);
    ButtonGump* b[3];
    for (int i = 0; i < 3; ++i)
    {
        // Made without flags: addButton is what turns the button into an instant one, so that it
        // reports on the press.
        b[i] = new ButtonGump(20, 10, 0);
        group->addButton(float(10 + 30 * i), 10, b[i]);
        EXPECT_TRUE(b[i]->buttonFlags & BMF_INSTANT);
    }
    auto states = [&] { return std::vector<int>{b[0]->state, b[1]->state, b[2]->state}; };
    // The buttons are 20 wide and 30 apart, on screen from x 110, 140 and 170. So 145 hits the
    // middle one and 175 the last.
    click(145, 115);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    click(175, 115);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(reportsOf(b[2]), (std::vector<std::string>{"press 1"})) << "the group passes the press on";
    click(175, 115);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1})) << "the one on stays on";
    group->setSelected(b[0]->uniqueHandle, 1);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
    // A handle that is no child of the group must leave the selection as it was, not clear it.
    group->setSelected(owner->uniqueHandle, 1);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0})) << "not a child: nothing";
}

TEST_F(Buttons, TextButtonFaceSinksWhilePressed)
{
    auto* b = new TextButtonGump(8, 6, "", 0, nullptr);
    b->place(0, 0, rootGump);
    // The outline takes one pixel on each side, 8 - 2 = 6.
    EXPECT_EQ(b->face->width, 6);
    fullFrame();
    EXPECT_EQ(picture(0, 0, 8, 6), (std::vector<std::string>{
                                       ".ssssss.",
                                       "sMMMMMMs",
                                       "sMMMMMMs",
                                       "snnnnnns",
                                       ".ssssss.",
                                       "........",
                                   }));
    press(3, 2);
    frame(0);
    fullFrame();
    // While the button is held, the M and n rows of the face change places and the outline stays
    // as it was.
    EXPECT_EQ(picture(0, 0, 8, 6), (std::vector<std::string>{
                                       ".ssssss.",
                                       "snnnnnns",
                                       "snnnnnns",
                                       "sMMMMMMs",
                                       ".ssssss.",
                                       "........",
                                   }));
    release(3, 2);
    frame(0);
    EXPECT_FALSE(b->face->panelFlags & TF_SUNKEN);
    b->buttonFlags |= BMF_NO_OUTLINE;
    fullFrame();
    EXPECT_EQ(picture(0, 0, 8, 1), (std::vector<std::string>{"........"}));
}

TEST_F(Buttons, TextButtonLabelsAreCutFittedAndCentred)
{
    const std::string longLabel(80, 'x');
    auto* b = new TextButtonGump(70, 18, longLabel.c_str(), 0, nullptr);
    // Of the 80 characters the label keeps the first 63, and the cut is made without failing.
    EXPECT_EQ(std::string(b->getLabel()), std::string(63, 'x'));
    b->setLabel("OK");
    EXPECT_EQ(b->width, 70) << "a new label keeps the size";
    int w = 0, h = 0;
    b->textExtent("OK", w, h);
    ASSERT_GT(w, 0);
    b->fitToLabel();
    // The fitted size is the extent of the text plus fixed margins, 12 across and 6 down.
    EXPECT_EQ(b->width, w + 12);
    EXPECT_EQ(b->height, h + 6);
    const int before = reports();
    // A null label is refused: it raises one report and the old text stays.
    b->setLabel(nullptr);
    EXPECT_EQ(reports(), before + 1);
    EXPECT_STREQ(b->getLabel(), "OK");
    b->place(0, 0, rootGump);
    fullFrame();
    // The label's white ink lies inside the outline, centred.
    int minX = 1000, maxX = -1;
    for (int y = 0; y < int(b->height); ++y)
        for (int x = 0; x < int(b->width); ++x)
            if (pixel(x, y) == INK_WHITE)
                minX = std::min(minX, x), maxX = std::max(maxX, x);
    ASSERT_GE(maxX, 0) << "the label is drawn";
    // The sum is twice the middle of the ink, which keeps the arithmetic in whole numbers. At
    // width 40, ink from 12 to 29 gives 42 - 40 - 2 = 0; up to 4 either way, two pixels of shift,
    // is accepted.
    EXPECT_LE(std::abs((minX + maxX + 1) - int(b->width) - 2), 4) << minX << ".." << maxX;
}

TEST_F(Buttons, ACheckBoxIsASunkenFieldWithATickWhenOn)
{
    auto* box = new CheckBoxGump(6, 6);
    box->place(0, 0, rootGump);
    fullFrame();
    // The frame is two pixels wide on every side, which leaves a field of 2 by 2 starting at 2,2.
    EXPECT_EQ(picture(0, 0, 6, 6), (std::vector<std::string>{
                                       "123123",
                                       "456456",
                                       "12ppBC",
                                       "45ppEF",
                                       "ABCABC",
                                       "DEFDEF",
                                   }));
    box->setState(1);
    fullFrame();
    EXPECT_EQ(picture(2, 2, 2, 2), (std::vector<std::string>{"pp", "pv"})) << "the tick by its centre";
    // Both fields are written directly and take effect at the next full frame: the field changes
    // from p to t and the tick from v to o.
    box->alternateTick = 1;
    box->fillColour = INK_TAN;
    fullFrame();
    EXPECT_EQ(picture(2, 2, 2, 2), (std::vector<std::string>{"tt", "to"}));
}

} // namespace
