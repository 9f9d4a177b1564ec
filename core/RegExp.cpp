/// @file RegExp over the V8 regular-expression interface.
#include "core/RegExp.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "platform/regex_pcre2.h"

#include <cstring>

namespace
{

// Compiles a pattern once and answers questions about its last match from the start and end
// pointers that the library leaves in the compiled program. Those pointers lead into the text
// given to match, so that text must stay alive and unchanged while sub-matches are read. A new
// match replaces the earlier results. Calls of getSubMatch without a buffer share one static
// array, so a result lasts only until the next such call.
char sharedResult[REGEXP_STATIC_RESULT];

/// The library's error hook: the message goes to the trace, the report says "0".
void regexpError(const char* message)
{
    trace(19, "regular expression error: %s\n", message ? message : "");
    MX_ASSERT_TEXT(false, "0");
}

} // namespace

RegExp::RegExp(const char* pattern, bool ignoreCase)
{
    // The hook is set before compiling so that an error in the pattern already reaches it.
    v8regexp::setRegErrorHook(regexpError);
    program = v8regexp::regcomp(pattern, ignoreCase ? v8regexp::REG_ICASE : 0);
}

RegExp::~RegExp()
{
    v8regexp::regfree(program);
}

int RegExp::match(const char* text)
{
    subject = text;
    // Cleared first, so a null text or a pattern that did not compile leaves no earlier match
    // standing.
    matched = 0;
    if (program && text)
        matched = v8regexp::regexec(program, text);
    return matched;
}

bool RegExp::hasSubMatch(int i) const
{
    return matched && program && i >= 0 && i < REGEXP_SUBMATCHES && program->startp[i] && program->endp[i];
}

char* RegExp::getSubMatch(int i, char* buffer, int n, int offset)
{
    if (!buffer)
    {
        buffer = sharedResult;
        if (n > REGEXP_STATIC_RESULT || n <= 0)
            n = REGEXP_STATIC_RESULT;
    }
    if (n <= 0)
        return nullptr;
    buffer[0] = '\0';
    if (!hasSubMatch(i))
        return nullptr;
    int length = static_cast<int>(program->endp[i] - program->startp[i]);
    if (offset < 0)
        offset = 0;
    // For a sub-match of 10 characters, offset 4 leaves 6; with n at 5 these are cut to 4 and the
    // terminator goes to index 4.
    int count = offset >= length ? 0 : length - offset;
    if (count > n - 1)
        count = n - 1;
    if (count > 0)
        std::memcpy(buffer, program->startp[i] + offset, static_cast<size_t>(count));
    buffer[count] = '\0';
    return buffer;
}

int RegExp::subMatchOffsetInMatch(int i) const
{
    if (!hasSubMatch(i) || !program->startp[0])
        return -1;
    // When "b(c)" matches in "abcd", the group starts 1 after the match but 2 after the subject,
    // which is what subMatchOffset answers.
    return static_cast<int>(program->startp[i] - program->startp[0]);
}

int RegExp::subMatchOffset(int i) const
{
    if (!hasSubMatch(i) || !subject)
        return -1;
    return static_cast<int>(program->startp[i] - subject);
}

int RegExp::subMatchLength(int i) const
{
    if (!hasSubMatch(i))
        return -1;
    return static_cast<int>(program->endp[i] - program->startp[i]);
}

bool RegExp::substitute(const char* source, char* dest, size_t size) const
{
    if (!matched || !program)
    {
        if (dest && size)
            dest[0] = '\0';
        return false;
    }
    return v8regexp::regsub(program, source, dest, size);
}
