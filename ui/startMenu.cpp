/// @file The start screen's buttons, their pop-ups and commands, and the auto demo.
#include "ui/startMenu.h"

#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/options.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "ui/ButtonGump.h"
#include "ui/MenuGump.h"
#include "ui/gameMenus.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "units/mission.h"

#include <algorithm>

namespace
{

/// The options pop-up opens this far above the button.
constexpr float OPTIONS_ABOVE = 40;

struct ButtonEntry
{
    const char* label;
    int command;        ///< 0: the button opens a pop-up
    int value;
    const char* text;   ///< a text argument in place of the value
};

const ButtonEntry buttonEntries[START_MENU_BUTTONS] = {
    {"Кампания", cmdTell, 0, "Campaign"},
    {"Сетевая", cmdGoMultiplayer, 0, nullptr},
    {"Демо", cmdTell, 0, "Demoville"},
    {"Помощь", 0, 0, nullptr},
    {"Редакт.", cmdAskEditFort, 0, nullptr},
    {"Обзор", cmdPlayIntro, 0, nullptr},
    {"Авторы", cmdTell, 0, "Credits"},
    {"Опции", 0, 0, nullptr},
    {"Выход", cmdRequestQuitApp, 0, nullptr},
};

/// The help items of the start screen.
MenuGump* buildStartHelpMenu()
{
    if (!pushMenu(0))
        return nullptr;
    addMenuItem(translateText("Общая помощь - ~iF1~."), cmdForceHelp, helpCommandValue("F1"), 1, 1);
    addMenuItem(translateText("Техническая"), cmdTechHelp, 0, 1, hasTechHelp());
    addMenuItem(translateText("Версия"), cmdTell, keepCommandText("About"), 1, 1);
    return popMenu();
}

/// A pop-up of the start screen: a dialog in front of it that a press off its items
/// closes.
void openPopup(MenuGump* menu, float x, float y)
{
    if (!menu)
        return;
    menu->menuFlags |= MF_CLOSE_ON_MISS;
    menu->flags |= GF_TRANSIENT;
    menu->place(x, y, rootGump, 0);
    menu->setDepth(START_POPUP_DEPTH);
    menu->setDialog(true);
}

} // namespace

StartMenuGump::StartMenuGump() : Gump(GUMP_TYPE_START_MENU, float(SCREEN_WIDTH), float(SCREEN_HEIGHT), GF_SHOWN)
{
    for (int i = 0; i < START_MENU_BUTTONS; ++i)
    {
        if ((i == START_EDITOR && !getConfigInt("mayEditMissions")) || (i == START_INTRO && !introFlag))
            continue;
        auto* b = new TextButtonGump(0, 0, translateText(buttonEntries[i].label), 0, nullptr);
        b->normalContext.color = colorTan;
        b->fitToLabel();
        buttons[i] = b;
    }
    layout();
    restartDemoTime();
    setIdling(true);
}

void StartMenuGump::layout()
{
    float widest = 0;
    for (TextButtonGump* b : buttons)
        if (b)
            widest = std::max(widest, b->width);
    TextButtonGump* rows[2][START_MENU_BUTTONS] = {};
    int counts[2] = {};
    for (TextButtonGump* b : buttons)
        if (b)
        {
            const int row = counts[0] < START_FIRST_ROW ? 0 : 1;
            rows[row][counts[row]++] = b;
        }
    for (int row = 0; row < 2; ++row)
    {
        const float total = counts[row] * widest + (counts[row] - 1) * START_BUTTON_GAP;
        float x = float(int((width - total) * 0.5f));
        for (int i = 0; i < counts[row]; ++i)
        {
            TextButtonGump* b = rows[row][i];
            voidIfPlaced(b);
            b->setSize(widest, b->height);
            b->place(x, START_ROW_Y[row], this, 0);
            trace(31, "Start screen button \"%s\" at %d, %d, %d x %d\n", b->getLabel(), int(b->x), int(b->y),
                  int(b->width), int(b->height));
            x += widest + START_BUTTON_GAP;
        }
    }
}

void StartMenuGump::restartDemoTime()
{
    demoTime = now() + AUTO_DEMO_SECONDS;
}

int StartMenuGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if (code == cmdDelStateFile)
    {
        // The command goes on to delete the file.
        restartDemoTime();
        return 0;
    }
    if (code == cmdButtonPress)
        for (int i = 0; i < START_MENU_BUTTONS; ++i)
            if (buttons[i] && buttons[i]->uniqueHandle == event.x)
            {
                pressed(i);
                return 1;
            }
    return Gump::handleEvent(event, px, py);
}

void StartMenuGump::pressed(int index)
{
    // A button that answers shows that the screen mode works.
    deleteFullscreenGuard();
    const TextButtonGump* b = buttons[index];
    const float middle = b->x + b->width * 0.5f;
    if (index == START_HELP)
        openPopup(buildStartHelpMenu(), middle, b->y + b->height);
    else if (index == START_OPTIONS)
        openPopup(buildOptionsMenu(), middle, b->y - OPTIONS_ABOVE);
    else if (const ButtonEntry& entry = buttonEntries[index]; entry.text)
        postCommandText(entry.command, 0, entry.text);
    else
        postCommand(entry.command, 0, entry.value);
}

void StartMenuGump::idle()
{
    // A mission or demo begun from the screen's tells leaves it (and waits while a
    // dialog is open).
    if (inMission)
    {
        kill();
        return;
    }
    const bool moved = windowPointerX != lastPointerX || windowPointerY != lastPointerY;
    lastPointerX = windowPointerX;
    lastPointerY = windowPointerY;
    if (moved || tellOpen() || transientGumpOpen())
        restartDemoTime();
    if (autoDemo && topDialog() == this && now() >= demoTime)
    {
        postCommandText(cmdStartDemo, 0, AUTO_DEMO_NAME);
        kill();
    }
}
