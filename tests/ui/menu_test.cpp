/// @file Menus: the stack's bounds, items as the adders make them, layout, the item
/// under the pointer, choosing by pointer with the posted command and its values,
/// cascades that open and close, dynamic children, painting, fancy menus and the menus
/// of gumps and squids.
#include "style_fixture.h"

#include "core/commands.h"
#include "core/state.h"
#include "ui/MenuGump.h"
#include "net/Player.h"
#include "ui/Markup.h"
#include "ui/menu.h"
#include "world/MainSquid.h"

#include <cstring>

using namespace uitest;

namespace
{

/// Commands the input handler took during the test.
std::vector<InputEvent> posted;

// Installed as the input hook by Menus::SetUp. It keeps only events with the command bit, so
// presses and pointer moves never reach the list.
void recordCommand(const InputEvent& e)
{
    if (e.code & COMMAND_BIT)
        posted.push_back(e);
}

// Fixture that drives menus the way a player does. at() finds the screen point of an item,
// clickItem() presses and releases there with a frame after each, and the hook set in SetUp
// records the commands that come out, which commands() returns in a form that can be compared.
// Most tests build a menu on the menu stack, place it, click, and then look at the commands and at
// which menus are left.
class Menus : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        // The list outlives each test, so it has to be emptied here.
        posted.clear();
        inputEventHook = recordCommand;
        RiftType* stock = getType(fortGumpType);
        // The first frame of a sequence is looked up by its letter. Pointing J at a one-pixel
        // frame lets the painting test find the check mark at one exact place.
        stock->firstFrameOf['J' - 'A'] = 13; // a single pixel of ink TICK
        stock->frameCountOf['J' - 'A'] = 1;
    }
    void TearDown() override
    {
        // The hook goes first, so nothing that happens while the menus are torn down is recorded.
        inputEventHook = nullptr;
        // A test that stopped at a failed ASSERT can leave menus on the stack. They are killed
        // before the base fixture takes its surroundings down.
        while (MenuGump* m = popMenu())
            m->kill();
        StyleFixture::TearDown();
    }

    /// The screen point in the middle of an item.
    static std::pair<int, int> at(MenuGump* m, int item)
    {
        const GumpRect r = m->screenRect();
        // Items of a bar are all one pitch wide, so with a pitch of 50 the middle of item 1 is 75
        // from the left. Items of a vertical menu have their own top and height.
        if (m->menuFlags & MF_HORZ)
            return {r.left + int(m->pitch * float(item) + m->pitch / 2), r.top + int(m->height / 2)};
        return {r.left + int(m->width / 2), r.top + int(m->itemY[item] + m->itemHeights[item] / 2)};
    }
    void clickItem(MenuGump* m, int item, Button b = LEFT)
    {
        const auto [x, y] = at(m, item);
        press(x, y, b);
        // The press and the release each get their own frame, so the menu handles the press before
        // the release arrives.
        frame(0);
        release(x, y, b);
        frame(0);
    }
    /// The commands taken, as (command, x, y), without the gumps' own reports.
    static std::vector<std::tuple<int, int, int>> commands()
    {
        std::vector<std::tuple<int, int, int>> out;
        // Gumps also report the pointer passing over them as commands. The modifier bits are
        // masked off before the comparison, or such a report made with a key held would slip
        // through.
        for (const InputEvent& e : posted)
            if ((e.code & EVENT_WITHOUT_MODIFIERS) != cmdCursorOver)
                out.emplace_back(e.code, e.x, e.y);
        return out;
    }
    /// The newest live menu among the root's children, or null.
    static MenuGump* menuUnderRoot()
    {
        // A killed menu may still hang among the children until it is removed, hence the check for
        // dead ones.
        for (Gump* c = rootGump->child; c; c = c->next)
            if (auto* m = dynamic_cast<MenuGump*>(c); m && !m->isDead())
                return m;
        return nullptr;
    }
    static std::vector<int> itemFlags(const MenuGump* m)
    {
        std::vector<int> out;
        for (int i = 0; i < m->numItems; ++i)
            out.push_back(m->items[i].flags);
        return out;
    }
};

// What addMenuItem() gives a shown, enabled item that has no command. MF_COMMAND comes on top only
// when the command is not 0.
constexpr int ITEM = MF_MENU_ITEM | MF_STYLED | MF_VALUE;

