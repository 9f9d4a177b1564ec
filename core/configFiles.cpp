/// @file The start-up load: the data directory found by its "setup.cfg", the install
/// directory with its archives, and the configuration files in their order.
#include "core/ConfigInterface.h"

#include "core/BaseFile.h"
#include "core/archive.h"
#include "core/mxassert.h"
#include "core/path.h"
#include "core/trace.h"
#include "platform/filesys.h"
#include "platform/system.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

/// Where "setup.cfg" is looked for, relative to the base directory, in this order.
constexpr const char* searchPaths[] = {".\\", ".\\d\\", "..\\d\\", "..\\..\\d\\", "..\\", "..\\..\\"};
constexpr int COUNTOF_SEARCH_PATHS = 6;

std::string searchBase; ///< where the search for "setup.cfg" starts
std::string secondDataDirectory;
std::string dataDirectory = "d\\";

std::string withSeparator(std::string dir)
{
    if (!dir.empty() && !isPathSeparator(dir.back()))
        dir += PATH_SEPARATOR;
    return dir;
}

std::string normalizedPath(std::string path)
{
    normalizeSlashes(path.data());
    return path;
}

/// The current directory as an absolute program path ('\' separators, Windows-1251),
/// or "" when it cannot be read.
std::string currentDirectory()
{
    std::error_code ec;
    std::string native = std::filesystem::current_path(ec).string();
    const char* p = ec ? nullptr : native.c_str();
    if (!MX_ASSERT(p != NULL))
        return {};
    std::string program = utf8ToCp1251(p);
    if (program.size() >= BF_MAX_PATH)
        program.resize(BF_MAX_PATH - 1);
    return normalizedPath(program);
}

/// Changes the current directory to a program path and answers the new one, or ""
/// (the current directory unchanged) when that fails.
std::string enterDirectory(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::current_path(platformNativePath(dir.c_str()), ec);
    int result = ec ? -1 : 0;
    if (!MX_ASSERT(result == 0))
        return {};
    return currentDirectory();
}

void addArchivesIn(const std::string& dir, void (*add)(const char*))
{
    for (const std::string& name : platformListDirectory(dir.c_str(), "*.oarc"))
        add((withSeparator(dir) + name).c_str());
}

/// The personal file's name: $IDENTITY or else $USER with ".cfg"; "" when neither is
/// set or the name would leave the data directory.
std::string personalFileName()
{
    const char* who = std::getenv("IDENTITY");
    if (!who || !*who)
        who = std::getenv("USER");
    if (!who || !*who)
        return {};
    std::string name = who;
    if (name.find_first_of("/\\:") != std::string::npos || name[0] == '.')
    {
        trace(9, "Personal configuration name \"%s\" is not a plain file name; not read.\n", name);
        return {};
    }
    return name + ".cfg";
}

/// Whether the shipped "setup.cfg" asks for the per-user data directory (an installed
/// copy does, since its install directory may not be writable by its users). Read
/// before anything else is loaded, since it decides where the other files are.
bool wantsPerUserData(const std::string& setup)
{
    Configuration probe("installSetup");
    probe.loadFile(setup.c_str());
    std::string value;
    return probe.rawValueText("perUserData", value) && std::atoi(value.c_str()) != 0;
}

/// The per-user data directory as a program path, made (with its "d") when missing;
/// "" (traced) when there is none or it cannot be made.
std::string userDataDirectory()
{
    const std::string native = platformUserDataDirectory("cirrovex");
    if (native.empty())
    {
        trace(9, "No home directory for the per-user data; files are written into the install directory.\n");
        return {};
    }
    std::error_code ec;
    const bool fresh = !std::filesystem::exists(native, ec);
    std::filesystem::create_directories(std::filesystem::path(native) / "d", ec);
    if (ec)
    {
        trace(9, "Cannot make the per-user data directory %s (%s); files are written into the install directory.\n",
              native, ec.message());
        return {};
    }
    if (fresh)
        std::filesystem::permissions(native, std::filesystem::perms::owner_all, ec);
    std::string program = normalizedPath(utf8ToCp1251(native.c_str()));
    if (program.size() >= BF_MAX_PATH)
    {
        trace(9, "The per-user data directory %s is too long a path; files are written into the install directory.\n",
              native);
        return {};
    }
    return program;
}

} // namespace

