/// @file The battle screen: not built yet.
#include "ui/battleScreen.h"

#include "core/standInCalls.h"
#include "display/Screen.h"
#include "net/chat.h"
#include "ui/Gump.h"
#include "ui/piecegump.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

void initUberGump() // STAND-IN: the battle screen makes only the chat window and the money gump
{
    createChatGump();
    createMoneyGump();
}
PanelRect battleScreenPanelRect() { return PanelRect{}; } // STAND-IN
void rebuildRootGump() // STAND-IN: only the money gump is made again
{
    noteStandInCall("rebuildRootGump");
    createMoneyGump();
}

void dockChatGump(Gump* chat) // STAND-IN: the bottom left corner of the screen
{
    if (chat)
        chat->place(0, float(SCREEN_HEIGHT) - chat->height, rootGump, 0);
}

int getMaxRank() // STAND-IN: read from the icon type until the rank table is built
{
    const RiftType* icon = getType(iconType);
    const int minors = icon->frameCountOf[1], majors = icon->frameCountOf[2];
    return minors > 0 && majors > 0 ? majors * minors - 1 : 0;
}
