/// @file The mission base, the registry of mission types and the mission launcher.
#include "units/mission.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/MemStream.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/token.h"
#include "core/trace.h"
#include "ui/fortSpec.h"
#include "ui/ui.h"
#include "units/guide.h"
#include "units/normal.h"
#include "units/tutorial.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/typeCounts.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// Turns a call such as "Name(key=value)" into a mission object and gives mission types their
// common services. launchMission parses the call, fills a configuration store, checks the fort,
// asks the type registry for a factory, and attaches name and store to the finished object. A
// mission's constructor therefore runs before it has either. Afterwards the getters read from that
// store, and stages request progress through the ADVANCE flag. The flag inMission and its
// configuration copy follow the life of the object.
int inMission = 0;
int denyAscend = 0;

int missionSubscriberId()
{
    return CHAMPION_SUB_ID;
}

bool missionHasGoals()
{
    // A demo mission counts as having no goals, the same as no mission at all.
    const Mission* m = Guide::mission();
    return m && !m->demo;
}

// The pointer is borrowed: the store is deleted with the mission, so a caller must neither free it
// nor keep it beyond the mission's life.
Configuration* missionTellConfiguration()
{
    Mission* m = Guide::mission();
    return m ? m->configuration : nullptr;
}

namespace
{

struct MissionType
{
    char name[MISSION_NAME_SIZE];
    MissionFactory factory;
};

// Entries below total are filled, in order of registration; findMissionType searches no further.
struct Registry
{
    MissionType types[MAX_MISSION_TYPES] = {};
    int total = 0;
};

bool addType(Registry& r, const char* typeName, MissionFactory factory)
{
    // Tested before total grows, so a refused type leaves the table unchanged. With 30 types the
    // last used index is 29.
    if (!MX_ASSERT_TEXT(r.total < MAX_MISSION_TYPES, "totalMissionTypes < MAX_MISSION_TYPES"))
        return false;
    MissionType& t = r.types[r.total++];
    xlatSnprintf(t.name, sizeof t.name, "%s", typeName);
    t.factory = factory;
    return true;
}

/// The two mission types of the game are there before any other is registered.
Registry& registry()
{
    // Built on the first call, so a registration made during static initialisation also finds the
    // table ready.
    static Registry r = [] {
        Registry built;
        addType(built, "Tutorial", makeTutorialMission);
        addType(built, "Normal", makeNormalMission);
        return built;
    }();
    return r;
}

/// A mission or fort name as a tell argument: escaped, so that the tell shows it as it
/// stands and never expands what it holds.
std::string tellArgument(const char* text)
{
    return escapeConfigText(text);
}

// Tries the mission's own tell first, then the general one. For "Canyon" outside battle mode that
// is "CanyonMissing(0)", then "MissingMission(Canyon)". The first form puts the name unescaped
// into a tell name, so it is limited to plain names; the second passes it as an escaped argument.
void showMissingTell(const char* missionName)
{
    const std::string name = tellArgument(missionName);
    if (isPlainMissionName(missionName) &&
        showTell(formatString("%sMissing(%d)", missionName, inBattleMode).c_str()))
        return;
    showTell(formatString("MissingMission(%s)", name.c_str()).c_str());
}

} // namespace

bool registerMissionType(const char* typeName, MissionFactory factory)
{
    return addType(registry(), typeName, factory);
}

// The first match wins, so registering a name again, even in other case, does not replace the
// earlier factory.
MissionFactory findMissionType(const char* typeName)
{
    Registry& r = registry();
    for (int i = 0; i < r.total; ++i)
        if (strEqualNoCase(r.types[i].name, typeName))
            return r.types[i].factory;
    return nullptr;
}

bool isPlainMissionName(const char* name)
{
    // Null and empty must be ruled out before the first character and the length are read. The
    // limit is 79 characters, what Mission::name holds beside its terminator.
    if (!name || !*name || name[0] == '~' || std::strlen(name) >= size_t(MISSION_NAME_SIZE))
        return false;
    if (std::strpbrk(name, ":{}|`\"") != nullptr)
        return false;
    // The rest is the rule of fort names: no '.', '/', '\' or control character.
    return isValidFortName(name);
}

// --- The base ---------------------------------------------------------------------------------

Mission::Mission()
{
    inMission = 1;
    // Single-player play outlasts the mission: the destructor does not reset this one.
    inSingle = 1;
    globalConfiguration.set("inMission", "1");
}

