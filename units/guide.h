/// @file The guide that runs the current mission, as the rest of the program calls it.
#pragma once

class MemStream;
struct InputEvent;

/// The one guide of the program.
class Guide
{
public:
    /// Nonzero when the guide took the event or key-state event.
    static int handleCommand(const InputEvent& event);
    /// Ends and deletes a running mission, then creates the named one.
    static void startMission(const char* name);
    /// Deletes the mission when one exists.
    static void stopMission();
    /// The mission's pause operation.
    static void pauseMission();
    /// The running mission's demo and test-battle flags.
    static void setDemo(int on);
    static void setTestBattle(int on);
    /// The template's "Mission" chunk: the running mission's name and state, written
    /// only when a mission runs; reading launches the named mission unless it runs.
    static void saveToTemplate(MemStream& out);
    static void loadFromTemplate(MemStream& in);
};

/// The start-up hook of the guide (does nothing).
void initGuide();
/// Once per main-loop pass: updates the tutorial guide.
void updateGuide();
/// Whether the guide's mission runs as a demo.
bool isDemoMode();
/// Whether the guide's mission runs as a test battle.
bool isTestBattle();
/// The running mission's title (the window title in a mission); "" without one.
const char* getMissionTitle();
