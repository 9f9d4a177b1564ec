/// @file Tells and the title screen: nothing is shown until the interface exists.
#include "ui/ui.h"

namespace
{
bool titleShown = false;
}

Gump* showTell(const char* name)
{
    return nullptr;
}

void showTitleScreen()
{
    titleShown = true;
}

void redrawTitleScreen() {}

bool titleScreenShown()
{
    return titleShown;
}
