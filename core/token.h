/// @file Tokens of command lines, keyword lines and lists.
#pragma once

/// Longest token kept; a longer word is split into several tokens.
constexpr int TOKEN_MAX_CHARS = 78;
/// Separators used when a caller gives none: blank, tab, line feed and comma.
constexpr const char* TOKEN_DEFAULT_SEPARATORS = " \t\n,";

/// One token: at most 78 characters and the terminating NUL in 80 bytes.
struct Token
{
    char text[80] = {};

    /// Takes the token at cursor and moves cursor behind it and its separators;
    /// answers the token's text.
    const char* next(const char*& cursor, const char* separators = nullptr);
    const char* next(char*& cursor, const char* separators = nullptr);

    operator const char*() const { return text; }
    bool empty() const { return text[0] == '\0'; }
};

/// Reads one token from cursor into token: leading blanks and tabs skipped, double
/// quotes group words (and are dropped), separators inside quotes are kept, the token
/// is cut at 78 characters, the separators after it are skipped and its trailing
/// blanks removed. Answers the cursor after the token; at the end of the text the
/// token is empty and the cursor stays at the end.
const char* nextToken(Token& token, const char* cursor, const char* separators = nullptr);
