/// @file The permanent stores, the change hook and the typed accessors on
/// theConfiguration.
#include "core/ConfigInterface.h"

#include "core/configSyntax.h"
#include "core/mxassert.h"
#include "core/staticString.h"
#include "core/trace.h"

#include <cstdlib>
#include <cstring>

// Registered in this order: unqualified keys reach theConfiguration first and the
// language texts last.
Configuration languageConfiguration;
// Objects in one source file are constructed from top to bottom, so moving one of these
// definitions changes the registration order and with it which store answers an unqualified key.
Configuration theConfiguration;
Configuration globalConfiguration("global");
Configuration fortConfiguration("fort");

namespace
{

ConfigChangeHook changeHook = nullptr;
// inChangeHook marks a running hook; changedDuringHook notes that a value was set meanwhile.
// Together they turn recursion into a further pass of the loop in runConfigChangeHook.
bool inChangeHook = false;
bool changedDuringHook = false;

void checkLoaded()
{
    MX_ASSERT_TEXT(theConfiguration.isValid(), "theConfiguration.isValid()");
}

/// A temporary store "local" with the arguments as the keys 1, 2 and 3, stored as
/// literal text so that an argument never expands.
struct LocalArguments
{
    Configuration local{"local"};

    LocalArguments(const char* a1, const char* a2, const char* a3)
    {
        const char* args[] = {a1, a2, a3};
        const char* keys[] = {"1", "2", "3"};
        // A null argument leaves its key unset, which differs from an argument that is an empty
        // text.
        for (int i = 0; i < 3; ++i)
            if (args[i])
                local.set(keys[i], args[i]);
    }
};

/// The value of key (refined), with the arguments bound; false when absent.
bool readValue(const char* key, std::string& value, const char* a1 = nullptr, const char* a2 = nullptr,
               const char* a3 = nullptr)
{
    checkLoaded();
    // Cleared before any early return, so callers that ignore the result see an empty text:
    // getConfigInt then answers 0.
    value.clear();
    if (!theConfiguration.isValid() || !key)
        return false;
    // The argument store must live until the lookup is done, because the value may refer to the
    // keys 1 to 3 while it is expanded.
    LocalArguments args(a1, a2, a3);
    return theConfiguration.lookupText(key, "", value, false);
}

char* copyToStatic(const std::string& value, int size)
{
    // The size counts the terminator: size 5 turns "abcdef" into "abcd". Raising it to at least 1
    // leaves room for the terminator.
    if (size < 1)
        size = 1;
    char* out = staticAlloc(size);
    size_t n = value.size() < static_cast<size_t>(size - 1) ? value.size() : static_cast<size_t>(size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return out;
}

/// One field of a keyword line: leading blanks skipped, double quotes group and are
/// dropped, the field ends at a separator outside quotes, trailing blanks are cut.
std::string takeField(const char*& p, char separator)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string field;
    bool quoted = false;
    // A separator inside quotes is ordinary text: from "a=b" = 5 with the quotes as shown, the key
    // is a=b. A quote that is never closed runs to the end of the text. Carriage returns are
    // dropped only when the separator is a line feed.
    for (; *p && (quoted || *p != separator); ++p)
    {
        if (*p == '"')
            quoted = !quoted;
        else if (separator != '\n' || *p != '\r')
            field += *p;
    }
    // A run of separators counts as one, so a==5 still gives the value 5.
    while (*p == separator)
        ++p;
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.pop_back();
    return field;
}

const char* crashHtmlText()
{
    static char text[LONGEST_SYMBOL];
    static bool busy = false;
    // Reading the value can itself raise an assertion whose report asks for this text again; the
    // flag answers that inner request with null instead of recursing.
    if (busy || !theConfiguration.isValid())
        return nullptr;
    busy = true;
    bool found = theConfiguration.get("Crash HTML", text) != 0;
    busy = false;
    return found ? text : nullptr;
}

} // namespace

void setConfigChangeHook(ConfigChangeHook hook)
{
    changeHook = hook;
    // The assertion hook is installed here as well, even when the change hook passed is null.
    assertHooks.crashHtml = crashHtmlText;
}

void runConfigChangeHook()
{
    if (!changeHook)
        return;
    if (inChangeHook)
    {
        // A change made by the hook itself is taken up by one more pass afterwards.
        changedDuringHook = true;
        return;
    }
    inChangeHook = true;
    // The limit ends a hook that sets a value on every run: after the third pass its last change
    // stays stored but triggers no further pass.
    for (int pass = 0; pass < 3; ++pass)
    {
        changedDuringHook = false;
        changeHook();
        if (!changedDuringHook)
            break;
    }
    inChangeHook = false;
}

bool isConfigurationLoaded()
{
    return theConfiguration.isValid();
}

int getConfigInt(const char* key)
{
    std::string value;
    readValue(key, value);
    // atoi reads leading digits and gives 0 for other text, so an absent key, "0" and "abc" all
    // look alike to the caller.
    return std::atoi(value.c_str());
}

