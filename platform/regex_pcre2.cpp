/// @file V8 regular expressions on PCRE2: the V8 syntax is parsed exactly as V8 parses
/// it and rewritten as a PCRE2 pattern in which every literal is escaped.
#include "platform/regex_pcre2.h"

// The width must be set before pcre2.h is included: it makes unsuffixed names such as
// pcre2_compile mean the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

namespace v8regexp
{

namespace
{

constexpr int HASWIDTH = 1; ///< the piece never matches the empty text
/// Bounds the backtracking of one match, so that a hostile pattern or subject
/// cannot stall the frame.
constexpr uint32_t MATCH_LIMIT = 1'000'000;

RegErrorHook errorHook = nullptr;

bool isMult(char c)
{
    return c == '*' || c == '+' || c == '?';
}

// Writes exactly two digits, so c must not exceed 255: a newline gives \x{0a}. The closing brace
// keeps a digit that follows out of the number.
void appendHex(std::string& out, unsigned c)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x{";
    out += digits[(c >> 4) & 15];
    out += digits[c & 15];
    out += '}';
}

/// A literal character, written so that PCRE2 cannot take it as syntax.
void appendLiteral(std::string& out, unsigned char c)
{
    // Letters and digits stay bare because a backslash can give them a meaning in PCRE2, as in
    // "\d". For ASCII punctuation a backslash does the reverse, so '{' becomes "\{".
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        out += static_cast<char>(c);
    else if (c > ' ' && c < 0x7f)
    {
        out += '\\';
        out += static_cast<char>(c);
    }
    else
        appendHex(out, c);
}

/// Parser of the V8 syntax (reg, branch, piece, atom as V8 has them).
struct Translator
{
    const char* p;
    // Starts at 1 because sub-match 0 is the whole match; the tenth '(' finds it at NSUBEXP and is
    // refused.
    int groups = 1;
    std::string error;

    // Keeps the first message, so callers can pass a plain false up the recursion without losing
    // the cause.
    bool fail(const char* message)
    {
        if (error.empty())
            error = message;
        return false;
    }

    // Parses alternatives separated by '|'; with paren set, the '(' is already consumed and the
    // ')' is consumed here. HASWIDTH survives only if each alternative has it: "a|b*" loses it,
    // which is why "(a|b*)*" is refused.
    bool reg(bool paren, int& flags, std::string& out)
    {
        flags = HASWIDTH;
        if (paren)
        {
            if (groups >= NSUBEXP)
                return fail("too many ()");
            ++groups;
            out += '(';
        }
        int branchFlags = 0;
        if (!branch(branchFlags, out))
            return false;
        if (!(branchFlags & HASWIDTH))
            flags &= ~HASWIDTH;
        while (*p == '|')
        {
            ++p;
            out += '|';
            if (!branch(branchFlags, out))
                return false;
            if (!(branchFlags & HASWIDTH))
                flags &= ~HASWIDTH;
        }
        if (paren)
        {
            if (*p != ')')
                return fail("unmatched ()");
            ++p;
            out += ')';
        }
        else if (*p != '\0')
            return fail(*p == ')' ? "unmatched ()" : "junk on end");
        return true;
    }

    // Joins pieces until '|', ')' or the end, which it leaves for reg. One piece with width gives
    // the whole branch width; an empty branch is accepted and has none.
    bool branch(int& flags, std::string& out)
    {
        flags = 0;
        while (*p != '\0' && *p != '|' && *p != ')')
        {
            int pieceFlags = 0;
            if (!piece(pieceFlags, out))
                return false;
            flags |= pieceFlags & HASWIDTH;
        }
        return true;
    }

    // Reads an atom and at most one repeat sign. The atom goes into its own string first, because
    // it may need wrapping before the sign is added.
    bool piece(int& flags, std::string& out)
    {
        std::string atomText;
        int atomFlags = 0;
        if (!atom(atomFlags, atomText))
            return false;
        char op = *p;
        if (!isMult(op))
        {
            flags = atomFlags;
            out += atomText;
            return true;
        }
        // Only '?' may follow an operand that can be empty, since it does not loop.
        if (!(atomFlags & HASWIDTH) && op != '?')
            return fail("*+ operand could be empty");
        flags = op == '+' ? HASWIDTH : 0;
        // PCRE2 does not take a repeat sign directly after '^', so "^?" becomes "(?:^)?". An
        // escaped "\^" is a different text and is not wrapped.
        if (atomText == "^" || atomText == "$")
            atomText = "(?:" + atomText + ")";
        out += atomText;
        out += op;
        ++p;
        // Without this refusal PCRE2 would read "a*?" as a lazy repeat and "a++" as a possessive
        // one.
        if (isMult(*p))
            return fail("nested *?+");
        return true;
    }

