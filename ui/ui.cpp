/// @file The openers of the dialogs that are not tells, and the move of the top dialog
/// to the screen's edges.
#include "ui/ui.h"

#include "display/Screen.h"
#include "ui/Gump.h"
#include "ui/dialogs.h"
#include "ui/fortSpec.h"
#include "ui/gameMenus.h"
#include "ui/netSettings.h"
#include "ui/startMenu.h"

#include <cstring>

// Creates dialogs on the heap and hands them to the gump system by placing or opening them. No
// pointer to them is kept here, and of the gumps created only the start menu's handle goes back to
// the caller. moveTopDialog creates nothing and works on whichever dialog is on top.
int openStartMenu()
{
    auto* menu = new StartMenuGump;
    menu->place(0, 0, rootGump, 0);
    menu->setDepth(START_MENU_DEPTH);
    menu->setDialog(true);
    return menu->uniqueHandle;
}

void openNameDialog(int saveFort, int mayCancel, const char* initialName)
{
    (new NameDialog(saveFort != 0, mayCancel != 0, initialName))->open();
}

void openHandleDialog(Gump* parent, const char* text)
{
    (new HandleDialog(true, text))->open(parent);
}

void openDescriptionDialog(const char* text)
{
    (new DescriptionDialog(text))->open();
}

void openAddServerDialog()
{
    (new ServerAddressDialog)->open();
}

void openNetworkSettingsDialog()
{
    if (!rootGump)
        return;
    auto* panel = new NetSettingsGump;
    // Cut to whole pixels: a panel 301 wide on the 640 pixel screen gets x 169, not 169.5.
    panel->place(float(int((SCREEN_WIDTH - panel->width) * 0.5f)), float(int((SCREEN_HEIGHT - panel->height) * 0.5f)),
                 rootGump, 0);
    panel->addDepth(panel->depth - NET_SETTINGS_DEPTH_STEP);
    panel->setDialog(true);
}
int openFortChooser(int mode)
{
    // The tell shown next lists the forts through its "*FORTLIST*" menu.
    fortListStale = true;
    return buildFortList(mode);
}

void moveTopDialog(const char* letters)
{
    Gump* dialog = topDialog();
    if (!dialog || !letters)
        return;
    float x = dialog->x, y = dialog->y;
    const bool has[4] = {std::strchr(letters, 'b') != nullptr, std::strchr(letters, 't') != nullptr,
                         std::strchr(letters, 'r') != nullptr, std::strchr(letters, 'l') != nullptr};
    // The order of the letters in the string does not matter, as a later test overwrites an
    // earlier one: "bt" and "tb" both end at the top. An axis without a letter keeps its position.
    if (has[0])
        y = static_cast<float>(SCREEN_HEIGHT) - dialog->height;
    if (has[1])
        y = 0.0f;
    if (has[2])
        x = static_cast<float>(SCREEN_WIDTH) - dialog->width;
    if (has[3])
        x = 0.0f;
    dialog->moveTo(x, y);
}
