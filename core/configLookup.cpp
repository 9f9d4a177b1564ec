/// @file Reading values: raw values of key lines, refinement of escapes, references
/// in braces and the lookup through the registered stores.
#include "core/config.h"

#include "core/ConfigInterface.h"
#include "core/configSyntax.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "core/winUtil.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace configsyntax;

namespace
{

constexpr size_t LIMIT = LONGEST_SYMBOL - 1; ///< characters of one value at most

// One expansion (a get, a lookup or a refinement, with everything it reads on the
// way) is bounded whatever the text: values that refer to other keys several times
// per level would otherwise cost the number of references to the power of the depth.
constexpr int MAX_DEPTH = 256;          ///< references nested inside each other
constexpr int MAX_LOOKUPS = 1024;       ///< keys looked up
constexpr size_t MAX_WRITTEN = 1 << 18; ///< characters written at every level together

void copyOut(const std::string& value, char* out, size_t room)
{
    if (!out || room == 0)
        return;
    size_t n = value.size() < room - 1 ? value.size() : room - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
}

/// Tags the sources of values that have no line in a store.
const char kEnvironmentSource = 0;
const char kMissionSource = 0;

/// A value being expanded: the store and the offset of its line, or a tag and the key.
struct ActiveKey
{
    const void* source;
    size_t line;
    std::string key;

    bool operator==(const ActiveKey&) const = default;
};

/// What one expansion has spent; shared by the refinements it starts on the way (a
/// mission reference reads "missionSpec" through an accessor of its own).
struct Expansion
{
    std::vector<ActiveKey> active; ///< outermost first
    int depth = 0;
    int lookups = 0;
    size_t written = 0;
    bool stopped = false;
    bool cycleReported = false;
};

thread_local Expansion* currentExpansion = nullptr;

/// Moves pos past the reference whose '{' it is on, without expanding anything.
void skipReference(std::string_view text, size_t& pos)
{
    int level = 0;
    while (pos < text.size())
    {
        char c = text[pos];
        if (c == '`' && pos + 1 < text.size())
        {
            pos += 2;
            continue;
        }
        ++pos;
        if (c == '{')
            ++level;
        else if (c == '}' && --level == 0)
            return;
    }
}

} // namespace

/// One refinement: the store whose rules apply, the expansion it belongs to and
/// whether an overflow has already been reported.
struct ConfigRefiner
{
    const Configuration& self;
    Expansion own;
    Expansion& run;
    bool overflowReported = false;

    explicit ConfigRefiner(const Configuration& store)
        : self(store), run(currentExpansion ? *currentExpansion : own)
    {
        if (&run == &own)
            currentExpansion = &own;
    }
    ~ConfigRefiner()
    {
        if (&run == &own)
            currentExpansion = nullptr;
    }
    ConfigRefiner(const ConfigRefiner&) = delete;
    ConfigRefiner& operator=(const ConfigRefiner&) = delete;

    /// Ends the expansion: nothing more is looked up or written.
    void stop(int limit, const char* what, std::string_view at)
    {
        if (run.stopped)
            return;
        run.stopped = true;
        std::string where(at);
        trace(9, "Configuration expansion stopped at \"%s\" after %d %s; the text so far is kept.\n", where, limit,
              what);
    }

    bool put(std::string& out, char c)
    {
        if (run.stopped)
            return false;
        if (++run.written > MAX_WRITTEN)
        {
            stop(static_cast<int>(MAX_WRITTEN), "characters written", "");
            return false;
        }
        if (out.size() >= LIMIT)
        {
            if (!overflowReported)
            {
                overflowReported = true;
                MX_ASSERT_TEXT(false, "(refined-original) < LONGEST_SYMBOL");
            }
            return false;
        }
        out += c;
        return true;
    }

    void putAll(std::string& out, std::string_view s)
    {
        for (char c : s)
            if (!put(out, c))
                return;
    }