TEST_F(Menus, TheStackHoldsNineteenMenusAndRefusesMore)
{
    std::vector<MenuGump*> made;
    // One fewer than MAX_CONTROLLED_MENUS is all the stack takes. The three kinds alternate to
    // show that they share it.
    for (int i = 0; i < MAX_CONTROLLED_MENUS - 1; ++i)
    {
        made.push_back(i % 3 == 0 ? pushMenu(0) : i % 3 == 1 ? pushFancyMenu() : pushMenuBar());
        ASSERT_NE(made.back(), nullptr) << i;
    }
    const int before = reports();
    EXPECT_EQ(pushMenu(0), nullptr);
    EXPECT_EQ(pushFancyMenu(), nullptr);
    EXPECT_EQ(pushMenuBar(), nullptr);
    // Every refused push returns null and files one report, and the menu on top stays the current
    // one.
    EXPECT_EQ(reports(), before + 3);
    EXPECT_EQ(currentMenu(), made.back());
    // Popping only takes a menu off the stack, last in first out. The menu itself lives on until
    // it is killed.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
    {
        EXPECT_EQ(popMenu(), *it);
        (*it)->kill();
    }
    EXPECT_EQ(popMenu(), nullptr) << "an empty stack";
    EXPECT_EQ(currentMenu(), nullptr);
    // Without a current menu the adders do nothing, so callers need not check whether their push
    // was refused.
    addMenuItem("x", cmdDoNothing, 1, 1, 1);
    addMenuSeparator();
    addMenuTitle("t");
    addMenuText("t");
    EXPECT_EQ(currentMenuItemCount(), 0);
    frame(0);
    EXPECT_TRUE(noMenuGumps());
}

TEST_F(Menus, ItemsAreWhatTheAddersMake)
{
    // Each build function runs with a fresh plain menu on the stack, and the flags list what must
    // be in that menu afterwards, in order.
    struct Case
    {
        const char* what;
        std::function<void()> build;
        std::vector<int> flags;
    } cases[] = {
        {"separators never first or twice, a last one kept",
         [] {
             // Six calls make four items: the leading separator and the second of the pair are
             // dropped, the trailing one is kept.
             addMenuSeparator(), addMenuItem("A", cmdDoNothing, 1, 1, 1), addMenuSeparator(), addMenuSeparator();
             addMenuItem("B", 0, 2, 1, 1), addMenuSeparator();
         },
         {ITEM | MF_COMMAND, MF_MENU_ITEM | MF_SEPARATOR, ITEM, MF_MENU_ITEM | MF_SEPARATOR}},
        {"show 0 leaves the item out", [] { addMenuItem("A", cmdDoNothing, 1, 0, 1); }, {}},
        {"disabled", [] { addMenuItem("A", cmdDoNothing, 1, 1, 0); }, {ITEM | MF_COMMAND | MF_DISABLED}},
        {"checked", [] { addMenuCheckItem(1, "A", cmdDoNothing, 1, 1, 1); }, {ITEM | MF_COMMAND | MF_CHECKED}},
        {"a plain menu's title and text", [] { addMenuTitle("T"), addMenuText("t"); },
         {MF_MENU_ITEM | MF_STYLED | MF_DISABLED, MF_MENU_ITEM | MF_STYLED | MF_DISABLED}},
        {"no child, no submenu", [] { addSubMenu("P", nullptr, 1, 0); }, {}},
        {"a submenu",
         [] {
             // The child is built on top of the tested menu and popped again before it is
             // attached, because addSubMenu() adds to whichever menu is current.
             pushMenu(0), addMenuItem("In", cmdDoNothing, 1, 1, 1);
             MenuGump* child = popMenu();
             // The 0 is the enabled argument and the 1 the checked one, which is why the item
             // comes out both disabled and checked.
             addSubMenu("P~r", child, 0, 1);
             addSubMenu("Q", currentMenu(), 1, 0); // a menu is never its own child
         },
         {MF_MENU_ITEM | MF_SUBMENU | MF_STYLED | MF_CHECKED | MF_DISABLED}},
        {"the 41st item is dropped",
         [] {
             // One more than MAX_MENU_ITEMS, so the list below ends with the 40th.
             for (int i = 0; i < 41; ++i)
                 addMenuItem("A", 0, i, 1, 1);
         },
         std::vector<int>(MAX_MENU_ITEMS, ITEM)},
    };
    for (const Case& c : cases)
    {
        MenuGump* m = pushMenu(0);
        c.build();
        EXPECT_EQ(itemFlags(m), c.flags) << c.what;
        EXPECT_EQ(currentMenuItemCount(), m->numItems) << c.what;
        popMenu()->kill();
    }

    // A tell item carries the tell's name as a kept command text.
    MenuGump* m = pushMenu(0);
    // An item's value is a number, so the name is stored elsewhere and commandText() finds it
    // again by that value.
    addMenuTellItem("Deny", "DenySalvage", 1, 1);
    EXPECT_EQ(m->items[0].command, cmdTell);
    EXPECT_STREQ(commandText(m->items[0].value), "DenySalvage");
    popMenu()->kill();
}

