/// @file Input through the gump tree: the event filter, delivery by capture, dialogs and
/// depth through the real input handler, transient pop-ups closed by an unclaimed press,
/// kills during a walk, reports to ancestors, trackers and the mouse-over list.
#include "ui_harness.h"

using namespace uitest;

namespace
{

// The tests queue window events with press, release and key, and pass runs them through the input
// handler; deliver offers one event straight to the gump tree. Probes log what they are offered in
// `seen` and return their `answer`, or what onEvent gives, where 0 refuses and lets the event go
// on.
class GumpRouting : public UiHarness
{
};

TEST_F(GumpRouting, TheFilterTakesButtonsInsideKeysOutsideAndCommandsByFlag)
{
    ProbeGump* g = probe("g", 100, 100, 50, 40, 0);
    constexpr int in = 120, out = 10;
    // The left and right buttons are judged by place and flag together, keys and commands by flag
    // alone, which is why those two kinds pass at x 10, outside the gump. Release and Ctrl bits do
    // not change the kind of an event.
    struct Case
    {
        int flags;
        int32_t code;
        int x;
        int accepts;
    } cases[] = {
        {GF_MOUSE, IE_LEFT_BUTTON, in, 1},
        {GF_MOUSE, IE_RIGHT_BUTTON | IE_RELEASE | IE_CTRL, in, 1},
        {GF_MOUSE, IE_LEFT_BUTTON, out, 0},
        {GF_MOUSE | GF_KEYS, IE_LEFT_BUTTON, out, 0}, // a button outside is refused outright
        {GF_MOUSE, IE_MIDDLE_BUTTON, in, 0},
        {GF_MOUSE, 'a', in, 0},
        {GF_KEYS, 'a', out, 1},
        {GF_KEYS, keyCode(0x25) | IE_RELEASE, out, 1},
        {GF_KEYS, IE_MIDDLE_BUTTON, out, 1}, // the middle button counts as a key
        {GF_KEYS, IE_LEFT_BUTTON, in, 0},
        {GF_KEYS, cmdButtonPress, in, 0},
        {GF_COMMANDS, cmdButtonPress, out, 1},
        {GF_COMMANDS, cmdDestroyPiece, out, 1},
        {GF_COMMANDS, 'a', in, 0},
        {0, IE_LEFT_BUTTON, in, 0},
    };
    for (const Case& c : cases)
    {
        g->flags = (g->flags & ~(GF_MOUSE | GF_KEYS | GF_COMMANDS)) | c.flags;
        EXPECT_EQ(g->accepts(InputEvent{c.code, c.x, 110}, c.x, 110), c.accepts)
            << "flags " << std::hex << c.flags << " event " << c.code << " at x " << std::dec << c.x;
    }
    // With no input flag left, only being the top dialog can make the gump accept a key outside
    // itself.
    g->flags &= ~(GF_MOUSE | GF_KEYS | GF_COMMANDS);
    g->setDialog(true);
    EXPECT_EQ(g->accepts(InputEvent{'a', out, 0}, out, 0), 1) << "the top dialog takes everything";
    g->setDialog(false);
}

/// A panel on the root with a button on it, a second panel beside, and a transient
/// pop-up, all taking the mouse; each case feeds window events through the handler.
TEST_F(GumpRouting, PressesReachTheFrontMostTakerAndUnclaimedPressesCloseThePopUp)
{
    struct Case
    {
        const char* what;
        int x, y;
        Button button;
        bool release;
        std::vector<std::string> offered; ///< probes offered the event, in order
        bool popUpSurvives;
    } cases[] = {
        {"the button on the panel", 60, 60, LEFT, false, {"button"}, true},
        {"the panel beside the button", 150, 150, LEFT, false, {"panel"}, true},
        {"the pop-up", 420, 320, RIGHT, false, {"pop-up"}, true},
        {"no gump: the pop-up closes", 600, 20, LEFT, false, {}, false},
        {"no gump, right button", 600, 20, RIGHT, false, {}, false},
        {"an unclaimed release keeps it", 600, 20, LEFT, true, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The tree is rebuilt for each case, since a pop-up closed by one case would otherwise be
        // missing from the next. `seen` is cleared after that, so nothing noted during the rebuild
        // counts as an offer.
        shutdownGumps();
        initGumps();
        seen.clear();
        ProbeGump* panel = probe("panel", 20, 20, 200, 200);
        probe("button", 40, 40, 50, 30, GF_MOUSE, panel);
        ProbeGump* popUp = probe("pop-up", 400, 300, 80, 80, GF_MOUSE | GF_TRANSIENT);
        // Only presses are taken; an unclaimed release would stay unclaimed anyway.
        for (ProbeGump* g : {panel, popUp})
            g->answer = 1;
        if (c.release)
            release(c.x, c.y, c.button);
        else
            press(c.x, c.y, c.button);
        pass();
        EXPECT_EQ(seenBy(), c.offered);
        EXPECT_EQ(popUp->isDead(), !c.popUpSurvives);
        clearInputEvents();
    }
}

TEST_F(GumpRouting, ContainersGetWhatTheirChildrenRefuseAndTiesGoToTheNewest)
{
    ProbeGump* panel = probe("panel", 20, 20, 200, 200);
    // The older child covers 30 to 80 on the screen and the newer one 50 to 100, so both hold 55,
    // 55 and only the older one holds 35, 35.
    ProbeGump* older = probe("older", 10, 10, 50, 50, GF_MOUSE, panel);
    ProbeGump* newer = probe("newer", 30, 30, 50, 50, GF_MOUSE, panel);
    EXPECT_EQ(older->depth, newer->depth);
    EXPECT_EQ(deliver(IE_LEFT_BUTTON, 55, 55), newer) << "two at one depth: the newest sibling first";
    EXPECT_EQ(pickGumpDeep(55, 55, 0), newer);

    newer->answer = older->answer = 0;
    seen.clear();
    EXPECT_EQ(deliver(IE_LEFT_BUTTON, 55, 55), panel);
    EXPECT_EQ(seenBy(), (std::vector<std::string>{"newer", "older", "panel"}));

    seen.clear();
    // The newer child is missing from the list because its own filter turns the point down before
    // it is offered the event.
    EXPECT_EQ(deliver(IE_LEFT_BUTTON, 35, 35), panel);
    EXPECT_EQ(seenBy(), (std::vector<std::string>{"older", "panel"})) << "a child outside the point refuses itself";

    newer->flags &= ~GF_SHOWN;
    seen.clear();
    deliver(cmdFortChanged, 0, 0);
    EXPECT_EQ(seenBy(), std::vector<std::string>{}) << "no gump takes commands";
    // The flag alone is not enough while the gump is hidden. The last argument of 1 further down
    // lets hidden gumps take part, and the answer is set back to 1 so that this one accepts.
    newer->flags |= GF_COMMANDS;
    EXPECT_EQ(deliver(cmdFortChanged, 0, 0), nullptr) << "hidden gumps are skipped";
    newer->answer = 1;
    EXPECT_EQ(deliver(cmdFortChanged, 0, 0, 1), newer) << "unless hidden ones are included";
}

TEST_F(GumpRouting, AnOpenDialogBlocksEveryGumpOutsideIt)
{
    ProbeGump* outside = probe("outside", 0, 0, 300, 300, GF_MOUSE | GF_KEYS);
    ProbeGump* dialog = probe("dialog", 300, 200, 200, 150, 0);
    ProbeGump* ok = probe("ok", 20, 100, 60, 30, GF_MOUSE, dialog);
    dialog->setDialog(true);
    // The dialog refuses on purpose: a refused event must end there and give null, not fall
    // through to the gump behind, which takes both buttons and keys.
    dialog->answer = 0;
    ok->answer = 1;
    // The dialog's button covers 320 to 380 by 300 to 330. The dialog itself has no input flags,
    // yet it is offered the button press, key and command that its child does not take.
    struct Case
    {
        int32_t code;
        int x, y;
        std::vector<std::string> offered;
        const char* taker;
    } cases[] = {
        {IE_LEFT_BUTTON, 50, 50, {"dialog"}, nullptr}, // over the other gump
        {IE_LEFT_BUTTON, 330, 310, {"ok"}, "ok"},
        {'x', 50, 50, {"dialog"}, nullptr}, // the dialog sees what its children refuse
        {cmdButtonPress, 0, 0, {"dialog"}, nullptr},
    };
    for (const Case& c : cases)
    {
        seen.clear();
        Gump* taker = deliver(c.code, c.x, c.y);
        EXPECT_EQ(seenBy(), c.offered) << std::hex << c.code;
        EXPECT_EQ(taker, c.taker ? static_cast<Gump*>(ok) : nullptr) << std::hex << c.code;
    }
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.gump == "outside"; }), 0);
    dialog->kill();
    seen.clear();
    EXPECT_EQ(deliver(IE_LEFT_BUTTON, 50, 50), outside) << "closed, it blocks nothing";
}

