/// @file Literal text inside tells: the marks that keep "$", "<" and ">" away from the
/// directives and the mark-up, and their restoration.
#include "ui/tellText.h"

#include "core/config.h"

#include <cstddef>

namespace
{

/// A byte that Windows-1251 leaves unassigned: no text of the program's data or of a
/// peer (whose copy drops it) holds it, so a mark cannot be forged.
constexpr char MARK = '\x98';

struct Marked
{
    char plain;
    char code;
};
/// The directive's "$", the mark-up's brackets and the separators of a tell name.
constexpr Marked MARKED[] = {{'$', 'd'}, {'<', 'l'}, {'>', 'g'}, {'(', 'o'}, {')', 'c'}, {',', 'm'}};

} // namespace

std::string literalTellText(const char* text, bool keepLines)
{
    std::string out;
    for (const char* c = text ? text : ""; *c; ++c)
    {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (*c == '\n')
        {
            out += keepLines ? "<br>" : " ";
            continue;
        }
        if (u < ' ' || u == 127 || *c == MARK)
            continue;
        if (*c == '~')
        {
            out += "~~";
            continue;
        }
        bool marked = false;
        for (const Marked& m : MARKED)
            if (*c == m.plain)
            {
                out += MARK;
                out += m.code;
                marked = true;
            }
        if (!marked)
            out += *c;
    }
    return out;
}

void restoreLiteralMarks(std::string& text)
{
    size_t to = 0;
    for (size_t from = 0; from < text.size(); ++from)
    {
        char c = text[from];
        if (c == MARK && from + 1 < text.size())
            for (const Marked& m : MARKED)
                if (text[from + 1] == m.code)
                {
                    c = m.plain;
                    ++from;
                    break;
                }
        text[to++] = c;
    }
    text.resize(to);
}

std::string plainTellLabel(const char* label)
{
    std::string text = label ? label : "";
    restoreLiteralMarks(text);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        out += text[i];
        if (text[i] == '~' && i + 1 < text.size() && text[i + 1] == '~')
            ++i;
    }
    return out;
}

std::string quoteTellArgument(const char* words)
{
    return escapeConfigText(literalTellText(words));
}
