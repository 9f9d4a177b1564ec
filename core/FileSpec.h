/// @file One path, or the walk over the matches of a wildcard pattern in a directory,
/// with accessors for its volume, directory, file name and extension.
#pragma once

#include "core/path.h"

#include <memory>

class FileSpec
{
public:
    FileSpec();
    explicit FileSpec(const char* name);
    ~FileSpec();
    FileSpec(const FileSpec&) = delete;
    FileSpec& operator=(const FileSpec&) = delete;

    /// Takes a path (".\" is put before a bare name) or, when the name holds '*' or
    /// '?', starts a directory search and stands on its first match. A null name is
    /// reported and leaves an empty path.
    void set(const char* name);
    /// Moves to the next match; 0 (and more cleared) at the end or without a search.
    int next();

    const char* getPath() const;
    /// "\\server" for a server path, "C:" for a drive, else "".
    const char* getVolume() const;
    /// From the first separator (with a "." or ".." just before it) to the last one.
    const char* getDirectory() const;
    /// The part after the last separator or ':'; "" when there is neither.
    const char* getFileName(bool withExtension = true) const;
    /// The last '.' of the file name and what follows it; "" when none.
    const char* getExtension() const;
    /// Removes the extension from the path.
    void stripExtension();

    bool more = false;

private:
    void closeSearch();

    char path[PATH_BUFFER_SIZE] = {};
    struct Search;
    std::unique_ptr<Search> search;
};