    void refine(std::string_view value, std::string& out)
    {
        size_t start = out.size();
        for (size_t i = 0; i < value.size() && !run.stopped;)
        {
            char c = value[i];
            if (c == '`')
            {
                if (i + 1 >= value.size())
                    break; // a backquote at the very end is dropped
                char e = value[i + 1];
                put(out, e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
                i += 2;
            }
            else if (c == '{')
                expand(value, i, out);
            else
            {
                put(out, c);
                ++i;
            }
        }
        while (out.size() > start + 1 && isBlank(out.back()))
            out.pop_back();
    }

    /// Reads the key or default of a reference from text[pos] up to one of the stop
    /// characters; nested references are expanded into it (escaped for a default,
    /// which is refined once more by the lookup).
    void readPart(std::string_view text, size_t& pos, const char* stops, bool isKey, std::string& part)
    {
        while (pos < text.size() && !std::strchr(stops, text[pos]))
        {
            char c = text[pos];
            if (c == '{')
            {
                std::string nested;
                expand(text, pos, nested);
                if (isKey)
                    putAll(part, nested);
                else
                    putAll(part, escapeConfigText(nested));
                continue;
            }
            if (c == '`' && pos + 1 < text.size())
            {
                // An escaped character never ends the part.
                if (isKey)
                    put(part, upper(text[pos + 1]));
                else
                {
                    put(part, c);
                    put(part, text[pos + 1]);
                }
                pos += 2;
                continue;
            }
            put(part, isKey ? upper(c) : c);
            ++pos;
        }
    }

    void expand(std::string_view text, size_t& pos, std::string& out)
    {
        if (!run.stopped && run.depth >= MAX_DEPTH)
            stop(MAX_DEPTH, "nested references", text.substr(pos, 32));
        if (run.stopped)
        {
            skipReference(text, pos);
            return;
        }
        ++pos; // the '{'
        ++run.depth;
        std::string key, def;
        readPart(text, pos, "}|", true, key);
        bool hasDefault = pos < text.size() && text[pos] == '|';
        if (hasDefault)
        {
            ++pos;
            readPart(text, pos, "}", false, def);
        }
        if (pos < text.size() && text[pos] == '}')
            ++pos;
        if (!run.stopped)
            lookup(key, def, out, true);
        --run.depth;
    }

    /// Refines a found value unless the same value is being expanded already, which
    /// would repeat without end: that reference is a cycle and expands as empty.
    void refineFound(ActiveKey id, std::string_view key, std::string_view raw, std::string& out)
    {
        for (const ActiveKey& a : run.active)
            if (a == id)
            {
                if (!run.cycleReported)
                {
                    run.cycleReported = true;
                    std::string k(key);
                    trace(9, "Configuration key \"%s\" refers to itself (a cycle); the reference is expanded as empty.\n",
                          k);
                }
                return;
            }
        run.active.push_back(std::move(id));
        refine(raw, out);
        run.active.pop_back();
    }

    bool lookup(std::string_view key, std::string_view def, std::string& out, bool markMissing)
    {
        if (run.stopped)
            return false;
        if (++run.lookups > MAX_LOOKUPS)
        {
            stop(MAX_LOOKUPS, "keys looked up", key);
            return false;
        }
        std::string raw;
        if (!key.empty() && key[0] == '&')
        {
            // Registry values are written unrefined, their braces escaped.
            std::unique_ptr<char[]> buf(new char[LONGEST_SYMBOL]);
            if (self.registryValue(std::string(key).c_str(), buf.get()))
            {
                putAll(out, buf.get());
                return true;
            }
            if (!def.empty())
                refine(def, out);
            return false;
        }
        if (!key.empty() && key[0] == '@')
        {
            if (missionFileValue(key.substr(1), raw))
            {
                refineFound({&kMissionSource, 0, upperText(key)}, key, raw, out);
                return true;
            }
        }
        else
        {
            if (key.size() > 1 && key[0] == '_' && self.useEnvironment)
            {
                std::string var(key.substr(1));
                if (const char* env = std::getenv(var.c_str()))
                {
                    refineFound({&kEnvironmentSource, 0, var}, key, env, out);
                    return true;
                }
            }
            for (int i = registeredConfigCount() - 1; i >= 0; --i)
            {
                const Configuration* c = registeredConfig(i);
                std::string_view storeName = c->getName();
                std::string_view inStore = key;
                if (!storeName.empty())
                {
                    if (!startsWithNoCase(key, storeName))
                        continue;
                    inStore = key.substr(storeName.size());
                }
                size_t line = c->keyLine(inStore);
                if (line == std::string::npos)
                    continue;
                c->rawValueAt(line, raw);
                refineFound({c, line, {}}, key, raw, out);
                return true;
            }
        }
        if (!def.empty())
            refine(def, out);
        else if (markMissing)
        {
            putAll(out, "{Not Found:");
            putAll(out, key);
            put(out, '}');
        }
        return false;
    }

    static std::string upperText(std::string_view s)
    {
        std::string u(s);
        for (char& c : u)
            c = upper(c);
        return u;
    }

    /// "@file.key": the key read from the mission file named by the option
    /// "missionSpec" with the file as argument 1.
    bool missionFileValue(std::string_view ref, std::string& raw)
    {
        size_t dot = ref.find('.');
        if (dot == std::string_view::npos)
            return true;
        std::string file(ref.substr(0, dot));
        std::string subKey(ref.substr(dot + 1));
        std::string path = getConfigString("missionSpec", file.c_str());
        Configuration mission(file.c_str());
        mission.loadFile(path.c_str());
        return mission.rawValueText(subKey, raw);
    }
};

size_t Configuration::keyLine(std::string_view key) const
{
    return hasText ? findKeyLine(text, key) : std::string::npos;
}

void Configuration::rawValueAt(size_t at, std::string& out) const
{
    out.clear();
    size_t p = text.find('=', at) + 1;
    while (p < text.size() && (text[p] == '=' || isBlank(text[p])))
        ++p;
    bool quoted = false;
    bool escapeNext = false; // the previous character was a backquote that escapes
    for (; p < text.size() && !isLineEnd(text[p]); ++p)
    {
        char c = text[p];
        if (!quoted && !escapeNext && c == '/' && p + 1 < text.size() && text[p + 1] == '/')
            break;
        if (c == '"' && !escapeNext)
        {
            quoted = !quoted;
            continue;
        }
        if (out.size() >= LIMIT - 1)
        {
            MX_ASSERT_TEXT(false, "raw-tempStorage < LONGEST_SYMBOL-1");
            break;
        }
        out += c;
        escapeNext = c == '`' && !escapeNext;
    }
}

bool Configuration::rawValueText(std::string_view key, std::string& out) const
{
    out.clear();
    size_t at = keyLine(key);
    if (at == std::string::npos)
        return false;
    rawValueAt(at, out);
    return true;
}

int Configuration::rawValue(const char* key, char* out) const
{
    std::string value;
    bool found = key && rawValueText(key, value);
    copyOut(value, out, LONGEST_SYMBOL);
    return found ? 1 : 0;
}

int Configuration::environmentValue(const char* key, char* out) const
{
    if (out)
        *out = '\0';
    if (!key || key[0] != '_' || !useEnvironment)
        return 0;
    const char* env = std::getenv(key + 1);
    if (!env)
        return 0;
    copyOut(env, out, LONGEST_SYMBOL);
    return 1;
}

int Configuration::registryValue(const char* key, char* out) const
{
    if (out)
        *out = '\0';
    if (!key || key[0] != '&')
        return 0;
    std::unique_ptr<char[]> buf(new char[LONGEST_SYMBOL]);
    if (!readRegistryString(key + 1, buf.get(), LONGEST_SYMBOL))
        return 0;
    std::string escaped;
    for (const char* p = buf.get(); *p; ++p)
    {
        if (*p == '{' || *p == '}')
            escaped += '`';
        escaped += *p;
    }
    copyOut(escaped, out, LONGEST_SYMBOL);
    return 1;
}

void Configuration::refineText(std::string_view value, std::string& out) const
{
    out.clear();
    if (!hasText)
        return;
    ConfigRefiner r(*this);
    r.refine(value, out);
}

bool Configuration::lookupText(std::string_view key, std::string_view defaultText, std::string& out,
                               bool markMissing) const
{
    out.clear();
    ConfigRefiner r(*this);
    return r.lookup(key, defaultText, out, markMissing);
}

void Configuration::refine(char* output, const char* value) const
{
    std::string out;
    refineText(value ? value : "", out);
    copyOut(out, output, LONGEST_SYMBOL);
}

void Configuration::expand(char*& out, const char*& in, size_t room) const
{
    if (!in || *in != '{')
        return;
    std::string_view text(in);
    size_t pos = 0;
    std::string value;
    ConfigRefiner r(*this);
    r.expand(text, pos, value);
    in += pos;
    copyOut(value, out, room);
    out += value.size() < room ? value.size() : (room ? room - 1 : 0);
}

int Configuration::lookup(const char* key, const char* defaultText, char*& cursor, bool markMissing,
                          size_t room) const
{
    std::string value;
    bool found = lookupText(key ? key : "", defaultText ? defaultText : "", value, markMissing);
    copyOut(value, cursor, room);
    if (room)
        cursor += value.size() < room ? value.size() : room - 1;
    return found ? 1 : 0;
}

int Configuration::get(const char* key, char* out) const
{
    if (!hasText)
        return 0;
    std::string value;
    bool found = lookupText(key ? key : "", "", value, false);
    copyOut(value, out, LONGEST_SYMBOL);
    return found ? 1 : 0;
}
