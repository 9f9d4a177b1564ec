/// @file The list builders that tells call from their "$Menu" directives: the fort list,
/// the technologies an altar offers, and the menus of files matched by a pattern; and
/// the sacrifice tell of a dais.
#include "ui/gameMenus.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/config.h"
#include "core/filefinder.h"
#include "core/fortIdentity.h"
#include "core/format.h"
#include "core/gameTexts.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "net/Player.h"
#include "net/chat.h"
#include "ui/MenuGump.h"
#include "ui/StyleText.h"
#include "ui/fortSpec.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "units/mission.h"
#include "units/technology.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/RiftTypeTable.h"
#include "world/islandList.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// --- The fort list ----------------------------------------------------------------------------

struct FortEntry
{
    std::string name;
    int flags = 0;
};
std::vector<FortEntry> fortList;
int fortListKind = -1;

/// The text of a path after its last separator.
std::string leafOf(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool endsWithFolded(const std::string& text, const std::string& tail)
{
    if (tail.size() > text.size())
        return false;
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

/// The fort names of the fort directory: the files that "fortSpec" names with "*",
/// less what stands around the "*" in the pattern's file name.
std::vector<std::string> fortNamesOnDisk()
{
    const std::string pattern = fortSpecName("*");
    const std::string leaf = leafOf(pattern);
    const size_t star = leaf.find('*');
    if (star == std::string::npos)
        return {};
    const std::string before = leaf.substr(0, star), after = leaf.substr(star + 1);
    std::vector<std::string> names;
    FileFinder finder;
    finder.find(pattern.c_str());
    for (const char* found = finder.current(); found; found = finder.next())
    {
        const std::string file = leafOf(found);
        if (file.size() < before.size() + after.size() || !endsWithFolded(file, after))
            continue;
        std::string name = file.substr(before.size(), file.size() - before.size() - after.size());
        // Only plain names: the name becomes a file name again and a label.
        if (!name.empty() && isValidFortName(name.c_str()))
            names.push_back(name);
    }
    return names;
}

// --- Technologies -----------------------------------------------------------------------------

bool isListedTechnology(int typeNum, int theme, int level)
{
    const RiftType* t = getType(typeNum);
    return t && typeNum != priestType && t->group != NO_GROUP && (theme == 4 || t->theme == theme) &&
           (level == -1 || t->levelIndex == level);
}

int countTypes(int* list, int theme, int level, bool knownOnly)
{
    if (!MX_ASSERT_TEXT((0 <= level && level <= 2) || level == -1, "( 0 <= level && level <= 2 ) || level == -1"))
        return 0;
    int n = 0;
    for (int t = firstObjectType; t < numTypes; ++t)
        if (isListedTechnology(t, theme, level) && (!knownOnly || hasTechnology(t)))
        {
            if (list)
                list[n] = t;
            ++n;
        }
    return n;
}

/// "Get 5,000" with the storm-power picture: a nugget's worth of money as the reward.
void addStormPowerItem()
{
    addMenuItem(translateText("Get 5,000 ~[IfortGump.3]"), cmdRequestTechnology, nuggetType, 1, 1);
}

// --- File lists -------------------------------------------------------------------------------

/// Stores made from listed files, by name; kept for later menus, which reuse them.
std::map<std::string, std::unique_ptr<Configuration>> fileStores;
/// Stores the file lists may register, leaving the rest of the table to the program.
constexpr int MAX_FILE_STORES = 16;

/// A pattern of the data directories: relative, without a parent step, a drive, a
/// reference or an escape. Anything else could list (and read) files outside the data.
bool isLocalPattern(const char* pattern)
{
    if (!pattern || !*pattern || pattern[0] == '\\' || pattern[0] == '/')
        return false;
    if (std::strstr(pattern, ".."))
        return false;
    for (const char* c = pattern; *c; ++c)
        if (std::strchr(":{}~`|", *c) || static_cast<unsigned char>(*c) < ' ')
            return false;
    return true;
}

/// The store of a listed file: registered already (reused), else read now with its
/// path, file name and index in front. Null when it cannot be had.
Configuration* fileStore(const std::string& name, const std::string& path, int index)
{
    if (Configuration* existing = findConfig(name.c_str()))
        return existing;
    if (int(fileStores.size()) >= MAX_FILE_STORES || registeredConfigCount() >= MAX_CONFIGS)
    {
        trace(29, "File list: no room for the configuration \"%s\".\n", name);
        return nullptr;
    }
    auto store = std::make_unique<Configuration>(name.c_str());
    configPrintf(*store, "path = \"%s\"", escapeConfigText(path));
    configPrintf(*store, "fileName = \"%s\"", escapeConfigText(leafOf(path)));
    configPrintf(*store, "index = %d", index);
    if (!store->loadFile(path.c_str()))
    {
        trace(29, "File list: \"%s\" could not be read.\n", path);
        return nullptr;
    }
    Configuration* kept = store.get();
    fileStores[name] = std::move(store);
    return kept;
}

} // namespace

// --- The fort list ------------------------------------------------------------------------------

int buildFortList(int kind)
{
    if (!fortListStale && kind == fortListKind)
        return int(fortList.size());
    fortList.clear();
    fortListKind = kind;
    fortListStale = false;
    const bool editable = kind == 2 && getConfigInt("mayEditMissions") != 0;
    for (const std::string& name : fortNamesOnDisk())
    {
        if (int(fortList.size()) >= MAX_FORT_LIST)
            break;
        FortEntry entry{name, 0};
        int fortKind = 0;
        Template fort;
        if (!fort.open(fortSpecName(name.c_str())))
            entry.flags |= FORT_UNREADABLE;
        else
        {
            const uint8_t* state = fort.getState();
            fortKind = state[FORT_STATE_KIND];
            if (state[0] & FORT_STATE_LOADING)
                entry.flags |= FORT_CORRUPT;
            int subId = 0;
            char handle[64] = {};
            fort.readSubscriber(subId, handle, sizeof handle);
            if (subId != mySubId)
                entry.flags |= FORT_FOREIGN;
            fort.close();
        }
        if (fortKind == kind || (editable && fortKind == 1))
            fortList.push_back(entry);
    }
    return int(fortList.size());
}

const char* fortListName(int index)
{
    return index >= 0 && index < int(fortList.size()) ? fortList[size_t(index)].name.c_str() : nullptr;
}

int fortListFlags(int index)
{
    return index >= 0 && index < int(fortList.size()) ? fortList[size_t(index)].flags : 0;
}

void addFortListItem(int& index)
{
    const char* name = fortListName(index);
    if (!name)
        return;
    const int flags = fortListFlags(index++);
    // Forts kept from a battle are named by their players: the name is shown as text.
    const std::string shown = quoteStyleText(name);
    std::string label;
    if (flags & FORT_UNREADABLE)
        label = "~r" + shown;
    else if (flags & FORT_CORRUPT)
        label = shown + translateText(" (~rCORRUPT~.)");
    else
        label = shown;
    const char* current = *curFortName() ? curFortName() : pendingFortName();
    addMenuCheckItem(std::strcmp(current, name) == 0, label.c_str(), cmdReadFort, keepCommandText(name), 1, 1);
}

// --- Technologies ---------------------------------------------------------------------------------

int countTechnologies(int* list, int theme, int level)
{
    return countTypes(list, theme, level, false);
}

int countKnownTechnologies(int* list, int theme, int level)
{
    return countTypes(list, theme, level, true);
}

void addThemeTechnologies(int sid, int theme)
{
    MainSquid* altar = getMainSquid(sid);
    if (!altar || !currentMenu())
        return;
    std::vector<int> types(size_t(std::max(int(numTypes), 1)));
    for (int level = 0; level < altar->getLevel() && level <= 2; ++level)
    {
        const int n = countTechnologies(types.data(), theme, level);
        for (int i = 0; i < n; ++i)
        {
            const RiftType* t = getType(types[size_t(i)]);
            const std::string label = formatString(translateText("%s (Level %d)"), t->getDescription(), level + 1);
            addMenuItem(label.c_str(), cmdRequestTechnology, types[size_t(i)], 1, !hasTechnology(types[size_t(i)]));
        }
    }
}

void addTechnologyMenu(int packedSid)
{
    const int sid = packedSid & 0xFFFF;
    MenuGump* menu = currentMenu();
    MainSquid* altar = getMainSquid(sid);
    if (!menu || !altar)
        return;
    menu->attachToSid(sid);
    for (int theme = 0; theme < 4; ++theme)
    {
        addMenuItem(formatString("~y%s", elementName(theme)).c_str(), cmdDoNothing, 0, 1, 0);
        addThemeTechnologies(sid, theme);
        addMenuSeparator();
    }
    const int level = altar->getLevel();
    if (countKnownTechnologies(nullptr, 4, -1) < countTechnologies(nullptr, 4, -1))
    {
        if (level >= 3)
            addMenuItem(translateText("Алтарь Макс. Уровня"), cmdDoNothing, 0, 1, 0);
        else
        {
            const bool mine = islandList.getOwner(islandList.getIslandIdAt(altar->getPos())) == myPlayerId();
            addMenuItem(formatString(translateText("Улучшить Алтарь до Урв %d"), level + 1).c_str(), cmdUpgradeAltar,
                        sid, 1, mine);
        }
        addStormPowerItem();
    }
    else
    {
        const CoreData* core = myCoreData();
        const std::string next = formatRankIcons(core ? core->rank + 1 : 1);
        addMenuItem(formatString(translateText("ADVANCE TO RANK %s!!"), next).c_str(), cmdRequestTechnology, iconType,
                    1, 1);
        addStormPowerItem();
    }
}

void showSacrificeTell(int sid)
{
    if (inSinglePlayerMission())
        return;
    MainSquid* dais = getMainSquid(sid);
    if (!dais)
        return;
    const int level = dais->getLevel();
    showTell(formatString("SacrificeMenu(%d,%d,%d)", sid, level, level < 3 ? 1 : 0).c_str());
}

// --- File lists -------------------------------------------------------------------------------------

void addFileListMenu(const char* pattern, int command, const char* argument)
{
    if (!currentMenu())
        return;
    if (!isLocalPattern(pattern))
    {
        trace(29, "File list: \"%s\" is no pattern of the data directories.\n", pattern ? pattern : "");
        return;
    }
    std::vector<std::pair<std::string, std::string>> files; // name, path
    FileFinder finder;
    finder.find(pattern);
    int index = 0;
    for (const char* found = finder.current(); found; found = finder.next())
    {
        std::string path = found[0] == '\\' ? found + 1 : found;
        std::string name = leafOf(path);
        name = name.substr(0, name.rfind('.'));
        // The name becomes a store's name and a reference: only plain names.
        const auto same = [&name](const auto& f) { return f.first == name; };
        if (!isPlainMissionName(name.c_str()) || std::any_of(files.begin(), files.end(), same))
            continue;
        if (fileStore(name, path, ++index))
            files.emplace_back(name, path);
    }
    std::sort(files.begin(), files.end());
    for (const auto& [name, path] : files)
    {
        Configuration cur("cur");
        configPrintf(cur, "file = \"%s\"", escapeConfigText(path));
        // The file's own title, else its name.
        Configuration* store = findConfig(name.c_str());
        char title[LONGEST_SYMBOL] = {};
        const std::string key = name + ".title";
        std::string label = store && store->get(key.c_str(), title) && title[0] ? title : name;
        if (label == "--")
        {
            addMenuSeparator();
            continue;
        }
        const std::string value = expandConfigText(argument ? argument : "", 1024, name.c_str());
        addMenuItem(label.c_str(), command, keepCommandText(value.c_str()), 1, 1);
    }
}
