/// @file The battle screen: its bars and docked panels, their moves when the mode
/// changes, the board view rectangle that follows the bars, and the screen picture.
#include "ui/battleScreen.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/commands.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "net/battleStatus.h"
#include "net/chat.h"
#include "ui/ChatGump.h"
#include "pieces/deck.h"
#include "ui/PictureGump.h"
#include "ui/TextureGump.h"
#include "ui/minimap.h"
#include "ui/piecegump.h"
#include "ui/uberGump.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <cstring>
#include <string>

namespace
{

/// The screen being built, then the root it became.
BattleScreenGump* screen = nullptr;

/// The board view: its left edge is the left bar's right edge, its height the bottom
/// bar's y.
int viewLeft = 0, viewTop = 0, viewWidth = SCREEN_WIDTH, viewHeight = SCREEN_HEIGHT;
// barMoved rewrites these float edges together with viewRect and viewBox, so the three always
// describe one view.
PanelRectF viewRectF{0, 0, float(SCREEN_WIDTH), float(SCREEN_HEIGHT)};
// Taken from the cross bar by barMoved and all 0 when that bar is gone; battleScreenPanelRect
// builds its rectangle from them.
int crossY = 0, crossWidth = 0, crossScreenHeight = 0;
/// The bottom bar's y while it is hidden at the screen's bottom.
int bottomRememberedY = SCREEN_HEIGHT - BOTTOM_BAR_Y_FROM_BOTTOM;

/// Pictures whose palette stays the game's.
bool keepsGamePalette(const char* name)
{
    // strcmp gives 0 on a match, so the names must agree exactly, including upper and lower case.
    return !std::strcmp(name, "defeat") || !std::strcmp(name, "titleMenu") || !std::strcmp(name, "victory");
}

// Voids a placed gump and then repositions it. Null does nothing, because the panel lookups give
// null for a panel that is gone.
void placeAgain(Gump* g)
{
    if (!g)
        return;
    voidIfPlaced(g);
    g->reposition();
}

// Moves a gump within the parent it has. The parent is read after voidIfPlaced, so this relies on
// the parent link outliving the voiding.
void moveGump(Gump* g, float x, float y)
{
    if (!g)
        return;
    voidIfPlaced(g);
    g->place(x, y, g->parent, 0);
}

// The early return for a gump already in the wanted state is what lets the XOR below act as a
// plain set or clear.
void setShown(Gump* g, bool on)
{
    if (!g || ((g->flags & GF_SHOWN) != 0) == on)
        return;
    voidIfPlaced(g);
    g->flags ^= GF_SHOWN;
    g->reposition();
}

/// The panel under the screen, not clamped to it.
template <class G>
G* under(BattleScreenGump* owner, G* g)
{
    if (!g)
        return nullptr;
    // The flag stays on the gump for later placements, while PLACE_NO_CLAMP covers this call.
    g->flags |= GF_NO_CLAMP;
    voidIfPlaced(g);
    g->place(g->x, g->y, owner, PLACE_NO_CLAMP);
    return g;
}

} // namespace

namespace
{

// Handle 0 stands for no panel. The dynamic_cast also turns a gump of another class into null, so
// callers test one result for both cases.
template <class G>
G* byHandle(int handle)
{
    return handle ? dynamic_cast<G*>(findGump(handle)) : nullptr;
}

// The inverse of byHandle: null is stored as 0, which byHandle turns back into null.
int handleOf(const Gump* g)
{
    return g ? g->uniqueHandle : 0;
}

} // namespace

UberGump* BattleScreenGump::leftBar() const { return byHandle<UberGump>(leftBarHandle); }
UberGump* BattleScreenGump::crossBar() const { return byHandle<UberGump>(crossBarHandle); }
UberGump* BattleScreenGump::bottomBar() const { return byHandle<UberGump>(bottomBarHandle); }
MinimapGump* BattleScreenGump::minimap() const { return byHandle<MinimapGump>(minimapHandle); }
Gump* BattleScreenGump::money() const { return byHandle<Gump>(moneyHandle); }
Gump* BattleScreenGump::chat() const { return byHandle<Gump>(chatHandle); }
Gump* BattleScreenGump::battleStatus() const { return byHandle<Gump>(battleStatusHandle); }

