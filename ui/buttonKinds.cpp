/// @file The kinds of button: picture buttons, text buttons with their sinking face,
/// check boxes, and radio groups.
#include "ui/ButtonGump.h"

#include "core/mxassert.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "ui/PictureGump.h"
#include "ui/TextureGump.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <cstring>

namespace
{

/// The margin fitToLabel adds to the label's extent.
constexpr int LABEL_MARGIN_W = 12, LABEL_MARGIN_H = 6;
/// Check-box ticks: frames of the interface stock's group 'L'.
constexpr int TICK_FRAME = 6, ALTERNATE_TICK_FRAME = 7;

// strncpy writes no terminator when the text fills the whole length, so one is set by hand; out
// must hold BUTTON_LABEL_LENGTH + 1 characters. Longer text is cut and null becomes an empty
// label.
void copyLabel(char* out, const char* text)
{
    std::strncpy(out, text ? text : "", BUTTON_LABEL_LENGTH);
    out[BUTTON_LABEL_LENGTH] = '\0';
}

} // namespace

// --- PictureButtonGump ------------------------------------------------------------------------

PictureButtonGump::PictureButtonGump(int type, int frame)
    : ButtonGump(GUMP_TYPE_PICTURE_BUTTON, 0, 0, 0), baseFrame(frame)
{
    picture = new PictureGump(type, frame, 0);
    picture->place(0, 0, this, 0);
    // The button starts with size 0 and takes its size from the picture, which therefore has to
    // exist first.
    setSize(picture->width, picture->height);
}

void PictureButtonGump::showFrame()
{
    const bool down = isOnOrPressed();
    // The offsets from baseFrame are 0 at rest, 2 when lit and 3 when down, lit or not.
    picture->frame = baseFrame + ((lit || down) ? 2 : 0) + (down ? 1 : 0);
}

void PictureButtonGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    voidIfPlaced(picture);
    // Centres the picture in the button's current size: a 30-pixel picture in a button 40 wide
    // sits at x 5.
    picture->place((width - picture->width) / 2, (height - picture->height) / 2, this, 0);
}

void PictureButtonGump::setEnabled(bool enabled)
{
    ButtonGump::setEnabled(enabled);
    showFrame();
    invalidate();
}

void PictureButtonGump::setState(int value)
{
    // The base setter runs first, because showFrame picks the frame from the state it has just
    // changed.
    ButtonGump::setState(value);
    showFrame();
    invalidate();
}

void PictureButtonGump::setPressed(int value)
{
    ButtonGump::setPressed(value);
    showFrame();
    invalidate();
}

void PictureButtonGump::setLit(int value)
{
    ButtonGump::setLit(value);
    // Marked dirty on both sides of the frame change, once with the old frame and once with the
    // new.
    invalidate();
    showFrame();
    invalidate();
}

// --- TextButtonGump ---------------------------------------------------------------------------

TextButtonGump::TextButtonGump(float w, float h, const char* text, int, const TextContext* context)
    : TextButtonGump(GUMP_TYPE_TEXT_BUTTON, w, h, text, context)
{
}

TextButtonGump::TextButtonGump(int gumpClass, float w, float h, const char* text, const TextContext* context)
    : ButtonGump(gumpClass, w, h, 0)
{
    normalContext.flags = TEXT_SHADOW;
    normalContext.font = 0;
    normalContext.color = findNearestColor(255, 255, 255);
    normalContext.shadowColor = findNearestColor(0, 0, 0);
    normalContext.shadowDx = normalContext.shadowDy = 1;
    // The look when on starts as a copy of the normal one, so the two differ only after a caller
    // changes one of them.
    onContext = normalContext;
    disabledContext = TextContext{};
    disabledContext.color = findNearestColor(0, 0, 0);
    if (context)
        textContext = *context;
    else
    {
        textContext = TextContext{};
        textContext.shadowDx = textContext.shadowDy = 1;
    }
    copyLabel(label, text);
    // The extent is kept because paint centres the label with it; whatever changes the label must
    // measure again.
    textExtent(label, labelW, labelH);
    // The face is inset by a pixel on each side to leave room for the outline drawn in paint: a
    // button 60 wide gets a face 58 wide at x 1.
    face = new TextureGump(w - 2, h - 2, TF_RAISED_PANEL, GF_SHOWN, defaultPanelType, menuPanelFrame);
    face->relativeDepth = 1;
    face->place(1, 1, this, 0);
}

void TextButtonGump::setLabel(const char* text)
{
    // Null is refused here and the old label stays, whereas the constructor takes null as an empty
    // label.
    if (!MX_ASSERT_TEXT(text != nullptr, "string != NULL"))
        return;
    copyLabel(label, text);
    textExtent(label, labelW, labelH);
    invalidate();
}

void TextButtonGump::fitToLabel()
{
    textExtent(label, labelW, labelH);
    // A label of 50 by 10 gives a button of 62 by 16.
    setSize(float(labelW + LABEL_MARGIN_W), float(labelH + LABEL_MARGIN_H));
}

void TextButtonGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    voidIfPlaced(face);
    // The face is sized anew at each placement, so it follows a button whose size changed since
    // the last one.
    face->setSize(width - 2, height - 2);
    face->place(1, 1, this, 0);
    Gump::place(px, py, newParent, placeFlags);
}

