/// @file Tokens of the type definition language, scanned from one file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class TypeTokenKind : uint8_t
{
    End, ///< end of the file (or of the whole stream)
    Typename,
    Typeflags,
    Canons,
    Probability,
    Sym1,
    Sym2,
    Constructor,
    Client,
    Semicolon,
    Equals,
    Colon,
    Dot,
    Hash,
    OpenBrace,
    CloseBrace,
    Comma,
    Ident,
    Number,
    String,
    Unknown ///< a character that starts no token; scanning goes on after it
};

struct TypeToken
{
    TypeTokenKind kind = TypeTokenKind::End;
    std::string text;    ///< identifier or string text (string without its quotes)
    float number = 0.0f; ///< value of a number
    int line = 0;        ///< line of the token's first character, from 0
    int file = 0;        ///< index of the file in the stream
};

/// Scans one file. Keywords and punctuation are case-sensitive; identifiers hold
/// letters, '_' and '$' only (the attribute names "miscSound0" and "miscSound1" are
/// taken whole); a number is a '-' or digit followed by digits and dots,
/// valued by its longest leading decimal; strings have no escapes and may span lines.
class TypeScanner
{
public:
    TypeScanner(const char* data, size_t size) : p_(data), end_(data + size) {}

    /// The next token; End at the end of the data (and on every later call).
    TypeToken next();
    /// The current line (newlines seen so far, inside tokens and comments too).
    int line() const { return line_; }

private:
    void skipBlanksAndComments();
    void countLines(const char* from, const char* to);

    const char* p_;
    const char* end_;
    int line_ = 0;
};

/// Value of a number text: its longest leading decimal, 0 when there is none.
float typeNumberValue(const char* text, size_t length);
