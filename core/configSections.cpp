/// @file Sections of a store: finding a section's text and listing section names.
#include "core/config.h"

#include "core/configSyntax.h"
#include "core/mxassert.h"

#include <cstring>

using namespace configsyntax;

namespace
{

// Finds bracketed headers in a store's text and hands out what lies under them. findHeader does
// the searching for both uses: findSection gives it a closed pattern such as [END] to hit one
// name, while listSections gives it an open one such as [EN and restarts it from each body it
// returns. There is no index of sections, so a call scans the text afresh, and npos as body means
// that no header matched.
struct HeaderMatch
{
    size_t body = std::string_view::npos; ///< start of the line after the header
    std::string_view name;                ///< between '[' and ']'
};

/// The next header at or after from whose start matches pattern without case.
HeaderMatch findHeader(std::string_view text, std::string_view pattern, size_t from)
{
    size_t p = from;
    while (p < text.size())
    {
        while (p < text.size() && isBlank(text[p]))
            ++p;
        size_t lineEnd = p;
        while (lineEnd < text.size() && !isLineEnd(text[lineEnd]))
            ++lineEnd;
        if (p < lineEnd && text[p] == '[')
        {
            // Only a line whose first non-blank is '[' is searched, but then at each '[' in it, so
            // in "[a[b]" the pattern "[b]" matches at the second bracket. In "[ARGS]\r\n" the name
            // is ARGS and the body starts at 8.
            for (size_t b = p; b < lineEnd && b != std::string_view::npos; b = text.find('[', b + 1))
            {
                if (!startsWithNoCase(text.substr(b, lineEnd - b), pattern))
                    continue;
                size_t close = text.find(']', b);
                if (close == std::string_view::npos || close > lineEnd)
                    close = lineEnd;
                HeaderMatch m;
                m.name = text.substr(b + 1, close - b - 1);
                size_t lf = text.find('\n', b);
                if (!MX_ASSERT_TEXT(lf != std::string_view::npos, "*s"))
                {
                    m.body = text.size();
                    return m;
                }
                m.body = lf + 1;
                if (m.body < text.size() && text[m.body] == '\r')
                    ++m.body;
                return m;
            }
        }
        p = lineEnd;
        while (p < text.size() && isLineEnd(text[p]))
            ++p;
    }
    return {};
}

bool isHeaderLine(std::string_view text, size_t p)
{
    while (p < text.size() && isBlank(text[p]))
        ++p;
    return p < text.size() && text[p] == '[';
}

} // namespace

const char* Configuration::findSection(const char* sectionName, int* length) const
{
    if (length)
        *length = 0;
    if (!hasText || !sectionName)
        return nullptr;
    std::string pattern = sectionName;
    // "END", "[END" and "[END]" all become "[END]", so the name has to match in full.
    if (pattern.empty() || pattern[0] != '[')
        pattern = "[" + pattern + "]";
    else if (pattern.back() != ']')
        pattern += ']';
    std::string_view t(text);
    HeaderMatch m = findHeader(t, pattern, 0);
    if (m.body == std::string_view::npos)
        return nullptr;
    size_t end = m.body;
    while (end < t.size() && !isHeaderLine(t, end))
    {
        while (end < t.size() && !isLineEnd(t[end]))
            ++end;
        while (end < t.size() && isLineEnd(t[end]))
            ++end;
    }
    if (length)
        *length = static_cast<int>(end - m.body);
    // Points into text itself, so it holds only until the store is next changed. A header with
    // nothing after it gives a non-null pointer and length 0.
    return text.c_str() + m.body;
}

char* Configuration::getAlloc(const char* sectionName) const
{
    int length = 0;
    const char* body = findSection(sectionName, &length);
    if (!body || length <= 0)
        return nullptr;
    // The caller owns the copy and must release it with delete[]; a missing and an empty section
    // both gave nullptr above.
    char* copy = new char[static_cast<size_t>(length) + 1];
    std::memcpy(copy, body, static_cast<size_t>(length));
    copy[length] = '\0';
    return copy;
}

char* Configuration::listSections(const char* prefix, char* out, size_t room) const
{
    if (!out || room == 0)
        return out;
    out[0] = '\0';
    if (!hasText)
        return out;
    std::string pattern = std::string("[") + (prefix ? prefix : "");
    std::string_view t(text);
    std::string names;
    // A header with nothing after it, such as a final END without keys, ends the walk and is not
    // listed.
    for (HeaderMatch m = findHeader(t, pattern, 0); m.body != std::string_view::npos && m.body < t.size();
         m = findHeader(t, pattern, m.body))
    {
        names.append(m.name);
        names += ';';
    }
    // The list may be cut inside a name: "ARGS;END;" with room 8 gives "ARGS;EN" and the
    // terminator.
    size_t n = names.size() < room - 1 ? names.size() : room - 1;
    std::memcpy(out, names.data(), n);
    out[n] = '\0';
    return out;
}