Mission::~Mission()
{
    // The store is still null if the object dies before launchMission attaches one, and deleting
    // null does nothing. Destructors of derived missions run earlier and can still read it.
    delete configuration;
    configuration = nullptr;
    inMission = 0;
    globalConfiguration.set("inMission", "0");
}

void Mission::runStage(int which)
{
    switch (which)
    {
    case 0: stage0(); break;
    case 1: stage1(); break;
    case 2: stage2(); break;
    case 3: stage3(); break;
    case 4: stage4(); break;
    case 5: stage5(); break;
    default: break;
    }
}

int Mission::handleCommand(const InputEvent& event)
{
    if (!(event.code & COMMAND_BIT))
        return 0;
    // Drops the other high bits, so that the comparisons below see the command number and its two
    // class bits alone.
    const int id = event.code & (COMMAND_BIT | SQUID_COMMAND_BIT | 0xFFFF);
    if (id == cmdTell)
    {
        const char* text = commandText(event.y);
        if (!text)
            return 0;
        // The tell's text ends at the first line break; the rest of the command text is ignored.
        const std::string line(text, std::strcspn(text, "\r\n"));
        trace(29, "Tell Section: %s\n", line);
        // The result is not looked at: the event counts as handled even when no tell appears.
        showTell(line.c_str());
        return 1;
    }
    if (id == cmdMissionAdvance)
        flags |= ADVANCE;
    return 0;
}

// The other getters come through here and share lastValue. Copy a result into a std::string before
// reading a second key, or the first text is overwritten.
const char* Mission::get(const char* key)
{
    char value[LONGEST_SYMBOL];
    // The store's keys are read through its name, as every store's are.
    if (configuration && configuration->get(formatString("mission.%s", key).c_str(), value))
        lastValue = value;
    else
        lastValue.clear();
    return lastValue.c_str();
}

const char* Mission::get(const char* key, const char* defaultText)
{
    const char* value = get(key);
    // A key that is present but empty gets the default too.
    if (!*value)
        lastValue = defaultText ? defaultText : "";
    return lastValue.c_str();
}

int Mission::getInt(const char* key, int defaultValue)
{
    const char* value = get(key);
    // The default stands in for empty text, not for bad text: "12x" gives 12 and "x" gives 0.
    return *value ? std::atoi(value) : defaultValue;
}

float Mission::getFloat(const char* key, float defaultValue)
{
    const char* value = get(key);
    return *value ? static_cast<float>(std::atof(value)) : defaultValue;
}

std::string Mission::getItem(const char* key, int n)
{
    const std::string list = get(key);
    return getConfigListItem(list.c_str(), n);
}

// For " a ; ;b" the separators are at 3 and 5. The first pass keeps "a", the second finds nothing
// but a blank, and the third keeps "b" and sets at to 8, past the size of 7, which ends the loop.
std::vector<std::string> listItems(const std::string& list)
{
    std::vector<std::string> items;
    for (size_t at = 0; at <= list.size();)
    {
        size_t semi = list.find(';', at);
        if (semi == std::string::npos)
            semi = list.size();
        const size_t first = list.find_first_not_of(" \t", at);
        // find_first_not_of answers npos, the largest size_t, when nothing but blanks remain, so
        // this one test covers that case and an empty item.
        if (first < semi)
        {
            const size_t last = list.find_last_not_of(" \t", semi - 1);
            items.push_back(list.substr(first, last - first + 1));
        }
        at = semi + 1;
    }
    return items;
}

Gump* Mission::showTell(const char* tellName)
{
    if (!MX_ASSERT_TEXT(configuration != nullptr, "data"))
        return nullptr;
    // Without the leading colons the member would call itself.
    return ::showTell(tellName);
}

void Mission::applyTechList(const char* key)
{
    // The mode carries from left to right, so order matters: "deny;all;allow;X" passes 0 for all
    // types and then 1 for X, while "X;deny;all" ends with X denied.
    int allow = 1;
    for (const std::string& item : listItems(get(key)))
    {
        if (strEqualNoCase(item.c_str(), "deny"))
            allow = 0;
        else if (strEqualNoCase(item.c_str(), "allow"))
            allow = 1;
        else if (strEqualNoCase(item.c_str(), "all"))
        {
            // Every type the table has; the allowance table has room for no more.
            for (int t = 1; t < numTypes; ++t)
                setTypeExcluded(t, allow);
        }
        else
        {
            const int type = findTypeNum(item.c_str());
            if (type <= 0)
                trace(19, "The mission %s names the type \"%s\" in %s, which does not exist; skipped.\n", name,
                      item, key);
            else
                setTypeExcluded(type, allow);
        }
    }
}

