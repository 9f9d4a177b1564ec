/// @file The single-instance lock: a lock file per user held with flock for the
/// process's lifetime, so that a second copy of the program can tell it is not first.
#pragma once

#include <string>

enum class InstanceLockResult
{
    First,   ///< the lock is ours
    Taken,   ///< another running process holds it
    Failed,  ///< the lock file could not be opened
};

/// Opens "<dir>/<name>.lock" and tries to take it without waiting. dir is
/// $XDG_RUNTIME_DIR when set, else the system's temporary directory with the user id
/// in the file name. The file stays open (and locked when First) until
/// releaseInstanceLock or the end of the process.
InstanceLockResult acquireInstanceLock(const char* name);

/// Closes the lock file (tests, and a restart of the start-up in one process).
void releaseInstanceLock();

/// The path of the lock file last opened, for messages.
std::string instanceLockPath();

/// Whether another process holds the named lock now (probed without keeping it).
bool isInstanceLockHeld(const char* name);
