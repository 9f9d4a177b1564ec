/// @file The tutorial mission's stages, the step tells and their pauses, the timed and
/// event tells and the demo's restart.
#include "units/tutorial.h"

#include "ai/AiSettings.h"
#include "ai/ai.h"
#include "core/InputEvent.h"
#include "core/battleLogin.h"
#include "core/clock.h"
#include "core/commands.h"
#include "core/config.h"
#include "core/format.h"
#include "core/trace.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "net/chat.h"
#include "net/mxtrans.h"
#include "pieces/GunProcess.h"
#include "pieces/money.h"
#include "ui/Gump.h"
#include "ui/cursor.h"
#include "ui/gameOptions.h"
#include "ui/ui.h"
#include "units/nugget.h"
#include "units/priest.h"
#include "units/tutorialWorld.h"
#include "world/DamageableMoney.h"
#include "world/template.h"
#include "world/typeCounts.h"

#include <cctype>
#include <cstdlib>
#include <string>

// Carries a tutorial battle through its stages and turns game state into tells, pauses and step
// changes. The stages read the mission's values, start the local battle, set rules, timed tells
// and computer players, and then repeat run, which is entered once per frame with no event and
// once per command that nothing else took. A step change restarts a countdown; when it ends, the
// step's tell pauses the clock, and the lesson is tested only while the countdown stands at zero.
// The step letter lives both in the global tutorialStep and in the lesson state, and the two must
// move together.
int tutorialNumber = 0;
char tutorialStep = 'A';
int tutorialMissionNumber = 0;
bool inTutorial = false;
int allowAnyCapture = 0;

// Outside a tutorial the destructor has put the lesson back to 0 and the step to 'A', so a query
// for a real lesson number fails then.
bool isTutorialAt(int lessonNumber, char step)
{
    return tutorialNumber == lessonNumber && tutorialStep == step;
}

Mission* makeTutorialMission()
{
    return new TutorialMission;
}

