/// @file The gump table: slots and never-reused handles, the kill list and its flush,
/// the root, the kills of a mode change, and the registries (idling, mouse-over,
/// dialogs, capture, full screen, squid links).
#include "ui_harness.h"

#include "core/standInCalls.h"
#include "world/forms.h"

#include <algorithm>

using namespace uitest;

namespace
{

// Exercises the gump table and its registries through gumps made on the spot, which are then
// linked, killed and looked up. Death comes in two steps: kill() hides a gump from findGump at
// once, but the object keeps its slot and stays readable until flushGumpKillList() destroys it.
// The order of kill, check and flush therefore decides what an expectation sees. `destroyed` lists
// the names of dead probes in order of destruction, and reports() is a running count, so several
// tests compare it with a reading taken just before the step under test.
class GumpTable : public UiHarness
{
};

TEST_F(GumpTable, SlotsAreReusedButHandlesNever)
{
    ASSERT_EQ(getGump(0), rootGump);
    auto* a = new ProbeGump("a", 10, 10, 0);
    auto* b = new ProbeGump("b", 10, 10, GF_UNLISTED);
    auto* c = new ProbeGump("c", 10, 10, 0);
    EXPECT_GE(rootGump->uniqueHandle, FIRST_GUMP_HANDLE);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 0) << "an unlisted gump takes no slot";
    EXPECT_EQ(c->id, 2);
    EXPECT_EQ(b->uniqueHandle, a->uniqueHandle + 1) << "unlisted gumps take handles too";
    EXPECT_EQ(c->uniqueHandle, b->uniqueHandle + 1);
    EXPECT_EQ(findGump(b->uniqueHandle), nullptr) << "findGump sees listed gumps only";
    // The root, a and c are counted; the unlisted b is not.
    EXPECT_EQ(Gump::numGumps, 3);

    // The handle is copied first because a is destroyed by the flush and must not be read
    // afterwards.
    const int handleA = a->uniqueHandle;
    a->kill();
    EXPECT_EQ(findGump(handleA), nullptr) << "a killed gump is gone for findGump at once";
    EXPECT_EQ(getGump(1), a) << "and still in its slot until the flush";
    EXPECT_TRUE(destroyed.empty());
    flushGumpKillList();
    EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
    EXPECT_EQ(getGump(1), nullptr);
    EXPECT_EQ(Gump::numGumps, 2);

    auto* d = new ProbeGump("d", 10, 10, 0);
    // Slot 0 holds the root and slot 2 holds c, so the flush left slot 1 as the gap. Although d
    // now sits where a was, a's old handle finds nothing, because lookup goes by handle and not by
    // slot.
    EXPECT_EQ(d->id, 1) << "the first empty slot";
    EXPECT_GT(d->uniqueHandle, c->uniqueHandle) << "a handle is never given twice";
    EXPECT_EQ(findGump(handleA), nullptr);
    EXPECT_EQ(findGump(d->uniqueHandle), d);
    b->kill();
    c->kill();
    d->kill();
}

TEST_F(GumpTable, AGumpKilledTwiceOrWithItsParentIsDestroyedOnce)
{
    ProbeGump* parent = probe("parent", 10, 10, 100, 100);
    ProbeGump* child = probe("child", 5, 5, 10, 10, GF_MOUSE, parent);
    ProbeGump* grandchild = probe("grandchild", 1, 1, 5, 5, GF_MOUSE, child);
    // The child is killed twice, and its parent is killed after it. A second entry on the kill
    // list would show up as a repeated name or a wrong order after the flush.
    child->kill();
    child->kill();
    parent->kill();
    EXPECT_TRUE(grandchild->isDead());
    EXPECT_EQ(parent->child, nullptr);
    flushGumpKillList();
    // The deepest gump goes first: the grandchild was never killed by name, yet it is destroyed
    // ahead of the child that took it along.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"grandchild", "child", "parent"}));
    EXPECT_EQ(gumpKillListCount(), 0);
    EXPECT_EQ(rootGump->child, nullptr);
}

