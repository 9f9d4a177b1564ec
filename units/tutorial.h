/// @file The tutorial mission: a local battle against computer players that teaches the
/// game in lessons of steps, shows tells at fixed times and on temple and priest events,
/// and can run as a demo that starts itself again.
#pragma once

#include "units/mission.h"
#include "units/tutorialLessons.h"

#include <memory>

class Gump;

/// The running lesson (0: none, or a scripted mission without lessons), its step letter
/// and the mission's number.
extern int tutorialNumber;
extern char tutorialStep;
extern int tutorialMissionNumber;
/// The lesson switch (nonzero lesson): the type records' priest hit points read it.
extern bool inTutorial;
/// Set by the mission: another player's immobile or allied priest may be lifted.
extern int allowAnyCapture;

inline constexpr float TUTORIAL_STEP_DELAY = 0.5f;
/// Frames without an open dialog before a step's tell is shown.
inline constexpr int TUTORIAL_COUNTDOWN = 10;
/// Frames without a tell, dialog or transient gump before the game resumes.
inline constexpr int TUTORIAL_RESUME_FRAMES = 7;

/// Per-player events that each show their tell once.
enum TutorialEvent
{
    EVENT_TEMPLE_DEAD,
    EVENT_TEMPLE_HALF_DEAD,
    EVENT_PRIEST_DEAD,
    EVENT_PRIEST_CAPTURED,
    EVENT_PRIEST_SAVED,
    TUTORIAL_EVENTS
};

class TutorialMission : public Mission
{
public:
    TutorialMission();
    ~TutorialMission() override;

    /// Advances; called again (a review) it shows the step's tell and pauses.
    void stage0() override;
    /// The lesson's values, the game options and the local battle on the lesson's fort.
    void stage1() override;
    /// Runs the tell "init" without showing it.
    void stage2() override;
    /// The rules, the timed tells, money and technologies, the computer players.
    void stage3() override;
    /// The frame path of the run (below).
    void stage4() override;
    /// "Success" or "Failure".
    void stage5() override;
    /// While the guide waits, the next step's tell waits as well.
    void idle() override;
    /// `MissionNextStage` advances the step, `MissionNextTellAt` shows the next timed
    /// tell; any other command runs the lesson with it (nonzero: the lesson took it).
    int handleCommand(const InputEvent& event) override;
    /// Pauses the game clock once.
    void pause() override;

    /// One run: event tells, the step's tell, the timed tells, resuming, the demo's
    /// restart and the lesson's step test. Answers whether the lesson took the event.
    int run(const InputEvent* event);
    /// Moves to the next step letter, only while the game runs and the step's tell has
    /// been shown.
    void advanceStep();
    /// Shows the timed tell of the list and moves to the next.
    void showTimedTell();

    /// Replaces the lessons' view of the game (tests).
    void setLessonWorld(std::unique_ptr<LessonWorld> world);

    double startTime = 0;
    double stepTime = 0;
    float stepDelay = TUTORIAL_STEP_DELAY;
    int countdown = TUTORIAL_COUNTDOWN;
    bool started = false;
    double demoRestartTime = 0;
    int timedTellIndex = 0;
    /// Seconds after the start of the next timed tell; none when hasTimedTell is off.
    double nextTimedTell = 0;
    bool hasTimedTell = false;
    int currentTell = 0; ///< handle of the tell box shown last
    bool pausedByMission = false;
    int resumeFrames = 0;
    bool eventDone[9][TUTORIAL_EVENTS] = {};
    bool goodTeamDeadDone = false, badTeamDeadDone = false, failedDone = false;
    /// A player's priest or temple stood at some time; a team had a living priest.
    bool priestSeen[9] = {}, templeSeen[9] = {};
    bool goodSeen = false, badSeen = false;
    LessonState lesson;
    LessonTypes types;

private:
    /// Shows the step's tell, closes the transient gumps and pauses.
    void showStepTell();
    /// Shows a tell of the mission's own file (the lessons' tells and the optional event
    /// tells live there), closing the transient gumps and pausing when it was shown.
    bool showOwnTell(const char* tellName);
    /// The box of a shown tell: remembered; the transient gumps close and the game pauses.
    bool pauseUnder(Gump* box, const char* tellName);
    /// Runs the commands of a tell of the mission's own file, when it has one.
    void runOwnTell(const char* tellName);
    void eventTells();
    void timedTells();
    void resumeWhenRead();

    std::unique_ptr<LessonWorld> world;
};

/// The factory of the mission type "Tutorial".
Mission* makeTutorialMission();
