/// @file Filling the main store from argument texts and configuration files, and the
/// language store from its file.
#include "core/ConfigInterface.h"

#include "core/configSyntax.h"
#include "core/trace.h"

// Builds the main store's text as sections: plain arguments under ARGS until the first text
// starting with '@', then each non-empty text, with or without '@', as a file under its own name.
// Thus "a=1", "@x.cfg", "y.cfg" give ARGS, x.cfg, y.cfg and END. END must come last, since keys
// set afterwards land there and saveConfiguration collects them from it. The language store is
// refilled separately, from a single file.
void loadConfigurationTexts(ConfigChangeHook hook, const char* const* texts)
{
    theConfiguration.clear();
    theConfiguration.useEnvironment = 1;
    setConfigChangeHook(hook);
    theConfiguration.beginSection("ARGS");
    trace(29, "Args:\n");
    bool files = false;
    for (const char* const* t = texts; t && *t; ++t)
    {
        const char* text = *t;
        if (text[0] == '@')
            files = true;
        if (!files)
        {
            trace(29, "%s\n", text);
            theConfiguration.appendArgs(text);
            continue;
        }
        if (text[0] == '@')
            ++text;
        if (!*text)
            continue;
        trace(29, "Loading \"%s\"\n", text);
        theConfiguration.beginSection(configsyntax::fileNameOf(text).c_str());
        theConfiguration.loadFile(text);
    }
    theConfiguration.beginSection("END");
}

void loadLanguageSpec(const char* languageName)
{
    languageConfiguration.clear();
    const char* file = getConfigString("LanguageSpec", languageName ? languageName : "");
    // An empty name leaves the language store cleared.
    if (*file)
        languageConfiguration.loadFile(file);
}
