/// @file Store life, the registration table, appending lines, set and deleteKey.
#include "core/config.h"

#include "core/configSyntax.h"
#include "core/mxassert.h"
#include "core/trace.h"

#include <cstring>

using namespace configsyntax;

namespace
{

// Constant-initialised, so stores built during static initialisation find it ready.
Configuration* configTable[MAX_CONFIGS] = {};
// Entries 0 to totalConfigs - 1 are the registered stores in order of registration, and the rest
// are null. Configuration::set depends on that order. The table does not own the stores; their
// constructor and destructor add and remove them.
int totalConfigs = 0;

} // namespace

void registerConfig(Configuration* store)
{
    if (!MX_ASSERT(totalConfigs < MAX_CONFIGS))
        return;
    configTable[totalConfigs++] = store;
}

void unregisterConfig(Configuration* store)
{
    // Compacts in place and keeps the order: taking B out of A, B, C leaves A, C, null. offset is
    // true when something was dropped, so the assertion reports a store that was not in the table.
    int kept = 0;
    for (int i = 0; i < totalConfigs; ++i)
        if (configTable[i] != store)
            configTable[kept++] = configTable[i];
    bool offset = kept != totalConfigs;
    MX_ASSERT(offset);
    for (int i = kept; i < totalConfigs; ++i)
        configTable[i] = nullptr;
    totalConfigs = kept;
}

int registeredConfigCount() { return totalConfigs; }

Configuration* registeredConfig(int index)
{
    return index >= 0 && index < totalConfigs ? configTable[index] : nullptr;
}

Configuration* findConfig(const char* storeName)
{
    if (!storeName)
        return nullptr;
    // The constructor stores names with a trailing dot, so "lang" is compared as "lang."; an empty
    // storeName becomes "." and does not match an empty name.
    std::string wanted = std::string(storeName) + ".";
    for (int i = 0; i < totalConfigs; ++i)
        if (equalNoCase(configTable[i]->getName(), wanted))
            return configTable[i];
    return nullptr;
}

Configuration::Configuration(const char* storeName)
{
    if (storeName && *storeName)
        name = std::string(storeName) + ".";
    registerConfig(this);
}

Configuration::~Configuration()
{
    bool registered = false;
    for (int i = 0; i < totalConfigs; ++i)
        registered = registered || configTable[i] == this;
    // A store refused by a full table was never registered; that was reported then.
    if (registered || totalConfigs < MAX_CONFIGS)
        unregisterConfig(this);
}

void Configuration::clear()
{
    text.clear();
    text.shrink_to_fit();
    hasText = false;
}

void Configuration::appendRaw(std::string_view line)
{
    // The line ends the caller left are replaced by one CR LF, so the next append starts on a
    // fresh line: "a=1\n" is stored as "a=1\r\n".
    while (!line.empty() && isLineEnd(line.back()))
        line.remove_suffix(1);
    text.append(line);
    text.append("\r\n");
    hasText = true;
}

void Configuration::append(const char* line)
{
    appendRaw(line ? std::string_view(line) : std::string_view());
}

void configPrintfArgs(Configuration& store, const char* format, const FormatArg* args, int count)
{
    store.append(formatArgsToString(format, args, count).c_str());
}

void Configuration::beginSection(const char* sectionName)
{
    if (!sectionName)
        sectionName = "";
    MX_ASSERT_TEXT(sectionName[0] != '[', "sectionName[0] != startSection");
    configPrintf(*this, "%c%s%c", '[', sectionName, ']');
}

std::string escapeConfigText(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value)
    {
        // A raw line break would split the value, since findKeyLine and deleteKey work line by
        // line. For quotes, say "hi" becomes say `"hi`".
        switch (c)
        {
        case '`':
        case '"':
        case '{':
        case '}':
        case '|':
            out += '`';
            out += c;
            break;
        case '\n':
            out += "`n";
            break;
        case '\r':
            out += "`r";
            break;
        case '\t':
            out += "`t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

int Configuration::set(const char* key, const char* value)
{
    if (!key || !*key)
        return 0;
    std::string_view k(key);
    // A '=' inside the key would end it early: "a=b" would be stored as a line that defines a.
    if (k.find_first_of("\r\n=") != std::string_view::npos)
    {
        trace(9, "Configuration key \"%s\" holds a line break or '='; not set.\n", key);
        return 0;
    }
    Configuration* target = this;
    size_t dot = k.find('.');
    if (dot != std::string_view::npos)
    {
        // The newest store is tried first, and an unnamed one matches every dotted key because its
        // name is empty. With a store named "lang", lang.title is stored there as title, unless an
        // unnamed store registered later is met first.
        for (int i = totalConfigs - 1; i >= 0; --i)
        {
            Configuration* c = configTable[i];
            if (startsWithNoCase(k, c->name))
            {
                // An unnamed store keeps the whole dotted key, which is how a lookup
                // of that key reads it back.
                target = c;
                if (!c->name.empty())
                    k = k.substr(dot + 1);
                break;
            }
        }
    }
    std::string keyText(k);
    // Deleting first leaves the new line, at the end of the text, as the key's sole definition in
    // target; the result tells whether there was an old one.
    int existed = target->deleteKey(keyText.c_str());
    std::string line = keyText + " = \"" + escapeConfigText(value ? value : "") + "\"";
    target->appendRaw(line);
    target->modified = 1;
    return existed;
}

int Configuration::deleteKey(const char* key)
{
    if (!hasText || !key || !*key)
        return 0;
    int removed = 0;
    for (;;)
    {
        // The search starts over after each erase, so duplicates go from all sections. nextLine
        // also passes blank lines and the next line's indentation, which are erased along with the
        // key.
        size_t at = findKeyLine(text, key);
        if (at == std::string::npos)
            break;
        size_t end = nextLine(text, at);
        text.erase(at, end - at);
        removed = 1;
    }
    return removed;
}
