/// @file posix_spawn with an argument vector; ended children are collected later so
/// that programs nobody waits for leave no zombies.
#include "platform/launch.h"

#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs through posix_spawnp and keeps each pid in one list until its end is collected.
// That happens in platformWaitProgram, which blocks for one pid, or in platformReapPrograms, which
// looks over the whole list without waiting and also runs at the start of each spawn. Whichever
// comes first removes the pid, so an exit status can be had once at most.
extern char** environ;

namespace
{

std::vector<pid_t> unwaited; ///< started programs nobody has waited for yet

} // namespace

void platformReapPrograms()
{
    unwaited.erase(std::remove_if(unwaited.begin(), unwaited.end(),
                                  [](pid_t pid) {
                                      int status = 0;
                                      pid_t r = waitpid(pid, &status, WNOHANG);
                                      // A result of 0 is a program still running, which stays
                                      // listed; ECHILD means no such child is left to collect.
                                      return r == pid || (r < 0 && errno == ECHILD);
                                  }),
                   unwaited.end());
}

int platformSpawn(const std::vector<std::string>& argv)
{
    platformReapPrograms();
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<std::string> utf8;
    utf8.reserve(argv.size());
    for (const std::string& a : argv)
        utf8.push_back(cp1251ToUtf8(a.c_str()));
    std::vector<char*> args;
    // The pointers lead into the strings of utf8, which must stay unchanged until the spawn
    // returns.
    for (std::string& a : utf8)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    unwaited.push_back(pid);
    return static_cast<int>(pid);
}

int platformWaitProgram(int pid)
{
    auto at = std::find(unwaited.begin(), unwaited.end(), static_cast<pid_t>(pid));
    // Unknown pids and those already collected end here.
    if (at == unwaited.end())
        return -1;
    unwaited.erase(at);
    int status = 0;
    pid_t r;
    do
        r = waitpid(static_cast<pid_t>(pid), &status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool platformOpenWithDesktop(const char* address)
{
    if (!address || !*address)
        return false;
    return platformSpawn({"xdg-open", address}) > 0;
}

bool platformIsExecutable(const char* nativePath)
{
    return nativePath && access(nativePath, X_OK) == 0;
}