TEST_F(GumpRouting, APressCapturesUntilTheReleaseAndRefusedKeysReachTheHandler)
{
    ProbeGump* button = probe("button", 100, 100, 80, 30);
    ProbeGump* other = probe("other", 300, 100, 80, 30, GF_MOUSE | GF_KEYS);
    bool pressed = false;
    button->onEvent = [&](const InputEvent& e, int px, int py) {
        const bool inside = button->screenRect().contains(px, py);
        // The mask removes flag bits such as IE_RELEASE, so a press and a release both match the
        // left button here and are told apart below.
        if ((e.code & 0x03FFFFFF) != IE_LEFT_BUTTON)
            return 0; // keys are refused while held
        if (!(e.code & IE_RELEASE))
        {
            // Capturing on the press sends later events here wherever the pointer is. Claiming the
            // release is what ends the capture; a refused event, answered with 0, does not.
            button->captureEvents();
            return 1;
        }
        pressed = inside;
        return 1; // the release ends the capture whether inside or not
    };
    std::vector<InputEvent> handled;
    // The hook's lambda has no captures, so it reaches the list through a static pointer. The
    // pointer outlives the list, so it is set on each run, and the hook is removed before the test
    // ends.
    static std::vector<InputEvent>* sink;
    sink = &handled;
    inputEventHook = [](const InputEvent& e) { sink->push_back(e); };

    press(120, 110);
    pass();
    EXPECT_EQ(captureGump(), button);
    seen.clear();
    key('j');
    press(320, 110, RIGHT); // over the other gump: it still goes to the held button
    pass();
    EXPECT_EQ(seenBy(), (std::vector<std::string>{"button", "button"}));
    EXPECT_EQ(captureGump(), button) << "refused events leave the capture in place";
    release(330, 110); // outside: un-presses only
    pass();
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(captureGumpExists());

    press(120, 110);
    release(125, 112);
    pass();
    EXPECT_TRUE(pressed) << "a release inside completes the press";
    EXPECT_FALSE(captureGumpExists());
    inputEventHook = nullptr;
    EXPECT_GE(handled.size(), 6u);

    button->captureEvents();
    button->kill();
    EXPECT_FALSE(captureGumpExists()) << "a killed gump stops holding the capture";
    seen.clear();
    EXPECT_EQ(deliver(IE_LEFT_BUTTON, 320, 110), other);
}

