/// @file Scanner of the type definition language.
#include "world/typeScanner.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstring>

namespace
{

// Turns the bytes of one type file into tokens, one per call of next(). Each call first skips
// blanks and comments, then lets the first remaining character choose between word, number, string
// and single-character punctuation. The cursor p_ and the counter line_ carry over between calls,
// so whatever moves p_ past a newline must also count it. Words are checked against the digit-word
// table before the keyword table, because two keywords end in a digit.
bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 26; }

struct Keyword
{
    const char* text;
    TypeTokenKind kind;
};
constexpr Keyword KEYWORDS[] = {
    {"typename", TypeTokenKind::Typename},     {"typeflags", TypeTokenKind::Typeflags},
    {"canons", TypeTokenKind::Canons},         {"probability", TypeTokenKind::Probability},
    {"sym1", TypeTokenKind::Sym1},             {"sym2", TypeTokenKind::Sym2},
    {"constructor", TypeTokenKind::Constructor}, {"client", TypeTokenKind::Client},
};

struct DigitWord
{
    const char* stem;
    const char* digits;
};
constexpr DigitWord DIGIT_WORDS[] = {{"sym", "12"}, {"miscSound", "01"}};

TypeTokenKind punctuation(char c)
{
    switch (c)
    {
    case ';': return TypeTokenKind::Semicolon;
    case '=': return TypeTokenKind::Equals;
    case ':': return TypeTokenKind::Colon;
    case '.': return TypeTokenKind::Dot;
    case '#': return TypeTokenKind::Hash;
    case '{': return TypeTokenKind::OpenBrace;
    case '}': return TypeTokenKind::CloseBrace;
    case ',': return TypeTokenKind::Comma;
    default: return TypeTokenKind::Unknown;
    }
}

} // namespace

// Parses the leading decimal and ignores the rest: "1.2.3" gives 1.2, and a lone "-" gives 0.
float typeNumberValue(const char* text, size_t length)
{
    double value = 0.0;
    auto result = std::from_chars(text, text + length, value, std::chars_format::fixed);
    // from_chars leaves value untouched when the result is out of range, so the sign has to come
    // from the text.
    if (result.ec == std::errc::result_out_of_range)
        value = text[0] == '-' ? -DBL_MAX : DBL_MAX;
    else if (result.ec != std::errc())
        return 0.0f;
    // Clamping comes before the cast because converting a double beyond the float range is
    // undefined.
    return static_cast<float>(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

void TypeScanner::countLines(const char* from, const char* to) { line_ += static_cast<int>(std::count(from, to, '\n')); }

void TypeScanner::skipBlanksAndComments()
{
    while (p_ < end_)
    {
        if (isBlank(*p_))
        {
            if (*p_ == '\n')
                ++line_;
            ++p_;
        }
        else if (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/')
        {
            // Stops on the newline itself, so the blank branch counts it on the next round.
            p_ = std::find(p_, end_, '\n');
        }
        else if (*p_ == '/' && p_ + 1 < end_ && p_[1] == '*')
        {
            // The closing "*/" also takes the rest of its line with it; an unclosed
            // comment runs to the end of the file.
            const char* close = std::search(p_ + 2, end_, "*/", "*/" + 2);
            const char* stop = close == end_ ? end_ : std::find(close + 2, end_, '\n');
            // Steps past the newline so that the half-open range given to countLines includes it.
            if (stop != end_)
                ++stop;
            countLines(p_, stop);
            p_ = stop;
        }
        else
            return;
    }
}

TypeToken TypeScanner::next()
{
    skipBlanksAndComments();
    TypeToken token;
    // Taken after the skipping and before the token is read, so a string spanning lines reports
    // the line it starts on.
    token.line = line_;
    if (p_ >= end_)
        return token;

    const char* start = p_;
    char c = *p_;
    if (isIdentChar(c))
    {
        while (p_ < end_ && isIdentChar(*p_))
            ++p_;
        token.text.assign(start, p_);
        token.kind = TypeTokenKind::Ident;
        // Words that end in a digit are taken whole, as the longer match: the keywords
        // "sym1" and "sym2" and the attribute names "miscSound0" and "miscSound1".
        for (const DigitWord& word : DIGIT_WORDS)
            if (token.text == word.stem && p_ < end_ && std::strchr(word.digits, *p_) && *p_ != '\0')
            {
                // With "sym1" the loop above stops at "sym" and the '1' is added here; "sym3"
                // stays the identifier "sym" followed by the number 3. The '\0' test is needed
                // because strchr also finds the terminator.
                token.text += *p_++;
                break;
            }
        for (const Keyword& keyword : KEYWORDS)
            if (token.text == keyword.text)
                token.kind = keyword.kind;
        if (token.kind != TypeTokenKind::Ident)
            token.text.clear();
    }
    else if (isDigit(c) || c == '-')
    {
        ++p_;
        // A '-' counts only as the first character, so "3-4" scans as 3 and then -4.
        while (p_ < end_ && (isDigit(*p_) || *p_ == '.'))
            ++p_;
        token.kind = TypeTokenKind::Number;
        token.number = typeNumberValue(start, static_cast<size_t>(p_ - start));
    }
    else if (c == '"' && std::find(p_ + 1, end_, '"') != end_)
    {
        const char* close = std::find(p_ + 1, end_, '"');
        token.kind = TypeTokenKind::String;
        token.text.assign(p_ + 1, close);
        countLines(p_, close);
        p_ = close + 1;
    }
    else
    {
        // A quote with no closing partner also lands here and becomes a one-character Unknown;
        // stepping over it guarantees progress.
        token.kind = punctuation(c);
        ++p_;
    }
    return token;
}
