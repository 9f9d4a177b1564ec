/// @file Regular expressions with the Eighth Edition (V8) interface and syntax,
/// translated to and run by PCRE2: regcomp, regexec, ten sub-matches, regsub.
#pragma once

#include <cstddef>
#include <string>

namespace v8regexp
{

constexpr int NSUBEXP = 10; ///< sub-match 0 is the whole match, 1..9 the groups

/// regcomp flag: letters match without regard to (ASCII) case.
constexpr int REG_ICASE = 1;

struct regexp
{
    const char* startp[NSUBEXP] = {};
    const char* endp[NSUBEXP] = {};
    void* code = nullptr;      ///< the compiled PCRE2 program
    void* matchData = nullptr; ///< PCRE2 match data
    void* matchContext = nullptr;
};

/// Compiles a V8 pattern: '|', '*', '+', '?', '(' ')', '.', '^', '$', "[...]" with
/// ranges and '^', and '\' making the next character literal; every other character
/// (such as '{' or the 'd' of "\d") is literal. More than nine groups, a repeated
/// operand that can match empty ("(a*)*") and a nested repeat ("a**", "a*?") are
/// refused, as V8 refuses them. Answers null on an error, after the error hook.
regexp* regcomp(const char* pattern, int flags = 0);
/// Matches anywhere in subject (anchors are the pattern's business), leftmost and
/// first alternative first; fills startp/endp (null for groups that took no part).
/// Answers 1 on a match, else 0.
int regexec(regexp* prog, const char* subject);
/// Copies source into dest (size bytes, always terminated) with "&" replaced by the
/// whole match and "\0".."\9" by sub-match n; "\\" and "\&" give the character.
/// Answers false when the result did not fit or there is no match.
bool regsub(const regexp* prog, const char* source, char* dest, size_t size);
void regfree(regexp* prog);

/// Receives the message of every compile error (null: none).
using RegErrorHook = void (*)(const char* message);
void setRegErrorHook(RegErrorHook hook);

/// The PCRE2 pattern for a V8 pattern; false with the V8 error message.
bool translateV8Pattern(const char* pattern, std::string& out, std::string& error);

} // namespace v8regexp
