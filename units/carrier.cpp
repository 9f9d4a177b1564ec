/// @file Carriers: the fall and the unit queries the rest of the program asks.
#include "units/carrier.h"

#include "core/BaseProcess.h"
#include "world/squidTable.h"

bool isFalling(int sid)
{
    return sid > 0 && sid < numSquids && !getSquid(sid)->isFree() && getSquid(sid)->findRegularProcess(FALL_EVENT);
}

void stopFalling(int sid)
{
    if (!isFalling(sid))
        return;
    if (BaseProcess* fall = getSquid(sid)->findRegularProcess(FALL_EVENT))
        fall->kill(pfCLIENT_POP);
}

int isPriestOrRainWalker(int typeNum)
{
    return typeNum == priestType || typeNum == rainWalkerType ? 1 : 0;
}

