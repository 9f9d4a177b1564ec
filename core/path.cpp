/// @file Path building and the in-place path helpers.
#include "core/path.h"

#include "core/exceptions.h"
#include "core/trace.h"

#include <cstring>
#include <string>

namespace
{

// The buffers are shared by the callers and reused in turn, so a result must be copied if it is to
// be kept, and must not be freed.
char pathBuffers[NUM_PATH_BUFFERS][PATH_BUFFER_SIZE];
int nextBuffer = 0;

bool isDirOrVolumeMark(char c)
{
    return isPathSeparator(c) || c == ':';
}

bool endsWith(const std::string& s, char c)
{
    return !s.empty() && s.back() == c;
}

bool containsSeparator(const std::string& s)
{
    // Looks for '\' only, so a '/' is found just after normalizedPath has run.
    return s.find(PATH_SEPARATOR) != std::string::npos;
}

void stripTrailing(std::string& s, char c)
{
    // One character is left even if it is c: the root "\" survives, while "d\\" becomes "d".
    while (s.size() > 1 && s.back() == c)
        s.pop_back();
}

void stripLeading(std::string& s, char c)
{
    size_t k = 0;
    while (k < s.size() && s[k] == c)
        ++k;
    s.erase(0, k);
}

} // namespace

char* nextPathBuffer()
{
    char* buf = pathBuffers[nextBuffer];
    nextBuffer = (nextBuffer + 1) % NUM_PATH_BUFFERS;
    std::memset(buf, 0, PATH_BUFFER_SIZE);
    return buf;
}

std::string normalizedPath(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        if (isPathSeparator(c))
            c = PATH_SEPARATOR;
    return s;
}

char* normalizeSlashes(char* text)
{
    if (text)
        for (char* p = text; *p; ++p)
            if (isPathSeparator(*p))
                *p = PATH_SEPARATOR;
    return text;
}

const char* skipLeadingSeparators(const char* text)
{
    while (text && isPathSeparator(*text))
        ++text;
    return text;
}

const char* skipLeadingDots(const char* text)
{
    while (text && *text == '.')
        ++text;
    return text;
}

char* stripTrailingSeparators(char* text)
{
    if (!text)
        return text;
    size_t n = std::strlen(text);
    while (n > 1 && isPathSeparator(text[n - 1]))
        text[--n] = '\0';
    return text;
}

char* stripTrailingDots(char* text)
{
    if (!text)
        return text;
    size_t n = std::strlen(text);
    while (n > 1 && text[n - 1] == '.')
        text[--n] = '\0';
    return text;
}

char* stripLastExtension(char* text)
{
    if (!text)
        return text;
    // The index runs from the last character down to 1: "a.b\c.d.e" becomes "a.b\c.d", while
    // "a.b\c" meets the '\' first and stays whole.
    for (size_t i = std::strlen(text); i-- > 1;)
    {
        if (isDirOrVolumeMark(text[i]))
            break;
        if (text[i] == '.')
        {
            text[i] = '\0';
            break;
        }
    }
    return text;
}

char* stripAllExtensions(char* text)
{
    if (!text || !*text)
        return text;
    size_t start = 0;
    for (size_t i = std::strlen(text); i-- > 0;)
        if (isDirOrVolumeMark(text[i]))
        {
            start = i + 1;
            break;
        }
    // Without a directory part the scan starts at 1, so ".x.y" becomes ".x" and not an empty text.
    // Empty input was turned away above, so index 1 is at most the terminator. "d\.x" starts at 2
    // and becomes "d\".
    for (size_t i = start > 0 ? start : 1; text[i]; ++i)
        if (text[i] == '.')
        {
            text[i] = '\0';
            break;
        }
    return text;
}

// previous holds the last code and enforces the order: a volume only first, no directory or name
// after a name or extension, and an extension only after a name or extension. A wrong order throws
// before a ring buffer is taken.
char* buildPathParts(const PathPart* parts, int count)
{
    std::string result;
    int previous = 0;
    bool seenDir = false;
    for (int k = 0; k < count; ++k)
    {
        const int code = parts[k].code;
        if (code == 0)
            break;
        std::string text = normalizedPath(parts[k].text);
        const bool first = previous == 0;
        const bool afterNameOrExt = previous == FS_NAME || previous == FS_EXT;
        switch (code)
        {
        case FS_VOLUME:
            if (!first)
                throw EX_FILESPEC();
            stripTrailing(text, PATH_SEPARATOR);
            result += text;
            // A drive given as "C" becomes "C:", while a text starting with '\', such as
            // "\\server", gets no colon.
            if (!text.empty() && text[0] != PATH_SEPARATOR && text.back() != ':')
                result += ':';
            break;
        case FS_DIR:
            if (afterNameOrExt)
                throw EX_FILESPEC();
            // A later directory loses its leading separators, so "a" and "\b" join as ".\a\b\".
            // The first one keeps them, since they may mark a rooted path.
            if (seenDir)
                stripLeading(text, PATH_SEPARATOR);
            stripTrailing(text, PATH_SEPARATOR);
            if (first)
            {
                if (!containsSeparator(text) && text.find(':') == std::string::npos)
                    result += ".\\";
            }
            else if (!result.empty() && !endsWith(result, PATH_SEPARATOR) &&
                     (text.empty() || text[0] != PATH_SEPARATOR))
                result += PATH_SEPARATOR;
            result += text;
            if (!endsWith(result, PATH_SEPARATOR))
                result += PATH_SEPARATOR;
            seenDir = true;
            break;
        case FS_NAME:
            if (afterNameOrExt)
                throw EX_FILESPEC();
            stripLeading(text, PATH_SEPARATOR);
            while (!text.empty() && text.back() == PATH_SEPARATOR)
                text.pop_back();
            if (first)
            {
                // The leading separators are already gone, so "\x" becomes ".\x" just as "x" does.
                if (!containsSeparator(text))
                    result += ".\\";
            }
            else if (!endsWith(result, PATH_SEPARATOR))
                result += PATH_SEPARATOR;
            result += text;
            break;
        case FS_EXT:
            if (!afterNameOrExt)
                throw EX_FILESPEC();
            stripLeading(text, '.');
            while (!text.empty() && text.back() == '.')
                text.pop_back();
            // A second extension is allowed: "x", "tar", "gz" give ".\x.tar.gz". The test keeps a
            // name ending in '.' from getting two dots.
            if (!endsWith(result, '.'))
                result += '.';
            result += text;
            break;
        default:
            throw EX_FILESPEC();
        }
        previous = code;
    }
    // The buffer is taken only now, because taking it clears it and a part may itself point into
    // the ring.
    char* out = nextPathBuffer();
    if (result.size() >= PATH_BUFFER_SIZE)
    {
        trace(19, "path cut to %d characters: %s\n", PATH_BUFFER_SIZE - 1, result.c_str());
        result.resize(PATH_BUFFER_SIZE - 1);
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return out;
}