TEST_F(Menus, AnEntryListMakesItemsAndChildrenAndKeepsLabelsTerminated)
{
    auto* child = new MenuGump(MF_VERT);
    child->addItem("Deep", MF_COMMAND, cmdDoNothing, 0, nullptr);
    const std::string longLabel(60, 'L');
    // Five entries make three items. "Hidden" has a show field of 0 and is left out, and the entry
    // with no label only hands its child to the item before it, which here does not exist.
    auto* m = new MenuGump({{"One", MF_MENU_ITEM | MF_COMMAND, cmdDoNothing},
                            {"Two", MF_MENU_ITEM | MF_COMMAND | MF_VALUE, cmdDoNothing, 7},
                            {"Hidden", MF_MENU_ITEM | MF_SHOW, 0, 0, 0},
                            {nullptr, MF_MENU, 0, 0, 1, child},
                            {longLabel.c_str(), MF_MENU_ITEM}},
                           MF_VERT | MF_CLOSE_ON_CHOICE);
    ASSERT_EQ(m->numItems, 3);
    EXPECT_EQ(m->childOf(1), nullptr) << "the child of a left-out item is no one's";
    // The label of 60 letters is cut to MENU_LABEL_SIZE characters and still ends in a null, or
    // strlen would run on.
    EXPECT_EQ(std::strlen(m->items[2].label), size_t(MENU_LABEL_SIZE));
    m->place(100, 100, rootGump);
    frame(0);
    // Both are read before the click, because the choice closes the menu and its pointer is then
    // no longer valid.
    const int slot = m->id, handle = m->uniqueHandle;
    clickItem(m, 0);
    EXPECT_EQ(commands(),
              (std::vector<std::tuple<int, int, int>>{{cmdDoNothing, slot, MF_MENU_ITEM | MF_COMMAND | MF_HIGHLIGHTED}}))
        << "an item without a value posts its item flags";
    EXPECT_EQ(findGump(handle), nullptr);
    // No item took this child, so it doesn't go with the menu and would make the last check fail.
    child->kill();
    frame(0);
    EXPECT_TRUE(noMenuGumps());
}

TEST_F(Menus, LayoutSizesTheMenuToItsItems)
{
    // The menu measures its labels with this shadow, one pixel to the right and none down, so the
    // expected sizes have to use it too.
    TextContext c = plain();
    c.flags = TEXT_SHADOW;
    c.shadowDx = 1, c.shadowDy = 0;
    auto measure = [&](const char* s) {
        int w, h;
        measureText(s, w, h, c);
        return std::pair{w, h};
    };
    const auto [aw, ah] = measure("A");
    const auto [lw, lh] = measure("Longer item");
    const auto [mw, mh] = measure(" >");

    auto* v = new MenuGump(MF_VERT);
    v->addItem("A", 0, 0, 0, nullptr);
    v->addItem("Longer item", 0, 0, 0, nullptr);
    v->addItem(nullptr, MF_SEPARATOR, 0, 0, nullptr);
    // 30 is the room beside the label, 15 on each side; the painting test finds the labels 15 in
    // from the left.
    EXPECT_EQ(v->width, float(lw + 30));
    EXPECT_EQ(v->itemHeights[0], float(ah + 2));
    EXPECT_EQ(v->itemHeights[2], 2.0f) << "a separator is its margins";
    EXPECT_EQ(v->height, float(ah + 2 + lh + 2 + 2));
    EXPECT_EQ(v->itemY[1], float(ah + 2));
    v->addItem("A", MF_DYNAMIC, 0, 0, nullptr);
    // The mark counts only for the item that has it. The menu is as wide as the widest sum, so a
    // short label with a mark matters only once it outgrows the longest plain one.
    EXPECT_EQ(v->width, float(std::max(lw, aw + mw) + 30)) << "an item with a child shows \" >\"";

    auto* bar = new MenuGump(MF_HORZ | MF_CASCADE_ROOT);
    bar->addItem("A", 0, 0, 0, nullptr);
    bar->addItem("Longer item", 0, 0, 0, nullptr);
    // Every column of a bar has the width of its longest label plus 8, so two items make twice the
    // pitch, however short the other label is.
    EXPECT_EQ(bar->pitch, float(lw + 8));
    EXPECT_EQ(bar->width, 2 * bar->pitch);
    EXPECT_EQ(bar->height, float(lh + 2));

    auto* compact = new MenuGump(MF_VERT | MF_COMPACT);
    compact->addItem("A", 0, 0, 0, nullptr);
    // A compact menu leaves 6 pixels beside the label in place of 30.
    EXPECT_EQ(compact->width, float(aw + 6));
    // These menus were never placed under another gump, so nothing else would remove them.
    for (Gump* g : {static_cast<Gump*>(v), static_cast<Gump*>(bar), static_cast<Gump*>(compact)})
        g->kill();
}