TEST_F(GumpTable, AFullTableLeavesGumpsUnlistedAndTheKillListHoldsEveryKilledGump)
{
    std::vector<Gump*> made;
    // Slot 0 is the root's, so MAX_GUMPS - 1 more gumps fill the table exactly and the last one
    // made gets the last slot.
    for (int i = 1; i < MAX_GUMPS; ++i)
        made.push_back(new Gump(100, 1, 1, 0));
    EXPECT_EQ(reports(), 1) << "the thousandth listed gump reaches the table's limit";
    EXPECT_EQ(made.back()->id, MAX_GUMPS - 1);
    Gump* extra = new Gump(100, 1, 1, 0);
    EXPECT_TRUE(extra->flags & GF_UNLISTED) << "no slot: the gump works unlisted";
    EXPECT_EQ(extra->id, 0);
    made.push_back(extra);
    // Together with the full table's gumps and the extra one this makes MAX_GUMPS + 60 to kill, so
    // a kill list bounded by the table size would lose some.
    for (int i = 0; i < 60; ++i)
        made.push_back(new Gump(100, 1, 1, GF_UNLISTED));

    for (Gump* g : made)
        g->kill();
    EXPECT_EQ(gumpKillListCount(), int(made.size()));
    EXPECT_GT(gumpKillListCount(), MAX_GUMPS) << "more gumps than the table holds are on the list";
    flushGumpKillList();
    EXPECT_EQ(gumpKillListCount(), 0);
    // Only the root is still counted. The 61 unlisted gumps all carry id 0, and destroying them
    // must neither lower the count nor empty slot 0.
    EXPECT_EQ(Gump::numGumps, 1);
    EXPECT_EQ(getGump(0), rootGump) << "an unlisted gump with id 0 leaves the root's slot alone";
    for (int i = 1; i < MAX_GUMPS; ++i)
        ASSERT_EQ(getGump(i), nullptr) << "slot " << i << " left a dead gump behind";
}

TEST_F(GumpTable, LookupsAndTheirBounds)
{
    ProbeGump* top = probe("top", 0, 0, 10, 10);
    ProbeGump* inner = probe("inner", 0, 0, 5, 5, GF_MOUSE, top);
    // The three lookups differ in reach: findRootChild looks at the root's direct children,
    // findChild starts from a given parent, and findGump covers the listed gumps at any depth.
    EXPECT_EQ(findRootChild(top->uniqueHandle), top);
    EXPECT_EQ(findRootChild(inner->uniqueHandle), nullptr) << "not a direct child of the root";
    EXPECT_EQ(top->findChild(inner->uniqueHandle), inner);
    EXPECT_EQ(findGump(inner->uniqueHandle), inner);

    // Two slots out of range and one empty slot in range add three reports between them, and none
    // of them crashes.
    const int before = reports();
    EXPECT_EQ(getGump(-1), nullptr);
    EXPECT_EQ(getGump(MAX_GUMPS), nullptr);
    closeGump(MAX_GUMPS - 1, 0); // an empty slot
    EXPECT_EQ(reports(), before + 3);

    // The function zeroes the variable it is given, so it gets a local copy and the gump's own
    // uniqueHandle stays as it is.
    int handle = inner->uniqueHandle;
    killGumpAndClearHandle(handle);
    EXPECT_EQ(handle, 0);
    EXPECT_TRUE(inner->isDead());
    // closeGump takes the table slot, whereas the call above took the unique handle.
    closeGump(top->id, 0);
    EXPECT_TRUE(top->isDead()) << "the base close kills";
}

TEST_F(GumpTable, LeavingAModeKillsAllButTheRootAndTheSparedClass)
{
    ProbeGump* a = probe("a", 0, 0, 10, 10);
    auto* kept = new ProbeGump("kept", 10, 10, GF_SHOWN);
    // This type alone spares the gump; in other respects it is listed and placed under the root.
    kept->gumpType = GUMP_TYPE_KEPT;
    kept->place(20, 20, rootGump);
    // Never placed, so a walk down from the root would miss it. Its death shows that leaving a
    // mode also reaches gumps known only to the table.
    auto* loose = new ProbeGump("void and listed", 10, 10, 0);
    killGumpsExceptType();
    flushGumpKillList();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "void and listed"}));
    EXPECT_EQ(rootGump->child, kept);
    EXPECT_FALSE(rootGump->isDead());
    (void)a;
    (void)loose;
}