BattleScreenGump::BattleScreenGump()
    // Listed: without a root it takes slot 0 itself, so that its panels are listed in
    // the slots findGump reads; setRootGump moves it there otherwise.
    : Gump(GUMP_TYPE_BATTLE_SCREEN, float(SCREEN_WIDTH), float(SCREEN_HEIGHT), GF_SHOWN | GF_COMMANDS)
{
    // Set before any panel is made, so that battleScreen() and dockChatGump reach this screen
    // while it is still being built.
    screen = this;
    // The defaults come before the panels, because gumps such as text buttons read them in their
    // constructors.
    defaultPanelType = fortGumpType;
    defaultPanelFrame = 0;

    // The left bar is a vertical strip of screen height. The cross bar is as wide as the column
    // left of it, 80 pixels, and the bottom bar as wide as the screen.
    auto* left = new UberGump(nullptr, BAR_THICKNESS, float(SCREEN_HEIGHT), LEFT_BAR_FACE, fortGumpType, 1);
    left->barFlags = BAR_RANGE_X;
    auto* cross = new UberGump(nullptr, float(LEFT_BAR_X), BAR_THICKNESS, CROSS_BAR_FACE, fortGumpType, 1);
    cross->barFlags = BAR_RANGE_Y;
    auto* bottom = new UberGump(nullptr, float(SCREEN_WIDTH), BAR_THICKNESS, CROSS_BAR_FACE, fortGumpType, 0);
    bottom->barFlags = BAR_DRAG_Y | BAR_TO_RIGHT | BAR_RANGE_Y;
    leftBarHandle = left->uniqueHandle;
    crossBarHandle = cross->uniqueHandle;
    bottomBarHandle = bottom->uniqueHandle;
    left->place(float(LEFT_BAR_X), 0, this, PLACE_NO_CLAMP);
    cross->place(0, float(CROSS_BAR_Y), this, PLACE_NO_CLAMP);
    // BOTTOM_BAR_X is 85, the left bar's x of 80 plus its thickness of 5, so the bottom bar begins
    // at the left bar's right edge.
    bottom->place(float(BOTTOM_BAR_X), float(SCREEN_HEIGHT - BOTTOM_BAR_Y_FROM_BOTTOM), this, PLACE_NO_CLAMP);

    Gump* map = under(this, createMinimap());
    Gump* cash = under(this, createMoneyGump(this));
    Gump* status = under(this, createBattleStatusGump(float(SCREEN_WIDTH), float(SCREEN_HEIGHT)));
    minimapHandle = handleOf(map);
    moneyHandle = handleOf(cash);
    battleStatusHandle = handleOf(status);
    createChatGump(); // which docks a new window here
    if (ChatGump* c = chatGump())
    {
        if (!c->getLookMessage())
            c->setLookMessage("Chat Window");
        c->setHelpName("chatView");
        // A handle set by now means createChatGump already came through dockChat. Docking a second
        // time would add the window to both bars again.
        if (!chatHandle)
            dockChat(c);
    }

    // The side says where a slave lies from its bar. The map is left of the left bar and below the
    // cross bar, while the money and status panels share the place above the cross bar; changeMode
    // shows one of those two at a time.
    left->addSlave(cross, SIDE_LEFT_OF);
    left->addSlave(bottom, SIDE_RIGHT_OF);
    left->addSlave(map, SIDE_LEFT_OF);
    left->addSlave(cash, SIDE_LEFT_OF);
    left->addSlave(status, SIDE_LEFT_OF);
    cross->addSlave(map, SIDE_BELOW);
    cross->addSlave(cash, SIDE_ABOVE);
    cross->addSlave(status, SIDE_ABOVE);
    // The left bar may move in x from 60 to 130, the cross bar in y over the lowest 123 rows, and
    // the bottom bar in y to within 25 of the screen's top and bottom.
    left->setRange(LEFT_BAR_MIN_X, LEFT_BAR_MAX_X, 0, 0);
    cross->setRange(0, 0, SCREEN_HEIGHT - CROSS_BAR_RANGE_FROM_BOTTOM, SCREEN_HEIGHT);
    bottom->setRange(0, 0, BOTTOM_BAR_MARGIN, SCREEN_HEIGHT - BOTTOM_BAR_MARGIN);
    flushGumpKillList();
    // The bars are placed again now that they have their slaves and ranges, which they lacked at
    // the first placement.
    placeAgain(left);
    placeAgain(cross);
    placeAgain(bottom);

    // An empty name means a screen without a picture.
    if (backdropName[0])
    {
        auto* picture = new BackgroundGump(backdropName);
        pictureHandle = picture->uniqueHandle;
        picture->place(0, 0, this, PLACE_NO_CLAMP);
        // The three pictures that keep the game's palette also get no command and are not made
        // dialogs; other names go through the whole block.
        if (!keepsGamePalette(backdropName))
        {
            const std::string palette = std::string("d\\pictures\\") + backdropName + ".col";
            // A picture without a palette file of its own is shown in the palette already loaded.
            if (findFileLocation(palette.c_str()) != FL_NOT_FOUND)
                loadPalette(palette.c_str());
            picture->setCommand(cmdGoMultiplayer, 0, 0);
            picture->setDialog(true);
            picture->setDepth(SCREEN_PICTURE_DEPTH);
        }
    }
}