namespace
{

/// The mission value that lists the timed tells' sections.
const char* const TIMED_TELL_LIST = "tellAtList";

// The order must match TutorialEvent, because eventTells uses one index for these names, its
// conditions and the eventDone flags.
const char* const EVENT_NAMES[TUTORIAL_EVENTS] = {"TempleDead", "TempleHalfDead", "PriestDead", "PriestCaptured",
                                                  "PriestSaved"};

/// "Name" as the mission value "fileName" keeps it: lower case, the first letter capital.
std::string capitalised(const char* name)
{
    // For example "islandOne" becomes "Islandone"; an empty name stays empty. The casts to
    // unsigned char matter because tolower and toupper are undefined for negative char values.
    std::string s = name;
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

} // namespace

TutorialMission::TutorialMission()
{
    tutorialStep = 'A';
    // The guns stay held from here through the setup stages; the first run after stage 3 has set
    // started releases them.
    tutorialHoldsGuns = 1;
    types.resolve();
    // The callback captures this, so the world must not outlive the mission; the mission owns it
    // through a unique_ptr.
    world = makeGameLessonWorld([this](const char* tell) { return showOwnTell(tell); });
}

TutorialMission::~TutorialMission()
{
    // Traced first, since the lines below reset the lesson number and the step it reports.
    trace(29, "The tutorial %s ends at lesson %d, step %c.\n", name, tutorialNumber, tutorialStep);
    excludeAllTypes(1);
    denySalvage = 0;
    denyAscend = 0;
    allowAnyCapture = 0;
    tutorialNumber = 0;
    tutorialMissionNumber = 0;
    tutorialStep = 'A';
    inTutorial = false;
    // A mission ended under its own tell would leave the game paused and the guns held.
    if (pausedByMission)
        resumeClock();
    tutorialHoldsGuns = 0;
    deleteAllAis();
}

void TutorialMission::setLessonWorld(std::unique_ptr<LessonWorld> w)
{
    world = std::move(w);
}

// --- Tells and pauses -------------------------------------------------------------------------

void TutorialMission::pause()
{
    // Reset even when the mission has already paused, so that a second tell gets its full count of
    // quiet frames. The clock itself is paused only once, which lets a single resumeClock undo it.
    resumeFrames = 0;
    if (pausedByMission)
        return;
    pauseClock();
    pausedByMission = true;
}

// Answers false and leaves the clock alone when no box was made, so a tell that could not be shown
// never stops the game.
bool TutorialMission::pauseUnder(Gump* box, const char* tellName)
{
    if (!box)
        return false;
    trace(29, "The mission %s shows the tell \"%s\".\n", name, tellName);
    currentTell = box->uniqueHandle;
    killTransientGumps();
    pause();
    return true;
}

bool TutorialMission::showOwnTell(const char* tellName)
{
    // Only the mission's own file: a lesson gives the texts of the events it cares for.
    if (!*get(tellName))
        return false;
    return pauseUnder(Mission::showTell(tellName), tellName);
}

// A demo shows the same tell "Demo" whatever its step; otherwise the key is the letter and a dot,
// such as "B." for step B.
void TutorialMission::showStepTell()
{
    if (demo)
        showOwnTell("Demo");
    else
        showOwnTell(formatString("%c.", tutorialStep).c_str());
}

// --- Stages -----------------------------------------------------------------------------------

void TutorialMission::stage0()
{
    if (stage == 0)
    {
        flags |= ADVANCE;
        return;
    }
    showStepTell();
}

void TutorialMission::stage1()
{
    closeAllTemplates();
    // These globals are set before startLocalBattle, since the type records read inTutorial for
    // the priest's hit points.
    tutorialNumber = getInt("tutorialNumber");
    inTutorial = tutorialNumber != 0;
    tutorialMissionNumber = getInt("missionNumber");
    // Keys are compared without case, so a demo's tell "Demo" answers for "demo" too:
    // only a number is a demo flag (else StartDemo's flag stays).
    const char* demoValue = get("demo");
    if (std::isdigit(static_cast<unsigned char>(*demoValue)))
        demo = std::atoi(demoValue);
    // With lesson number 0 runLessonStep has no steps to test, so a scripted mission moves on only
    // by commands.
    lesson.lesson = tutorialNumber;
    lesson.step = tutorialStep;
    resetGameOptions();
    configuration->set("mission.fileName", capitalised(name).c_str());
    // The mission's own name serves as the fort when it gives no "loadFort".
    const std::string fort = get("loadFort", name);
    trace(29, "The tutorial %s (lesson %d) starts its battle on the fort %s.\n", name, tutorialNumber, fort);
    startLocalBattle(fort.c_str());
    applyTechAllowed();
    flags |= ADVANCE;
}

void TutorialMission::runOwnTell(const char* tellName)
{
    if (*get(tellName))
        ::runTell(tellName);
}

void TutorialMission::stage2()
{
    runOwnTell("init");
    flags |= ADVANCE;
}

void TutorialMission::stage3()
{
    denySalvage = getInt("denySalvage");
    denyAscend = getInt("denyAscend");
    allowAnyCapture = getInt("allowAnyCapture");
    noMoreGeysers = getInt("moreGeysers") ? 0 : 1;
    const double now = gameTime();
    // Kept as a point in game time, not as a duration; 0 means that no restart is due.
    if (const int seconds = getInt("demoRestartTimer"))
        demoRestartTime = now + seconds;

    char sections[LONGEST_SYMBOL] = {};
    configuration->listSections("@", sections, sizeof sections);
    std::string list = sections;
    // Trailing separators are cut so that the list does not end in an empty item.
    while (!list.empty() && list.back() == ';')
        list.pop_back();
    configuration->set(formatString("mission.%s", TIMED_TELL_LIST).c_str(), list.c_str());
    timedTellIndex = 0;
    const std::string first = getItem(TIMED_TELL_LIST, 0);
    // An item is one prefix character followed by seconds: "@45" is due once more than 45 seconds
    // have passed since startTime. An item of one character or none ends the timed tells.
    hasTimedTell = first.size() > 1;
    nextTimedTell = hasTimedTell ? std::atof(first.c_str() + 1) : 0;

    advanceNow();
    setMoney(getFloat("myStartMoney"));
    const int me = myPlayerId();
    forgetAllTypes(me);
    learnTypes(me, get("myTech"));

    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        // The local player gets a computer player only in a demo, and a player without a priest
        // gets none.
        if ((id == me && !demo) || !findPriest(id))
            continue;
        AiSettings settings;
        settings.setDefaults();
        // Read in layers: the defaults, then the values for player 0, which are shared, then those
        // of the player itself, so the most specific value wins.
        readAiSettings(*this, settings, 0);
        readAiSettings(*this, settings, id);
        createAi(id, settings);
    }

