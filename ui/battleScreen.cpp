/// @file The battle screen: not built yet.
#include "ui/battleScreen.h"

#include "core/standInCalls.h"
#include "display/Screen.h"
#include "net/chat.h"
#include "ui/Gump.h"

void initUberGump() { createChatGump(); } // STAND-IN: the battle screen makes only the chat window
PanelRect battleScreenPanelRect() { return PanelRect{}; } // STAND-IN
void rebuildRootGump() { noteStandInCall("rebuildRootGump"); } // STAND-IN

void dockChatGump(Gump* chat) // STAND-IN: the bottom left corner of the screen
{
    if (chat)
        chat->place(0, float(SCREEN_HEIGHT) - chat->height, rootGump, 0);
}
