/// @file Line-level syntax of configuration texts, shared by the store's operations.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace configsyntax
{

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
inline char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

inline bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

inline bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

/// From position p inside a line: past the line end and every CR, LF, blank and tab.
inline size_t nextLine(std::string_view text, size_t p)
{
    while (p < text.size() && !isLineEnd(text[p]))
        ++p;
    while (p < text.size() && (isLineEnd(text[p]) || isBlank(text[p])))
        ++p;
    return p;
}

/// Position of the first character of the first line that defines key (the key,
/// then only blanks or tabs before a '='), or npos.
inline size_t findKeyLine(std::string_view text, std::string_view key)
{
    if (key.empty())
        return std::string_view::npos;
    size_t p = 0;
    while (p < text.size() && (isBlank(text[p]) || isLineEnd(text[p])))
        ++p;
    while (p < text.size())
    {
        if (startsWithNoCase(text.substr(p), key))
        {
            size_t q = p + key.size();
            while (q < text.size() && isBlank(text[q]))
                ++q;
            if (q < text.size() && text[q] == '=')
                return p;
        }
        p = nextLine(text, p);
    }
    return std::string_view::npos;
}

/// A section's name for a file: the path's last component.
inline std::string fileNameOf(const char* path)
{
    std::string p = path ? path : "";
    size_t cut = p.find_last_of("/\\:");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

} // namespace configsyntax