// Moves the pointer over a pop-up and a bar that are open together and checks after each move that
// the item lit is the right one, in the right menu only.
TEST_F(Menus, ThePointerHighlightsTheItemUnderItButNeverADisabledOne)
{
    MenuGump* bar = pushMenuBar();
    addMenuItem("File", 0, 0, 1, 1);
    addMenuItem("Edit", 0, 0, 1, 1);
    popMenu()->place(300, 20, rootGump, PLACE_NO_CLAMP);
    bar->flags &= ~GF_TRANSIENT; // beside the pop-up, which must not close it
    MenuGump* m = pushMenu(0);
    addMenuItem("First", cmdDoNothing, 1, 1, 1);
    addMenuItem("Off", cmdDoNothing, 2, 1, 0);
    addMenuSeparator();
    addMenuItem("Last", cmdDoNothing, 3, 1, 1);
    placeMenu(100, 100, rootGump);
    frame(0);
    const GumpRect r = m->screenRect();
    // Rectangles are half open: the row at bottom - 1 still belongs to the last item, the one at
    // bottom to nothing. A disabled item is passed over, but a separator does become the
    // highlighted item. The expected value -1 means none.
    struct Case
    {
        const char* what;
        int x, y;
        int item, barItem;
    } cases[] = {
        {"the first row", at(m, 0).first, at(m, 0).second, 0, -1},
        {"a disabled row", at(m, 1).first, at(m, 1).second, -1, -1},
        {"the separator", at(m, 2).first, at(m, 2).second, 2, -1},
        {"the last row's last pixel", r.left + 1, r.bottom - 1, 3, -1},
        {"below the menu", r.left + 1, r.bottom, -1, -1},
        {"left of it", r.left - 1, r.top + 2, -1, -1},
        {"a column of the bar", at(bar, 1).first, at(bar, 1).second, -1, 1},
    };
    for (const Case& c : cases)
    {
        pointTo(c.x, c.y);
        frame(0);
        EXPECT_EQ(m->highlighted, c.item) << c.what;
        EXPECT_EQ(bar->highlighted, c.barItem) << c.what;
        // The highlight is kept twice, as the menu's index and as a flag on the item, and the two
        // must agree for every item.
        for (int i = 0; i < m->numItems; ++i)
            EXPECT_EQ((m->items[i].flags & MF_HIGHLIGHTED) != 0, i == c.item) << c.what << " item " << i;
    }
    // Without its transient flag the bar is not closed along with the pop-ups, so the test removes
    // it.
    bar->kill();
}

TEST_F(Menus, ChoosingPostsTheCommandWithTheMenusSlotAndTheValue)
{
    // The -1 in the expected commands only holds the place of the menu's slot, which is not known
    // until the menu has been made.
    struct Case
    {
        const char* what;
        int item;
        Button button;
        std::vector<std::tuple<int, int, int>> commands;
        bool menuStays;
    } cases[] = {
        {"a left press", 0, LEFT, {{cmdDoNothing, -1, 42}}, false},
        {"a right press", 0, RIGHT, {{cmdDoNothing, -1, 42}}, false},
        {"a disabled item", 1, LEFT, {}, true},
        {"an item without a command", 2, LEFT, {}, true},
    };
    for (const Case& c : cases)
    {
        posted.clear();
        MenuGump* m = pushMenu(0);
        addMenuItem("Go", cmdDoNothing, 42, 1, 1);
        addMenuItem("Off", cmdDoNothing, 7, 1, 0);
        addMenuItem("Text", 0, 9, 1, 1);
        placeMenu(100, 100, nullptr);
        frame(0);
        // Read before the click, as the menu may be gone after it.
        const int slot = m->id;
        clickItem(m, c.item, c.button);
        auto expected = c.commands;
        // Puts the real slot into a copy of the expectation, because the case itself is const.
        for (auto& e : expected)
            std::get<1>(e) = slot;
        EXPECT_EQ(commands(), expected) << c.what;
        EXPECT_EQ(!noMenuGumps(), c.menuStays) << c.what;
        // A menu that stayed open would lie under the next case's menu at the same place.
        killTransientGumps();
        frame(0);
    }
    // A press beside a pop-up menu closes it.
    pushMenu(0);
    addMenuItem("Go", cmdDoNothing, 42, 1, 1);
    placeMenu(100, 100, nullptr);
    frame(0);
    click(400, 400);
    EXPECT_TRUE(noMenuGumps());
}

