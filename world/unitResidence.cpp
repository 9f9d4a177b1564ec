/// @file Residences: the list of residence sids, window and fringe lights, and dudes
/// sent home.
#include <algorithm>
#include <cmath>

#include "core/IntList.h"
#include "core/RegularProcess.h"
#include "units/Dude.h"
#include "core/random.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/squidTable.h"
#include "world/unit.h"

IntList residenceList(RESIDENCE_LIST_CAPACITY);

void initResidenceList()
{
    unregisterList(&residenceList); // registered once however often the start-up runs
    registerList(&residenceList);
}

namespace
{

enum ResidenceEvent
{
    windowLightsEvent = 0,
    fringeLightsEvent = 1,
    sendDudeHomeEvent = 2,
};

/// Seconds between two dwellers a residence sends out.
constexpr float SEND_DUDE_HOME_SECONDS = 5.0f;

int clampToBoardInterior(int v)
{
    return std::clamp(v, 10, 246);
}

/// Switches the first lit or unlit fringe piece in a random area near (x, y).
void toggleFringeLight(float x, float y)
{
    const int rx = clampToBoardInterior(randomRange(static_cast<int>(x - 48.0f), static_cast<int>(x + 32.0f)));
    const int ry = clampToBoardInterior(randomRange(static_cast<int>(y - 32.0f), static_cast<int>(y + 32.0f)));
    const int bottom = static_cast<int>(std::min(y + 32.0f, 246.0f));
    SquidFinder f;
    for (int ok = f.init(rx - 1, ry - 3, rx + 1, bottom); ok; ok = f.next())
    {
        MainSquid* m = getMainSquid(f.current);
        if (!m || !(m->getGenus() & gFRINGE))
            continue;
        const int flags = m->getFrameFlags();
        if (flags & FRAME_LIT)
        {
            m->setFrame(m->getFrame() + 1, 0);
            return;
        }
        if (flags & FRAME_UNLIT)
        {
            m->setFrame(m->getFrame() - 1, 0);
            return;
        }
    }
}

} // namespace

void Residence::postPop(int popFlags)
{
    if (popFlags & pfCREATE)
    {
        const int tx = static_cast<int>(std::trunc(x + 0.9999f)), ty = static_cast<int>(std::trunc(y + 0.9999f));
        if (tx >= 0 && tx <= 255 && ty >= 0 && ty <= 255)
            if (MainSquid* ground = getMainSquid(getGridSid(tx, ty)); ground && ground != this && ground->getOwner())
                setOwner(ground->getOwner());
        residenceList.add(getSid()); // a full list keeps the new residence out
        new RegularProcess(windowLightsEvent, getSid(), 0.0f);
        new RegularProcess(fringeLightsEvent, getSid(), 0.0f);
        // In fort mode the residence sends a dweller to the producers now and then
        // (spawnDudeGoingHome keeps their number below the producers').
        new RegularProcess(sendDudeHomeEvent, getSid(), SEND_DUDE_HOME_SECONDS);
        q = static_cast<int16_t>(q & 0xFFF0);
    }
    MainSquid::postPop(popFlags);
}

void Residence::postDestroy(int popFlags)
{
    if (!(stateFlags & (sfABSTRACT | sfASTRAL)))
        while (residenceList.remove(getSid()))
        {
        }
    MainSquid::postDestroy(popFlags);
}

float Residence::handleMessage(int kind, int param, float interval)
{
    switch (kind)
    {
    case windowLightsEvent:
    {
        const int state = (q & 0xF) == 0 ? 1 : 0;
        q = static_cast<int16_t>((q & ~0xF) | state);
        setFrame((frame & ~1) + state, 0);
        return randomFloat(15.0f, 35.0f);
    }
    case fringeLightsEvent:
        toggleFringeLight(x, y);
        return 1.0f;
    case sendDudeHomeEvent:
        spawnDudeGoingHome(getSid());
        return interval;
    default:
        return MainSquid::handleMessage(kind, param, interval);
    }
}
