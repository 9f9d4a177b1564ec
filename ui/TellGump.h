/// @file The tell box: a framed box with a white text pane, the buttons and menus that
/// the text's "$" directives made, a time-out and an exit action, centred in the board
/// view as a dialog.
#pragma once

#include "core/winUtil.h"
#include "ui/HtmlConverter.h"
#include "ui/TextureGump.h"

#include <string>

class StyleTextGump;
class TextButtonGump;

inline constexpr int GUMP_TYPE_TELL = 58;
inline constexpr int MAX_TELL_BUTTONS = 20;
/// The depth of tells (and of the start screen).
inline constexpr int zoTELL = -80;

/// A command a tell posts with its value: a number, or a text kept until it is posted.
/// A command of 0 (none, or a name the command table does not know) posts nothing.
struct TellAction
{
    int command = 0;
    int number = 0;
    bool hasText = false;
    std::string text;

    bool isSet() const { return command > 0; }
    /// Posts the command with the value as both parameters.
    void post() const;
    /// The value as a command parameter: the number, or the text kept as a command text.
    int value() const;
};

/// The command looked up by name (with the trace line for an unknown one) and the
/// argument: a number when it begins with a decimal digit, else a text.
TellAction tellAction(const char* command, const char* argument);

class TellGump : public FramedGump
{
public:
    /// A box of the requested size (0: none). origin tells where the links of its text
    /// may lead (a tell shown at a peer's request follows no "cmd:" link).
    TellGump(float requestedWidth, float requestedHeight, LinkOrigin origin);
    ~TellGump() override;

    /// Finds the directives of text, acts on them and removes them from it; answers
    /// whether at least one button or menu was made. The buttons made before are killed.
    bool parseDirectives(std::string& text);
    /// A new white pane with the styled text (its links numbered in the box's table).
    void setText(const char* styled);

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void idle() override;

    struct Button
    {
        TextButtonGump* gump = nullptr;
        TellAction action;
    };

    StyleTextGump* textGump = nullptr;
    /// The styled text the pane was last given.
    std::string text;
    Button buttons[MAX_TELL_BUTTONS];
    int numButtons = 0;
    float requestedWidth = 0, requestedHeight = 0;
    /// Menus the directives pushed and the layout has not placed yet.
    int menuCount = 0;
    /// The handles of the list menus placed last (0 none), for the trace of the layout.
    int placedMenus[2] = {};
    /// The area the placed menus take below the text (0 without menus).
    float menuRowWidth = 0, menuRowHeight = 0, menuTopHeight = 0;
    double timeoutAt = 0; ///< clock seconds; 0 none
    TellAction timeoutAction;
    TellAction exitAction;
    LinkOrigin origin = LinkOrigin::LocalData;
    char links[HTML_LINKS_SIZE] = {};

    /// Tell boxes alive.
    static int liveCount;

private:
    void addButton(const char* label, const TellAction& action, bool instant);
    void addMenuDirective(const char* label, const char* command, const char* argument);
    void pushTellMenu();
    void killButtons();
    void closeWith(const TellAction& action);
    float layoutText(float buttonsWidth);
    void placeMenus(float boxWidth, float rowY);
};