    // Collects the class in a table of bytes, then writes the table out as runs. Duplicates and
    // overlapping ranges merge this way, and "[a-cx]" becomes "[\x{61}-\x{63}\x{78}]".
    bool bracket(std::string& out)
    {
        bool set[256] = {};
        bool negate = *p == '^';
        if (negate)
            ++p;
        // A leading ']' or '-' is an ordinary member. Taking it here also ensures that a later '-'
        // has a member before it for p[-2] to read.
        if (*p == ']' || *p == '-')
            set[static_cast<unsigned char>(*p++)] = true;
        while (*p != '\0' && *p != ']')
        {
            if (*p == '-')
            {
                ++p;
                if (*p == ']' || *p == '\0')
                    set[static_cast<unsigned char>('-')] = true;
                else
                {
                    // p is now past the '-', so p[-2] is the lower end, which is already in the
                    // set; "a-c" therefore adds only b and c.
                    int from = static_cast<unsigned char>(p[-2]) + 1;
                    int to = static_cast<unsigned char>(*p);
                    // The one allowed step past the end is "a-a", where from is 'b' and nothing is
                    // added; "b-a" fails.
                    if (from > to + 1)
                        return fail("invalid [] range");
                    for (int c = from; c <= to; ++c)
                        set[c] = true;
                    ++p;
                }
            }
            else
                set[static_cast<unsigned char>(*p++)] = true;
        }
        if (*p != ']')
            return fail("unmatched []");
        ++p;
        out += negate ? "[^" : "[";
        for (int c = 1; c < 256; ++c)
        {
            if (!set[c])
                continue;
            int end = c;
            while (end + 1 < 256 && set[end + 1])
                ++end;
            // Hex form for each member keeps ']', '^', '-' and '\' from acting as class syntax.
            appendHex(out, static_cast<unsigned>(c));
            if (end > c)
            {
                out += '-';
                appendHex(out, static_cast<unsigned>(end));
            }
            c = end;
        }
        out += ']';
        return true;
    }

    bool atom(int& flags, std::string& out)
    {
        flags = 0;
        char c = *p++;
        switch (c)
        {
        case '^':
            out += '^';
            return true;
        case '$':
            out += '$';
            return true;
        case '.':
            out += '.';
            flags = HASWIDTH;
            return true;
        case '[':
            flags = HASWIDTH;
            return bracket(out);
        case '(':
        {
            int groupFlags = 0;
            if (!reg(true, groupFlags, out))
                return false;
            flags = groupFlags & HASWIDTH;
            return true;
        }
        // branch stops before these characters, so this is a guard; stepping back keeps p from
        // passing the terminator.
        case '\0':
        case '|':
        case ')':
            --p;
            return fail("internal urp");
        case '?':
        case '+':
        case '*':
            return fail("?+* follows nothing");
        case '\\':
            if (*p == '\0')
                return fail("trailing \\");
            appendLiteral(out, static_cast<unsigned char>(*p++));
            flags = HASWIDTH;
            return true;
        default:
            appendLiteral(out, static_cast<unsigned char>(c));
            flags = HASWIDTH;
            return true;
        }
    }
};

void reportError(const char* message)
{
    if (errorHook)
        errorHook(message);
}

void clearSubMatches(regexp* prog)
{
    for (int i = 0; i < NSUBEXP; ++i)
        prog->startp[i] = prog->endp[i] = nullptr;
}

} // namespace

bool translateV8Pattern(const char* pattern, std::string& out, std::string& error)
{
    out.clear();
    error.clear();
    if (!pattern)
    {
        error = "NULL argument";
        return false;
    }
    Translator t{pattern};
    int flags = 0;
    // Parsing writes to out as it goes, so a failure must empty it again to leave no partial
    // pattern.
    if (!t.reg(false, flags, out))
    {
        error = t.error;
        out.clear();
        return false;
    }
    return true;
}

// The caller owns the result and releases it with regfree. Errors from the V8 parser and from
// PCRE2 both go to the hook and give null.
regexp* regcomp(const char* pattern, int flags)
{
    std::string translated, error;
    if (!translateV8Pattern(pattern, translated, error))
    {
        reportError(error.c_str());
        return nullptr;
    }
    // DOTALL lets '.' match a newline, and DOLLAR_ENDONLY stops '$' from matching before a final
    // newline.
    uint32_t options = PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY;
    if (flags & REG_ICASE)
        options |= PCRE2_CASELESS;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.c_str()), translated.size(), options,
                                         &code, &offset, nullptr);
    if (!compiled)
    {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        reportError(reinterpret_cast<const char*>(message));
        return nullptr;
    }
    auto* prog = new regexp;
    prog->code = compiled;
    prog->matchData = pcre2_match_data_create_from_pattern(compiled, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, MATCH_LIMIT);
    prog->matchContext = context;
    return prog;
}

