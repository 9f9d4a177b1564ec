/// @file Paths as texts with '\' as the separator: building them from parts, the
/// ring of result buffers, and in-place helpers that take them apart.
#pragma once

#include <string>

constexpr char PATH_SEPARATOR = '\\';
/// Size of one result buffer; longer results are cut.
constexpr int PATH_BUFFER_SIZE = 256;
constexpr int NUM_PATH_BUFFERS = 10;

/// buildPath part codes; the list of parts ends with the code 0.
constexpr int FS_VOLUME = -1; ///< a drive (C or C:) or a server part ("\\server")
constexpr int FS_DIR = -2;
constexpr int FS_NAME = -3;
constexpr int FS_EXT = -4;

/// The next of the ten 256-byte result buffers, zeroed. A result stays valid until
/// ten further results have been made.
char* nextPathBuffer();

/// Both '/' and '\' separate.
inline bool isPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

/// Turns every '/' and '\' into PATH_SEPARATOR; answers text.
char* normalizeSlashes(char* text);
/// A copy of text (null: "") with every '/' and '\' turned into PATH_SEPARATOR.
std::string normalizedPath(const char* text);
const char* skipLeadingSeparators(const char* text);
const char* skipLeadingDots(const char* text);
/// Cut every trailing separator (or dot), never the first character.
char* stripTrailingSeparators(char* text);
char* stripTrailingDots(char* text);
/// Cuts text at the last '.' of its last component (the first character is never
/// examined).
char* stripLastExtension(char* text);
/// Cuts text at the first '.' of its last component.
char* stripAllExtensions(char* text);

struct PathPart
{
    int code;
    const char* text;
};

/// Assembles the parts (code 0 ends the list) into the next path buffer; parts in a
/// wrong order throw EX_FILESPEC.
char* buildPathParts(const PathPart* parts, int count);

namespace pathdetail
{
inline void collect(PathPart* out, int& n, int code)
{
    out[n++] = {code, nullptr};
}
template <class... R>
void collect(PathPart* out, int& n, int code, const char* text, R... rest)
{
    out[n++] = {code, text};
    collect(out, n, rest...);
}
} // namespace pathdetail

/// buildPath(FS_DIR, "d", FS_NAME, "x.type", 0) gives ".\d\x.type".
template <class... A>
char* buildPath(A... args)
{
    PathPart parts[sizeof...(A) / 2 + 1];
    int n = 0;
    pathdetail::collect(parts, n, args...);
    return buildPathParts(parts, n);
}