TEST_F(Menus, CascadesOpenOneChildAtATimeAndAChoiceClosesThemAll)
{
    // Built from the inside out: "Deep" has to be finished and popped before "More" can take it as
    // a child, and "Sub" after that.
    pushMenu(0);
    addMenuItem("Deep", cmdDoNothing, 3, 1, 1);
    MenuGump* deep = popMenu();
    pushMenu(0);
    addMenuItem("Leaf", cmdDoNothing, 2, 1, 1);
    addSubMenu("More", deep, 1, 0);
    MenuGump* sub = popMenu();
    pushMenu(0);
    addMenuItem("X", cmdDoNothing, 9, 1, 1);
    MenuGump* other = popMenu();
    MenuGump* top = pushMenu(0);
    addSubMenu("Sub", sub, 1, 0);
    addSubMenu("Other", other, 1, 0);
    addMenuItem("Plain", 0, 0, 1, 1);
    placeMenu(100, 100, nullptr);
    frame(0);
    // Names the open children in a fixed order, so that one string comparison covers both what is
    // open and what is closed.
    auto shown = [&] {
        std::string s;
        for (auto [name, g] : {std::pair{"sub", sub}, std::pair{"deep", deep}, std::pair{"other", other}})
            if (g->flags & GF_SHOWN)
                s += std::string(s.empty() ? "" : " ") + name;
        return s;
    };
    // Opening "Other" closes "Sub" and with it the menu below that. "Deep" does not come back when
    // "Sub" is opened again, and a plain item without a command closes the open child. The last
    // step leaves "Sub" open for the checks that follow.
    struct Step
    {
        MenuGump* menu;
        int item;
        const char* shown;
    } steps[] = {
        {top, 0, "sub"}, {sub, 1, "sub deep"}, {top, 1, "other"}, {top, 0, "sub"},
        {sub, 1, "sub deep"}, {top, 2, ""}, {top, 0, "sub"},
    };
    for (const Step& s : steps)
    {
        clickItem(s.menu, s.item);
        EXPECT_EQ(shown(), s.shown) << "after item " << s.item;
        EXPECT_TRUE(commands().empty());
    }
    // A child opens right of its item, in front of its parent, and takes its width at
    // its next idle; presses meanwhile do nothing.
    EXPECT_EQ(sub->x, top->width);
    EXPECT_EQ(sub->y, top->itemY[0]);
    // A smaller depth is nearer to the viewer.
    EXPECT_EQ(sub->depth, top->depth - GUMP_DEPTH_STEP - 1);
    const auto [mx, my] = at(sub, 1);
    // Delivered without a frame, so that the child is caught after it opened and before its first
    // idle gave it a width.
    deliver(IE_LEFT_BUTTON, mx, my);
    EXPECT_EQ(deep->width, 0.0f) << "growing";
    EXPECT_TRUE(deep->growing);
    // A point just right of "Sub", where the child will be. The press goes straight to its
    // handler, which takes it (1) but posts no command.
    const int px = int(sub->screenRect().right) + 3, py = deep->screenRect().top + 2;
    EXPECT_EQ(deep->handleEvent(InputEvent{IE_LEFT_BUTTON, px, py}, px, py), 1);
    EXPECT_EQ(pendingInputEvents(), 0) << "nothing chosen";
    // A single idle is enough to bring the child to its full width.
    idleGumps();
    EXPECT_EQ(deep->width, deep->totalWidth);

    // The command names the slot of the menu that was clicked, not that of the top menu.
    const int slot = deep->id;
    clickItem(deep, 0);
    EXPECT_EQ(commands(), (std::vector<std::tuple<int, int, int>>{{cmdDoNothing, slot, 3}}));
    EXPECT_TRUE(noMenuGumps()) << "the choice closed every pop-up menu";
}

// A menu whose child is made on demand. It notes what it was asked for and gives the child's item
// ten times the value of the item that opened it, so a test can follow the value through. Only the
// handle of the child is kept, so the test can look it up after it has been killed.
class DynamicMenu : public MenuGump
{
public:
    DynamicMenu() : MenuGump(MF_VERT) {}
    MenuGump* createDynamicChildMenu(int handle, int value) override
    {
        asked.emplace_back(handle, value);
        auto* m = new MenuGump(MF_VERT | MF_CLOSE_ON_CHOICE);
        m->addItem("Made", MF_COMMAND | MF_VALUE, cmdDoNothing, value * 10, nullptr);
        made = m->uniqueHandle;
        return m;
    }
    std::vector<std::pair<int, int>> asked;
    int made = 0;
};