    hideChatGump();
    if (getInt("randGeysers"))
        createInitialGeysers();
    centerViewOnMyPlayer();
    // Set only after the setup above, because run and the command for the next timed tell do
    // nothing before it.
    started = true;
    startTime = gameTime();
    trace(29, "The tutorial %s runs lesson %d from step %c with %s timed tells.\n", name, tutorialNumber,
          tutorialStep, list.empty() ? std::string("no") : list);
}

void TutorialMission::stage4()
{
    run(nullptr);
}

void TutorialMission::stage5()
{
    trace(29, "The mission %s ends in %s.\n", name, flags & SUCCESS ? "success" : "failure");
    showTell(flags & SUCCESS ? "Success" : "Failure");
    killTransientGumps();
    // The pause is recorded in pausedByMission, so the destructor resumes the clock if nothing has
    // done so before.
    pause();
    flags |= ADVANCE;
}

void TutorialMission::idle()
{
    // A stepTime of 0 means that no step change has happened yet, so the first step's tell is not
    // put off.
    if (stepTime != 0)
        stepTime = gameTime() + stepDelay;
}

int TutorialMission::handleCommand(const InputEvent& event)
{
    if (!(event.code & COMMAND_BIT))
        return 0;
    // Keeps the command bits and the low 16 bits, so other flags in the code do not disturb the
    // comparisons.
    const int id = event.code & (COMMAND_BIT | SQUID_COMMAND_BIT | 0xFFFF);
    if (id == cmdMissionNextStage)
    {
        advanceStep();
        return 1;
    }
    if (id == cmdMissionNextTellAt)
    {
        if (started)
            showTimedTell();
        return 1;
    }
    // The base class goes first; what it takes, and cmdMissionAdvance, never reaches the lesson.
    if (Mission::handleCommand(event) || id == cmdMissionAdvance)
        return 1;
    return stage == 4 ? run(&event) : 0;
}

// --- The run ----------------------------------------------------------------------------------

void TutorialMission::advanceStep()
{
    // Refusing during a countdown keeps a condition that holds for several runs from skipping
    // letters. Refusing during a pause means that the condition must hold again, or its event come
    // again, once the game runs.
    if (isPaused() || countdown > 0)
        return;
    countdown = TUTORIAL_COUNTDOWN;
    tutorialStep = ++lesson.step;
    stepTime = gameTime() + stepDelay;
    // The timer is shared by the lesson's steps; left running, it could end the next timed step at
    // once.
    lesson.stepTimer = 0;
    trace(29, "The tutorial %s moves to step %c.\n", name, tutorialStep);
}

void TutorialMission::showTimedTell()
{
    if (!hasTimedTell)
        return;
    const std::string timed = getItem(TIMED_TELL_LIST, timedTellIndex);
    // The tell is skipped when the local player's priest is dead, but the index still moves on, so
    // the list does not stall there.
    if (!isPriestDead(myPlayerId()))
        Mission::showTell(timed.c_str());
    const std::string next = getItem(TIMED_TELL_LIST, ++timedTellIndex);
    hasTimedTell = next.size() > 1;
    nextTimedTell = hasTimedTell ? std::atof(next.c_str() + 1) : 0;
}

void TutorialMission::timedTells()
{
    // Only the current item is compared, in list order: with "@60;@30" the second tell waits for
    // the first and then becomes due immediately.
    if (hasTimedTell && gameTime() - startTime > nextTimedTell && noDialogOpen() && !cursorGhostShown())
        showTimedTell();
}

