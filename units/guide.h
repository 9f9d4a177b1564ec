/// @file The guide: the one owner of the current mission, which starts, restarts, forks
/// and ends missions on command, drives their stages every frame and keeps the running
/// mission in the fort template.
#pragma once

class MemStream;
class Mission;
struct InputEvent;

inline constexpr int GUIDE_NAME_SIZE = 2048;

/// The one guide of the program.
class Guide
{
public:
    /// The mission commands (`MissionBegin` with a text handle, `MissionAbort`,
    /// `MissionRestart`, `MissionFork`, `MissionEnd`, `MissionReview`) are handled;
    /// any other event goes to the running mission. Nonzero when taken.
    static int handleCommand(const InputEvent& event);
    /// Ends and deletes a running mission, then launches the named one (which may fail).
    static void startMission(const char* name);
    /// Deletes the mission and forgets its name.
    static void deleteMission();
    /// Deletes the mission when one exists.
    static void stopMission();
    /// Starts the mission again by its name, keeping its test-battle and demo flags.
    static void restartMission();
    /// Ends the mission and starts the one its value "fork<n>" names.
    static void fork(int n);
    /// The mission's pause operation.
    static void pauseMission();
    /// The running mission's demo and test-battle flags (a test battle needs a mission).
    static void setDemo(int on);
    static void setTestBattle(int on);
    static bool isDemo();
    /// The template's "Mission" chunk: the running mission's name and state, written
    /// only when a mission runs; reading launches the named mission unless it runs.
    static void saveToTemplate(MemStream& out);
    static void loadFromTemplate(MemStream& in);
    /// Once per frame: runs stages until the stage stops changing (the mission's idle
    /// operation instead while a dialog is open or a state change is pending).
    static void update();
    /// The running mission (null: none) and the name it was started with.
    static Mission* mission();
    static const char* missionName();
};

/// The start-up hook of the guide (does nothing).
void initGuide();
/// Each time the player's fort has been entered: begins the mission that waited for the
/// fort to be made (beginMissionAfterFort), else, the first time, the mission that the
/// setting "missionAtStart" names (empty: none), as the start menu's mission list would.
/// True when it began one.
bool beginMissionAtStart();
/// A mission played on the player's own fort, chosen before that fort exists: the fort
/// is entered (which makes it as for a new player) and the mission of that call begins
/// once it is open. Leaving to the start screen forgets it.
void beginMissionAfterFort(const char* call, const char* fort);
/// Once per main-loop pass: Guide::update.
void updateGuide();
/// Whether the guide's mission runs as a demo.
bool isDemoMode();
/// Whether the guide's mission runs as a test battle.
bool isTestBattle();
/// The running mission's title (the window title in a mission); "" without one.
const char* getMissionTitle();
