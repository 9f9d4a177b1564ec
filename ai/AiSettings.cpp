/// @file The settings record of a computer player: defaults, abilities by name, colour
/// words, and the reading of a mission's "ai%s..." keys.
#include "ai/AiSettings.h"

#include "core/options.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "units/mission.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Fills the settings record of a computer player in two layers: the defaults, set when a record is
// constructed, and then the values a mission gives. A key without a value leaves its field alone,
// so readAiSettings can run over a record that is already partly filled. Ability items go through
// setAbility, which finds the bit by the name's position in this table; its order must therefore
// match AiAbility.
const char* const AI_ABILITY_NAMES[NUM_AI_ABILITIES] = {
    "FOCUS_ON_THINGS_THAT_ATTACK_BUILDINGS",
    "BUILD_BLOCKERS_WHEN_BUILDINGS_HARMED",
    "ATTACH_TO_ENEMY_ISLAND",
    "STOP_COLLECTING_FROM_DANGEROUS_GEYSERS",
    "COLLECT_STORM_POWER",
    "ENCIRCLE_ENEMY_ISLAND",
    "CONCENTRATE_FIRE",
    "REPEAT_SUCCESSFUL_DROPS",
    "CAPTURE_ENEMY_PRIEST",
    "BUILD_DAIS",
    "SACRIFICE_ENEMY_PRIEST",
    "USE_PRIEST_TO_COLLECT",
    "BUILD_BRIDGES",
};

// Indexed by AiGoal, so the order must match that enum.
const char* const AI_GOAL_NAMES[NUM_AI_GOALS] = {"None", "Player", "Geyser", "Attack", "Hookup"};

// Walks the slash-separated list and counts words from 0, so "red" gives 2. The list must end with
// a slash, because each word's end is found by searching for the next one.
int aiColorIndex(const char* word)
{
    if (!word || !*word)
        return 0;
    int index = 0;
    for (const char* at = AI_COLOR_WORDS + 1; *at; ++index)
    {
        const char* end = std::strchr(at, '/');
        const size_t length = static_cast<size_t>(end - at);
        // The lengths are compared first because the text comparison covers only the list word's
        // length; without this "redder" would pass as "red".
        if (std::strlen(word) == length && strEqualNoCaseN(word, at, length))
            return index;
        at = end + 1;
    }
    return 0;
}

void AiSettings::setDefaults()
{
    name[0] = '\0';
    copyText(techList, sizeof techList, AI_DEFAULT_TECH_LIST);
    bridgeDrawRate = 6.0f;
    // The leading colons select the global option; the plain name would be this record's own
    // field.
    stuffRefreshRate = static_cast<float>(::stuffRefreshRate);
    timeBetweenMoves = 3.0f;
    startMoney = 6500;
    geyserAttachments = 3;
    collectors = 3;
    maxInHand = 4;
    allyList = 0;
    enemy = 0;
    noTemple = 0;
    // Sets every bit that has an ability name, so a mission that wants fewer abilities has to
    // switch them off.
    abilities = 0xFFFF;
    moneyRechargeRate = 0;
    color = 0;
    off = 0;
}

void AiSettings::setAbility(const char* abilityName, int on)
{
    // An empty name returns silently, which lets the caller pass unused list items straight
    // through.
    if (!abilityName || !*abilityName)
        return;
    for (int bit = 0; bit < NUM_AI_ABILITIES; ++bit)
        if (strEqualNoCase(abilityName, AI_ABILITY_NAMES[bit]))
        {
            if (on)
                abilities |= 1 << bit;
            else
                abilities &= ~(1 << bit);
            return;
        }
    trace(29, "Ability %s Not Found\n", abilityName);
}

namespace
{

/// A mission text into a fixed field: a value that does not fit is cut and traced.
void copyBounded(char* field, size_t size, const std::string& value, const char* key)
{
    // The size includes the terminating zero: a 30-byte name field keeps 29 characters, so a value
    // of exactly 30 is already cut.
    if (value.size() >= size)
        trace(29, "%s: the value has %d characters, %d are kept\n", key, static_cast<int>(value.size()),
              static_cast<int>(size - 1));
    copyText(field, size, value.c_str());
}

/// Item i of a list key with its blanks trimmed.
std::string listItem(Mission& mission, const std::string& key, int i)
{
    std::string item = mission.getItem(key.c_str(), i);
    const size_t first = item.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // A non-blank character is known to exist here, so the search from the end cannot fail.
    return item.substr(first, item.find_last_not_of(" \t") - first + 1);
}

} // namespace

void readAiSettings(Mission& mission, AiSettings& s, int number)
{
    const std::string n = number > 0 ? std::to_string(number) : std::string();
    // Number 2 with "Name" gives "ai2Name"; number 0 gives "aiName".
    auto key = [&](const char* field) { return "ai" + n + field; };
    auto text = [&](const char* field) { return std::string(mission.get(key(field).c_str())); };
    auto readFloat = [&](const char* field, float& out) {
        const std::string v = text(field);
        if (!v.empty())
            out = static_cast<float>(std::atof(v.c_str()));
    };
    // Only an empty value keeps the old number; text that does not start with a number is read as
    // 0 and replaces it.
    auto readInt = [&](const char* field, int32_t& out) {
        const std::string v = text(field);
        if (!v.empty())
            out = std::atoi(v.c_str());
    };

    if (const std::string v = text("Name"); !v.empty())
        copyBounded(s.name, sizeof s.name, v, key("Name").c_str());
    if (const std::string v = text("Tech"); !v.empty())
        copyBounded(s.techList, sizeof s.techList, v, key("Tech").c_str());
    readFloat("BridgeDrawRate", s.bridgeDrawRate);
    readFloat("StuffRefreshRate", s.stuffRefreshRate);
    readFloat("TimeBetweenMoves", s.timeBetweenMoves);
    readInt("StartMoney", s.startMoney);
    readInt("GeyserAttachments", s.geyserAttachments);
    readInt("MaxInHand", s.maxInHand);
    readInt("Collectors", s.collectors);
    readInt("Enemy", s.enemy);
    readInt("NoTemple", s.noTemple);
    readInt("Off", s.off);
    // Index 0 means both "none" and an unknown word, so neither changes the colour already set.
    if (const int color = aiColorIndex(text("Color").c_str()); color > 0)
        s.color = color;
    // Allies are added to the mask and none are removed: items 2 and 3 add 4 and 8, giving 12 from
    // an empty mask. An item that reads as 0 is skipped without a trace.
    for (int i = 0; i < AI_LIST_ITEMS; ++i)
    {
        // Only player ids name allies: any other number would shift past the mask.
        const std::string item = listItem(mission, key("AllyList"), i);
        const int ally = item.empty() ? 0 : std::atoi(item.c_str());
        if (ally >= 1 && ally <= 8)
            s.allyList |= 1 << ally;
        else if (ally != 0)
            trace(29, "%s: %s is no player\n", key("AllyList").c_str(), item.c_str());
    }
    // Items apply in order, so a later one overrides an earlier one for the same ability. A
    // leading "!" switches the ability off, and the name must follow it directly because blanks
    // are trimmed only at the item's ends.
    for (int i = 0; i < AI_LIST_ITEMS; ++i)
    {
        const std::string item = listItem(mission, key("Ability"), i);
        if (!item.empty() && item[0] == '!')
            s.setAbility(item.c_str() + 1, 0);
        else
            s.setAbility(item.c_str(), 1);
    }
}
