/// @file The button: presses, releases, pointer tracking, auto-repeat and flashing; and
/// flashButton.
#include "ui/ButtonGump.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "display/sound.h"

namespace
{


// The modifiers are masked out, so a click with a modifier key held still matches. The mask must
// drop IE_RELEASE as well, or isRelease could not match a plain button code.
bool isPress(const InputEvent& e, int32_t button)
{
    return (e.code & EVENT_WITHOUT_MODIFIERS) == button && !(e.code & IE_RELEASE);
}

bool isRelease(const InputEvent& e, int32_t button)
{
    return (e.code & EVENT_WITHOUT_MODIFIERS) == button && (e.code & IE_RELEASE);
}

} // namespace

ButtonGump::ButtonGump(float w, float h, uint32_t flagsOfButton) : ButtonGump(GUMP_TYPE_BUTTON, w, h, flagsOfButton) {}

ButtonGump::ButtonGump(int gumpClass, float w, float h, uint32_t flagsOfButton)
    : Gump(gumpClass, w, h, GF_SHOWN | GF_MOUSE | GF_COMMANDS), buttonFlags(flagsOfButton)
{
}

// The far edges are excluded, so two buttons side by side do not both claim the line between them.
bool ButtonGump::insideLocal(int px, int py) const
{
    const GumpPoint p = screenToLocal(float(px), float(py));
    return p.x >= 0 && p.x < displayWidth && p.y >= 0 && p.y < displayHeight;
}

// idle waits for both times. After a press at 10.0 they are 10.4 and 10.05, so the first repeat
// comes at 10.4 and the next is due at 10.45.
void ButtonGump::restartRepeat()
{
    timer = now() + BUTTON_REPEAT_DELAY;
    nextRepeat = now() + BUTTON_REPEAT_INTERVAL;
}

