/// @file Listing archive entries whose names match a wildcard pattern.
#pragma once

#include <memory>
#include <string>

struct Archive;
class RegExp;

/// A walk over the matching entries of one archive list: archive by archive in list
/// order, entries in index order.
class ArchiveSearch
{
public:
    ArchiveSearch(const Archive* first, std::unique_ptr<RegExp> expression);
    ~ArchiveSearch();

    /// The current entry's stored name.
    const char* name() const;
    /// Moves to the next match; 0 at the end.
    int next();

private:
    bool seek();

    const Archive* archive;
    unsigned entry = 0;
    std::unique_ptr<RegExp> expression;
};

/// The expression for a wildcard pattern: '*' is ".*", '?' is ".", every other
/// character literal, anchored at both ends. Answers "" when it would reach 256
/// characters (reported).
std::string wildcardToExpression(const char* pattern);

/// A search standing on the first entry of list 1 (or 2) whose whole name matches the
/// pattern without regard to case, or null when none does.
ArchiveSearch* findArchiveEntries(const char* pattern);
ArchiveSearch* findSecondArchiveEntries(const char* pattern);
/// The name of the search's current entry (null for no search).
const char* archiveSearchName(const ArchiveSearch* search);
/// Frees the search.
void endArchiveSearch(ArchiveSearch* search);
