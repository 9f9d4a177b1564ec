/// @file One compiled regular expression of V8 syntax, with its last match and its
/// ten sub-matches.
#pragma once

#include <cstddef>

namespace v8regexp
{
struct regexp;
}

constexpr int REGEXP_SUBMATCHES = 10;
constexpr int REGEXP_STATIC_RESULT = 80;

class RegExp
{
public:
    /// Compiles pattern; a pattern that does not compile raises the assertion "0" and
    /// no match ever succeeds. ignoreCase matches letters without regard to case.
    explicit RegExp(const char* pattern, bool ignoreCase = false);
    ~RegExp();
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    bool isValid() const { return program != nullptr; }

    /// Matches anywhere in subject, which is kept (not copied) for the sub-match
    /// readers; answers the matched flag.
    int match(const char* subject);

    /// Sub-match i (0 the whole match) from character offset on, at most n - 1
    /// characters, into buffer (or a shared 80-byte buffer when null, n then at most
    /// 80), terminated; answers the buffer. An offset past the sub-match's end gives
    /// "". Without a match or for a group that took no part the buffer is emptied and
    /// null is answered.
    char* getSubMatch(int i, char* buffer = nullptr, int n = REGEXP_STATIC_RESULT, int offset = 0);
    /// Start of sub-match i from the start of the whole match; -1 when none.
    int subMatchOffsetInMatch(int i) const;
    /// Start of sub-match i from the start of the subject; -1 when none.
    int subMatchOffset(int i) const;
    /// Length of sub-match i; -1 when none.
    int subMatchLength(int i) const;

    /// source with "&" and "\0".."\9" replaced by the sub-matches of the last match,
    /// into dest of size bytes; false when there is no match or it did not fit.
    bool substitute(const char* source, char* dest, size_t size) const;

    int matched = 0;

private:
    bool hasSubMatch(int i) const;

    v8regexp::regexp* program = nullptr;
    const char* subject = nullptr;
};