TEST_F(GumpTable, ANewRootTakesSlotZeroAndTheOldTreeGoes)
{
    Gump* oldRoot = rootGump;
    ProbeGump* moved = probe("moved", 0, 0, 10, 10);
    probe("left behind", 20, 0, 10, 10);
    // The future root starts as an ordinary listed gump with its own slot, which must be empty
    // once it has moved to slot 0.
    auto* screen = new ProbeGump("screen", SCREEN_WIDTH, SCREEN_HEIGHT, GF_SHOWN);
    const int screenSlot = screen->id;
    // Four are listed here: the old root, the two probes and the screen. Afterwards only the
    // screen and the moved probe remain, hence listed - 2.
    const int listed = Gump::numGumps;
    // Unlinking comes first, so that the probe no longer hangs under the old root when that tree
    // is destroyed.
    moved->makeVoid();
    moved->place(0, 0, screen);
    // The test does no flush of its own: the old tree is already destroyed when this call returns.
    setRootGump(screen);
    EXPECT_EQ(rootGump, screen);
    EXPECT_EQ(screen->id, 0);
    EXPECT_EQ(getGump(0), screen);
    EXPECT_EQ(getGump(screenSlot), nullptr);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"left behind"}));
    EXPECT_EQ(Gump::numGumps, listed - 2) << "the old root and its child are gone";
    EXPECT_EQ(findGump(moved->uniqueHandle), moved);
    (void)oldRoot;
}

TEST_F(GumpTable, IdlingRunsInSlotOrderAndStopsAtTheKill)
{
    ProbeGump* a = probe("a", 0, 0, 1, 1);
    ProbeGump* b = probe("b", 0, 0, 1, 1);
    a->setIdling(true);
    b->setIdling(true);
    b->setIdling(true); // once only
    std::vector<std::string> order;
    a->onIdle = [&] {
        order.push_back("a");
        b->kill(); // killed by an earlier idler: not idled this frame
    };
    b->onIdle = [&] { order.push_back("b"); };
    // The walk has to cope with its own callbacks changing the list, since b drops out during a's
    // turn.
    idleGumps();
    EXPECT_EQ(order, std::vector<std::string>{"a"});
    EXPECT_FALSE(b->flags & GF_IDLING);
    // The gump a stays registered as an idler, and its callback refers to locals of this test.
    a->onIdle = nullptr;

    std::vector<Gump*> many;
    // With a still idling, MAX_IDLING_GUMPS - 1 more fill the list. They are unlisted, so they use
    // up no table slots.
    for (int i = 1; i < MAX_IDLING_GUMPS; ++i)
    {
        many.push_back(new Gump(100, 1, 1, GF_UNLISTED));
        many.back()->setIdling(true);
    }
    const int before = reports();
    // This one lives on the stack and must not be killed, because the flush would destroy it and
    // the end of the scope would do so again.
    Gump extra(100, 1, 1, GF_UNLISTED);
    extra.setIdling(true);
    EXPECT_EQ(reports(), before + 1) << "the 81st idler";
    EXPECT_FALSE(extra.flags & GF_IDLING);
    for (Gump* g : many)
        g->kill();
}

