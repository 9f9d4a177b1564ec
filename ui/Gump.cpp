/// @file The gump table: an empty tree until the interface lands.
#include "ui/Gump.h"

Gump* rootGump = nullptr;

void initGumps() {}
void initUberGump() {}
void flushGumpKillList() {}
void idleGumps() {}
bool noDialogOpen()
{
    return true;
}
