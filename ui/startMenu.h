/// @file The start screen's buttons: the campaign, network game, demo, help, editor,
/// intro, credits, options and quit, in two centred rows over the title picture, and
/// the demo that starts by itself after 45 idle seconds when the option autoDemo is on.
#pragma once

#include "ui/Gump.h"

class TextButtonGump;

inline constexpr int GUMP_TYPE_START_MENU = 64;
inline constexpr int START_MENU_DEPTH = -80;
inline constexpr int START_MENU_BUTTONS = 9;
/// The tops of the two rows, the gap between buttons and how many the first row holds.
inline constexpr float START_ROW_Y[2] = {190, 213};
inline constexpr float START_BUTTON_GAP = 4;
inline constexpr int START_FIRST_ROW = 4;
/// Idle seconds before the demo starts, and the demo it starts.
inline constexpr double AUTO_DEMO_SECONDS = 45.0;
inline constexpr const char* AUTO_DEMO_NAME = "DemoStormRages";
/// The depth of the help and options pop-ups.
inline constexpr int START_POPUP_DEPTH = -90;

/// The buttons by their place in the table.
enum StartButton : int
{
    START_CAMPAIGN,
    START_NETWORK,
    START_DEMO,
    START_HELP,
    START_EDITOR,
    START_INTRO,
    START_CREDITS,
    START_OPTIONS,
    START_QUIT,
};

class StartMenuGump : public Gump
{
public:
    /// The buttons the options and the intro movie allow, laid out on the screen.
    StartMenuGump();

    int handleEvent(const InputEvent& event, int px, int py) override;
    /// The auto demo's clock.
    void idle() override;

    /// The button of a table place, null when it is not shown.
    TextButtonGump* button(int index) const { return buttons[index]; }
    /// When the auto demo starts (clock seconds).
    double demoTime = 0;

private:
    void layout();
    void restartDemoTime();
    void pressed(int index);

    TextButtonGump* buttons[START_MENU_BUTTONS] = {};
    int lastPointerX = -1, lastPointerY = -1;
};