// The stored pointers point into subject, which must therefore outlive their use in regsub. Each
// call overwrites the previous match held in prog.
int regexec(regexp* prog, const char* subject)
{
    if (!prog || !subject)
    {
        reportError("NULL parameter");
        return 0;
    }
    clearSubMatches(prog);
    auto* data = static_cast<pcre2_match_data*>(prog->matchData);
    int rc = pcre2_match(static_cast<pcre2_code*>(prog->code), reinterpret_cast<PCRE2_SPTR>(subject),
                         std::strlen(subject), 0, 0, data, static_cast<pcre2_match_context*>(prog->matchContext));
    // Negative codes cover both no match and errors such as reaching MATCH_LIMIT; callers see 0
    // for either.
    if (rc <= 0)
        return 0;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    uint32_t pairs = pcre2_get_ovector_count(data);
    for (uint32_t i = 0; i < pairs && i < static_cast<uint32_t>(NSUBEXP); ++i)
    {
        // rc is one more than the highest group that matched. Pairs from rc on, and unset ones
        // below it, keep the nulls from clearSubMatches.
        if (ovector[2 * i] == PCRE2_UNSET || i >= static_cast<uint32_t>(rc))
            continue;
        prog->startp[i] = subject + ovector[2 * i];
        prog->endp[i] = subject + ovector[2 * i + 1];
    }
    return 1;
}

bool regsub(const regexp* prog, const char* source, char* dest, size_t size)
{
    if (!dest || size == 0)
        return false;
    dest[0] = '\0';
    if (!prog || !source)
    {
        reportError("NULL parm to regsub");
        return false;
    }
    size_t len = 0;
    bool fits = true;
    auto put = [&](const char* from, size_t n) {
        // len never exceeds size - 1, so this cannot wrap and one byte stays for the terminator.
        // With size 4, "hello" is cut to "hel" and fits turns false.
        size_t room = size - 1 - len;
        if (n > room)
        {
            n = room;
            fits = false;
        }
        std::memcpy(dest + len, from, n);
        len += n;
    };
    for (const char* s = source; *s;)
    {
        char c = *s++;
        int no = -1;
        if (c == '&')
            no = 0;
        else if (c == '\\' && *s >= '0' && *s <= '9')
            no = *s++ - '0';
        if (no < 0)
        {
            // Consuming the second character here stops it from being read again as syntax: "\\1"
            // gives a backslash and then a plain 1.
            if (c == '\\' && (*s == '\\' || *s == '&'))
                c = *s++;
            put(&c, 1);
        }
        else if (prog->startp[no] && prog->endp[no])
            put(prog->startp[no], static_cast<size_t>(prog->endp[no] - prog->startp[no]));
    }
    dest[len] = '\0';
    return fits;
}

void regfree(regexp* prog)
{
    if (!prog)
        return;
    pcre2_code_free(static_cast<pcre2_code*>(prog->code));
    pcre2_match_data_free(static_cast<pcre2_match_data*>(prog->matchData));
    pcre2_match_context_free(static_cast<pcre2_match_context*>(prog->matchContext));
    delete prog;
}

void setRegErrorHook(RegErrorHook hook)
{
    errorHook = hook;
}

} // namespace v8regexp
