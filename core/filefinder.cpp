/// @file The file finder over both data directories and the language probe.
#include "core/filefinder.h"

#include "core/BaseFile.h"
#include "core/FileSpec.h"
#include "core/archiveSearch.h"
#include "core/path.h"
#include "core/strutil.h"

#include <cstring>

// FileFinder::find gathers matches into names, and a cursor then walks them through current() and
// next(). Loose files come in through addLoose, which cuts the base directory off, archive entries
// under the name the archive search gives; both end in add, which lets a name in once. The order
// of the sources in find therefore decides whose spelling stays. The language probe works apart
// from this and leaves its result in installedLanguage.
int installedLanguage = -1;

namespace
{

std::string folded(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

/// The part of a match's path after base (from its separator on), "" when the path
/// does not begin with base; a "\.\" left by a base of "." is dropped.
std::string relativeToBase(const char* path, const std::string& base)
{
    if (std::strncmp(path, base.c_str(), base.size()) != 0)
        return {};
    std::string rest = path + base.size();
    if (rest.empty())
        return {};
    // A base ending in the separator has taken it along in the comparison, so it is put back: base
    // "data\" and path "data\d\a.type" give "\d\a.type". With base "data", the path "data2\a.type"
    // is refused here.
    if (rest[0] != PATH_SEPARATOR)
    {
        if (base.empty() || base.back() != PATH_SEPARATOR)
            return {};
        rest.insert(rest.begin(), PATH_SEPARATOR);
    }
    while (rest.size() >= 3 && rest[1] == '.' && rest[2] == PATH_SEPARATOR)
        rest.erase(0, 2);
    return rest;
}

} // namespace

void FileFinder::clear()
{
    names.clear();
    folded.clear();
    cursor = 0;
}

void FileFinder::add(const std::string& name)
{
    if (name.empty())
        return;
    // insert reports true for a new key only, so the first spelling found is kept. The :: picks
    // the function, which the member set of the same name hides.
    if (folded.insert(::folded(name)).second)
        names.push_back(name);
}

void FileFinder::addLoose(const char* base, const char* pattern)
{
    std::string prefix = normalizedPath(base);
    const char* searchPath = buildPath(FS_DIR, base, FS_NAME, pattern, 0);
    // buildPath puts ".\" before a base without separators; the matches carry it too.
    if (prefix.find(PATH_SEPARATOR) == std::string::npos && prefix.find(':') == std::string::npos)
        prefix = ".\\" + prefix;
    for (FileSpec found(searchPath); found.more; found.next())
    {
        std::string name = relativeToBase(found.getPath(), prefix);
        if (name.empty())
            continue;
        const char* leaf = std::strrchr(name.c_str(), PATH_SEPARATOR);
        if (leaf && (std::strcmp(leaf + 1, ".") == 0 || std::strcmp(leaf + 1, "..") == 0))
            continue;
        add(name);
    }
}

int FileFinder::find(const char* pattern)
{
    clear();
    if (!pattern)
        return 0;
    auto addArchived = [this](ArchiveSearch* search) {
        for (ArchiveSearch* s = search; s && s->name(); s->next())
            add(s->name());
        endArchiveSearch(search);
    };
    addLoose(getBasePath(), pattern);
    addArchived(findArchiveEntries(pattern));
    // With equal base paths the second archive list is left out too, not just the second
    // directory.
    if (std::strcmp(getBasePath(), getSecondBasePath()) != 0)
    {
        addLoose(getSecondBasePath(), pattern);
        addArchived(findSecondArchiveEntries(pattern));
    }
    cursor = 0;
    return names.empty() ? 0 : 1;
}

const char* FileFinder::next()
{
    // The cursor stops at names.size(), so calls past the end go on answering null.
    if (cursor < names.size())
        ++cursor;
    return current();
}

void probeLanguageMarkers(const char* base)
{
    static const struct
    {
        const char* file;
        int language;
    } markers[] = {{"lang.english", 0}, {"lang.german", 2}, {"lang.portuguese", 5}};
    std::string dir = base && *base ? base : ".";
    if (!isPathSeparator(dir.back()))
        dir += PATH_SEPARATOR;
    dir += "d\\";
    // When no marker opens, installedLanguage keeps the value it had.
    for (const auto& marker : markers)
        if (fileExistsForRead((dir + marker.file).c_str()))
        {
            installedLanguage = marker.language;
            return;
        }
}

bool fileExistsForRead(const char* name)
{
    return canOpenForRead(name); // text and binary reads are one on this system
}
