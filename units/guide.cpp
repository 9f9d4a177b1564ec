/// @file The guide: the current mission's owner and driver.
#include "units/guide.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/MemStream.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "ui/Gump.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "units/mission.h"

#include <memory>
#include <string>

namespace
{

// The name and the mission go together: when launching fails or the mission is deleted, the name
// is emptied too.
struct GuideState
{
    /// The call the mission was started with (its name and arguments); "" without one.
    char name[GUIDE_NAME_SIZE] = {};
    std::unique_ptr<Mission> mission;
};

GuideState guide;
/// The call of a mission that waits for the player's fort to be made; "" none.
std::string missionAfterFort;

// Text beyond the buffer is cut to 2047 characters plus the terminator, and null becomes "".
void copyName(const char* text)
{
    xlatSnprintf(guide.name, sizeof guide.name, "%s", text ? text : "");
}

} // namespace

// The guide keeps ownership. The pointer dies with the next start, stop or end of the mission, so
// callers should not store it.
Mission* Guide::mission()
{
    return guide.mission.get();
}

const char* Guide::missionName()
{
    return guide.name;
}

// The old mission is ended and freed before the new one is launched, so the two do not coexist
// here. A failed launch leaves no mission at all; the old one does not come back.
void Guide::startMission(const char* name)
{
    if (guide.mission)
    {
        guide.mission->end();
        guide.mission.reset();
    }
    // The launcher reads the caller's text: it may be the name buffer itself.
    const std::string call(name ? name : "");
    copyName(call.c_str());
    guide.mission.reset(launchMission(call.c_str()));
    if (!guide.mission)
        guide.name[0] = '\0';
}

// Frees the mission without calling its end(); callers that want a proper ending call that first.
void Guide::deleteMission()
{
    guide.mission.reset();
    guide.name[0] = '\0';
}

void Guide::stopMission()
{
    // A mission still waiting for the fort is forgotten as well, even when none is running.
    missionAfterFort.clear();
    if (guide.mission)
        deleteMission();
}

void Guide::restartMission()
{
    if (!guide.mission)
        return;
    // Flags and name are copied out first, because deleteMission destroys the one and empties the
    // other. They are put back only if the launch worked.
    const int testBattle = guide.mission->testBattle;
    const int demo = guide.mission->demo;
    const std::string call = guide.name;
    deleteMission();
    startMission(call.c_str());
    if (guide.mission)
    {
        guide.mission->testBattle = testBattle;
        guide.mission->demo = demo;
    }
}

void Guide::fork(int n)
{
    if (!guide.mission)
        return;
    // The successor is read while the old mission still exists: fork(2) asks it for "fork2". As
    // the mission is already deleted when startMission runs, its end() is not called a second time
    // there.
    const std::string next = guide.mission->get(formatString("fork%d", n).c_str());
    trace(29, "The mission %s forks to \"%s\".\n", guide.mission->name, next);
    guide.mission->end();
    deleteMission();
    startMission(next.c_str());
}

void Guide::pauseMission()
{
    if (guide.mission)
        guide.mission->pause();
}

void Guide::setDemo(int on)
{
    if (guide.mission)
        guide.mission->demo = on;
}

void Guide::setTestBattle(int on)
{
    // Unlike setDemo, which silently does nothing without a mission, this asserts that one exists.
    if (MX_ASSERT_TEXT(guide.mission != nullptr, "mission"))
        guide.mission->testBattle = on;
}

bool Guide::isDemo()
{
    return guide.mission && guide.mission->demo;
}

void Guide::saveToTemplate(MemStream& out)
{
    if (!guide.mission)
        return;
    // The name goes before the state, the order in which loadFromTemplate reads them.
    out.writeString(guide.name);
    guide.mission->saveState(out);
}

void Guide::loadFromTemplate(MemStream& in)
{
    char name[GUIDE_NAME_SIZE];
    in.readString(name, sizeof name);
    // When the same mission already runs, ignoring case, it keeps its present progress and the
    // saved state stays unread.
    if (!name[0] || (guide.mission && strEqualNoCase(name, guide.name)))
        return;
    startMission(name);
    if (guide.mission)
        guide.mission->loadState(in);
}