const char* getConfigStringSized(const char* key, int size, const char* arg1, const char* arg2,
                                 const char* arg3)
{
    std::string value;
    readValue(key, value, arg1, arg2, arg3);
    return copyToStatic(value, size);
}

const char* getConfigString(const char* key, const char* arg1, const char* arg2, const char* arg3)
{
    return getConfigStringSized(key, CONFIG_STRING_SIZE, arg1, arg2, arg3);
}

const char* getConfigListItem(const char* text, int n)
{
    constexpr size_t LIST_COPY = 1024;
    std::string_view list(text ? text : "");
    if (list.size() > LIST_COPY - 1)
        list = list.substr(0, LIST_COPY - 1);
    std::string item;
    for (int index = 0; n >= 0; ++index)
    {
        // For "a;b;c" and n = 1 the first round drops "a;" and the second takes "b". The last item
        // has no semicolon, and substr then takes the rest. A negative n or one past the end gives
        // an empty text.
        size_t semi = list.find(';');
        if (index == n)
        {
            item = std::string(list.substr(0, semi));
            break;
        }
        if (semi == std::string_view::npos)
            break;
        list.remove_prefix(semi + 1);
    }
    return copyToStatic(item, CONFIG_STRING_SIZE);
}

int updateConfigInt(const char* key, int& variable)
{
    std::string value;
    if (!readValue(key, value))
        return 0;
    int v = std::atoi(value.c_str());
    // The result tells whether the variable changed, not whether the key exists; an absent key
    // leaves the variable as it was.
    if (v == variable)
        return 0;
    variable = v;
    return 1;
}

int updateConfigString(const char* key, char* buffer, size_t size)
{
    std::string value;
    if (!buffer || size == 0 || !readValue(key, value))
        return 0;
    // Cut before comparing: with a buffer of 4, "abcdef" becomes "abc" and equals what an earlier
    // call stored. Comparing the full text would report a change every time.
    if (value.size() > size - 1)
        value.resize(size - 1);
    if (value == buffer)
        return 0;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return 1;
}

int updateConfigStringAlloc(const char* key, std::string& variable)
{
    char buffer[CONFIG_STRING_SIZE] = {};
    if (!updateConfigString(key, buffer, sizeof buffer))
        return 0;
    // A change of case alone does not count, and the variable keeps its old spelling.
    if (configsyntax::equalNoCase(variable, buffer))
        return 0;
    variable = buffer;
    return 1;
}

int configIntEquals(const char* key, int value)
{
    std::string text;
    if (!readValue(key, text))
        return 0;
    int v = std::atoi(text.c_str());
    // Zero never matches, so a key that is missing from the text's meaning, set to 0 or not a
    // number is not taken for a match with value 0.
    return v != 0 && v == value ? 1 : 0;
}

int setConfigString(const char* key, const char* value)
{
    checkLoaded();
    int existed = theConfiguration.set(key, value);
    // The hook runs after the value is stored, so it reads the new one; it runs even if the value
    // is the same as before.
    runConfigChangeHook();
    return existed;
}

void setConfigInt(const char* key, int value)
{
    // The longest int, -2147483648, needs 12 bytes with its terminator.
    char text[20];
    xlatSprintf(text, "%d", value);
    setConfigString(key, text);
}

int setKeyword(const char* text)
{
    const char* p = text ? text : "";
    // The first call moves p past the equals sign, so the second starts at the value. Text without
    // an equals sign is all key and sets an empty value.
    std::string key = takeField(p, '=');
    std::string value = takeField(p, '\n');
    if (key.empty())
    {
        trace(29, "No keyword specified.\n");
        return 0;
    }
    if (setConfigString(key.c_str(), value.c_str()))
        trace(29, "%s = \"%s\"\n", key, value);
    else
        trace(29, "ADDED keyword: %s = \"%s\"\n", key, value);
    return 0;
}

char* expandConfigTextInto(char* output, const char* text, int size, const char* arg1, const char* arg2,
                           const char* arg3)
{
    if (!output || size <= 0)
        return output;
    checkLoaded();
    std::string value;
    {
        // The arguments are bound only inside these braces; the temporary store is gone before the
        // result is copied out.
        LocalArguments args(arg1, arg2, arg3);
        theConfiguration.refineText(text ? text : "", value);
    }
    size_t n = value.size() < static_cast<size_t>(size - 1) ? value.size() : static_cast<size_t>(size - 1);
    std::memcpy(output, value.data(), n);
    output[n] = '\0';
    return output;
}

const char* expandConfigText(const char* text, int size, const char* arg1, const char* arg2, const char* arg3)
{
    // With at least one byte, the call below always writes a terminated text and never takes its
    // early return for a bad size.
    if (size < 1)
        size = 1;
    return expandConfigTextInto(staticAlloc(size), text, size, arg1, arg2, arg3);
}
