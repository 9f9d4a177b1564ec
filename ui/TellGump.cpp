/// @file The tell box: its text pane and buttons, the layout that widens the text until
/// it is no more than half as high as wide, the menus below the text, the events that
/// close it, the time-out and the exit action.
#include "ui/TellGump.h"

#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "ui/ButtonGump.h"
#include "ui/MenuGump.h"
#include "ui/StyleText.h"
#include "ui/menu.h"

#include <algorithm>

// Lays out a message box around a text pane, a row of equally wide buttons and up to two menus,
// and turns the user's answer into posted commands. The contents are added first; place then
// measures the buttons, fits the text, puts the menus below it and centres the finished box. A
// button, the return command or the time-out goes through closeWith, which posts an action and
// closes the box. The destructor posts the exit action, and the live count kept by constructor and
// destructor answers tellOpen.
int TellGump::liveCount = 0;

namespace
{

constexpr int TEXT_FONT = 0;
/// The box's margins: 20 on either side of the text, 20 above it and 45 below (the
/// button row and its gap).
constexpr float SIDE_MARGINS = 40, TOP_MARGIN = 20, HEIGHT_MARGINS = 65, ROW_BELOW_TEXT = 30;
constexpr float BUTTON_GAP = 15;
/// Steps of the widening, how far past the last change of height it goes, and the
/// margin kept from the screen's edges.
constexpr float WIDEN_STEP = 20, WIDEN_PATIENCE = 50, SCREEN_MARGIN = 40;
constexpr float LARGEST_TEXT_WIDTH = 600;
constexpr float MENU_MIN_X = 20, MENU_GAP = 10;

} // namespace

int TellAction::value() const
{
    return hasText ? keepCommandText(text.c_str()) : number;
}

void TellAction::post() const
{
    if (!isSet())
        return;
    // Fetched once for both parameters, as each call of value() on a text action hands the text to
    // keepCommandText again. The test above keeps no text for a command that will not be posted.
    const int v = value();
    postCommand(command, v, v);
}

TellGump::TellGump(float w, float h, LinkOrigin from)
    : FramedGump(GUMP_TYPE_TELL, 0, 0), requestedWidth(w), requestedHeight(h), origin(from)
{
    flags |= GF_OWN_DEPTH;
    depth = zoTELL;
    ++liveCount;
}

// The exit action is posted however the box ends. After a button it follows the button's command,
// which closeWith posts before closing.
TellGump::~TellGump()
{
    exitAction.post();
    --liveCount;
}

void TellGump::killButtons()
{
    for (int i = 0; i < numButtons; ++i)
        if (buttons[i].gump)
            buttons[i].gump->kill();
    // The slots keep their old pointers, so code may read buttons only below numButtons.
    numButtons = 0;
}

void TellGump::addButton(const char* label, const TellAction& action, bool instant)
{
    // Buttons beyond the limit are dropped silently.
    if (numButtons >= MAX_TELL_BUTTONS)
        return;
    TextContext context;
    auto* b = new TextButtonGump(0, 0, translateText(label), 0, &context);
    b->normalContext.color = b->onContext.color = colorTan;
    if (instant)
        b->buttonFlags |= BMF_INSTANT;
    buttons[numButtons++] = Button{b, action};
}

void TellGump::setText(const char* styled)
{
    if (textGump)
        textGump->kill();
    text = styled ? styled : "";
    textGump = new StyleTextGump(0, 0, TEXT_FONT, colorWhite);
    textGump->setScrollBarShown(false);
    textGump->setScrollBarEnabled(false);
    textGump->parseStyleEscapes(styled ? styled : "", LinkOrigin::LocalData);
    textGump->place(TOP_MARGIN, TOP_MARGIN, this, PLACE_NO_CLAMP);
}