TEST_F(GumpTable, DialogsStackInFrontOfEachOtherAndSeventeenIsTooMany)
{
    ProbeGump* first = probe("first", 100, 100, 200, 200);
    first->depth = -80;
    probe("first's button", 10, 10, 20, 20, GF_MOUSE, first); // depth -83: the first's front
    first->setDialog(true);
    EXPECT_EQ(topDialog(), first);
    EXPECT_FALSE(noDialogOpen());

    // A smaller depth is nearer the front. The first dialog's front-most gump is its button at
    // -83, so the second dialog goes to -86 and its child, three in front of it, to -89.
    ProbeGump* second = probe("second", 150, 150, 50, 50);
    ProbeGump* secondChild = probe("second's child", 0, 0, 5, 5, GF_MOUSE, second);
    second->setDialog(true);
    EXPECT_EQ(topDialog(), second);
    EXPECT_EQ(second->depth, -86) << "three in front of the first dialog's front-most gump";
    EXPECT_EQ(secondChild->depth, -89) << "its subtree moves with it";

    std::vector<ProbeGump*> more;
    // Two dialogs are already on the stack, so counting from 2 fills it to MAX_DIALOG_GUMPS and
    // the next request is the one too many.
    for (int i = 2; i < MAX_DIALOG_GUMPS; ++i)
    {
        more.push_back(probe("more", 0, 0, 5, 5));
        more.back()->setDialog(true);
    }
    ProbeGump* refused = probe("refused", 0, 0, 5, 5);
    refused->setDialog(true);
    EXPECT_NE(topDialog(), refused);
    EXPECT_NE(traced().find("Dialog gump list overflow."), std::string::npos);

    for (ProbeGump* g : more)
        g->kill();
    EXPECT_EQ(topDialog(), second) << "killed dialogs leave the stack";
    // Turning the dialog off takes it from the stack without killing it, and the one below comes
    // up again.
    second->setDialog(false);
    EXPECT_EQ(topDialog(), first);
    first->kill();
    EXPECT_TRUE(noDialogOpen());
}

TEST_F(GumpTable, TheMouseOverListFillsFromItsTopAndRefusesTwice)
{
    ProbeGump* a = probe("a", 0, 0, 10, 10);
    a->setMouseOver(true);
    EXPECT_TRUE(a->flags & GF_MOUSE_OVER);
    const int before = reports();
    a->setMouseOver(true);
    EXPECT_EQ(reports(), before + 1) << "already in the list";
    // There is no flush here: the kill itself clears the flag, while the gump can still be read.
    a->kill();
    EXPECT_FALSE(a->flags & GF_MOUSE_OVER);
}

TEST_F(GumpTable, CaptureAndFullScreenBelongToOneGumpAndEndWithIt)
{
    ProbeGump* a = probe("a", 0, 0, 10, 10);
    ProbeGump* b = probe("b", 0, 0, 10, 10);
    a->captureEvents();
    b->captureEvents();
    EXPECT_EQ(captureGump(), a) << "a second capture is ignored";
    a->setFullScreen(true);
    EXPECT_EQ(fullScreenGump, a);
    // While a holds the full screen, b's request only clears the pointer. It has to ask again,
    // with nobody holding it, to get the screen.
    b->setFullScreen(true);
    EXPECT_EQ(fullScreenGump, nullptr) << "another one asking clears it";
    b->setFullScreen(true);
    EXPECT_EQ(fullScreenGump, b);
    // At this point a holds the capture and b the full screen, so each kill has to release a
    // different registry.
    a->kill();
    b->kill();
    EXPECT_FALSE(captureGumpExists());
    EXPECT_EQ(fullScreenGump, nullptr);
}

TEST_F(GumpTable, AGumpFormClosesTheGumpWithItsSquidAndGoesWithTheGump)
{
    const int sid = squidAt(20, 20);
    ASSERT_NE(sid, 0);
    ProbeGump* tag = probe("tag", 0, 0, 10, 10);
    tag->attachToSid(sid);
    ASSERT_TRUE(tag->flags & GF_FORM);
    GumpForm* form = getGumpForm(tag->formSid);
    ASSERT_NE(form, nullptr);
    // The link runs both ways: the gump keeps the form's sid, and the form keeps the gump's slot
    // rather than its unique handle.
    EXPECT_EQ(form->handle, tag->id) << "the form keeps the table slot";
    EXPECT_EQ(form->getParentSid(), sid);

    getSquid(sid)->destroySquid(0);
    EXPECT_TRUE(tag->isDead()) << "the squid's end closes its gumps";
    EXPECT_TRUE(getSquid(form->getSid())->isFree());

    // A gump killed on its own takes its form along, once: killed again it leaves alone
    // the squid that reuses the form's sid.
    const int other = squidAt(30, 30);
    ProbeGump* note = probe("note", 0, 0, 10, 10);
    note->attachToSid(other);
    const int formSid = note->formSid;
    note->kill();
    EXPECT_TRUE(getSquid(formSid)->isFree());
    Squid* reuse = createSquid(gumpFormType, allocCLIENT);
    ASSERT_NE(reuse, nullptr);
    const int reusedSid = reuse->getSid();
    note->kill();
    EXPECT_FALSE(getSquid(reusedSid)->isFree());

    // Attaching to a free sid is refused in silence, leaving no flag, no parent sid and no report.
    const int before = reports();
    ProbeGump* stray = probe("stray", 0, 0, 1, 1);
    stray->attachToSid(NUM_SQUIDS - 1); // a free sid
    EXPECT_FALSE(stray->flags & GF_FORM);
    EXPECT_EQ(stray->parentSid, 0);
    EXPECT_EQ(reports(), before);
}