void Guide::update()
{
    for (Mission* m = guide.mission.get(); m; m = guide.mission.get())
    {
        // Taken before ADVANCE is applied, so a step forward counts as a change and sends the loop
        // round again. A stage that moves from 3 to 4 thus has stage 4 run in the same frame.
        const int before = m->stage;
        if (m->flags & Mission::STOP)
        {
            stopMission();
            return;
        }
        if (isNextStateRequested() || !noDialogOpen())
            m->idle();
        else
        {
            if (m->flags & Mission::ADVANCE)
            {
                // The flag is cleared as it is used, so one request advances one stage.
                m->flags &= ~Mission::ADVANCE;
                ++m->stage;
            }
            // A stage number outside the valid range, MISSION_END_STAGE included, ends the mission
            // properly and deletes it.
            if (m->stage >= 0 && m->stage < MISSION_END_STAGE)
                m->runStage(m->stage);
            else
            {
                m->end();
                deleteMission();
                return;
            }
        }
        // A stage may have ended or replaced the mission (a command it ran at once).
        if (guide.mission.get() != m || m->stage == MISSION_END_STAGE || m->stage == before)
            return;
    }
}

int Guide::handleCommand(const InputEvent& event)
{
    Mission* m = guide.mission.get();
    const int id = event.code & (COMMAND_BIT | SQUID_COMMAND_BIT | 0xFFFF);
    // Plain input and squid commands go straight to the mission; with none running the answer is
    // 0, not taken.
    if (!(event.code & COMMAND_BIT) || (event.code & SQUID_COMMAND_BIT))
        return m ? m->handleCommand(event) : 0;
    switch (id)
    {
    case cmdMissionBegin:
        // The call travels as a kept command text; a value that is no live handle of
        // one names nothing.
        if (const char* call = commandText(event.y))
            startMission(call);
        else
            trace(19, "MissionBegin carries no mission text (%d); nothing begins.\n", event.y);
        return 1;
    case cmdMissionAbort:
        // A nonzero y leaves the battle directly, while 0 brings up the "ABORT" tell.
        if (event.y)
            postCommand(cmdLeaveBattle, 2, 2);
        else
            ::showTell("ABORT");
        return 1;
    case cmdMissionRestart:
        restartMission();
        return 1;
    case cmdMissionFork:
        fork(event.y);
        return 1;
    case cmdMissionEnd:
        if (m)
        {
            // The mission's own local battle has nothing left to play without it (its
            // computer players go with it): its end leads back to the start screen, as
            // leaving the mission does.
            const bool ownBattle = inBattleMode && inSingle && !m->testBattle;
            // ownBattle is worked out above this point because it reads the mission that is about
            // to be deleted.
            m->end();
            deleteMission();
            if (ownBattle)
                postCommand(cmdLeaveBattle, 2, 2);
        }
        return 1;
    case cmdMissionReview:
        if (m)
            m->stage0();
        return 1;
    default:
        return m ? m->handleCommand(event) : 0;
    }
}

void initGuide() {}

bool beginMissionAtStart()
{
    // A waiting mission takes precedence and does not set begun, so the configured one can still
    // start on a later call.
    if (!missionAfterFort.empty())
    {
        postCommandText(cmdMissionBegin, 0, missionAfterFort.c_str());
        missionAfterFort.clear();
        return true;
    }
    static bool begun = false;
    if (begun)
        return false;
    // Set before the setting is read, so an empty setting also uses up the single attempt.
    begun = true;
    const std::string call = getConfigString("missionAtStart");
    if (call.empty())
        return false;
    postCommandText(cmdMissionBegin, 0, call.c_str());
    return true;
}

void beginMissionAfterFort(const char* call, const char* fort)
{
    // A refused fort name changes nothing. A null or empty call still enters the fort, but then no
    // mission counts as waiting.
    if (!setPendingFortName(fort))
        return;
    missionAfterFort = call ? call : "";
    gotoFortMeta();
}

void updateGuide()
{
    Guide::update();
}

bool isDemoMode()
{
    return Guide::isDemo();
}

bool isTestBattle()
{
    return guide.mission && guide.mission->testBattle;
}

const char* getMissionTitle()
{
    // Static so that the returned pointer outlives the call; it holds until the next call rewrites
    // the string.
    static std::string title;
    title = guide.mission ? guide.mission->get("title") : "";
    return title.c_str();
}
