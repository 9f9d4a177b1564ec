/// @file Registry path texts. This system has no registry: every value reads as not
/// present, so callers fall back to their defaults.
#include "core/winUtil.h"

#include "core/configSyntax.h"
#include "core/mxassert.h"

#include <cstring>
#include <string>

namespace
{

// Takes registry path texts apart and answers every read as "no value". The two read functions
// keep the usual interface, so callers need no special case; the string reader still checks the
// form of its path through parseRegistryPath. The order of these names must match RegistryHive,
// because the index found here is cast to the enum.
constexpr const char* HIVE_NAMES[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                      "HKEY_USERS", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
constexpr size_t PATH_BUFFER = 1024;

} // namespace

bool parseRegistryPath(char* text, RegistryHive* hive, char** keyPath, char** valueName)
{
    if (valueName)
        *valueName = nullptr;
    if (!text)
        return false;
    // For "HKEY_CURRENT_USER\Soft\App#Lang" the text is cut into three: hive 1, key path
    // "Soft\App" and value name "Lang". The cuts stay in the caller's text even when the hive
    // turns out to be unknown.
    char* slash = std::strchr(text, '\\');
    if (!slash)
        return false;
    *slash = '\0';
    char* path = slash + 1;
    if (char* hash = std::strchr(path, '#'))
    {
        *hash = '\0';
        if (valueName)
            *valueName = hash + 1;
    }
    if (keyPath)
        *keyPath = path;
    for (int i = 0; i < 6; ++i)
        if (configsyntax::startsWithNoCase(text, HIVE_NAMES[i]))
        {
            if (hive)
                *hive = static_cast<RegistryHive>(i);
            return true;
        }
    return false;
}

bool readRegistryString(const char* path, char* out, size_t size)
{
    if (out && size)
        *out = '\0';
    if (!path || std::strlen(path) >= PATH_BUFFER)
        return false;
    // Parsing writes terminators into its text, so it works on a copy; the length test above
    // leaves room for 1023 characters and the terminator.
    char work[PATH_BUFFER];
    std::strcpy(work, path);
    if (!std::strchr(work, '\\') || !std::strchr(work, '#'))
        return false;
    RegistryHive hive;
    char* keyPath = nullptr;
    char* valueName = nullptr;
    bool keyValue = parseRegistryPath(work, &hive, &keyPath, &valueName);
    MX_ASSERT(keyValue);
    return false;
}

int readRegistryBinary(const char* path, void* out, int size)
{
    return 0;
}