TEST_F(GumpRouting, GumpsKilledDuringAWalkAreSkippedAndDestroyedOnce)
{
    ProbeGump* panel = probe("panel", 0, 0, 400, 400);
    ProbeGump* first = probe("first", 0, 0, 100, 100, GF_MOUSE, panel);
    ProbeGump* second = probe("second", 0, 0, 100, 100, GF_MOUSE, panel);
    ProbeGump* third = probe("third", 0, 0, 100, 100, GF_MOUSE, panel);
    // Newest first: third is offered first and kills itself and second, then refuses.
    third->onEvent = [&](const InputEvent&, int, int) {
        third->kill();
        second->kill();
        return 0;
    };
    first->answer = 0;
    panel->answer = 1;
    // The handle is read before the kill, because findGump must stop finding the gump at once
    // although its memory remains until the kill list is flushed.
    const int secondHandle = second->uniqueHandle;
    EXPECT_EQ(deliver(IE_LEFT_BUTTON, 50, 50), panel);
    EXPECT_EQ(seenBy(), (std::vector<std::string>{"third", "first", "panel"}));
    EXPECT_EQ(findGump(secondHandle), nullptr);
    EXPECT_TRUE(destroyed.empty()) << "nothing is deleted during the walk";

    // A handler that kills its own parent: the parent is not asked any more.
    seen.clear();
    // Killing the panel also kills its children, `first` among them, while the handler of `first`
    // is still running. That works only because deletion waits for the flush.
    first->onEvent = [&](const InputEvent&, int, int) {
        panel->kill();
        return 0;
    };
    EXPECT_EQ(deliver(IE_LEFT_BUTTON, 50, 50), nullptr);
    EXPECT_EQ(seenBy(), std::vector<std::string>{"first"});
    // A second kill of a dead gump must not queue it again, or it would be destroyed twice.
    second->kill();
    flushGumpKillList();
    std::vector<std::string> sorted = destroyed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"first", "panel", "second", "third"}));
}

TEST_F(GumpRouting, WidgetsReportToTheNearestAncestorThatTakesIt)
{
    ProbeGump* window = probe("window", 0, 0, 300, 300, 0);
    ProbeGump* group = probe("group", 10, 10, 100, 100, 0, window);
    ProbeGump* widget = probe("widget", 5, 5, 10, 10, 0, group);
    group->answer = 0;
    window->answer = 7;
    // The walk starts at the parent, so the widget is not offered its own report. `group` answers
    // 0 and lets it pass, and the 7 from `window` comes back as the result; the handle and the
    // value travel as the event's x and y.
    EXPECT_EQ(widget->passEventUp(cmdButtonPress, widget->uniqueHandle, 1), 7);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].gump, "group");
    EXPECT_EQ(seen[1].gump, "window");
    EXPECT_EQ(seen[1].code, cmdButtonPress);
    EXPECT_EQ(seen[1].x, widget->uniqueHandle);
    EXPECT_EQ(seen[1].y, 1);
    window->answer = 0;
    EXPECT_EQ(widget->passEventUp(cmdButtonPress, widget->uniqueHandle, 1), 0) << "the root takes nothing";
}