TEST_F(Menus, ADynamicChildIsMadeWhenItOpensAndKilledWhenItCloses)
{
    auto* m = new DynamicMenu;
    // MF_DYNAMIC marks an item that has no child yet; its value, 5, is what the child is made
    // from.
    m->addItem("Make", MF_DYNAMIC | MF_VALUE, 0, 5, nullptr);
    m->addItem("Other", 0, 0, 0, nullptr);
    m->place(100, 100, rootGump);
    frame(0);
    clickItem(m, 0);
    // The maker is called with the menu's own handle and the item's value.
    ASSERT_EQ(m->asked, (std::vector<std::pair<int, int>>{{m->uniqueHandle, 5}}));
    Gump* child = findGump(m->made);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->flags & GF_SHOWN);
    // The flag says that a child exists right now. It is set when the child is made and cleared
    // when it closes.
    EXPECT_TRUE(m->items[0].flags & MF_SUBMENU);
    clickItem(m, 1);
    EXPECT_EQ(findGump(m->made), nullptr);
    EXPECT_FALSE(m->items[0].flags & MF_SUBMENU);
    clickItem(m, 0);
    EXPECT_EQ(m->asked.size(), 2u) << "made again";
    auto* made = dynamic_cast<MenuGump*>(findGump(m->made));
    ASSERT_NE(made, nullptr);
    const int slot = made->id;
    clickItem(made, 0);
    // The opening item's value 5 came through the maker as 50.
    EXPECT_EQ(commands(), (std::vector<std::tuple<int, int, int>>{{cmdDoNothing, slot, 50}}));
}

TEST_F(Menus, PaintingShowsTheBandSeparatorsCheckMarksAndChildMarks)
{
    MenuGump* m = pushMenu(0);
    addMenuCheckItem(1, "Checked", cmdDoNothing, 1, 1, 1);
    addMenuSeparator();
    pushMenu(0);
    addMenuItem("In", cmdDoNothing, 1, 1, 1);
    // The inner menu is popped in the argument, so by the time addSubMenu() runs the outer menu is
    // current again.
    addSubMenu("Sub", popMenu(), 1, 0);
    placeMenu(100, 100, nullptr);
    // The first row is both checked and under the pointer, so one frame shows the band and the
    // check mark.
    pointTo(at(m, 0).first, at(m, 0).second);
    frame(0);
    fullFrame();
    const int x0 = 100, y0 = 100;
    // The separator is two pixels high with its middle between them: the one above is the light
    // line, the one below the dark line.
    const int row0 = y0, sepMiddle = y0 + int(m->itemY[1] + m->itemHeights[1] / 2), row2 = y0 + int(m->itemY[2]);
    EXPECT_EQ(letterOf(pixel(x0 + 3, row0 + 3), BACKGROUND), 'n') << "the band under the pointer is darkened";
    EXPECT_EQ(letterOf(pixel(x0 + 3, row2 + 3), BACKGROUND), 'm') << "other rows show the face";
    EXPECT_EQ(letterOf(pixel(x0 + 3, sepMiddle - 1), BACKGROUND), 'M');
    EXPECT_EQ(letterOf(pixel(x0 + 3, sepMiddle), BACKGROUND), 'n');
    // The offset is int(15 / 4 + 5) = int(8.75) = 8 across and 1 + 7 = 8 down, so the mark's
    // single pixel is at 108, 108.
    EXPECT_EQ(letterOf(pixel(x0 + int(15 / 4.0f + 5), row0 + 1 + 7), BACKGROUND), 'v') << "the check mark";
    EXPECT_EQ(letterOf(pixel(x0 + 1, row0 + 3), BACKGROUND), 'M') << "a raised edge";

    // The label and " >" are drawn as the font draws them in the menu's context.
    TextContext c = m->textContext;
    c.font = 0;
    c.color = INK_WHITE;
    int w, h;
    measureText("Sub", w, h, c);
    int markW, markH;
    measureText(" >", markW, markH, c);
    // The row above the panel's bottom edge.
    const auto shown = picture(x0 + 15, row2 + 1, w + markW, h - 1);
    drawNow([&] {
        // The panel texture is tiled from the corner of the screen, so the comparison also shows
        // that the menu's face lines up with that grid and not with the menu's own corner.
        tileTexture(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, fortGumpType, menuPanelFrame);
        ::drawText("Sub", x0 + 15, row2 + 1, c);
        ::drawText(" >", x0 + 15 + w, row2 + 1, c);
    });
    EXPECT_EQ(shown, picture(x0 + 15, row2 + 1, w + markW, h - 1));
}

