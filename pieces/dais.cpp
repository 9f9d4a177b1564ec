/// @file The temple: no dais menu opens yet.
#include "pieces/dais.h"

#include "world/RiftType.h"
#include "world/squidTable.h"

int activeDaisSid = 0; // STAND-IN: set by the dais menu
bool isPriestSacrificing(int) { return false; } // STAND-IN
void applySacrificeReward(int, int) {} // STAND-IN
bool canSacrificeAt(int, int) { return false; } // STAND-IN: no sacrifice before the temple is built
void sendPriestToNextBridge(int, int) {} // STAND-IN

BoardCoord getDaisApproachPoint(int daisSid)
{
    if (daisSid <= 0 || daisSid >= numSquids)
        return invalidCoord;
    const Squid& s = *getSquid(daisSid);
    if (s.isFree() || s.isDead() || !(s.getGenus() & gDAIS))
        return invalidCoord;
    return BoardCoord(s.x - 3.0f, s.y - 3.0f);
}
