/// @file Scanning the type files for their frame lines and picture-relevant attributes,
/// with the token rules of the type language.
#include "tools/datagen/typeFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "world/RiftTypeNumbers.h"

namespace datagen {
namespace {

// Turns the text of each type file into a TypeSpec. readTypeSpecs walks the name list and hands
// each text to readTypeSpec, which pulls tokens one at a time from a Scanner and keeps the next
// undecided one in t. The order of parts is fixed: typename, optional typeflags, optional
// attributes in braces, then frame lines up to canons. The first problem ends the reading of that
// text, adds a message to errors and returns what was read so far.
enum class Tok { Ident, Number, String, Punct, End };

struct Token
{
    Tok kind = Tok::End;
    std::string text;
};

/// Tokens of the type language: identifiers of letters, "_" and "$"; numbers led by a
/// digit or a minus sign; strings without escapes; both comment forms skipped.
class Scanner
{
public:
    // Keeps a reference, so the text must outlive the scanner.
    explicit Scanner(const std::string& s) : s_(s) {}

    Token next()
    {
        // Loops because a comment can be followed by more space or another comment. compare throws
        // when pos_ is beyond the size, so the branches below never move it past the end.
        for (;;)
        {
            while (pos_ < s_.size() && (std::isspace(uint8_t(s_[pos_])) || s_[pos_] == 26)) ++pos_;
            if (s_.compare(pos_, 2, "//") == 0)
            {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
                continue;
            }
            if (s_.compare(pos_, 2, "/*") == 0)
            {
                size_t end = s_.find("*/", pos_ + 2);
                pos_ = end == std::string::npos ? s_.size() : s_.find('\n', end);
                if (pos_ == std::string::npos) pos_ = s_.size();
                continue;
            }
            break;
        }
        if (pos_ >= s_.size()) return {Tok::End, ""};
        char c = s_[pos_];
        size_t start = pos_;
        // Digits end an identifier, so a frame key written AP0 comes out as the identifier AP and
        // the number 0.
        if (std::isalpha(uint8_t(c)) || c == '_' || c == '$')
        {
            while (pos_ < s_.size() && (std::isalpha(uint8_t(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '$')) ++pos_;
            return {Tok::Ident, s_.substr(start, pos_ - start)};
        }
        if (std::isdigit(uint8_t(c)) || c == '-')
        {
            // The first character is taken unchecked, so a lone minus sign is a Number too, which
            // atoi reads as 0.
            ++pos_;
            while (pos_ < s_.size() && (std::isdigit(uint8_t(s_[pos_])) || s_[pos_] == '.')) ++pos_;
            return {Tok::Number, s_.substr(start, pos_ - start)};
        }
        if (c == '"')
        {
            size_t end = s_.find('"', pos_ + 1);
            // An unclosed string runs to the end of the text; the min then keeps pos_ from passing
            // the size.
            if (end == std::string::npos) end = s_.size();
            pos_ = std::min(end + 1, s_.size());
            return {Tok::String, s_.substr(start + 1, end - start - 1)};
        }
        ++pos_;
        return {Tok::Punct, std::string(1, c)};
    }

private:
    const std::string& s_;
    size_t pos_ = 0;
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Gives 0 for a word that names no flag, so the caller can OR in the result for every word: fringe
// and hard together give 0x1 | 0x40 = 0x41.
uint8_t flagBit(const std::string& word)
{
    static const std::pair<const char*, uint8_t> bits[] = {
        {"fringe", 0x1}, {"suck", 0x2}, {"rim", 0x4}, {"lit", 0x8},
        {"unlit", 0x10}, {"cracked", 0x20}, {"hard", 0x40}};
    std::string w = lower(word);
    for (auto& [name, bit] : bits)
        if (w == name) return bit;
    return 0;
}

} // namespace

bool FrameSpec::has(const char* word) const
{
    for (const std::string& w : words)
        if (lower(w) == lower(word)) return true;
    return false;
}

bool TypeSpec::hasFlag(const char* word) const
{
    for (const std::string& w : flags)
        if (lower(w) == lower(word)) return true;
    return false;
}

// The fallback stands in only for a missing attribute; one present with an empty value gives the
// empty string. The lookup relies on readTypeSpec storing the names in lower case.
std::string TypeSpec::attribute(const char* name, const char* fallback) const
{
    auto it = attributes.find(lower(name));
    return it == attributes.end() ? fallback : it->second;
}

// A present value that does not start with a number gives 0 from atof, not the fallback.
double TypeSpec::number_(const char* name, double fallback) const
{
    auto it = attributes.find(lower(name));
    return it == attributes.end() ? fallback : std::atof(it->second.c_str());
}

// Only the first letter decides, in either case: Rain and r both give 1.
int TypeSpec::theme() const
{
    std::string t = lower(attribute("theme"));
    if (t.empty()) return 4;
    switch (t[0])
    {
    case 'w': return 0;
    case 'r': return 1;
    case 't': return 2;
    case 's': return 3;
    default: return 4;
    }
}

TypeSpec readTypeSpec(const std::string& name, int number, const std::string& text,
                      std::vector<std::string>& errors)
{
    TypeSpec type;
    type.name = name;
    type.number = number;
    type.sourceText = text;
    Scanner scan(text);
    Token t = scan.next();
    auto fail = [&](const std::string& why) { errors.push_back(name + ": " + why); };
    if (t.kind != Tok::Ident || t.text != "typename") return fail("does not start with typename"), type;
    t = scan.next(); // the name
    t = scan.next();
    if (t.kind == Tok::Ident && t.text == "typeflags")
    {
        for (t = scan.next(); t.kind == Tok::Ident; t = scan.next()) type.flags.push_back(t.text);
        if (t.text != ";") return fail("typeflags not ended by ;"), type;
        t = scan.next();
    }
    if (t.text == "{")
    {
        for (t = scan.next(); t.kind == Tok::Ident; t = scan.next())
        {
            // Lower-casing makes FootX and footx one attribute; a later one replaces the earlier.
            std::string key = lower(t.text);
            if (scan.next().text != "=") return fail("attribute " + key + " without ="), type;
            Token v = scan.next();
            std::string value = v.text;
            // A zorder may be written as NAME - 2 inside its string; a number is one token.
            type.attributes[key] = value;
            if (scan.next().text != ";") return fail("attribute " + key + " not ended by ;"), type;
        }
        if (t.text != "}") return fail("attributes not closed"), type;
        t = scan.next();
    }
    while (t.kind == Tok::Ident && t.text != "canons")
    {
        FrameSpec f;
        f.index = int(type.frames.size());
        f.k0 = t.text[0];
        // A one-letter key gets P as its second letter; letters after the second are dropped.
        f.k1 = t.text.size() > 1 ? t.text[1] : 'P';
        Token v = scan.next();
        if (v.kind != Tok::Number) return fail("frame " + std::to_string(f.index) + " without a variant"), type;
        f.variant = std::atoi(v.text.c_str());
        if (scan.next().text != ":") return fail("frame " + std::to_string(f.index) + ": expected :"), type;
        for (t = scan.next(); t.kind == Tok::Ident; t = scan.next())
        {
            f.words.push_back(t.text);
            f.flags |= flagBit(t.text);
        }
        if (t.text != ":") return fail("frame " + std::to_string(f.index) + ": expected : after the words"), type;
        Token pose = scan.next();
        if (pose.kind != Tok::String || scan.next().text != "#")
            return fail("frame " + std::to_string(f.index) + ": picture must be \"pose\" # n"), type;
        Token n = scan.next();
        f.pose = pose.text;
        f.number = std::atoi(n.text.c_str());
        t = scan.next();
        if (t.text == ":")
        {
            scan.next(), scan.next(), scan.next(); // a second picture is not used
            t = scan.next();
        }
        if (t.text != ";") return fail("frame " + std::to_string(f.index) + " not ended by ;"), type;
        // Only a line read to its ; is stored, so index equals the frame's position in frames.
        type.frames.push_back(f);
        t = scan.next();
    }
    if (type.frames.empty()) fail("has no frames");
    return type;
}

// Built on the first call and kept for the whole run, so the reference stays valid.
const std::vector<std::string>& objectTypeNames()
{
    static const std::vector<std::string> names = {
#define CIRROVEX_DATAGEN_NAME(n) #n,
        CIRROVEX_OBJECT_TYPES(CIRROVEX_DATAGEN_NAME)
#undef CIRROVEX_DATAGEN_NAME
    };
    return names;
}

std::vector<TypeSpec> readTypeSpecs(const std::string& dir, std::vector<std::string>& errors)
{
    std::vector<TypeSpec> out;
    const auto& names = objectTypeNames();
    for (size_t i = 0; i < names.size(); ++i)
    {
        std::ifstream in(dir + "/" + names[i] + ".type", std::ios::binary);
        if (!in)
        {
            errors.push_back(names[i] + ": file missing");
            // The placeholder keeps out in step with the name list: entry i still has number 70 +
            // i, but no frames.
            out.push_back(TypeSpec{names[i], int(70 + i)});
            continue;
        }
        std::stringstream buffer;
        // An empty file leaves the buffer's text empty, and readTypeSpec then reports the missing
        // typename.
        buffer << in.rdbuf();
        out.push_back(readTypeSpec(names[i], int(70 + i), buffer.str(), errors));
    }
    return out;
}

} // namespace datagen