// Answers 1 for an event it has used up. A disabled button answers 0 to everything, a
// "SetButtonState" included.
int ButtonGump::handleEvent(const InputEvent& event, int px, int py)
{
    if (buttonFlags & BMF_DISABLED)
        return 0;
    if ((event.code & EVENT_WITHOUT_MODIFIERS) == cmdSetButtonState && event.x == uniqueHandle)
    {
        // The state is set before the report, which sends the current state. The report goes out
        // even when the value did not change.
        setState(event.y);
        invalidate();
        report(cmdButtonPress);
        return Gump::handleEvent(event, px, py);
    }
    if (isPress(event, IE_RIGHT_BUTTON) && !getHelpName())
    {
        if (!(buttonFlags & BMF_KEEP_TRANSIENTS))
            killTransientGumps();
        report(cmdButtonRightPress);
        return 1;
    }
    if (isPress(event, IE_LEFT_BUTTON))
    {
        if (!(buttonFlags & BMF_KEEP_TRANSIENTS))
            killTransientGumps();
        if ((buttonFlags & BMF_INSTANT) && (buttonFlags & BMF_TOGGLE))
        {
            setState(state ? 0 : 1);
            report(cmdButtonPress);
        }
        else if (buttonFlags & BMF_INSTANT)
        {
            // An instant button without toggle can only be switched on by a click; further clicks
            // on it report nothing.
            if (!state)
            {
                setState(1);
                report(cmdButtonPress);
            }
        }
        else
        {
            // Nothing is reported yet; that waits for the release. This also overwrites the timer
            // used for blinking, which idle ends anyway once the button is pressed.
            restartRepeat();
            captureEvents();
            flags |= GF_TRACK_POINTER;
            setIdling(true);
            setPressed(1);
        }
        playSound(BUTTON_SOUND, 0, 0, 0, 0, 0);
        invalidate();
        return 1;
    }
    if (isRelease(event, IE_LEFT_BUTTON) && !(buttonFlags & BMF_INSTANT))
    {
        const bool inside = insideLocal(px, py);
        // Only the release of a press on this button counts: a toggle would otherwise
        // flip when a press elsewhere ends over it.
        const bool ownPress = captureGump() == this || pressed;
        if (inside && ownPress)
        {
            // A toggle cannot go by pressed here: one that is on has pressed 0 while the pointer
            // is over it, since trackPointer shows the state to come.
            if (buttonFlags & BMF_TOGGLE)
            {
                setState(state ? 0 : 1);
                report(cmdButtonPress);
            }
            else if (pressed)
                report(cmdButtonPress);
        }
        flags &= ~GF_TRACK_POINTER;
        if (buttonFlags & BMF_FLASHING)
            setFlash(false); // pressing stops the blinking for good
        setIdling(false);
        // Has to follow the tests above, which still read pressed. A release outside the button
        // gets here too, having reported nothing.
        setPressed(0);
        if (inside)
            invalidate();
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}

void ButtonGump::trackPointer(const InputEvent&, int px, int py)
{
    if (!MX_ASSERT_TEXT(!(buttonFlags & BMF_INSTANT), "!(buttonFlags & BMF_INSTANT)"))
        return;
    if (!leftButtonHeld())
    {
        flags &= ~GF_TRACK_POINTER;
        return;
    }
    // A plain button looks pressed inside and idle outside. A toggle with state 1 gives 0 inside
    // and 1 outside.
    const bool inside = insideLocal(px, py);
    // A toggle shows the state it would take on a release here.
    const int look = (buttonFlags & BMF_TOGGLE) ? (inside ? !state : state != 0) : inside;
    // Acts on a change only, so moving within the button does not hold back the repeat, while
    // leaving and coming back starts the full delay again.
    if (look != pressed)
    {
        setPressed(look);
        restartRepeat();
        invalidate();
    }
}

void ButtonGump::idle()
{
    const double t = now();
    if (buttonFlags & BMF_FLASHING)
    {
        if (isOnOrPressed())
            setFlash(false);
        else if (t >= timer)
        {
            setLit(lit ? 0 : 1);
            timer = t + BUTTON_FLASH_INTERVAL;
        }
    }
    // Needs pressed, so the repeat pauses while the pointer is off a plain button. The next time
    // counts from now: an idle call that comes late sends one repeat, not a burst.
    if (!(buttonFlags & BMF_INSTANT) && pressed && t >= timer && t >= nextRepeat)
    {
        passEventUp(cmdButtonRepeat, uniqueHandle, 1);
        nextRepeat = t + BUTTON_REPEAT_INTERVAL;
    }
}

void ButtonGump::setEnabled(bool enabled)
{
    if (enabled)
        buttonFlags &= ~BMF_DISABLED;
    else
        buttonFlags |= BMF_DISABLED;
    invalidate();
}

void ButtonGump::setState(int value)
{
    state = value;
    invalidate();
}

void ButtonGump::setPressed(int value)
{
    pressed = value;
    invalidate();
}

// Blinking is driven by idle, so starting it means entering the idling table.
void ButtonGump::setFlash(bool on)
{
    if (on)
        buttonFlags |= BMF_FLASHING;
    else
    {
        buttonFlags &= ~BMF_FLASHING;
        // A button stopped in its lit phase would stay lit.
        if (lit)
            setLit(0);
    }
    // A held button stays in the idling table for its auto-repeat.
    if (on || !(flags & GF_TRACK_POINTER))
        setIdling(on);
}

// Does not invalidate, unlike setState and setPressed: this button draws nothing. A class that
// shows the phase overrides it, as PictureButtonGump does.
void ButtonGump::setLit(int value)
{
    lit = value;
}

int flashButton(int tableId)
{
    if (tableId <= 0 || tableId >= MAX_GUMPS)
        return 0;
    // Only a button may be told to blink: the slot can hold any class of gump.
    auto* button = dynamic_cast<ButtonGump*>(getGump(tableId));
    // The cast gives null for an empty slot as well as for another class. A button that is on or
    // pressed is refused because idle would stop its blinking at once.
    if (!button || button->isDead() || button->isOnOrPressed() || (button->buttonFlags & BMF_FLASHING))
        return 0;
    button->setFlash(true);
    return 1;
}
