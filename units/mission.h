/// @file Missions: the base of every mission type, the registry of mission types, the
/// launcher that reads a mission's file and makes its mission, and the mission flags
/// the rest of the program reads.
#pragma once

#include "core/config.h"

#include <string>
#include <vector>

class Gump;
class MemStream;
struct InputEvent;

/// A mission object exists (set and cleared by the Mission constructor and destructor).
extern int inMission;
/// A tutorial mission runs a lesson (units/tutorial.cpp).
extern bool inTutorial;
/// Nonzero while the running mission forbids leaving a battle by ascension.
extern int denyAscend;
/// The account a mission is played under: the champion, whom no lobby ever gives out.
constexpr int CHAMPION_SUB_ID = 1;
/// The mission's subscriber id given to a mission player's starter fort: the champion's,
/// the same account the fort entry of a mission battle takes.
int missionSubscriberId();
/// Whether the running mission has goals (a mission review to show).
bool missionHasGoals();
/// The running mission's configuration, whose keys are its tells (looked up before the
/// tell file); null without a mission.
Configuration* missionTellConfiguration();
/// True while the tutorial stands at that lesson and step letter.
bool isTutorialAt(int lesson, char step);

inline constexpr int MISSION_NAME_SIZE = 80;
inline constexpr int MAX_MISSION_TYPES = 30;
inline constexpr int MISSION_END_STAGE = 6;

/// A scripted single-player game run in stages 0..5 by the guide; stage 6 ends it.
class Mission
{
public:
    enum Flags
    {
        ADVANCE = 1,  ///< the guide moves to the next stage
        FINISHED = 2,
        SUCCESS = 4,
        STOP = 8,     ///< the guide deletes the mission
    };

    /// Sets the mission flag, single-player play and "global.inMission" = "1".
    Mission();
    /// Clears the mission flag and sets "global.inMission" = "0".
    virtual ~Mission();
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;

    /// The stage operations; each of the base only sets the advance flag.
    virtual void stage0() { flags |= ADVANCE; }
    virtual void stage1() { flags |= ADVANCE; }
    virtual void stage2() { flags |= ADVANCE; }
    virtual void stage3() { flags |= ADVANCE; }
    virtual void stage4() { flags |= ADVANCE; }
    virtual void stage5() { flags |= ADVANCE; }
    virtual void end() {}
    /// Each frame while the guide waits for a dialog or a state change.
    virtual void idle() {}
    /// `Tell` shows the tell its text names (handled); `MissionAdvance` sets the
    /// advance flag and is left to others. Nonzero when handled.
    virtual int handleCommand(const InputEvent& event);
    virtual void pause() {}

    /// The stage operation of a stage 0..5 (nothing for another).
    void runStage(int which);

    /// The mission value of key (read as "mission.<key>" of its own store only), "" when
    /// absent; the text stays valid until the next read.
    const char* get(const char* key);
    const char* get(const char* key, const char* defaultText);
    int getInt(const char* key, int defaultValue = 0);
    float getFloat(const char* key, float defaultValue = 0.0f);
    /// Item n (from 0) of the ';'-separated value of key, "" past its end.
    std::string getItem(const char* key, int n);

    /// Shows a tell of the mission (its own texts first, then the tell file).
    Gump* showTell(const char* name);
    /// Applies the list "techAllowed".
    void applyTechAllowed() { applyTechList("techAllowed"); }
    /// Walks a list of "deny", "allow", "all" and type names: "all" sets every type to
    /// the current mode (allow at the start), a name its own type. Unknown names are
    /// traced and skipped.
    void applyTechList(const char* key);

    /// The stage and the flags as two 32-bit integers; loading resumes at stage 3 with
    /// no flags, whatever was stored.
    void saveState(MemStream& out) const;
    void loadState(MemStream& in);
    /// Clears the advance flag and moves to the next stage at once.
    void advanceNow();

    char name[MISSION_NAME_SIZE] = {};
    int flags = 0;
    int stage = 0;
    /// The mission's own store "mission", owned and freed with the mission.
    Configuration* configuration = nullptr;
    int testBattle = 0;
    int demo = 0;

private:
    std::string lastValue;
};

/// The items of a ';'-separated list with their blanks trimmed; empty items are left out.
std::vector<std::string> listItems(const std::string& list);

using MissionFactory = Mission* (*)();

/// Adds a mission type; a 31st is reported and refused (false).
bool registerMissionType(const char* typeName, MissionFactory factory);
/// The factory of a type name compared without case, or null.
MissionFactory findMissionType(const char* typeName);

/// Whether a mission name may be used: it becomes a file name through "missionSpec"
/// and a fort name, and it arrives from commands, mission values and fort files, so it
/// holds no '.', '/', '\', ':', '~', brace or control character and is not empty.
bool isPlainMissionName(const char* name);

/// "Name" or "Name(key=value;key=value)": reads the mission's file into a new store
/// named "mission" (the arguments first, so that they win), checks that its fort
/// ("loadFort", else the name) exists and makes the mission of its "missionType".
/// Without one the tell "<name>Missing(<battle mode>)", else "MissingMission(<name>)",
/// is shown and null answered. The caller owns the mission.
Mission* launchMission(const char* call);
