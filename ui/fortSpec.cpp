/// @file Fort names: the current and pending fort, file names from the configured
/// patterns, moving the current fort's file to a new name, the kind byte of a fort and
/// the main window's title.
#include "ui/fortSpec.h"

#include "core/BaseFile.h"
#include "core/ClientMain.h"
#include "core/ConfigInterface.h"
#include "core/FileSpec.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "units/guide.h"
#include "units/mission.h"
#include "world/template.h"

#include <cctype>
#include <string>
#include <vector>

bool fortListStale = true;

namespace
{

constexpr int FORT_NAME_SIZE = 256;
char currentFort[FORT_NAME_SIZE];
char pendingFort[FORT_NAME_SIZE];

/// The patterns used when the configuration names none (the data set ships the same).
constexpr const char* DEFAULT_FORT_SPEC = "d\\{local.1}.fort";
constexpr const char* DEFAULT_BATTLE_FORT_SPEC = "d\\{local.1}.{local.2}.afort";

void copyFortName(char (&to)[FORT_NAME_SIZE], const char* name)
{
    int i = 0;
    for (; name && name[i] && i < FORT_NAME_SIZE - 1; ++i)
        to[i] = name[i];
    to[i] = '\0';
}

/// The configured pattern of key with its arguments, else the fallback pattern.
const char* patternName(const char* key, const char* fallback, const char* arg1, const char* arg2 = nullptr)
{
    const char* value = getConfigString(key, arg1, arg2);
    if (*value)
        return value;
    return expandConfigText(fallback, CONFIG_STRING_SIZE, arg1, arg2);
}

/// Refuses a name that is no fort name with the report the game gives it.
bool acceptName(const char* name, const char* what)
{
    if (isValidFortName(name))
        return true;
    MX_ASSERT_TEXT(false, what);
    trace(19, "\"%s\" is no fort name (a fort name holds no '.', '/', '\\' or control character); refused.\n",
          name ? name : "(null)");
    return false;
}

/// Remembers the fort last edited or played, as the mode says.
void rememberLastFort(const char* name)
{
    if (!*name)
        return;
    if (inFortMode && !inEditMode)
    {
        Template& fort = myTemplate();
        if (!missionHasGoals() && fort.isOpen() && fort.getState()[FORT_STATE_KIND] == 0)
            setConfigString("lastMultiplayerFort", name);
        return;
    }
    if (inEditMode)
        setConfigString("lastEditFort", name);
}

/// Moves the open template to the current fort's file name. The old file goes only
/// once the new one is written; when that fails, the old name comes back.
bool moveOpenTemplate(const std::string& oldName)
{
    Template& fort = myTemplate();
    const bool wasReadOnly = fort.readOnly;
    const std::string oldFile = fort.getFileName();
    const std::string newFile = curFortSpecName();
    fort.readOnly = false;
    fort.file->setName(newFile.c_str());
    const int written = fort.write();
    if (wasReadOnly || oldFile == newFile)
        return true;
    if (!written)
    {
        trace(19, "The fort could not be written as %s; it stays %s.\n", newFile, oldFile);
        fort.file->setName(oldFile.c_str());
        copyFortName(currentFort, oldName.c_str());
        return false;
    }
    if (!removeFile(oldFile.c_str()))
        trace(19, "The old fort file %s could not be removed.\n", oldFile);
    return true;
}

} // namespace

void initFortNames()
{
    currentFort[0] = '\0';
    pendingFort[0] = '\0';
    fortListStale = true;
}

void deleteArchiveForts()
{
    const std::string pattern = patternName("ArchiveFortSpec", DEFAULT_BATTLE_FORT_SPEC, "*", "*");
    std::vector<std::string> found;
    for (FileSpec spec(pattern.c_str()); spec.more; spec.next())
        found.emplace_back(spec.getPath());
    for (const std::string& file : found)
        if (!removeFile(file.c_str()))
            trace(19, "The archived fort %s could not be removed.\n", file);
}