TEST_F(GumpRouting, CursorOverGoesOnlyToTheFrontMostGumpOfTheList)
{
    ProbeGump* tab = probe("tab", 100, 100, 100, 50);
    tab->setMouseOver(true);
    tab->answer = 5;
    struct Case
    {
        int x, y;
        bool cover;
        int answer;
    } cases[] = {{150, 120, false, 5}, {50, 50, false, 0}, {150, 120, true, 0}};
    for (const Case& c : cases)
    {
        ProbeGump* cover = c.cover ? probe("cover", 140, 110, 30, 30) : nullptr;
        // The cover is nearer than the tab but was not put on the mouse-over list. It still keeps
        // the tab beneath it from being told.
        if (cover)
            cover->depth = tab->depth - 1;
        seen.clear();
        EXPECT_EQ(mouseOverGumps(InputEvent{}, c.x, c.y), c.answer) << c.x << "," << c.y << " cover " << c.cover;
        if (c.answer)
        {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].code, cmdCursorOver);
        }
        if (cover)
            cover->kill();
    }

    // Through the handler: the pointer over the tab sends it CursorOver on each pass.
    seen.clear();
    pointTo(150, 120);
    pass();
    EXPECT_EQ(seenBy(), std::vector<std::string>{"tab"});
}

TEST_F(GumpRouting, APointerLeavingItsRectangleClosesTheGumpOnTheNextPass)
{
    ProbeGump* note = probe("note", 100, 100, 40, 20, 0);
    // The watched rectangle is larger than the gump and holds 199, 149 but not 200, 120, so its
    // right and bottom are exclusive. For the hidden gump the pointer is outside from the first
    // pass on.
    note->closeWhenPointerLeaves(90, 90, 200, 150);
    ProbeGump* hidden = probe("hidden", 0, 0, 10, 10, 0);
    hidden->closeWhenPointerLeaves(0, 0, 1, 1);
    hidden->flags &= ~GF_SHOWN;
    pointTo(199, 149);
    pass();
    EXPECT_FALSE(note->isDead()) << "right and bottom are outside only at the edge";
    pointTo(200, 120);
    pass();
    EXPECT_TRUE(note->isDead());
    EXPECT_FALSE(hidden->isDead()) << "hidden gumps are not tracked";
}

TEST_F(GumpRouting, SquidGumpsGetEventsThroughTheirSlots)
{
    ProbeGump* g = probe("g", 0, 0, 10, 10, 0);
    // The gump has no input flags, so sending by slot number goes round the filter that ordinary
    // delivery applies.
    sendEventToGump(g->id, InputEvent{cmdContentsChanged, 1, 2}, 1, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, cmdContentsChanged);
    g->kill();
    sendEventToGump(g->id, InputEvent{cmdContentsChanged, 1, 2}, 1, 2);
    sendEventToGump(0, InputEvent{cmdContentsChanged, 1, 2}, 1, 2);
    sendEventToGump(MAX_GUMPS, InputEvent{cmdContentsChanged, 1, 2}, 1, 2);
    EXPECT_EQ(seen.size(), 1u) << "dead gumps, the root and slots outside the table get nothing";
}

TEST_F(GumpRouting, ARestingPointerAsksTheFrontMostGumpWithALookMessageOnce)
{
    ProbeGump* labelled = probe("labelled", 100, 100, 100, 100, 0);
    labelled->setLookMessage("Mana");
    ProbeGump* plain = probe("plain", 150, 150, 100, 100, 0); // nearer, without a look message
    // The nearer gump covers the same point, so it would be asked first if gumps without a look
    // message were not passed over.
    plain->depth = labelled->depth - 5;
    pointTo(160, 160);
    pass(); // the rest begins
    // The waits add up: after 0.25 nothing is asked, after 0.55 the question comes once, and at
    // 1.55 it is not repeated.
    struct Step
    {
        double wait;
        int looks;
    } steps[] = {{0.25, 0}, {0.3, 1}, {1.0, 1}};
    for (const Step& s : steps)
    {
        advance(s.wait);
        pass();
        EXPECT_EQ(labelled->looks, s.looks) << "after " << s.wait;
    }
    EXPECT_EQ(plain->looks, 0) << "a gump without a look message is passed over";
    // Moving the pointer starts a new rest. A pass is needed first to notice the move, and the
    // wait is counted from there.
    pointTo(170, 170);
    pass();
    advance(0.6);
    pass();
    EXPECT_EQ(labelled->looks, 2) << "a new rest asks again";
}

} // namespace