// Compares the look before and after a setter and acts only on a change. A button that is on and
// then pressed was down already, so its face stays as it is.
void TextButtonGump::sinkFace(bool wasDown)
{
    const bool down = isOnOrPressed();
    if (down == wasDown)
        return;
    if (down)
        face->panelFlags |= TF_SUNKEN;
    else
        face->panelFlags &= ~TF_SUNKEN;
    face->invalidate();
}

void TextButtonGump::setState(int value)
{
    // Has to be read before the base setter, which changes what isOnOrPressed returns.
    const bool wasDown = isOnOrPressed();
    ButtonGump::setState(value);
    sinkFace(wasDown);
}

void TextButtonGump::setPressed(int value)
{
    const bool wasDown = isOnOrPressed();
    ButtonGump::setPressed(value);
    sinkFace(wasDown);
}

void TextButtonGump::paint()
{
    const GumpRect r = screenRect();
    if (!(buttonFlags & BMF_NO_OUTLINE))
    {
        // A rounded outline: the corners stay open.
        const int outline = findNearestColor(55, 51, 54);
        drawLine(r.left + 1, r.top, r.right - 2, r.top, outline);
        drawLine(r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2, outline);
        drawLine(r.left, r.top + 1, r.left, r.bottom - 3, outline);
        drawLine(r.right - 1, r.top + 1, r.right - 1, r.bottom - 3, outline);
    }
    // For a button of 60 by 20 the inside counts as 58 by 17. A label of 30 by 9 then starts at
    // (16, 5), and at (17, 6) while the button is down, so the text sinks with the face.
    const int innerW = (r.right - 1) - (r.left + 1), innerH = (r.bottom - 2) - (r.top + 1);
    const int sink = isOnOrPressed() ? 1 : 0;
    // Disabled wins over down, so a disabled button that is on is still written in the disabled
    // look.
    const TextContext* context = (buttonFlags & BMF_DISABLED) ? &disabledContext
                                 : sink                         ? &onContext
                                                                : &normalContext;
    drawText(label, (innerW - labelW) / 2 + 2 + sink, (innerH - labelH) / 2 + 1 + sink, context);
}

// --- CheckBoxGump -----------------------------------------------------------------------------

CheckBoxGump::CheckBoxGump(float w, float h) : ButtonGump(w, h, 0), fillColour(colorPaleGrey) {}

void CheckBoxGump::paint()
{
    const GumpRect r = screenRect();
    drawPanel(r.left, r.top, r.right, r.bottom, TF_SUNKEN_PANEL, defaultPanelType, defaultPanelFrame);
    // The inset of 2 leaves the panel's 2-pixel edge strips visible around the fill.
    fillRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2, fillColour);
    if (!isOnOrPressed())
        return;
    const int first = firstFrameOfGroup(fortGumpType, 'L');
    const uint8_t* shapes = getType(fortGumpType)->shapes;
    // Without the tick's frame group or shapes the box is left painted but unticked.
    if (first < 0 || !shapes)
        return;
    drawShape(shapes, first + (alternateTick ? ALTERNATE_TICK_FRAME : TICK_FRAME), (r.left + r.right) / 2,
              (r.top + r.bottom) / 2);
}

// --- RadioGroupGump ---------------------------------------------------------------------------

RadioGroupGump::RadioGroupGump() : Gump(GUMP_TYPE_RADIO_GROUP, 0, 0, GF_SHOWN | GF_COMMANDS | GF_LOOSE_CHILDREN) {}

void RadioGroupGump::addButton(float bx, float by, ButtonGump* button)
{
    if (!MX_ASSERT(button))
        return;
    voidIfPlaced(button);
    // The group becomes the button's parent; setSelected and handleEvent find their buttons by
    // walking that child list.
    button->place(bx, by, this, 0);
    button->buttonFlags |= BMF_INSTANT;
}

void RadioGroupGump::setSelected(int handle, int value)
{
    // A handle that is no child of the group changes nothing, so the current choice survives.
    if (!findChild(handle))
        return;
    for (Gump* c = child; c; c = c->next)
        if (auto* b = dynamic_cast<ButtonGump*>(c))
        {
            // The other buttons get 0, so a value of 0 with a valid handle clears the whole group.
            b->setState(c->uniqueHandle == handle ? value : 0);
            b->invalidate();
        }
}

int RadioGroupGump::handleEvent(const InputEvent& event, int px, int py)
{
    // event.x carries the handle of the pressed button; presses from elsewhere and other events
    // take the usual path.
    if ((event.code & EVENT_WITHOUT_MODIFIERS) != cmdButtonPress || !findChild(event.x))
        return Gump::handleEvent(event, px, py);
    for (Gump* c = child; c; c = c->next)
    {
        // The pressed button is skipped, since it has set its own state; the others lose both
        // state and press, which leaves one choice.
        if (auto* b = dynamic_cast<ButtonGump*>(c); b && c->uniqueHandle != event.x)
        {
            b->setState(0);
            b->setPressed(0);
        }
        c->invalidate();
    }
    // Sent on upwards so that the group's owner learns of the press too.
    passEventUp(event, px, py);
    return 1;
}
