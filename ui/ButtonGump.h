/// @file Buttons: the clickable area with press, toggle, instant, auto-repeat and flash
/// behaviour, the picture button, the textured text button, the check box and the
/// radio group that keeps one of its buttons on. Buttons report to their ancestors
/// with "ButtonPress", "ButtonRightPress" and "ButtonRepeat" (x the button's
/// uniqueHandle, y its state) and take "SetButtonState" (x the handle, y the state).
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class PictureGump;
class TextureGump;

/// ButtonGump::buttonFlags.
inline constexpr uint32_t BMF_DISABLED = 0x1;        ///< takes no events
inline constexpr uint32_t BMF_TOGGLE = 0x2;          ///< each click flips the state
inline constexpr uint32_t BMF_INSTANT = 0x4;         ///< acts on the press: no capture, tracking or repeat
inline constexpr uint32_t BMF_NO_OUTLINE = 0x8;      ///< a text button without its outline
inline constexpr uint32_t BMF_FLASHING = 0x10;       ///< blinks while idle
inline constexpr uint32_t BMF_KEEP_TRANSIENTS = 0x20; ///< a press leaves the transient gumps open

/// Classes of the button gumps.
inline constexpr int GUMP_TYPE_ARROW_BUTTON = 1;
inline constexpr int GUMP_TYPE_PICTURE_BUTTON = 2;
inline constexpr int GUMP_TYPE_RADIO_GROUP = 38;
inline constexpr int GUMP_TYPE_TEXT_BUTTON = 49;
inline constexpr int GUMP_TYPE_BUTTON = 56;

/// Seconds from a press to the first auto-repeat, between repeats, and between flash steps.
inline constexpr double BUTTON_REPEAT_DELAY = 0.4;
inline constexpr double BUTTON_REPEAT_INTERVAL = 0.05;
inline constexpr double BUTTON_FLASH_INTERVAL = 1.0;
/// The sound of every press.
inline constexpr const char* BUTTON_SOUND = "button.wav";

/// An invisible clickable area. A normal button captures the input on a left press,
/// follows the pointer while the button is held (looking pressed while the pointer is
/// over it), repeats "ButtonRepeat" while held, and reports "ButtonPress" on a release
/// over it.
class ButtonGump : public Gump
{
public:
    ButtonGump(float w, float h, uint32_t buttonFlags);

    int handleEvent(const InputEvent& event, int px, int py) override;
    void trackPointer(const InputEvent& event, int px, int py) override;
    void idle() override;

    virtual void setEnabled(bool enabled);
    virtual void setState(int value);
    virtual void setPressed(int value);
    /// Starts (entering the idling table) or stops the blinking.
    virtual void setFlash(bool on);
    virtual void setLit(int value);

    bool isOnOrPressed() const { return state || pressed; }

    int state = 0;   ///< 0 off, else on
    int pressed = 0; ///< held down with the pointer over it
    int lit = 0;     ///< the flash phase
    uint32_t buttonFlags = 0;
    double timer = 0;      ///< the first auto-repeat, or the next flash step
    double nextRepeat = 0; ///< the next auto-repeat

protected:
    ButtonGump(int gumpType, float w, float h, uint32_t buttonFlags);
    /// Reports to the ancestors with the handle and the current state.
    int report(int command) { return passEventUp(command, uniqueHandle, state); }

private:
    bool insideLocal(int px, int py) const;
    void restartRepeat();
};

/// A button drawn by a child picture: the base frame when idle, base + 2 in the flash
/// phase, base + 3 when on or pressed.
class PictureButtonGump : public ButtonGump
{
public:
    PictureButtonGump(int type, int baseFrame);

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    void setEnabled(bool enabled) override;
    void setState(int value) override;
    void setPressed(int value) override;
    void setLit(int value) override;

    PictureGump* picture = nullptr;
    int baseFrame = 0;

private:
    void showFrame();
};

/// Longest text-button label, without its terminator.
inline constexpr int BUTTON_LABEL_LENGTH = 63;

/// A button with a textured face that sinks while on or pressed, an outline and a label.
class TextButtonGump : public ButtonGump
{
public:
    /// The fourth argument has no effect. A null context takes the default one.
    TextButtonGump(float w, float h, const char* label, int ignored, const TextContext* context);

    /// Sizes the button to the label's extent and a margin (12 wide, 6 high).
    void fitToLabel();
    /// A new label (at most 63 characters), measured again; the size stays.
    void setLabel(const char* text);
    const char* getLabel() const { return label; }

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    void setState(int value) override;
    void setPressed(int value) override;
    void paint() override;

    TextContext normalContext;   ///< label context while idle
    TextContext onContext;       ///< while on or pressed
    TextContext disabledContext; ///< while disabled
    TextureGump* face = nullptr;
    int labelW = 0, labelH = 0;

protected:
    TextButtonGump(int gumpType, float w, float h, const char* label, const TextContext* context);

private:
    void sinkFace(bool wasDown);
    char label[BUTTON_LABEL_LENGTH + 1] = {};
};

/// A sunken box filled with a colour, with a tick while on or pressed.
class CheckBoxGump : public ButtonGump
{
public:
    CheckBoxGump(float w, float h);

    void paint() override;

    int fillColour = 0;    ///< palette index; the pale grey of the palette unless set
    int alternateTick = 0; ///< draws the second tick
};

/// A container whose buttons are instant and of which at most one is on.
class RadioGroupGump : public Gump
{
public:
    RadioGroupGump();

    /// Places the button at (bx, by) inside the group and makes it instant.
    void addButton(float bx, float by, ButtonGump* button);
    /// Sets the child of that handle to value and every other to 0; nothing when no
    /// child has the handle.
    void setSelected(int handle, int value);
    int handleEvent(const InputEvent& event, int px, int py) override;
};

/// Makes the button in a gump table slot blink: 1 when it started, 0 when the slot holds
/// no live button or the button is on, pressed or already blinking.
int flashButton(int tableId);
