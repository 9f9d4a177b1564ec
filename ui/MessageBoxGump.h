/// @file The message box: a framed panel with a title line and the two answer buttons
/// "OK" and "Отмена", the base of the text-entry dialogs. Enter in an edit field inside
/// it answers like the accept button.
#pragma once

#include "ui/TextureGump.h"

class StyleLabelGump;
class TextButtonGump;

inline constexpr int GUMP_TYPE_MESSAGE_BOX = 34;

class MessageBoxGump : public FramedGump
{
public:
    MessageBoxGump();

    /// The title line, centred across the box at (x, 10); its text is shown as it
    /// stands, "~" included.
    void setTitle(float x, const char* text);
    /// The two buttons, laid out at y.
    void addButtons(float y);
    /// Places the buttons side by side, 10 apart, the pair centred; y -1 means 15 pixels
    /// below the title.
    void layoutButtons(float y);

    int handleEvent(const InputEvent& event, int px, int py) override;
    /// Each answers whether the box may close; the base versions do.
    virtual bool accept() { return true; }
    virtual bool cancel() { return true; }

    StyleLabelGump* title = nullptr;
    TextButtonGump* acceptButton = nullptr;
    TextButtonGump* cancelButton = nullptr;

private:
    bool isDescendant(int handle) const;
};