bool isValidFortName(const char* name)
{
    if (!name)
        return false;
    for (const char* c = name; *c; ++c)
    {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (*c == '.' || *c == '/' || *c == '\\' || u < ' ' || u == 127)
            return false;
    }
    return true;
}

const char* curFortName()
{
    return currentFort;
}

bool setCurFort(const char* name)
{
    if (!acceptName(name, "!strchr( newName, '.' )"))
        return false;
    Template& fort = myTemplate();
    const bool open = fort.isOpen();
    if (open && !fort.readOnly)
        saveMyTemplate();
    const std::string oldName = currentFort;
    copyFortName(currentFort, name);
    bool made = true;
    if (open && currentFort[0])
        made = moveOpenTemplate(oldName);
    updateWindowTitle();
    fortListStale = true;
    if (made)
        rememberLastFort(currentFort);
    return made;
}

bool setPendingFortName(const char* name)
{
    if (!acceptName(name, "!strchr( pendingName, '.' )"))
        return false;
    copyFortName(pendingFort, name);
    return true;
}

const char* pendingFortName()
{
    return pendingFort;
}

namespace
{
/// The configured new fort, "MyFort" when the setting is empty.
const char* newFortName()
{
    const char* name = getConfigString("newFort");
    return *name ? name : "MyFort";
}
} // namespace

void makeNewFortCurrent()
{
    setCurFort(newFortName());
}

bool isNewFort()
{
    return isNewFortName(curFortName());
}

bool isNewFortName(const char* name)
{
    return name && strEqualNoCase(name, newFortName());
}

const char* fortSpecName(const char* name)
{
    if (!MX_ASSERT_TEXT(name && *name, "*withThisName"))
        return "";
    return patternName("fortSpec", DEFAULT_FORT_SPEC, name);
}

const char* curFortSpecName()
{
    if (!MX_ASSERT_TEXT(currentFort[0] != '\0', "*curFort"))
        return "";
    return fortSpecName(currentFort);
}

const char* battleFortSpecName(int playerId)
{
    MX_ASSERT_TEXT(playerId != myPlayerId(), "playerId != myPlayerId()");
    const std::string id = std::to_string(playerId);
    return patternName("BattleFortSpec", DEFAULT_BATTLE_FORT_SPEC, currentFort, id.c_str());
}

int getFortKind(const char* name)
{
    if (!isValidFortName(name) || !*name)
        return 0;
    Template fort;
    if (!fort.open(fortSpecName(name)))
        return 0;
    const int kind = fort.getState()[FORT_STATE_KIND];
    fort.close();
    return kind;
}

void setFortKind(int kind)
{
    Template& fort = myTemplate();
    if (!fort.isOpen())
        return;
    fort.getState()[FORT_STATE_KIND] = static_cast<uint8_t>(kind);
    fort.save();
}

void updateWindowTitle()
{
    const char* name = curFortName();
    std::string title;
    if (!*name)
        title = getConfigString("blankWindowName");
    else if (inEditMode)
        title = getConfigString("EditorWindowName", name);
    else if (inMission && inSingle)
    {
        const char* key = isDemoMode() ? "demoWindowName" : isTestBattle() ? "testBattleWindowName"
                                                                            : "missionWindowName";
        title = getConfigString(key, getMissionTitle());
    }
    else
    {
        // Between the lobby and a battle's login the local player id is none yet (0),
        // which names no template slot: the fort is then not marked read-only.
        const int me = myPlayerId();
        const bool battleId = me >= FIRST_REAL_PLAYER && me <= LAST_REAL_PLAYER;
        if (battleId && myTemplate().isOpen() && myTemplate().readOnly)
            title = std::string(getConfigString("readonly")) + " ";
        title += getConfigString("windowName", name);
    }
    // An unconfigured title leaves the one the window has.
    if (title.find_first_not_of(' ') != std::string::npos)
        setWindowTitle(title.c_str());
}