BattleScreenGump::~BattleScreenGump()
{
    // rebuildRootGump constructs the new screen before the old root is replaced, so the pointer
    // may already name the newer one and must then be left alone.
    if (screen == this)
        screen = nullptr;
}

void BattleScreenGump::dockChat(Gump* chatWindow)
{
    // Both bars are needed, since the window hangs on the two of them: right of the left bar and
    // below the bottom bar. Without either, chatHandle keeps its value.
    UberGump* left = leftBar();
    UberGump* bottom = bottomBar();
    if (!chatWindow || !left || !bottom)
        return;
    chatHandle = chatWindow->uniqueHandle;
    under(this, chatWindow);
    left->addSlave(chatWindow, SIDE_RIGHT_OF);
    bottom->addSlave(chatWindow, SIDE_BELOW);
    placeAgain(bottom);
}

int BattleScreenGump::handleEvent(const InputEvent& event, int px, int py)
{
    // Modifier bits are stripped so that a held key does not hide a command. The argument travels
    // in event.y: a mode, a bar's handle, a toggle value or a height.
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    switch (code)
    {
    case cmdModeChange:
        changeMode(event.y);
        return 1;
    case cmdWhammyBarMove:
    // Shares the bar path: when event.y is neither the left nor the bottom bar's handle, barMoved
    // still rebuilds the view rectangles and the cross bar's copy.
    case cmdToggleTradeGump:
        barMoved(event.y);
        return 1;
    case cmdToggleBottomGump:
        toggleBottom(event.y);
        return 1;
    case cmdRequestGumpHeight:
        // The height asked for is the space under the bar. For 60, the bar goes to SCREEN_HEIGHT -
        // 65: 5 rows of bar and 60 below it.
        if (UberGump* bottom = bottomBar())
            moveGump(bottom, bottom->x, float(SCREEN_HEIGHT - event.y - BAR_THICKNESS));
        return 1;
    default:
        return Gump::handleEvent(event, px, py);
    }
}

// Modes 1 and 3 show the map and money column, mode 4 the battle status in its place. Another mode
// moves neither the left nor the cross bar but still gets the refresh at the end.
void BattleScreenGump::changeMode(int mode)
{
    UberGump* left = leftBar();
    UberGump* cross = crossBar();
    if (mode == 1 || mode == 3)
    {
        setShown(left, true);
        setShown(cross, true);
        setShown(minimap(), true);
        setShown(money(), true);
        setShown(battleStatus(), false);
        // Without a column the left bar goes to minus its own width, which puts its right edge at
        // 0; barMoved then computes a view as wide as the screen.
        const bool column = inBattleMode || (inFortMode && fullDeck);
        if (left)
            moveGump(left, column ? float(LEFT_BAR_X) : -left->width, 0);
        moveGump(cross, 0, float(SCREEN_HEIGHT - CROSS_BAR_MODE_Y_FROM_BOTTOM));
    }
    else if (mode == 4)
    {
        setShown(money(), false);
        setShown(minimap(), false);
        setShown(battleStatus(), true);
        moveGump(left, float(LEFT_BAR_META_X), 0);
        // With the cross bar at the screen's bottom edge, no room is left below it for the map,
        // which is hidden in this mode.
        moveGump(cross, 0, float(SCREEN_HEIGHT));
    }
    placeAgain(bottomBar());
    if (theRenderer)
        ++theRenderer->viewMoves;
    invalidateAll();
}