void Mission::saveState(MemStream& out) const
{
    out.writeInt32(stage);
    out.writeInt32(flags);
}

void Mission::loadState(MemStream& in)
{
    // Both stored values are read and dropped to keep the stream in step with saveState; the two
    // methods must change together.
    in.readInt32();
    in.readInt32();
    MX_ASSERT_TEXT(!in.overrun(), "pos<=end");
    // Criteria are not saved. Stage 3 of the normal mission builds them again from the
    // configuration.
    stage = 3;
    flags = 0;
}

void Mission::advanceNow()
{
    // Cleared together with the step, so that a pending request does not move the mission a second
    // time.
    flags &= ~ADVANCE;
    ++stage;
}

// --- Launching --------------------------------------------------------------------------------

Mission* launchMission(const char* call)
{
    Token missionName, arguments;
    // "Canyon(deadline=60;loadFort=Rim)" splits into "Canyon" and "deadline=60;loadFort=Rim". A
    // null call becomes empty text and fails the name check.
    const char* cursor = nextToken(missionName, call ? call : "", "\n( ");
    nextToken(arguments, cursor, "\n)");
    trace(29, "Launching mission \"%s\"\n", missionName.text);

    // Must come before the name is used for the file lookup and as the default fort.
    if (!isPlainMissionName(missionName))
    {
        trace(19, "\"%s\" is no mission name (it holds a path, a separator or a reference); not launched.\n",
              missionName.text);
        showMissingTell(missionName);
        return nullptr;
    }

    auto store = std::make_unique<Configuration>("mission");
    // The arguments are lines of their own (';' breaks them); they never include files.
    for (const char* a = arguments.text; *a;)
    {
        // "a=1;;b=2" appends "a=1" and "b=2"; the empty piece has length 0 and is skipped.
        const size_t length = std::strcspn(a, ";");
        if (length)
            store->append(std::string(a, length).c_str());
        a += length;
        if (*a == ';')
            ++a;
    }
    const char* file = getConfigString("missionSpec", missionName);
    // An unreadable file does not end the launch, since the arguments may supply the needed keys
    // themselves.
    if (*file && !store->loadFile(file))
        trace(29, "The mission file %s cannot be read.\n", file);

    char fort[LONGEST_SYMBOL];
    if (!store->get("mission.loadFort", fort) || !*fort)
        xlatSnprintf(fort, sizeof fort, "%s", missionName.text);
    char typeName[LONGEST_SYMBOL] = {};
    store->get("mission.missionType", typeName);

    std::unique_ptr<Mission> mission;
    bool waits = false;
    if (!isValidFortName(fort))
        trace(19, "The mission %s names the fort \"%s\", which is no fort name.\n", missionName.text, fort);
    else if (findFileLocation(fortSpecName(fort)) == FL_NOT_FOUND)
    {
        // Played on the player's own fort before its first visit (from the start screen,
        // where no fort is open): the fort is made first, as a new player's is, and the
        // mission begins on it.
        waits = isNewFortName(fort) && inFortMode && !inBattleMode && !curFortName()[0];
        if (waits)
        {
            trace(29, "The mission %s waits until the player's fort %s is made.\n", missionName.text, fort);
            // Passes on the whole call, arguments included, so the later launch can start from the
            // beginning.
            beginMissionAfterFort(call, fort);
        }
        else
            trace(29, "The fort %s of the mission %s is not there.\n", fort, missionName.text);
    }
    else if (MissionFactory factory = findMissionType(typeName))
        mission.reset(factory());
    else
        trace(29, "The mission %s has the type \"%s\", which no mission type answers.\n", missionName.text, typeName);

    if (!mission)
    {
        store.reset();
        // Waiting is no failure: null is answered without a tell.
        if (!waits)
            showMissingTell(missionName);
        return nullptr;
    }
    xlatSnprintf(mission->name, sizeof mission->name, "%s", missionName.text);
    // Ownership moves here; from now on the mission's destructor frees the store.
    mission->configuration = store.release();
    return mission.release();
}
