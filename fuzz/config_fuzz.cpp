/// @file Fuzz target: a configuration file (plain or scrambled) loaded into the main
/// store, then every key read every way the program reads one: get, lookup with a
/// default and the missing-key marker, the raw value refined, each reference in it
/// expanded alone, and the accessors that bind arguments. Expansion must end quickly
/// whatever the references do, and a value stored from outside reads back unchanged.
#include "game_support.h"

#include "core/ConfigInterface.h"
#include "core/config.h"
#include "core/configSyntax.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The keys of the store's lines (the text before the first '='), at most limit.
std::vector<std::string> keysOf(const char* text, size_t limit)
{
    std::vector<std::string> keys;
    for (const char* p = text; p && *p && keys.size() < limit;)
    {
        const char* end = p + std::strcspn(p, "\r\n");
        std::string line(p, end);
        size_t eq = line.find('=');
        size_t first = line.find_first_not_of(" \t");
        if (eq != std::string::npos && first != std::string::npos && first < eq)
        {
            std::string key = line.substr(first, eq - first);
            while (!key.empty() && configsyntax::isBlank(key.back()))
                key.pop_back();
            if (!key.empty())
                keys.push_back(key);
        }
        p = end + std::strspn(end, "\r\n");
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    for (Configuration* c : {&theConfiguration, &globalConfiguration, &fortConfiguration, &languageConfiguration})
        c->clear();
    theConfiguration.useEnvironment = 1;
    theConfiguration.beginSection("ARGS");
    theConfiguration.loadFile(fuzzgame::writeInput("fuzz.cfg", data, size));
    theConfiguration.beginSection("END");

    // Each expansion may spend its whole budget; so few keys and references are read
    // that an input stays far below the time limit.
    std::unique_ptr<char[]> out(new char[LONGEST_SYMBOL]);
    std::unique_ptr<char[]> raw(new char[LONGEST_SYMBOL]);
    std::string text = theConfiguration.getText() ? theConfiguration.getText() : "";
    const std::vector<std::string> keys = keysOf(text.c_str(), 32);
    for (const std::string& key : keys)
    {
        theConfiguration.get(key.c_str(), out.get());
        char* cursor = out.get();
        theConfiguration.lookup(key.c_str(), "{local.1|none}", cursor, true);
        theConfiguration.rawValue(key.c_str(), raw.get());
        theConfiguration.refine(out.get(), raw.get());
        int references = 0;
        for (const char* at = std::strchr(raw.get(), '{'); at && references < 4; at = std::strchr(at + 1, '{'))
        {
            const char* in = at;
            char* o = out.get();
            theConfiguration.expand(o, in);
            if (in <= at)
                __builtin_trap(); // the input cursor must move past the reference
            ++references;
        }
        getConfigString(key.c_str(), "one", "{two}");
        expandConfigText(raw.get(), 512, "one");
    }
    theConfiguration.listSections("", out.get());

    // A refined value stored from outside reads back as it was.
    if (keys.empty())
        return 0;
    theConfiguration.get(keys[0].c_str(), out.get());
    const std::string value = out.get();
    if (escapeConfigText(value).size() < LONGEST_SYMBOL - 64)
    {
        theConfiguration.set("fuzzStoredValue", value.c_str());
        theConfiguration.get("fuzzStoredValue", out.get());
        // Refinement cuts trailing blanks (never the first character).
        std::string trimmed = value;
        while (trimmed.size() > 1 && configsyntax::isBlank(trimmed.back()))
            trimmed.pop_back();
        if (trimmed != out.get())
            __builtin_trap();
    }
    return 0;
}
