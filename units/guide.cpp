/// @file The guide: no missions yet, so a template's mission is never launched.
#include "units/guide.h"

#include "core/MemStream.h"
#include "core/standInCalls.h"
#include "core/trace.h"

void initGuide() {}
void updateGuide() {} // STAND-IN

int Guide::handleCommand(const InputEvent&) { return 0; } // STAND-IN
void Guide::startMission(const char*) {} // STAND-IN
void Guide::stopMission() { noteStandInCall("stopMission"); } // STAND-IN
void Guide::pauseMission() { noteStandInCall("pauseMission"); } // STAND-IN
void Guide::setDemo(int) {} // STAND-IN
void Guide::setTestBattle(int) {} // STAND-IN
void Guide::saveToTemplate(MemStream&) {} // STAND-IN: no mission runs, so nothing is written
void Guide::loadFromTemplate(MemStream& in) // STAND-IN: the name is read; no mission can be launched yet
{
    char name[2048];
    in.readString(name, sizeof name);
    if (name[0])
        trace(29, "The fort names the mission %s, which cannot run yet.\n", name);
}
bool isDemoMode() { return false; } // STAND-IN
bool isTestBattle() { return false; } // STAND-IN
const char* getMissionTitle() { return ""; } // STAND-IN
