/// @file The openers of the dialogs that are not tells, and the move of the top dialog
/// to the screen's edges.
#include "ui/ui.h"

#include "core/standInCalls.h"
#include "display/Screen.h"
#include "ui/Gump.h"
#include "ui/dialogs.h"

#include <cstring>

int openStartMenu() { return 0; } // STAND-IN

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

void openNetworkSettingsDialog() { noteStandInCall("openNetworkSettingsDialog"); } // STAND-IN
int openFortChooser(int) { return 0; } // STAND-IN

void moveTopDialog(const char* letters)
{
    Gump* dialog = topDialog();
    if (!dialog || !letters)
        return;
    float x = dialog->x, y = dialog->y;
    const bool has[4] = {std::strchr(letters, 'b') != nullptr, std::strchr(letters, 't') != nullptr,
                         std::strchr(letters, 'r') != nullptr, std::strchr(letters, 'l') != nullptr};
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