TEST_F(Menus, AFancyMenuHasItsTitleInAFrameThatStaysOnTheScreen)
{
    MenuGump* m = pushFancyMenu();
    // In a fancy menu the title and text go into the title gump. They make no items here, so
    // "Item" is number 0, whereas a plain menu turns them into disabled items.
    addMenuTitle("Title");
    addMenuText("\nsecond line\n");
    addMenuItem("Item", cmdDoNothing, 1, 1, 1);
    placeMenu(0, 0, nullptr);
    frame(0);
    ASSERT_NE(m->titleFrame, nullptr);
    ASSERT_NE(m->titleGump, nullptr);
    const float titleH = m->titleGump->height;
    EXPECT_GT(titleH, 0.0f);
    // Asked for 0, 0, the menu moves in by 16 and down by the title's height plus 32. The frame
    // lies at minus those amounts from the menu, so it starts exactly in the corner of the screen.
    EXPECT_EQ(m->x, 16.0f);
    EXPECT_EQ(m->y, titleH + 32);
    EXPECT_EQ(m->titleFrame->x, -16.0f);
    EXPECT_EQ(m->titleFrame->y, -titleH - 32);
    EXPECT_EQ(m->titleFrame->width, m->width + 32);
    // 32 more than the title above the menu and 16 below it give the 48.
    EXPECT_EQ(m->titleFrame->height, titleH + m->height + 48);
    EXPECT_GT(m->titleFrame->depth, m->depth) << "behind the menu";
    EXPECT_LT(m->titleGump->depth, m->titleFrame->depth);
    EXPECT_TRUE(m->panelFlags & TF_SUNKEN);
    EXPECT_GE(m->width, m->titleGump->width) << "as wide as its title";
    const StyleText& title = *m->titleGump->buffer;
    ASSERT_GE(title.lineCount(), 2);
    EXPECT_EQ(runsOf(title.line(0)).at(0), (RunData{"Title", 3, INK_WHITE, 0, TEXT_SHADOW, 0}));
    // The breaks around the added text leave no blank line between it and the title.
    EXPECT_EQ(runsOf(title.line(1)).at(0).text, "second line");

    clickItem(m, 0);
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_TRUE(noMenuGumps());
}

TEST_F(Menus, GumpsAndSquidsOpenRealMenus)
{
    // A gump with a help name offers its help on a right press.
    ProbeGump* g = probe("helped", 200, 200, 50, 50);
    g->answer = -1;
    g->setHelpName("%s", "Rules");
    press(210, 210, RIGHT);
    frame(0);
    release(210, 210, RIGHT);
    frame(0);
    MenuGump* help = menuUnderRoot();
    ASSERT_NE(help, nullptr);
    // The title of a plain menu counts as an item, so the help entry is number 1.
    ASSERT_EQ(help->numItems, 2);
    EXPECT_TRUE(help->items[0].flags & MF_DISABLED) << "the title";
    clickItem(help, 1);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(std::get<0>(commands()[0]), cmdForceHelp);
    // The gump was given "Rules", and the command asks for that name with "Help" added.
    EXPECT_STREQ(commandText(std::get<2>(commands()[0])), "RulesHelp");
    EXPECT_TRUE(noMenuGumps());

    // A squid's context menu belongs to the squid and goes with it.
    posted.clear();
    const int sid = squidAt(10, 10);
    MainSquid* s = getMainSquid(sid);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->onClick(InputEvent{IE_RIGHT_BUTTON, 300, 200}), 1);
    frame(0);
    MenuGump* menu = menuUnderRoot();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->menuFlags & MF_FANCY);
    EXPECT_EQ(menu->parentSid, sid);
    EXPECT_EQ(currentMenu(), nullptr) << "shown and popped";
    int helpItem = -1;
    // The item is searched for by its command, because its position depends on what else the squid
    // offers.
    for (int i = 0; i < menu->numItems; ++i)
        if (menu->items[i].command == cmdForceHelp)
            helpItem = i;
    ASSERT_GE(helpItem, 0);
    // Here the value is the type's number itself, not the key of a kept text as in the gump's help
    // above.
    EXPECT_EQ(menu->items[helpItem].value, s->typeNum);
    // The menu is still open at this point, so only the squid's end can close it.
    s->destroySquid(0);
    frame(0);
    EXPECT_TRUE(noMenuGumps());
}

/// The text of every item, its styled runs joined, one string per item.
std::vector<std::string> itemTexts(const MenuGump* m)
{
    std::vector<std::string> out;
    for (int i = 0; i < m->numItems; ++i)
    {
        std::string text = m->items[i].label;
        // Styled text is a list of elements of several kinds. Only the text runs count here; other
        // elements add nothing to the string.
        for (const auto& element : m->items[i].styled)
            if (const auto* run = dynamic_cast<const TextRun*>(element.get()))
                text += run->text;
        out.push_back(text);
    }
    return out;
}