TEST_F(GumpTable, AVoidGumpOutlivingItsParentIsPlacedNowhere)
{
    ProbeGump* parent = probe("parent", 0, 0, 100, 100);
    ProbeGump* child = probe("child", 0, 0, 10, 10, GF_MOUSE, parent);
    // A void gump is no longer among its parent's children, so the parent's kill passes it by. Its
    // parent pointer must still be cleared before the parent is destroyed.
    child->makeVoid();
    parent->kill();
    flushGumpKillList();
    EXPECT_EQ(child->parent, nullptr) << "no pointer to a destroyed gump";
    const int before = reports();
    // With no parent to go back to, this reports and leaves the gump void; placing it under a
    // living parent then works.
    child->reposition();
    EXPECT_EQ(reports(), before + 1);
    EXPECT_TRUE(child->flags & GF_VOID);
    child->place(5, 5, rootGump);
    EXPECT_EQ(rootGump->child, child);

    child->kill();
    child->place(5, 5, rootGump);
    // One report came from reposition and one from this refused placement, so the successful
    // placement in between added none.
    EXPECT_EQ(reports(), before + 2) << "a killed gump is never linked again";
    EXPECT_EQ(rootGump->child, nullptr);
}

TEST_F(GumpTable, HelpValuesAreBoundedTextHandles)
{
    // The name has 99 characters and "Help" adds four, so the stored command text must hold more
    // than GUMP_TEXT_SIZE.
    const std::string longest(GUMP_TEXT_SIZE - 1, 'h');
    const int32_t value = helpCommandValue(longest.c_str());
    ASSERT_NE(commandText(value), nullptr);
    EXPECT_EQ(std::string(commandText(value)), longest + "Help");

    // The probe is made without GF_MOUSE, so the flag checked below can only come from
    // setHelpName.
    ProbeGump* g = probe("helped", 0, 0, 10, 10, 0);
    g->setHelpName("%s", std::string(150, 'n').c_str());
    ASSERT_NE(g->getHelpName(), nullptr);
    EXPECT_EQ(std::string(g->getHelpName()), std::string(GUMP_TEXT_SIZE - 1, 'n')) << "a name keeps 99 characters";
    EXPECT_TRUE(g->flags & GF_MOUSE) << "a help name makes the gump take the mouse";

    g->answer = -1; // the base's help menu
    struct Case
    {
        int32_t code;
        bool help;
    } cases[] = {
        {IE_RIGHT_BUTTON, true},
        {IE_RIGHT_BUTTON | IE_SHIFT, true},
        {IE_RIGHT_BUTTON | IE_RELEASE, false},
        {IE_LEFT_BUTTON, false},
        {'a', false},
        {cmdButtonPress, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->handleEvent(InputEvent{c.code, 5, 5}, 5, 5), c.help ? 1 : 0) << std::hex << c.code;

    // An empty name removes the help, and the same right press that was answered with 1 now yields
    // 0.
    g->setHelpName("");
    EXPECT_EQ(g->getHelpName(), nullptr);
    EXPECT_EQ(g->handleEvent(InputEvent{IE_RIGHT_BUTTON, 5, 5}, 5, 5), 0);
    g->setLookMessage("look %d", 3);
    EXPECT_TRUE(g->flags & GF_LOOK);
    EXPECT_STREQ(g->getLookMessage(), "look 3");
    g->setLookMessage("");
    EXPECT_FALSE(g->flags & GF_LOOK);
}

} // namespace
