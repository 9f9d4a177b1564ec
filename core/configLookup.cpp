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

using namespace configsyntax;

namespace
{

constexpr size_t kLimit = LONGEST_SYMBOL - 1; ///< characters of one value at most
constexpr int kMaxDepth = 16;                 ///< nested references; deeper is a cycle

void copyOut(const std::string& value, char* out, size_t room)
{
    if (!out || room == 0)
        return;
    size_t n = value.size() < room - 1 ? value.size() : room - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
}

} // namespace

/// One refinement: the store whose rules apply, the reference depth and whether an
/// overflow has already been reported.
struct ConfigRefiner
{
    const Configuration& self;
    int depth = 0;
    bool overflowReported = false;
    bool cycleReported = false;

    bool put(std::string& out, char c)
    {
        if (out.size() >= kLimit)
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
        for (size_t i = 0; i < value.size();)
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
    void readPart(std::string_view text, size_t& pos, const char* stops, bool isKey, bool active,
                  std::string& part)
    {
        while (pos < text.size() && !std::strchr(stops, text[pos]))
        {
            char c = text[pos];
            if (c == '{')
            {
                std::string nested;
                expand(text, pos, nested, active);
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

    void expand(std::string_view text, size_t& pos, std::string& out, bool active = true)
    {
        ++pos; // the '{'
        ++depth;
        if (active && depth > kMaxDepth)
        {
            active = false;
            if (!cycleReported)
            {
                cycleReported = true;
                trace(9, "Configuration references nest more than %d deep (a cycle?); expanded as empty.\n",
                      kMaxDepth);
            }
        }
        std::string key, def;
        readPart(text, pos, "}|", true, active, key);
        bool hasDefault = pos < text.size() && text[pos] == '|';
        if (hasDefault)
        {
            ++pos;
            readPart(text, pos, "}", false, active, def);
        }
        if (pos < text.size() && text[pos] == '}')
            ++pos;
        if (active)
            lookup(key, def, out, true);
        --depth;
    }

    bool lookup(std::string_view key, std::string_view def, std::string& out, bool markMissing)
    {
        std::string raw;
        bool found = false;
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
            found = missionFileValue(key.substr(1), raw);
        else
        {
            if (key.size() > 1 && key[0] == '_' && self.useEnvironment)
            {
                std::string var(key.substr(1));
                if (const char* env = std::getenv(var.c_str()))
                {
                    raw = env;
                    found = true;
                }
            }
            for (int i = registeredConfigCount() - 1; i >= 0 && !found; --i)
            {
                const Configuration* c = registeredConfig(i);
                std::string_view storeName = c->getName();
                if (storeName.empty())
                    found = c->rawValueText(key, raw);
                else if (startsWithNoCase(key, storeName))
                    found = c->rawValueText(key.substr(storeName.size()), raw);
            }
        }
        if (found)
            refine(raw, out);
        else if (!def.empty())
            refine(def, out);
        else if (markMissing)
        {
            putAll(out, "{Not Found:");
            putAll(out, key);
            put(out, '}');
        }
        return found;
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

bool Configuration::rawValueText(std::string_view key, std::string& out) const
{
    out.clear();
    if (!hasText)
        return false;
    size_t at = findKeyLine(text, key);
    if (at == std::string::npos)
        return false;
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
        if (out.size() >= kLimit - 1)
        {
            MX_ASSERT_TEXT(false, "raw-tempStorage < LONGEST_SYMBOL-1");
            break;
        }
        out += c;
        escapeNext = c == '`' && !escapeNext;
    }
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
    ConfigRefiner r{*this};
    r.refine(value, out);
}

bool Configuration::lookupText(std::string_view key, std::string_view defaultText, std::string& out,
                               bool markMissing) const
{
    out.clear();
    ConfigRefiner r{*this};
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
    ConfigRefiner r{*this};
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