TEST_F(Menus, TypeInformationNamesTheLevelTheOwnerAsSeenByThePlayerAndTheElement)
{
    const int archer = sunArcherType;
    RiftType* t = getType(archer);
    // The cases overwrite the genus, class and theme of a type that other tests share, so it is
    // copied here and put back at the end.
    const RiftType saved = *t;
    setMyPlayerId(1, 1);
    inBattleMode = 1; // the owners' names come from the battle's player records
    for (int id = 1; id <= 3; ++id)
        *getPlayer(id) = Player{};
    for (auto [id, name] : {std::pair{2, "Vera"}, std::pair{3, "Oleg"}})
    {
        std::snprintf(getPlayer(id)->name, sizeof getPlayer(id)->name, "%s", name);
        getPlayer(id)->flags |= PF_LOGGED_IN;
        getPlayer(id)->subId = 100 + id;
    }
    // Player 3 is allied to player 1, who is looking, and player 2 is not. That is the whole
    // difference between an ally's and an enemy's line.
    getPlayer(3)->setAlly(1);
    const std::string rain = "\nСтихия   : Дождь", archerClass = "\nКласс: Archer";
    struct Case
    {
        const char* what;
        uint32_t genus;
        const char* className;
        int level, owner;
        std::vector<std::string> texts;
    };
    // Levels count from 0 and are shown from I, so level 2 reads III. An altar is shown one lower,
    // so its level 3 also reads III. An empty class name removes the level, the element and the
    // class line together. For a nugget the owner given, 2, is ignored. The first string is empty
    // because the first item holds no text run.
    const Case cases[] = {
        {"a levelled piece of nobody", gWALKER, "Archer", 2, 0,
         {"", " Уровень III", "\nХозяин: Никто", rain, archerClass, "\n"}},
        {"an ally's", gWALKER, "Archer", 1, 3, {"", " Уровень II", "\nСоюзник: Oleg", rain, archerClass, "\n"}},
        {"an enemy's", gWALKER, "Archer", 0, 2, {"", " Уровень I", "\nВраг: Vera", rain, archerClass, "\n"}},
        {"an altar counts one level less", gALTAR, "Archer", 3, 2,
         {"", " Уровень III", "\nВраг: Vera", rain, archerClass, "\n"}},
        {"no class: no level and no element", gWALKER, "", 3, 2, {"", "\nВраг: Vera", "\n"}},
        {"a genus without levels", gRESIDENCE, "Archer", 3, 2, {"", "\nВраг: Vera", rain, archerClass, "\n"}},
        {"a nugget belongs to nobody", gNUGGET, "", 1, 2, {"", "\nХозяин: Никто", "\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        t->genus = c.genus;
        std::snprintf(t->className, sizeof t->className, "%s", c.className);
        t->theme = 1;
        MenuGump* m = pushMenu(0);
        // Adds its items to the current menu, hence the push before it and the pop after each
        // case.
        showTypeInfo(archer, c.level, c.owner);
        EXPECT_EQ(itemTexts(m), c.texts);
        popMenu()->kill();
    }
    *t = saved;
    // The mode and the player records are global, so they are set back for the tests that follow.
    inBattleMode = 0;
    for (int id = 1; id <= 3; ++id)
        *getPlayer(id) = Player{};
}

TEST_F(Menus, ASquidsContextMenuOffersDestroyAndTheOwnerCheatOnlyInTheEditor)
{
    MainSquid* s = getMainSquid(squidAt(10, 10));
    ASSERT_NE(s, nullptr);
    for (int edit : {0, 1})
    {
        SCOPED_TRACE(edit);
        inEditMode = edit;
        MenuGump* m = pushMenu(0);
        // buildMenu() fills the current menu and does not show it, so the items can be read
        // without a click.
        s->buildMenu();
        std::vector<std::pair<int, int>> commands;
        // The value of a tell item is only a key to its text and can't be foretold, so it is
        // replaced by 0 here and the text is checked on its own below.
        for (int i = 0; i < m->numItems; ++i)
            commands.emplace_back(m->items[i].command, m->items[i].command == cmdTell ? 0 : m->items[i].value);
        const std::vector<std::pair<int, int>> expected =
            edit ? std::vector<std::pair<int, int>>{{cmdDestroyPiece, s->getSid()}, {cmdForceHelp, s->typeNum}, {cmdTell, 0}}
                 : std::vector<std::pair<int, int>>{{cmdForceHelp, s->typeNum}};
        EXPECT_EQ(commands, expected);
        // A wrong number of items has already failed the comparison above. The guard keeps the
        // test from reading an item that is not there.
        if (edit && m->numItems == 3)
        {
            EXPECT_STREQ(commandText(m->items[2].value), "SetOwner");
        }
        popMenu()->kill();
    }
    inEditMode = 0;
}

} // namespace