// Recomputes the side of the view that the moved bar bounds, then rebuilds the derived rectangles
// whichever handle came in.
void BattleScreenGump::barMoved(int handle)
{
    if (UberGump* left = leftBar(); left && handle == left->uniqueHandle)
    {
        // With the bar at x 80 and 5 wide, viewLeft is 85 and the view is SCREEN_WIDTH - 85 wide.
        viewLeft = int(left->x + left->width);
        viewWidth = SCREEN_WIDTH - viewLeft;
        invalidateRect(0, 0, viewLeft + 1, SCREEN_HEIGHT, 0);
        invalidateRect(viewLeft, viewTop, viewWidth, viewHeight, 0);
    }
    else if (UberGump* bottom = bottomBar(); bottom && handle == bottom->uniqueHandle)
    {
        // viewTop stays 0, so the bar's y serves directly as the view's height.
        viewHeight = int(bottom->y);
        invalidateRect(0, viewHeight, SCREEN_WIDTH, SCREEN_HEIGHT - viewHeight, 0);
    }
    // viewRect holds right and bottom edges while viewBox holds a width and a height; mixing them
    // up shows as soon as viewLeft is not 0.
    viewRect = ViewArea{viewLeft, viewTop, viewLeft + viewWidth, viewTop + viewHeight};
    viewBox = ViewBox{viewLeft, viewTop, viewWidth, viewHeight};
    viewRectF = PanelRectF{float(viewLeft), float(viewTop), float(viewLeft + viewWidth), float(viewTop + viewHeight)};
    if (UberGump* cross = crossBar())
    {
        crossY = int(cross->y);
        crossWidth = int(cross->width);
        crossScreenHeight = SCREEN_HEIGHT;
    }
    else
        crossY = crossWidth = crossScreenHeight = 0;
}

// Value 1 shows the bar, 2 switches it over, and other values hide it.
void BattleScreenGump::toggleBottom(int value)
{
    UberGump* bottom = bottomBar();
    if (!bottom)
        return;
    // No flag records the hidden state: a bar at or below the screen's last row counts as hidden.
    const bool atBottom = bottom->y >= float(SCREEN_HEIGHT);
    const bool show = value == 1 || (value == 2 && atBottom);
    if (!show)
    {
        // Remembered only while the bar is up. Hiding twice would otherwise store the hidden
        // position, and showing it would bring nothing back.
        if (!atBottom)
            bottomRememberedY = int(bottom->y);
        // The chat input is switched off together with the bar that the chat window hangs below.
        if (isChatInputShown())
            toggleChatInput();
        moveGump(bottom, bottom->x, float(SCREEN_HEIGHT));
    }
    else if (atBottom)
        moveGump(bottom, bottom->x, float(bottomRememberedY));
}

// --- The root ---------------------------------------------------------------------------------

BattleScreenGump* battleScreen()
{
    return screen;
}

PanelRect battleScreenPanelRect()
{
    return PanelRect{0, crossY, crossWidth, crossScreenHeight};
}

PanelRectF boardViewRectF()
{
    return viewRectF;
}

void initUberGump()
{
    Gump* old = rootGump;
    auto* g = new BattleScreenGump();
    // The first root's children (what start-up made before the screen) move under it.
    while (old && old->child)
    {
        // The first child is taken on each pass, so the loop ends because makeVoid and place move
        // that child out of the old root's list. Its position is read beforehand and handed on
        // unchanged.
        Gump* c = old->child;
        const float cx = c->x, cy = c->y;
        c->makeVoid();
        c->place(cx, cy, g, PLACE_NO_CLAMP);
    }
    setRootGump(g);
}

void rebuildRootGump()
{
    // The old root keeps table slot 0 until the new one takes it, so that the new
    // screen's panels are listed in the slots findGump reads.
    if (rootGump)
    {
        // The old panels are killed and flushed before the new screen makes its own, so the two
        // sets do not exist side by side.
        rootGump->killChildren();
        flushGumpKillList();
    }
    setRootGump(new BattleScreenGump());
}

void dockChatGump(Gump* c)
{
    if (!c)
        return;
    // The left bar is tested as well, because dockChat does nothing without it and the window
    // would then stay unplaced.
    if (screen && screen->leftBar())
    {
        screen->dockChat(c);
        return;
    }
    if (rootGump)
        c->place(0, float(SCREEN_HEIGHT) - c->height, rootGump, 0);
}

// --- Ranks -----------------------------------------------------------------------------------

int maxMinorRank()
{
    const RiftType* icon = getType(iconType);
    return icon ? icon->frameCountOf[1] : 0;
}

int maxMajorRank()
{
    const RiftType* icon = getType(iconType);
    return icon ? icon->frameCountOf[2] : 0;
}

int getMaxRank()
{
    // Ranks count from 0: with 4 majors of 5 minors there are 20 ranks and the highest is 19. A
    // missing icon type gives 0 here, not -1.
    const int minors = maxMinorRank(), majors = maxMajorRank();
    return minors > 0 && majors > 0 ? majors * minors - 1 : 0;
}
