/// @file The temple: no dais menu opens yet.
#include "pieces/dais.h"

#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/options.h"
#include "core/state.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/squidTable.h"

int activeDaisSid = 0; // STAND-IN: set by the dais menu
bool isPriestSacrificing(int) { return false; } // STAND-IN
void applySacrificeReward(int, int) {} // STAND-IN
bool canSacrificeAt(int, int) { return false; } // STAND-IN: no sacrifice before the temple is built
void sendPriestToNextBridge(int, int) {} // STAND-IN
bool isAltarQOf(int, int) { return false; } // STAND-IN: no altar holds a priest before the temple is built

BoardCoord getDaisApproachPoint(int daisSid)
{
    if (daisSid <= 0 || daisSid >= numSquids)
        return invalidCoord;
    const Squid& s = *getSquid(daisSid);
    if (s.isFree() || s.isDead() || !(s.getGenus() & gDAIS))
        return invalidCoord;
    return BoardCoord(s.x - 3.0f, s.y - 3.0f);
}

bool isSacrificeUnderway(int daisSid)
{
    MainSquid* dais = daisSid > 0 && daisSid < numSquids ? getMainSquid(daisSid) : nullptr;
    if (!dais || dais->isFree() || dais->isDead())
        return false;
    if (dais->stateFlags & sfOVDRAW)
        return true;
    const int index = dais->getOrientationIndex();
    if (index >= DAIS_COLLAPSED_INDEX && index <= DAIS_BURNING_LEVEL1_INDEX)
        return true;
    const MainSquid* altar = getMainSquid(dais->findAltarHere());
    return altar && (altar->getOrientationIndex() == ALTAR_BURNING_INDEX || altar->getOrientationIndex() == ALTAR_GLOWING_INDEX);
}

int daisLevelBaseFrame(int level)
{
    switch (level)
    {
    case 2: return 64;
    case 3: return 120;
    default: return 3;
    }
}

int daisStageOfFrame(int level, int frame)
{
    const int d = frame - daisLevelBaseFrame(level);
    if (d < 0)
        return 0;
    return d / DAIS_STAGE_FRAMES < 5 ? d / DAIS_STAGE_FRAMES : 5;
}

int daisLevelOf(int orientationIndex, int frame)
{
    if (orientationIndex >= DAIS_BURNING_LEVEL3_INDEX && orientationIndex <= DAIS_BURNING_LEVEL1_INDEX)
        return 3 - (orientationIndex - DAIS_BURNING_LEVEL3_INDEX);
    if (frame >= daisLevelBaseFrame(3))
        return 3;
    return frame >= daisLevelBaseFrame(2) ? 2 : 1;
}

bool isCaptureTooEarly()
{
    if (inSingle)
        return false;
    if (debugCheat && allowEarlyCapture)
        return false;
    const double until = earlyCaptureDeadline();
    return until != 0.0 && now() < until;
}
