/// @file The single-instance lock on a flock()ed file.
#include "platform/instance_lock.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int lockFd = -1;
std::string lockPath;

std::string lockFileName(const char* name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/" + name + ".lock";
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    return dir + "/" + name + "-" + std::to_string(static_cast<long>(getuid())) + ".lock";
}

/// Opens the lock file; -1 when it cannot be opened or is not a file of ours.
int openLockFile(const std::string& path)
{
    // In a shared temporary directory another user could plant a link or a file of
    // theirs under our name: never follow links and only lock a file we own.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid())
    {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

InstanceLockResult acquireInstanceLock(const char* name)
{
    releaseInstanceLock();
    lockPath = lockFileName(name && *name ? name : "instance");
    int fd = openLockFile(lockPath);
    if (fd < 0)
        return InstanceLockResult::Failed;
    lockFd = fd;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return InstanceLockResult::Taken;
    return InstanceLockResult::First;
}

void releaseInstanceLock()
{
    if (lockFd >= 0)
        close(lockFd);
    lockFd = -1;
}

std::string instanceLockPath()
{
    return lockPath;
}

bool isInstanceLockHeld(const char* name)
{
    int fd = openLockFile(lockFileName(name && *name ? name : "instance"));
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}