void TutorialMission::eventTells()
{
    if (!world)
        return;
    const int me = myPlayerId();
    int good = 0, bad = 0;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
    {
        const PlayerFacts f = world->playerFacts(id);
        if (!f.takesPart)
            continue;
        // What never stood cannot fall: a fort without a temple or a priest reports no
        // loss of either.
        priestSeen[id] = priestSeen[id] || f.priestStands;
        templeSeen[id] = templeSeen[id] || f.templeStands;
        const bool holds[TUTORIAL_EVENTS] = {templeSeen[id] && !f.templeStands, templeSeen[id] && f.templeHalfDead,
                                             priestSeen[id] && f.priestDead, f.priestCaptured,
                                             f.priestOnLocalIsland};
        // An event is marked only when no dialog is open, so one that arrives behind a dialog is
        // tried again on later runs while it still holds. It is marked even if the mission has no
        // such tell. For player 2 a dead priest asks for "ai2PriestDead", in a demo
        // "Demoai2PriestDead".
        for (int e = 0; e < TUTORIAL_EVENTS; ++e)
            if (holds[e] && !eventDone[id][e] && noDialogOpen())
            {
                eventDone[id][e] = true;
                const std::string tell = demo ? formatString("Demoai%d%s", id, EVENT_NAMES[e])
                                              : formatString("ai%d%s", id, EVENT_NAMES[e]);
                showOwnTell(tell.c_str());
            }
        if (!priestSeen[id])
            continue;
        (f.alliedWithLocal ? goodSeen : badSeen) = true;
        // A captured priest still lives: its side is beaten once it is sacrificed.
        if (!f.priestDead)
            ++(f.alliedWithLocal ? good : bad);
    }
    const auto once = [this](bool& done, bool holds, const char* event) {
        if (!holds || done || !noDialogOpen())
            return;
        done = true;
        const std::string tell = demo ? formatString("Demo%s", event) : std::string(event);
        showOwnTell(tell.c_str());
    };
    // The seen flags keep a side that never had a priest from counting as beaten, as its count is
    // 0 from the start.
    once(goodTeamDeadDone, goodSeen && good == 0, "GoodTeamDead");
    once(badTeamDeadDone, badSeen && bad == 0, "BadTeamDead");
    // Guards the index into priestSeen when the local id is not among the real players.
    const bool meListed = me >= FIRST_REAL_PLAYER && me <= LAST_REAL_PLAYER;
    once(failedDone, meListed && priestSeen[me] && world->playerFacts(me).priestDead, "Failed");
}

void TutorialMission::resumeWhenRead()
{
    // If an event tell pauses the game during a countdown, the clock stays stopped until the
    // step's tell has been shown and read too.
    if (!pausedByMission || countdown != 0)
        return;
    if (tellOpen() || !noDialogOpen() || transientGumpOpen())
    {
        resumeFrames = 0;
        return;
    }
    // The quiet frames must follow one another: a tell, dialog or transient gump on the sixth
    // starts the count at 0 again.
    if (++resumeFrames >= TUTORIAL_RESUME_FRAMES)
    {
        resumeFrames = 0;
        pausedByMission = false;
        resumeClock();
    }
}

int TutorialMission::run(const InputEvent* event)
{
    if (!started)
        return 0;
    tutorialHoldsGuns = 0;
    eventTells();
    const bool frame = event == nullptr;
    // The countdown and the resume count frames; command events do not.
    if (frame && countdown > 0 && (gameTime() > stepTime || isPaused()))
    {
        countdown = noDialogOpen() ? countdown - 1 : TUTORIAL_COUNTDOWN;
        if (countdown == 0)
            showStepTell();
    }
    timedTells();
    if (frame)
        resumeWhenRead();
    if (demoRestartTime != 0 && gameTime() >= demoRestartTime)
    {
        // Cleared before posting, so the restart is asked for only once.
        demoRestartTime = 0;
        trace(29, "The demo %s starts again.\n", name);
        postCommand(cmdMissionRestart, 0, 0);
    }
    // During a countdown commands are not tested against the lesson, so the new step is judged
    // only after its tell had its turn.
    if (countdown != 0 || demo || !world)
        return 0;
    const LessonRun r = runLessonStep(lesson, *world, types, event);
    if (r.advance)
        advanceStep();
    return r.consumed ? 1 : 0;
}
