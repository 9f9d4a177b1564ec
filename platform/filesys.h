/// @file Files and directories on the host: the program's '\' paths in Windows-1251
/// become native '/' paths in UTF-8 here, and names are found without regard to case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// The native path of a program path: separators become '/', the text UTF-8, and each
/// component that does not exist as written is replaced by an existing entry of the
/// same name in another case (a per-directory cache keeps this cheap). Components
/// found in no case are kept as written.
std::string platformNativePath(const char* path);

/// fopen of a program path; directories are refused (null), as on Windows.
FILE* platformOpenFile(const char* path, const char* mode);

struct PlatformFileInfo
{
    bool exists = false;
    bool isDirectory = false;
    bool writable = false; ///< the owner write permission bit is set
    int64_t size = 0;
};
/// Answers false when the path cannot be examined.
bool platformFileInfo(const char* path, PlatformFileInfo& info);

/// Adds owner write permission. Answers success.
bool platformMakeWritable(const char* path);
bool platformRemoveFile(const char* path);
/// Renames over an existing file (atomic on one file system).
bool platformRenameFile(const char* from, const char* to);
/// Flushes a stream and asks the system to put it on disk.
bool platformFlushToDisk(FILE* stream);
/// Puts the directory that holds path on disk, so that a file renamed into it stays
/// renamed after a power cut. A file system that cannot flush directories counts as
/// done; false when the directory cannot be opened or flushed.
bool platformSyncDirectoryOf(const char* path);

/// Names in directory dir (a program path; empty means the current directory) that
/// match the wildcard pattern ('*', '?') without regard to case, "." and ".."
/// included, sorted without case; the names are Windows-1251. "*.*" matches every name.
std::vector<std::string> platformListDirectory(const char* dir, const char* pattern);

/// Forgets every cached directory listing.
void platformForgetDirectoryCache();
