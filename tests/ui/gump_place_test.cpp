/// @file Placing gumps: depths from the parent, clamping to the screen, alignment, the
/// children that follow their parent, transient siblings, moving and making void.
#include "ui/ui.h"
#include "ui_harness.h"

using namespace uitest;

namespace
{

class GumpPlace : public UiHarness
{
};

TEST_F(GumpPlace, DepthComesFromTheParentUnlessUnderTheRootOrOwn)
{
    ProbeGump* parent = probe("parent", 0, 0, 100, 100);
    parent->depth = -60;
    // A relative depth of 0 asks for the usual step of three in front, not for the parent's own
    // depth: -60 - 3 = -63. The other offsets are simply added, so -10 gives -70.
    struct Case
    {
        bool underRoot;
        int relative;
        int flags;
        int depth;
    } cases[] = {
        {true, 0, 0, -17},          // children of the root keep their depth
        {false, 0, 0, -63},         // three in front of the parent
        {false, 5, 0, -55},         // or at the offset asked for
        {false, -10, 0, -70},
        {false, 0, GF_OWN_DEPTH, -17},
    };
    for (const Case& c : cases)
    {
        auto* g = new ProbeGump("g", 10, 10, GF_SHOWN | c.flags);
        // The depth set before placing is what a child of the root, or one with GF_OWN_DEPTH, must
        // still have afterwards.
        g->depth = -17;
        g->relativeDepth = c.relative;
        g->place(1, 1, c.underRoot ? rootGump : parent);
        EXPECT_EQ(g->depth, c.depth) << "under root " << c.underRoot << " relative " << c.relative;
        g->kill();
    }
}

TEST_F(GumpPlace, ChildrenOfTheRootStayOnTheScreen)
{
    ProbeGump* panel = probe("panel", 0, 0, 100, 100);
    // On a 640 by 480 screen a gump of 100 by 80 can start at 540, 400 at the latest, so 600, 460
    // is pulled back to that. Fractions that already fit are kept, not rounded.
    struct Case
    {
        float x, y;
        int gumpFlags, placeFlags;
        bool underPanel;
        float wantX, wantY;
    } cases[] = {
        {600, 460, 0, 0, false, 540, 400},         // pushed back inside
        {-20, -5, 0, 0, false, 0, 0},              // a negative position becomes 0
        {600, 460, GF_NO_CLAMP, 0, false, 600, 460},
        {600, 460, 0, PLACE_NO_CLAMP, false, 600, 460},
        {600, 460, 0, 0, true, 600, 460},          // only the root's children are clamped
        {10.5f, 20.25f, 0, 0, false, 10.5f, 20.25f},
    };
    for (const Case& c : cases)
    {
        auto* g = new ProbeGump("g", 100, 80, GF_SHOWN | c.gumpFlags);
        g->place(c.x, c.y, c.underPanel ? panel : rootGump, c.placeFlags);
        EXPECT_FLOAT_EQ(g->x, c.wantX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(g->y, c.wantY) << c.x << "," << c.y;
        g->kill();
    }
    auto* scaled = new ProbeGump("scaled", 100, 80, GF_SHOWN);
    scaled->scale = 2.0f;
    scaled->displayWidth = 200;
    scaled->displayHeight = 160;
    // At its plain size of 100 by 80 this gump would fit at 500, 400. At its displayed size it
    // must move to 640 - 200 = 440 and 480 - 160 = 320.
    scaled->place(500, 400, rootGump);
    EXPECT_FLOAT_EQ(scaled->x, 440) << "the displayed size is what must fit";
    EXPECT_FLOAT_EQ(scaled->y, 320);
}

TEST_F(GumpPlace, AlignmentFlagsPlaceAndLaterOnesWin)
{
    ProbeGump* parent = probe("parent", 50, 50, 200, 100);
    // The view is made smaller than the screen so that centring on the map, (400 - 40) / 2 = 180,
    // cannot be mistaken for centring on the root, (640 - 40) / 2 = 300.
    viewRect = ViewArea{0, 0, 400, 300};
    // Within the parent of 200 by 100 the centred x is (200 - 40) / 2 = 80. Fitting changes the
    // width to 200 before centring, which leaves x at 0. An axis no flag names keeps the 3 it was
    // given.
    struct Case
    {
        int align;
        bool underRoot;
        float x, y, width;
    } cases[] = {
        {GFA_CENTER_X, false, 80, 3, 40},
        {GFA_CENTER_Y, false, 3, 40, 40},
        {GFA_RIGHT | GFA_BOTTOM, false, 160, 80, 40},
        {GFA_CENTER_X | GFA_RIGHT, false, 160, 3, 40}, // right is applied after centring
        {GFA_FIT_WIDTH | GFA_CENTER_X, false, 0, 3, 200},
        {GFA_CENTER_X | GFA_CENTER_Y, true, 300, 230, 40}, // the root's size is the screen's
        {GFA_SLAVE_CENTER_MAP_X | GFA_SLAVE_CENTER_MAP_Y, true, 180, 140, 40},
    };
    for (const Case& c : cases)
    {
        auto* g = new ProbeGump("g", 40, 20, GF_SHOWN);
        g->alignFlags = c.align;
        g->x = g->y = 3;
        g->place(3, 3, c.underRoot ? rootGump : parent, PLACE_ALIGNED);
        EXPECT_FLOAT_EQ(g->x, c.x) << std::hex << c.align;
        EXPECT_FLOAT_EQ(g->y, c.y) << std::hex << c.align;
        EXPECT_FLOAT_EQ(g->width, c.width) << std::hex << c.align;
        g->kill();
    }
    const int before = reports();
    auto* g = new ProbeGump("g", 40, 20, GF_SHOWN);
    g->alignFlags = GFA_SLAVE_CENTER_MAP_X;
    g->place(0, 0, parent, PLACE_ALIGNED);
    EXPECT_EQ(reports(), before + 1) << "following the map's centre is for children of the root";
}

TEST_F(GumpPlace, AlignedChildrenFollowTheirParentAndKeepTheirOrder)
{
    ProbeGump* panel = probe("panel", 0, 0, 200, 100);
    ProbeGump* plain = probe("plain", 5, 5, 10, 10, GF_MOUSE, panel);
    ProbeGump* right = probe("right", 0, 0, 20, 10, GF_MOUSE, panel);
    right->alignFlags = GFA_RIGHT;
    ProbeGump* bottom = probe("bottom", 0, 0, 20, 10, GF_MOUSE, panel);
    bottom->alignFlags = GFA_BOTTOM;
    ProbeGump* deeper = probe("deeper", 1, 1, 5, 5, GF_MOUSE, panel);
    deeper->relativeDepth = -20;

    // The parent is resized while void, and the children are brought into line when it is placed
    // again: 300 - 20 = 280 for the right edge, 150 - 10 = 140 for the bottom, -50 - 20 = -70 for
    // the depth.
    panel->makeVoid();
    panel->width = 300;
    panel->height = 150;
    panel->depth = -50;
    panel->place(10, 10, rootGump);
    EXPECT_FLOAT_EQ(right->x, 280);
    EXPECT_FLOAT_EQ(bottom->y, 140);
    EXPECT_FLOAT_EQ(plain->x, 5) << "unaligned children stay where they are";
    EXPECT_EQ(deeper->depth, -70);
    std::vector<std::string> order;
    for (Gump* c = panel->child; c; c = c->next)
        order.push_back(static_cast<ProbeGump*>(c)->name);
    EXPECT_EQ(order, (std::vector<std::string>{"deeper", "bottom", "right", "plain"}));
}

TEST_F(GumpPlace, ANewTransientGumpClosesItsTransientSiblingsOnly)
{
    ProbeGump* oldMenu = probe("old menu", 0, 0, 50, 50, GF_MOUSE | GF_TRANSIENT);
    ProbeGump* panel = probe("panel", 100, 0, 50, 50);
    ProbeGump* inner = probe("inner menu", 0, 0, 10, 10, GF_MOUSE | GF_TRANSIENT, panel);
    EXPECT_TRUE(transientGumpOpen());
    ProbeGump* newMenu = probe("new menu", 10, 10, 50, 50, GF_MOUSE | GF_TRANSIENT);
    EXPECT_TRUE(oldMenu->isDead());
    EXPECT_FALSE(panel->isDead());
    EXPECT_FALSE(inner->isDead()) << "a transient gump of another parent stays";
    killTransientGumps();
    EXPECT_TRUE(newMenu->isDead());
    EXPECT_FALSE(inner->isDead()) << "only the root's transient children close";
    // The inner menu is still open here, so transientGumpOpen looks only at the root's children,
    // as killTransientGumps does.
    EXPECT_FALSE(transientGumpOpen());
}

TEST_F(GumpPlace, MovingMakesVoidAndPlacesAgain)
{
    ProbeGump* panel = probe("panel", 100, 100, 200, 200);
    ProbeGump* label = probe("label", 10, 10, 50, 20, GF_MOUSE, panel);
    ProbeGump* field = probe("field", 0, 0, 50, 20, GF_MOUSE, panel);

    field->moveNextTo(label, 2, 3, NEXT_BELOW);
    EXPECT_FLOAT_EQ(field->x, 12) << "from the other's position";
    EXPECT_FLOAT_EQ(field->y, 33) << "plus its displayed height";
    // The panel is the field's own parent, so its position of 100, 100 is left out: x is its width
    // of 200 plus 2.
    field->moveNextTo(panel, 2, 3, NEXT_BESIDE);
    EXPECT_FLOAT_EQ(field->x, 202) << "the parent's origin is the gump's own";
    EXPECT_FLOAT_EQ(field->y, 3);

    field->setScrollOffset(5, 7);
    // The scroll offset is taken off the position asked for: 20 - 5 = 15 and 20 - 7 = 13.
    field->moveTo(20, 20);
    EXPECT_FLOAT_EQ(field->x, 15);
    EXPECT_FLOAT_EQ(field->y, 13);
    EXPECT_EQ(panel->child, field) << "placed again as the newest child";
    EXPECT_EQ(field->next, label);
    EXPECT_EQ(label->prev, field);
}

TEST_F(GumpPlace, MakingAGumpVoidTwiceLeavesItsSiblingsLinked)
{
    ProbeGump* panel = probe("panel", 0, 0, 200, 200);
    ProbeGump* a = probe("a", 0, 0, 10, 10, GF_MOUSE, panel);
    ProbeGump* b = probe("b", 0, 0, 10, 10, GF_MOUSE, panel);
    ProbeGump* c = probe("c", 0, 0, 10, 10, GF_MOUSE, panel);
    c->makeVoid();
    // The second call finds the gump already unlinked. It must only trace the error, since
    // unlinking again could damage the links of its siblings.
    c->makeVoid();
    EXPECT_NE(traced().find("Error: a gump was already void when pushed!"), std::string::npos);
    EXPECT_EQ(panel->child, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(c->parent, panel) << "a void gump keeps its parent";
    const int before = reports();
    // Linking b a second time could make the list point back at itself, so the call is reported
    // and the list left alone.
    b->place(0, 0, panel);
    EXPECT_EQ(reports(), before + 1) << "a placed gump must be made void first";
    EXPECT_EQ(panel->child, b);
}

TEST_F(GumpPlace, DepthsMoveWithTheSubtreeAndTheFrontMostIsFound)
{
    ProbeGump* panel = probe("panel", 0, 0, 200, 200);
    ProbeGump* a = probe("a", 0, 0, 10, 10, GF_MOUSE, panel);
    ProbeGump* b = probe("b", 0, 0, 10, 10, GF_MOUSE, a);
    ProbeGump* hiddenFront = probe("hidden", 0, 0, 10, 10, GF_MOUSE, panel);
    hiddenFront->depth = -200;
    hiddenFront->flags &= ~GF_SHOWN;
    EXPECT_EQ(frontmostGumpIn(panel), b) << "hidden gumps do not count";
    // setDepth moves the whole subtree by one difference. The hidden gump goes from -200 to -160,
    // so the shift is 40, and a and b keep their steps of three.
    panel->setDepth(0);
    EXPECT_EQ(a->depth, -3);
    EXPECT_EQ(b->depth, -6);
    EXPECT_EQ(hiddenFront->depth, -160);
    b->kill();
    EXPECT_EQ(frontmostGumpIn(panel), a);
}

TEST_F(GumpPlace, TheTopDialogMovesToTheEdgesItsLettersName)
{
    ProbeGump* lower = probe("lower", 100, 100, 120, 80, 0);
    ProbeGump* dialog = probe("dialog", 300, 200, 200, 150, 0);
    lower->setDialog(true);
    // Made a dialog last, this one is the top dialog.
    dialog->setDialog(true);
    // The edges come from the dialog's size: 480 - 150 = 330 and 640 - 200 = 440. Top wins over
    // bottom in either order of the letters, and left wins over right in "rl". Letters that name
    // no edge are ignored.
    struct Case
    {
        const char* letters;
        float x, y;
    } cases[] = {
        {"b", 300, 330}, {"t", 300, 0},   {"r", 440, 200}, {"l", 0, 200},
        {"bt", 300, 0},  {"tb", 300, 0},  {"rl", 0, 200},  {"br", 440, 330},
        {"", 300, 200},  {"xyz", 300, 200},
    };
    for (const Case& c : cases)
    {
        dialog->moveTo(300, 200);
        moveTopDialog(c.letters);
        EXPECT_EQ(dialog->x, c.x) << c.letters;
        EXPECT_EQ(dialog->y, c.y) << c.letters;
    }
    EXPECT_EQ(lower->x, 100) << "only the top dialog moves";
    EXPECT_EQ(lower->y, 100);
    // Neither a null string nor a missing dialog may move anything or raise a report.
    moveTopDialog(nullptr);
    dialog->setDialog(false);
    lower->setDialog(false);
    moveTopDialog("b"); // no dialog: nothing moves
    EXPECT_EQ(dialog->y, 200);
    EXPECT_EQ(reports(), 0);
}

} // namespace