float TellGump::layoutText(float buttonsWidth)
{
    const float screenW = float(SCREEN_WIDTH), screenH = float(SCREEN_HEIGHT);
    StyleTextGump& text = *textGump;
    // Wraps at width w and takes the text's height, raised to what the requested box height
    // leaves: a request of 165 gives at least 100.
    const auto setWidth = [&](float w) {
        text.setSize(w, text.height);
        text.fitHeight();
        if (requestedHeight > 0 && text.height < requestedHeight - HEIGHT_MARGINS)
            text.setSize(w, requestedHeight - HEIGHT_MARGINS);
    };
    text.fitSize(0, 0);
    float t = std::max(requestedWidth - SIDE_MARGINS, buttonsWidth);
    // Text that fits on its unwrapped lines keeps its natural width; place centres the pane in the
    // wider box.
    if (text.width <= t)
        setWidth(text.width);
    else
    {
        // Example: starting at 200 with height 130, then 120 at 220 and 110 at 240, the loop stops
        // at 240, because 2 * 110 <= 240. The starting height of -1 makes the first pass record
        // its own width and height.
        float changedAt = t, changedHeight = -1;
        for (;;)
        {
            setWidth(t);
            if (t + SIDE_MARGINS > screenW - SCREEN_MARGIN)
            {
                // On a screen 640 wide, a try at 580 exceeds the limit (620 > 600) and the text is
                // set to 560.
                t = screenW - 2 * SCREEN_MARGIN;
                setWidth(t);
                break;
            }
            if (text.height != changedHeight)
            {
                changedAt = t;
                changedHeight = text.height;
            }
            // Widening that no longer lowers the text is undone: if the height last changed at
            // 200, the tries at 220 and 240 go on, and 260 falls back to 200.
            if (t > changedAt + WIDEN_PATIENCE)
            {
                t = changedAt;
                setWidth(t);
                break;
            }
            if (text.height * 2 <= t)
                break;
            t += WIDEN_STEP;
        }
    }
    t = std::max(t, text.width);
    if (t + SIDE_MARGINS > screenW || text.height + HEIGHT_MARGINS > screenH)
    {
        // Too large for the screen: a pane half as high as wide that scrolls.
        t = std::min(t, LARGEST_TEXT_WIDTH);
        // Without a requested height the second term is negative and t / 2 decides: a text width
        // of 560 gives a pane 280 high.
        text.setSize(t, std::max(t / 2, requestedHeight - HEIGHT_MARGINS));
        text.setScrollBarShown(true);
        text.setScrollBarEnabled(true);
        text.scrollTo(0);
    }
    return t;
}

void TellGump::pushTellMenu()
{
    if (menuCount >= 2)
        return;
    // Counted only when the push succeeds, because placeMenus pops as many menus as menuCount
    // says.
    if (pushMenu(int(TF_SUNKEN)))
        ++menuCount;
}

void TellGump::placeMenus(float boxWidth, float rowY)
{
    MenuGump* top = menuCount > 0 ? popMenu() : nullptr;
    MenuGump* other = menuCount > 1 ? popMenu() : nullptr;
    placedMenus[0] = top ? top->uniqueHandle : 0;
    placedMenus[1] = other ? other->uniqueHandle : 0;
    menuCount = 0;
    if (!top)
        return;
    top->layout();
    const float w = top->width;
    // For a box 400 wide and a first menu 100 wide, x is 150. A single menu goes there; a pair
    // goes to 125 and 225.
    const float x = std::max(MENU_MIN_X, float(int(boxWidth / 2 - w / 2)));
    float h = top->height;
    if (!other)
        top->place(x, rowY, this, PLACE_NO_CLAMP);
    else
    {
        other->layout();
        top->place(x - w / 4, rowY, this, PLACE_NO_CLAMP);
        other->place(x - w / 4 + w, rowY, this, PLACE_NO_CLAMP);
        h = std::max(h, other->height);
    }
    const int menus = other ? 2 : 1;
    menuRowWidth = float(menus) * w + SIDE_MARGINS;
    menuRowHeight = h + MENU_GAP;
    menuTopHeight = top->height + MENU_GAP;
}

