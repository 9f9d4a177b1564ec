/// @file Paths taken apart, and directory searches by wildcard.
#include "core/FileSpec.h"

#include "core/mxassert.h"
#include "core/strutil.h"
#include "platform/filesys.h"

#include <cstring>
#include <string>
#include <vector>

// Holds one path in a fixed buffer and, for a name with wildcards, the complete list of matches
// taken when set was called. next writes the following match into path, so the accessors, which
// work on path alone, describe the match the walk stands on. They return slices copied into
// buffers from nextPathBuffer; only set, next and stripExtension change path itself.
struct FileSpec::Search
{
    std::string directory; ///< the pattern's directory part, with its last separator
    std::vector<std::string> matches;
    size_t index = 0;
};

namespace
{

bool isDirOrVolumeMark(char c)
{
    return isPathSeparator(c) || c == ':';
}

/// Copies [from, to) of text into a fresh path buffer.
const char* pathSlice(const char* text, size_t from, size_t to)
{
    // No NUL is written below, not even for an empty slice, so this relies on nextPathBuffer
    // handing out zero-filled buffers.
    char* out = nextPathBuffer();
    if (to > from)
    {
        size_t n = to - from;
        if (n > PATH_BUFFER_SIZE - 1)
            n = PATH_BUFFER_SIZE - 1;
        std::memcpy(out, text + from, n);
    }
    return out;
}

/// Length of the volume part of a path.
size_t volumeLength(const char* p)
{
    // For "\\server\maps" the scan stops at index 8 and the volume is "\\server"; for "C:\maps"
    // the colon at index 1 gives length 2.
    size_t n = std::strlen(p);
    if (n >= 2 && isPathSeparator(p[0]) && isPathSeparator(p[1]))
    {
        size_t k = 2;
        while (k < n && !isPathSeparator(p[k]))
            ++k;
        return k;
    }
    const char* colon = std::strchr(p, ':');
    return colon ? static_cast<size_t>(colon - p) + 1 : 0;
}

/// Index of the start of the last component (after the last separator or ':'), or
/// npos when there is neither.
size_t lastComponentStart(const char* p)
{
    for (size_t i = std::strlen(p); i-- > 0;)
        if (isDirOrVolumeMark(p[i]))
            return i + 1;
    return std::string::npos;
}

} // namespace

FileSpec::FileSpec() = default;

FileSpec::FileSpec(const char* name)
{
    set(name);
}

FileSpec::~FileSpec() = default;

void FileSpec::closeSearch()
{
    search.reset();
}

void FileSpec::set(const char* name)
{
    closeSearch();
    path[0] = '\0';
    more = false;
    if (!MX_ASSERT_TEXT(name != nullptr, "string"))
        return;
    std::string text = normalizedPath(name);
    if (text.find(PATH_SEPARATOR) == std::string::npos && text.find(':') == std::string::npos)
        text = ".\\" + text;
    copyText(path, sizeof path, text.c_str());
    // A plain path counts as one result; whether it exists is not checked.
    more = true;
    if (text.find_first_of("*?") == std::string::npos)
        return;

    search = std::make_unique<Search>();
    // "maps\*.dat" splits into "maps\" and "*.dat"; the listed names come without a directory, so
    // it is put back in front of each match.
    size_t cut = text.find_last_of(std::string(1, PATH_SEPARATOR) + ":");
    search->directory = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? text : text.substr(cut + 1);
    search->matches = platformListDirectory(search->directory.c_str(), pattern.c_str());
    path[0] = '\0';
    more = !search->matches.empty();
    if (more)
        copyText(path, sizeof path, (search->directory + search->matches[0]).c_str());
}

int FileSpec::next()
{
    // Written as index + 1 because size() - 1 would wrap round for an empty list. At the end path
    // keeps the last match.
    if (!search || search->index + 1 >= search->matches.size())
    {
        more = false;
        return 0;
    }
    ++search->index;
    copyText(path, sizeof path, (search->directory + search->matches[search->index]).c_str());
    return 1;
}

const char* FileSpec::getPath() const
{
    return pathSlice(path, 0, std::strlen(path));
}

const char* FileSpec::getVolume() const
{
    return pathSlice(path, 0, volumeLength(path));
}

const char* FileSpec::getDirectory() const
{
    size_t from = volumeLength(path);
    size_t n = std::strlen(path);
    size_t first = from;
    while (first < n && !isPathSeparator(path[first]))
        ++first;
    if (first >= n)
        return pathSlice(path, 0, 0);
    // A "." or ".." component in front of the first separator belongs to the directory.
    size_t dots = first;
    // In "..\maps\a.dat" the scan goes back from 2 to 0, so the result is "..\maps\"; in
    // "C:\maps\a.dat" it stops at once behind the volume and the result is "\maps\".
    while (dots > from && path[dots - 1] == '.')
        --dots;
    if (dots == from)
        first = dots;
    size_t last = n;
    while (last > first && !isPathSeparator(path[last - 1]))
        --last;
    return pathSlice(path, first, last);
}

const char* FileSpec::getFileName(bool withExtension) const
{
    size_t start = lastComponentStart(path);
    if (start == std::string::npos)
        return pathSlice(path, 0, 0);
    char* name = const_cast<char*>(pathSlice(path, start, std::strlen(path)));
    if (!withExtension)
        stripLastExtension(name);
    return name;
}

const char* FileSpec::getExtension() const
{
    size_t start = lastComponentStart(path);
    if (start == std::string::npos)
        start = 0;
    // Searching from the last component keeps a dot in a directory name out: "maps.old\a" has no
    // extension.
    const char* dot = std::strrchr(path + start, '.');
    if (!dot)
        return pathSlice(path, 0, 0);
    return pathSlice(path, static_cast<size_t>(dot - path), std::strlen(path));
}

void FileSpec::stripExtension()
{
    size_t start = lastComponentStart(path);
    if (start == std::string::npos)
        start = 0;
    // The search keeps its own names, so a later next gives a path with its extension again.
    if (char* dot = std::strrchr(path + start, '.'))
        *dot = '\0';
}