void setConfigBaseDirectory(const char* directory)
{
    searchBase = directory ? directory : "";
}

void setSecondDataDirectory(const char* directory)
{
    secondDataDirectory = directory ? directory : "";
}

const char* getDataDirectory()
{
    return dataDirectory.c_str();
}

int loadConfiguration(ConfigChangeHook hook, const char* commandLine, int major, int minor)
{
    // An absolute base, so that the search does not depend on an earlier base path.
    std::string base = searchBase;
    if (base.empty() || !isAbsoluteName(normalizedPath(base).c_str()))
    {
        std::error_code ec;
        std::string here = utf8ToCp1251(std::filesystem::current_path(ec).string().c_str());
        base = base.empty() ? here : withSeparator(here) + base;
    }
    base = withSeparator(normalizedPath(base));
    int i = 0;
    for (; i < COUNTOF_SEARCH_PATHS; ++i)
    {
        std::string candidate = normalizedPath(base + searchPaths[i] + "setup.cfg");
        if (findFileLocation(candidate.c_str()) != FL_NOT_FOUND)
        {
            dataDirectory = normalizedPath(base + searchPaths[i]);
            break;
        }
    }
    bool found = MX_ASSERT_TEXT(i < COUNTOF_SEARCH_PATHS, "i<COUNTOF(searchPaths)");
    if (!found)
        dataDirectory = normalizedPath("d\\");

    // The install directory is the data directory's parent; both become absolute so
    // that they stay right once the current directory has changed.
    std::string dataAbsolute = enterDirectory(dataDirectory);
    std::string installDir = dataAbsolute.empty() ? currentDirectory() : enterDirectory("..");
    if (!installDir.empty())
        setBasePath(installDir.c_str());
    if (!dataAbsolute.empty())
        dataDirectory = withSeparator(dataAbsolute);
    const std::string install = getBasePath();

    // An installed copy keeps what it writes per user: the per-user directory becomes
    // the current directory and base path 1 (loose files there come first), and the
    // install directory, with its archives, the second data directory.
    std::string userDir = found && wantsPerUserData(dataDirectory + "setup.cfg") ? userDataDirectory() : "";
    if (!userDir.empty())
    {
        std::string entered = enterDirectory(userDir);
        setBasePath(entered.empty() ? userDir.c_str() : entered.c_str());
        trace(29, "Per-user data in %s\n", getBasePath());
        if (!secondDataDirectory.empty())
            trace(9, "The second data directory %s is not used: the install directory takes its place.\n",
                  secondDataDirectory);
    }
    addArchivesIn(getBasePath(), addArchive);
    std::string cdDir = getBasePath();
    if (!userDir.empty())
    {
        addArchivesIn(install, addSecondArchive);
        setSecondBasePath(install.c_str());
        cdDir = install;
    }
    else if (!secondDataDirectory.empty())
    {
        std::string second = normalizedPath(secondDataDirectory);
        addArchivesIn(second, addSecondArchive);
        setSecondBasePath(second.c_str());
        cdDir = second;
    }
    else
        setSecondBasePath(getBasePath());

    // The files a user may have come from the per-user "d" when they are there.
    const std::string userData = userDir.empty() ? "" : withSeparator(getBasePath()) + "d" + PATH_SEPARATOR;
    auto userFile = [&](const std::string& name) {
        if (!userData.empty() && findFileLocation((userData + name).c_str()) != FL_NOT_FOUND)
            return userData + name;
        return dataDirectory + name;
    };
    std::string personal = personalFileName();
    if (!personal.empty())
        personal = userFile(personal);

    char version[128];
    xlatSprintf(version, "MAJOR_VERSION=%d;MINOR_VERSION=%d;version=\"v%d.%d\";", major, minor, major, minor);
    std::string user = userFile("user.cfg");
    std::string options = userFile("options.cfg");
    std::string dev = userFile("dev.cfg");
    std::string setup = dataDirectory + "setup.cfg";
    const char* texts[] = {commandLine ? commandLine : "", version, "@", personal.c_str(), user.c_str(),
                           options.c_str(), dev.c_str(), setup.c_str(), nullptr};
    loadConfigurationTexts(hook, texts);

    setConfigString("InstallDir", install.c_str());
    setConfigString("CDDir", cdDir.c_str());
    return found ? 1 : 0;
}

