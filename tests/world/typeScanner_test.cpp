/// @file Token rules of the type definition language.
#include "world/typeScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// The tokens of a text written compactly: kind letter and text or value, line.
std::string describe(const std::string& source)
{
    TypeScanner scanner(source.data(), source.size());
    std::string out;
    for (TypeToken token = scanner.next(); token.kind != TypeTokenKind::End; token = scanner.next())
    {
        if (!out.empty())
            out += ' ';
        switch (token.kind)
        {
        case TypeTokenKind::Ident: out += "I:" + token.text; break;
        case TypeTokenKind::String: out += "S:" + token.text; break;
        case TypeTokenKind::Number:
        {
            char value[32];
            std::snprintf(value, sizeof value, "N:%g", token.number);
            out += value;
            break;
        }
        case TypeTokenKind::Unknown: out += "?"; break;
        case TypeTokenKind::Typename: out += "typename"; break;
        case TypeTokenKind::Typeflags: out += "typeflags"; break;
        case TypeTokenKind::Canons: out += "canons"; break;
        case TypeTokenKind::Probability: out += "probability"; break;
        case TypeTokenKind::Sym1: out += "sym1"; break;
        case TypeTokenKind::Sym2: out += "sym2"; break;
        case TypeTokenKind::Constructor: out += "constructor"; break;
        case TypeTokenKind::Client: out += "client"; break;
        default: out += "p"; break; // punctuation
        }
        out += "@" + std::to_string(token.line);
    }
    return out;
}

struct ScanCase
{
    const char* source;
    const char* tokens;
};

const ScanCase SCAN_CASES[] = {
    // Keywords are case-sensitive and only whole identifiers.
    {"typename Typename typenames", "typename@0 I:Typename@0 I:typenames@0"},
    {"typeflags canons probability sym1 sym2 constructor client",
     "typeflags@0 canons@0 probability@0 sym1@0 sym2@0 constructor@0 client@0"},
    {"sym12 sym3 symbol1", "sym1@0 N:2@0 I:sym@0 N:3@0 I:symbol@0 N:1@0"},
    {"miscSound0 miscSound1 miscSound2 MiscSound0", "I:miscSound0@0 I:miscSound1@0 I:miscSound@0 N:2@0 I:MiscSound@0 N:0@0"},
    // Identifiers hold no digits.
    {"A1 typename2 $x_y", "I:A@0 N:1@0 typename@0 N:2@0 I:$x_y@0"},
    // Numbers: a minus or digit, then digits and dots, valued by the leading decimal.
    {"- -. 1.2.3 007.50 -12", "N:0@0 N:0@0 N:1.2@0 N:7.5@0 N:-12@0"},
    {"1.", "N:1@0"},
    {".5", "p@0 N:5@0"},
    // Strings have no escapes and may hold newlines, which count as lines.
    {"\"a\\nb\" x", "S:a\\nb@0 I:x@0"},
    {"\"two\nlines\" x", "S:two\nlines@0 I:x@1"},
    // An unclosed quote is a character of its own.
    {"\"open x", "?@0 I:open@0 I:x@0"},
    // Comments; the end of a block comment takes the rest of its line.
    {"a // b\nc", "I:a@0 I:c@1"},
    {"a /* b\n*/ hidden\nc", "I:a@0 I:c@2"},
    {"a /* unclosed\nb", "I:a@0"},
    // Blanks and the character 26 are skipped; other characters are unknown.
    {"a\t\r\n\x1a" "b", "I:a@0 I:b@1"},
    {"a @ b * /", "I:a@0 ?@0 I:b@0 ?@0 ?@0"},
    {"; = : . # { } ,", "p@0 p@0 p@0 p@0 p@0 p@0 p@0 p@0"},
};

TEST(TypeScannerTest, TokenRules)
{
    for (const ScanCase& c : SCAN_CASES)
        EXPECT_EQ(describe(c.source), c.tokens) << "source: " << c.source;
}

TEST(TypeScannerTest, LineCountsEveryNewlineFromZero)
{
    std::string source = "a\n\"x\ny\"\n/* c\nd */ e\n// f\ng";
    TypeScanner scanner(source.data(), source.size());
    std::vector<int> lines;
    for (TypeToken token = scanner.next(); token.kind != TypeTokenKind::End; token = scanner.next())
        lines.push_back(token.line);
    EXPECT_EQ(lines, (std::vector<int>{0, 1, 6}));
}

TEST(TypeScannerTest, NumberValueSaturatesAndIgnoresTrailingText)
{
    std::string huge(400, '9');
    EXPECT_GT(typeNumberValue(huge.data(), huge.size()), 3.0e38f);
    EXPECT_FLOAT_EQ(typeNumberValue("3..4", 4), 3.0f);
}

} // namespace
