/// @file The small window-level operations of the shell: base directory, intro and
/// full-screen guard files, title, helper programs, the modal counter and
/// the out-of-memory handler.
#include "core/ClientMain.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/path.h"
#include "core/state.h"
#include "display/movie.h"
#include "display/music.h"
#include "core/trace.h"
#include "core/winUtil.h"
#include "net/httpServer.h"
#include "platform/instance_lock.h"
#include "platform/system.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// One name serves the test, the writing and the removal through guardPath, so the file looked for
// is the one that was written.
constexpr const char* GUARD_NAME = "fullscreenStateFile.dat";
constexpr const char* ROOT_SERVER_LOCK_NAME = "CirrovexRootServer";

const char* guardPath()
{
    return buildPath(FS_DIR, "d", FS_NAME, GUARD_NAME, 0);
}

/// The resolved name of a configured file, "" when it is not set or not found.
std::string resolvedOption(const char* key)
{
    std::string name = getConfigString(key);
    if (name.empty())
        return {};
    int code = 0;
    const char* resolved = resolveFileName(name.c_str(), &code);
    // Copying into a std::string keeps this answer apart from the storage behind the resolver's
    // pointer, so launchTechHelp can hold two results at once.
    return resolved ? std::string(resolved) : std::string();
}

} // namespace

void outOfMemoryHandler()
{
    // An allocation that fails inside the steps below enters the handler again; the flag sends
    // that second entry straight to the exit instead of repeating the message box.
    static bool handling = false;
    if (!handling)
    {
        handling = true;
        platformMessageBox("Unrecoverable Error!", "Out of memory!", true);
        leaveModeOnExit();
        if (httpServerHandle)
            stopHttpServer(httpServerHandle);
        shutdownMovieSystem();
        stopMusic();
        flushTrace();
    }
    // _Exit runs no destructors and no atexit handlers, so the mode, server, movies, music and
    // trace are ended by hand above. Returning instead would make operator new try the allocation
    // again.
    std::_Exit(EXIT_OUT_OF_MEMORY);
}

const char* installDirectoryOverride = nullptr;

void setWorkingDirectory(const char* commandLine)
{
    std::string dir;
    if (commandLine && *commandLine)
        dir = commandLine;
    else if (installDirectoryOverride)
        dir = installDirectoryOverride;
    else
    {
        dir = platformExecutablePath();
        size_t slash = dir.find_last_of('/');
        // The slash stays on: "/opt/game/client" gives "/opt/game/". A path without a slash gives
        // an empty directory.
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    }
    // A longer path is cut to fit with its terminator. The buffer must be filled before the
    // configuration is pointed at it.
    std::snprintf(baseDirectory, sizeof baseDirectory, "%s", dir.c_str());
    setConfigBaseDirectory(baseDirectory);
}

int detectIntro()
{
    std::string name = getConfigString("introMovie");
    introFlag = !name.empty() && findFileLocation(name.c_str()) != FL_NOT_FOUND ? 1 : 0;
    return introFlag;
}

int fullscreenGuardExists()
{
    // Presence alone is the signal; the content is not read.
    return findFileLocation(guardPath()) != FL_NOT_FOUND ? 1 : 0;
}

void setFullscreenGuard()
{
    saveWholeFile(guardPath(), "", 0);
}

void deleteFullscreenGuard()
{
    removeFile(guardPath());
}

void setWindowTitle(const char* text)
{
    if (mainWindow && text)
        mainWindow->setTitle(text);
}

int rootServerWindowExists()
{
    return isInstanceLockHeld(ROOT_SERVER_LOCK_NAME) ? 1 : 0;
}

int hasTechHelp()
{
    return !resolvedOption("techHelpExe").empty() && !resolvedOption("techHelpFile").empty() ? 1 : 0;
}

int launchTechHelp()
{
    std::string program = resolvedOption("techHelpExe");
    std::string file = resolvedOption("techHelpFile");
    if (program.empty() || file.empty())
        return 0;
    // The file is one argument, blanks and all: it is a path, not a command text.
    runProgramArgs({program, file}, false);
    // The 1 means that both files resolved; the outcome of the start itself is not looked at.
    return 1;
}

void changeModalCount(bool raise)
{
    // Nothing stops the count at zero, so each raise needs exactly one matching call with false.
    modalCount += raise ? 1 : -1;
}

void launchSetupProgram(const char* argument)
{
    static const char* const candidates[] = {"setup.exe", "setup\\setup.exe", "setup\\debug\\setup.exe"};
    for (const char* candidate : candidates)
    {
        int code = 0;
        const char* resolved = resolveFileName(candidate, &code);
        // A resolved name alone does not count: the file must exist too, else the next candidate
        // is tried. When none exists nothing is started.
        if (resolved && fileExists(resolved))
        {
            runProgram(resolved, argument, false);
            return;
        }
    }
}
