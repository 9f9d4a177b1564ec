/// @file The tokenizer.
#include "core/token.h"

#include <cstring>

namespace
{

// Cuts a line into tokens, one per call. nextToken does the scanning, and the Token::next
// overloads store its answer in the caller's cursor, so repeated calls walk along the text.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isSeparator(char c, const char* separators)
{
    // strchr also finds the terminating NUL, so the end of the text is excluded first.
    return c != '\0' && std::strchr(separators, c) != nullptr;
}

} // namespace

const char* nextToken(Token& token, const char* cursor, const char* separators)
{
    if (!separators)
        separators = TOKEN_DEFAULT_SEPARATORS;
    token.text[0] = '\0';
    if (!cursor)
        return cursor;
    const char* p = cursor;
    while (isBlank(*p))
        ++p;

    // taken counts consumed characters, quotes included, and len the stored ones: "ab" in quotes
    // gives 4 and 2.
    int taken = 0;
    int len = 0;
    bool quoted = false;
    while (*p && taken < TOKEN_MAX_CHARS)
    {
        char c = *p;
        if (c == '"')
        {
            quoted = !quoted;
            ++p;
            ++taken;
            continue;
        }
        if (!quoted && isSeparator(c, separators))
            break;
        token.text[len++] = c;
        ++p;
        ++taken;
    }

    // A word cut at the limit goes on as the next token.
    bool cutInsideWord = taken >= TOKEN_MAX_CHARS && *p && !isSeparator(*p, separators);
    // A run of separators counts as one, so "a,,b" gives a and then b.
    if (!cutInsideWord)
        while (isSeparator(*p, separators))
            ++p;

    // Blanks can end a token when they are not separators: with "," alone, "a b ,c" gives "a b".
    while (len > 0 && isBlank(token.text[len - 1]))
        --len;
    token.text[len] = '\0';
    return p;
}

const char* Token::next(const char*& cursor, const char* separators)
{
    cursor = nextToken(*this, cursor, separators);
    return text;
}

const char* Token::next(char*& cursor, const char* separators)
{
    const char* c = cursor;
    const char* after = nextToken(*this, c, separators);
    cursor += after - c;
    return text;
}