void TellGump::place(float, float, Gump* newParent, int placeFlags)
{
    float widest = 0;
    for (int i = 0; i < numButtons; ++i)
    {
        voidIfPlaced(buttons[i].gump);
        buttons[i].gump->fitToLabel();
        widest = std::max(widest, buttons[i].gump->width);
    }
    // Three buttons with a widest label of 60 need 3 * 60 + 2 * 15 = 210. Without buttons the
    // formula would give -15, hence the separate case.
    const float buttonsWidth = numButtons == 0 ? 0 : float(numButtons) * widest + BUTTON_GAP * float(numButtons - 1);
    float t = buttonsWidth;
    if (textGump)
    {
        voidIfPlaced(textGump);
        t = layoutText(buttonsWidth);
    }
    const float textW = textGump ? textGump->width : 0, textH = textGump ? textGump->height : 0;
    float boxW = t + SIDE_MARGINS, boxH = textH + HEIGHT_MARGINS;
    const float rowY = textH + ROW_BELOW_TEXT;
    if (textGump)
        textGump->place(float(int((boxW - textW) / 2)), TOP_MARGIN, this, PLACE_NO_CLAMP);
    if (menuCount > 0)
        placeMenus(boxW, rowY);
    float buttonRowY = rowY;
    // Tests the height rather than menuCount, which placeMenus has reset, so a box placed again
    // still leaves room for menus placed earlier.
    if (menuRowHeight > 0)
    {
        boxH += menuRowHeight;
        boxW = std::max(boxW, menuRowWidth);
        buttonRowY += menuTopHeight;
    }
    float bx = float(int((boxW - buttonsWidth) / 2));
    for (int i = 0; i < numButtons; ++i)
    {
        TextButtonGump* b = buttons[i].gump;
        b->setSize(widest, b->height);
        b->place(bx, buttonRowY, this, PLACE_NO_CLAMP);
        bx += widest + BUTTON_GAP;
    }
    setSize(boxW, boxH);
    // The position passed to place is ignored: a box 300 wide in a view from 0 to 640 goes to x
    // 170.
    const float viewW = float(viewRect.right - viewRect.left), viewH = float(viewRect.bottom - viewRect.top);
    const float x = float(viewRect.left + int((viewW - boxW) / 2));
    const float y = float(viewRect.top + int((viewH - boxH) / 2));
    depth = zoTELL;
    FramedGump::place(x, y, newParent ? newParent : rootGump, placeFlags);
    // Where the box's buttons and list entries came to lie, for the tests that drive the
    // window (the menus were placed before the box moved).
    for (int i = 0; i < numButtons; ++i)
    {
        int bx0 = 0, by0 = 0;
        buttons[i].gump->screenPos(bx0, by0);
        trace(31, "Tell button \"%s\" at %d, %d, %d x %d\n", buttons[i].gump->getLabel(), bx0, by0,
              int(buttons[i].gump->width), int(buttons[i].gump->height));
    }
    // Looked up by handle, since a menu from an earlier layout may be gone; the cast then yields
    // null and the entry is skipped.
    for (int handle : placedMenus)
        if (auto* menu = dynamic_cast<MenuGump*>(findGump(handle)))
            menu->traceItems();
}

void TellGump::closeWith(const TellAction& action)
{
    action.post();
    close(0);
}

int TellGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if (code == cmdEGReturn && numButtons > 0)
    {
        closeWith(buttons[0].action);
        return 1;
    }
    if (code == cmdButtonPress)
        for (int i = 0; i < numButtons; ++i)
            if (buttons[i].gump && event.x == buttons[i].gump->uniqueHandle)
            {
                closeWith(buttons[i].action);
                return 1;
            }
    if (code == cmdSTGTextLeftClicked && textGump && event.x == textGump->uniqueHandle)
    {
        // A link number without a target falls through to the base class.
        if (const char* target = linkTableTarget(links, HTML_LINKS_SIZE, event.y))
        {
            const std::string kept = target;
            close(0);
            autoOpenUrl(kept.c_str(), origin);
            return 1;
        }
    }
    // Closing a menu closes the box without posting a button's action; the exit action still
    // follows from the destructor.
    if (code == cmdMenuJustClosed)
    {
        close(0);
        return 1;
    }
    return FramedGump::handleEvent(event, px, py);
}

void TellGump::idle()
{
    if (timeoutAt > 0 && now() >= timeoutAt)
    {
        // Cleared first so that the time-out fires once, even if idle runs again before the box is
        // gone.
        timeoutAt = 0;
        closeWith(timeoutAction);
    }
}

bool tellOpen()
{
    return TellGump::liveCount > 0;
}
