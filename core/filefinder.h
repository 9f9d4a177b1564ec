/// @file Distinct file names matching a pattern among the loose files and archives of
/// both data directories; the language probe of the installed data.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

class FileFinder
{
public:
    /// Lists every name matching pattern (such as "d\*.type"): loose files under base
    /// path 1, archive list 1, then (when it differs) base path 2 and archive list 2.
    /// Names are relative to their data directory with a leading '\', each listed once
    /// (compared without case). Answers nonzero when any was found.
    int find(const char* pattern);
    bool hasMore() const { return cursor < names.size(); }
    /// The current name, or null at the end.
    const char* current() const { return hasMore() ? names[cursor].c_str() : nullptr; }
    /// Moves on; answers the new current name or null.
    const char* next();
    void clear();

private:
    void add(const std::string& name);
    void addLoose(const char* base, const char* pattern);

    std::vector<std::string> names;
    std::unordered_set<std::string> folded; ///< lower-cased names, for the distinct test
    size_t cursor = 0;
};

/// The language of the installed data: -1 none, 0 English, 2 German, 5 Portuguese.
extern int installedLanguage;
/// Looks for "lang.english", "lang.german", "lang.portuguese" (in this order) in the
/// directory "d" under base (or "." for null); the first found sets installedLanguage.
void probeLanguageMarkers(const char* base);

/// The name opens for reading as text.
bool fileExistsForRead(const char* name);
