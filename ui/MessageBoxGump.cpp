/// @file The message box: its title, its answer buttons and their layout, and the
/// answers that close it.
#include "ui/MessageBoxGump.h"

#include "core/xlat.h"
#include "display/palette.h"
#include "ui/ButtonGump.h"
#include "ui/StyleText.h"

namespace
{

constexpr float BOX_W = 200, BOX_H = 100;
constexpr float TITLE_Y = 10, TITLE_H = 20, TITLE_WIDTH_SHARE = 0.8f;
constexpr int TITLE_FONT = 3;
constexpr float BUTTON_W = 70, BUTTON_H = 18, BUTTON_GAP = 10, BELOW_TITLE = 15;

} // namespace

MessageBoxGump::MessageBoxGump() : FramedGump(GUMP_TYPE_MESSAGE_BOX, BOX_W, BOX_H) {}

void MessageBoxGump::setTitle(float tx, const char* text)
{
    // The old label is killed before the pointer is replaced, so a box keeps one title however
    // often this is called.
    if (title)
        title->kill();
    title = new StyleLabelGump(float(int(width * TITLE_WIDTH_SHARE)), TITLE_H, 0, 0);
    TextContext context;
    context.flags = TEXT_SHADOW;
    context.font = TITLE_FONT;
    context.color = findNearestColor(255, 255, 255);
    context.shadowColor = 0;
    context.shadowDx = context.shadowDy = 1;
    title->addRun(text ? text : "", context);
    title->alignFlags |= GFA_CENTER_X;
    title->place(tx, TITLE_Y, this, PLACE_ALIGNED);
}

void MessageBoxGump::addButtons(float by)
{
    acceptButton = new TextButtonGump(BUTTON_W, BUTTON_H, translateText("OK"), 0, nullptr);
    cancelButton = new TextButtonGump(BUTTON_W, BUTTON_H, translateText("Отмена"), 0, nullptr);
    layoutButtons(by);
}

void MessageBoxGump::layoutButtons(float by)
{
    if (!acceptButton || !cancelButton)
        return;
    // The title's current position is read here, so setTitle has to run before a layout with -1. A
    // title at 10 that is 20 high puts the buttons at 45; without a title they go to 15.
    if (by == -1)
        by = title ? title->y + title->height + BELOW_TITLE : BELOW_TITLE;
    for (TextButtonGump* b : {acceptButton, cancelButton})
    {
        // Fitting changes a button's width, so a placed button is taken out first. Both are fitted
        // before the total is summed: widths 70 and 70 in a box of 200 give 150, with the buttons
        // at 25 and 105.
        voidIfPlaced(b);
        b->fitToLabel();
    }
    const float total = acceptButton->width + cancelButton->width + BUTTON_GAP;
    const float ax = (width - total) * 0.5f;
    acceptButton->place(ax, by, this, 0);
    cancelButton->place(ax + acceptButton->width + BUTTON_GAP, by, this, 0);
}

bool MessageBoxGump::isDescendant(int handle) const
{
    // The walk tests parents only, so the box's own handle does not count as its descendant, and a
    // handle that finds no gump answers false.
    const Gump* g = findGump(handle);
    for (; g; g = g->parent)
        if (g->parent == this)
            return true;
    return false;
}

int MessageBoxGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    const bool fromAccept = code == cmdButtonPress && acceptButton && event.x == acceptButton->uniqueHandle;
    // "EGReturn" counts only from the box's own fields, not one posted from elsewhere.
    if (fromAccept || (code == cmdEGReturn && isDescendant(event.x)))
    {
        // A refused answer leaves the box open, but the event still counts as handled.
        if (accept())
            kill();
        return 1;
    }
    if (code == cmdButtonPress && cancelButton && event.x == cancelButton->uniqueHandle)
    {
        if (cancel())
            kill();
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}
