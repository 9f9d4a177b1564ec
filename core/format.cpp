/// @file The formatter behind every formatted text of the program.
#include "core/format.h"

#include "core/mxassert.h"

#include <cstdio>
#include <cstring>

namespace
{

// Turns a format and an array of typed arguments into text. xlatVsprintf walks the format and
// copies plain characters to an Out; at a '%' it has parseConversion fill a Conversion, picks the
// argument by number or by a running index, and hands both to emit. emit builds a fresh format for
// snprintf, prints into a temporary and passes the result to the Out, which cuts it to the
// caller's buffer. formatArgsToString runs the same path and repeats it with a larger buffer when
// the first one fills up.
constexpr int WORK_BUFFER = 2048; ///< a format is taken up to 2046 characters

/// Output cursor that never writes past its buffer.
struct Out
{
    char* buf;
    size_t size;
    size_t len = 0;

    void put(char c)
    {
        // One byte is kept back for the terminator. Characters that do not fit are dropped and not
        // counted, so len is what was stored, not what the whole text would need.
        if (size > 0 && len + 1 < size)
            buf[len++] = c;
    }
    void put(const char* s, size_t n)
    {
        for (size_t k = 0; k < n; ++k)
            put(s[k]);
    }
    void finish()
    {
        if (size > 0)
            buf[len < size ? len : size - 1] = '\0';
    }
};

/// A parsed conversion: flags, width, precision and the conversion letter.
struct Conversion
{
    char flags[8] = {};
    int width = -1;     ///< -1: none; -2: '*'
    int precision = -1; ///< -1: none; -2: '*'
    int lengthBytes = 0; ///< h = 2, hh = 1, l/ll/j/z/t/q = 8, 0 = default (one 32-bit word)
    char letter = 0;
};

/// Parses a conversion after the '%' (or after "N!"). Answers the character after it,
/// or nullptr when the conversion is incomplete.
const char* parseConversion(const char* p, Conversion& cv)
{
    int nflags = 0;
    // The test of *p comes first because strchr also finds the terminating zero. At most six flags
    // are kept, which leaves the zeroed array terminated; further ones are read over.
    while (*p && std::strchr("-+ #0'", *p))
    {
        if (nflags < 6 && *p != '\'')
            cv.flags[nflags++] = *p;
        ++p;
    }
    if (*p == '*')
    {
        cv.width = -2;
        ++p;
    }
    else if (*p >= '0' && *p <= '9')
    {
        cv.width = 0;
        while (*p >= '0' && *p <= '9')
        {
            // Further digits are consumed but no longer added, so the value stays below 1000000
            // and cannot overflow.
            if (cv.width < 100000)
                cv.width = cv.width * 10 + (*p - '0');
            ++p;
        }
    }
    if (*p == '.')
    {
        ++p;
        cv.precision = 0;
        if (*p == '*')
        {
            cv.precision = -2;
            ++p;
        }
        else
            while (*p >= '0' && *p <= '9')
            {
                if (cv.precision < 100000)
                    cv.precision = cv.precision * 10 + (*p - '0');
                ++p;
            }
    }
    for (;;)
    {
        // A second h turns 2 into 1, so "hh" means one byte.
        if (*p == 'h')
            cv.lengthBytes = cv.lengthBytes == 2 ? 1 : 2;
        else if (*p == 'l' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'q' || *p == 'L')
            cv.lengthBytes = 8;
        else if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
        {
            cv.lengthBytes = 8;
            p += 2;
        }
        else
            break;
        ++p;
    }
    // The format ended inside the conversion; xlatVsprintf then stops and drops the rest.
    if (!*p)
        return nullptr;
    cv.letter = *p;
    return p + 1;
}

int64_t asSigned(const FormatArg& a)
{
    switch (a.kind)
    {
    case FormatArg::Signed:
        return a.i;
    case FormatArg::Unsigned:
        return static_cast<int64_t>(a.u);
    case FormatArg::Real:
        // The fraction is cut off, so %d with 3.9 prints 3.
        return static_cast<int64_t>(a.d);
    case FormatArg::Pointer:
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(a.p));
    default:
        return 0;
    }
}

double asReal(const FormatArg& a)
{
    switch (a.kind)
    {
    case FormatArg::Real:
        return a.d;
    case FormatArg::Signed:
        return static_cast<double>(a.i);
    case FormatArg::Unsigned:
        return static_cast<double>(a.u);
    default:
        return 0.0;
    }
}

/// Writes one conversion with its argument (and the '*' arguments it consumed).
void emit(Out& out, const Conversion& cv, const FormatArg& arg, int starWidth, int starPrecision)
{
    char fmt[32];
    size_t f = 0;
    fmt[f++] = '%';
    for (const char* c = cv.flags; *c; ++c)
        fmt[f++] = *c;
    int width = cv.width == -2 ? starWidth : cv.width;
    int precision = cv.precision == -2 ? starPrecision : cv.precision;
    // The limits keep the rebuilt format within fmt and bound the padding. A width out of range
    // becomes 0, that is no padding, while a precision is lowered to 4096.
    if (width < -4096 || width > 4096)
        width = 0;
    if (precision > 4096)
        precision = 4096;
    // A negative width from a '*' is written out with its sign, which snprintf reads as the '-'
    // flag: -8 pads to 8 on the right. A negative precision is left out, as if none were given.
    if (width >= 0 || cv.width == -2)
        f += std::snprintf(fmt + f, sizeof fmt - f, "%d", width);
    if (precision >= 0)
        f += std::snprintf(fmt + f, sizeof fmt - f, ".%d", precision);

    char tmp[4200 + 64];
    int n = 0;
    switch (cv.letter)
    {
    case 'd':
    case 'i':
    {
        // The value is narrowed here because snprintf is always handed a long long. Without a
        // length modifier the argument's own type decides: an unsigned 32-bit 4294967295 prints as
        // -1 under %d, while a 64-bit value keeps all its bits.
        int64_t v = asSigned(arg);
        if (cv.lengthBytes == 1)
            v = static_cast<signed char>(v);
        else if (cv.lengthBytes == 2)
            v = static_cast<int16_t>(v);
        else if (cv.lengthBytes == 0 && !arg.wide)
            v = static_cast<int32_t>(v);
        std::memcpy(fmt + f, "lld", 4);
        n = std::snprintf(tmp, sizeof tmp, fmt, static_cast<long long>(v));
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    {
        // Going through 64 bits extends the sign, so the narrowing below is what makes an int of
        // -1 print as 4294967295 under %u rather than as a 64-bit number.
        uint64_t v = static_cast<uint64_t>(asSigned(arg));
        if (cv.lengthBytes == 1)
            v = static_cast<uint8_t>(v);
        else if (cv.lengthBytes == 2)
            v = static_cast<uint16_t>(v);
        else if (cv.lengthBytes == 0 && !arg.wide)
            v = static_cast<uint32_t>(v);
        fmt[f] = 'l';
        fmt[f + 1] = 'l';
        fmt[f + 2] = cv.letter;
        fmt[f + 3] = '\0';
        n = std::snprintf(tmp, sizeof tmp, fmt, static_cast<unsigned long long>(v));
        break;
    }
    case 'c':
    {
        fmt[f] = 'c';
        fmt[f + 1] = '\0';
        n = std::snprintf(tmp, sizeof tmp, fmt, static_cast<int>(static_cast<unsigned char>(asSigned(arg))));
        break;
    }
    case 's':
    case 'S':
    {
        // Only an argument captured as text is read as a string; a number or pointer under %s
        // gives "(?)" and is not followed.
        const char* s = arg.kind == FormatArg::Text ? (arg.s ? arg.s : "(null)") : "(?)";
        fmt[f] = 's';
        fmt[f + 1] = '\0';
        // With a precision strlen is not called, so "%.5s" can take characters that have no
        // terminator. Skipping the width for long texts loses nothing, as it is at most 4096.
        if (precision < 0 && std::strlen(s) > 4096)
        {
            // Long texts are copied directly rather than through the temporary.
            out.put(s, std::strlen(s));
            return;
        }
        n = std::snprintf(tmp, sizeof tmp, fmt, s);
        break;
    }
    case 'p':
    {
        fmt[f] = 'p';
        fmt[f + 1] = '\0';
        const void* p = arg.kind == FormatArg::Pointer ? arg.p
                                                       : reinterpret_cast<const void*>(
                                                             static_cast<uintptr_t>(asSigned(arg)));
        n = std::snprintf(tmp, sizeof tmp, fmt, p);
        break;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    {
        fmt[f] = cv.letter;
        fmt[f + 1] = '\0';
        double v = asReal(arg);
        // Huge magnitudes in %f would need hundreds of digits; the temporary holds them.
        n = std::snprintf(tmp, sizeof tmp, fmt, v);
        break;
    }
    // Flags, width and precision are lost: "%5y" comes out as "%y". The caller still counts the
    // argument as used.
    default:
        // Unknown conversion letters (and %n) are written as they stand.
        out.put('%');
        out.put(cv.letter);
        return;
    }
    // snprintf answers the length it wanted, which can exceed tmp: "%.4096f" of 1e300 wants 4398
    // characters, and 4263 are copied.
    if (n > 0)
        out.put(tmp, static_cast<size_t>(n) < sizeof tmp ? static_cast<size_t>(n) : sizeof tmp - 1);
}

int starValue(const FormatArg* args, int count, int index)
{
    return index < count ? static_cast<int>(asSigned(args[index])) : 0;
}

} // namespace

int xlatVsprintf(char* buf, size_t size, const char* format, const FormatArg* args, int count)
{
    Out out{buf, size};
    if (!format)
    {
        out.finish();
        return 0;
    }
    // Only the first 2046 characters of a format take part.
    size_t flen = strnlen(format, WORK_BUFFER - 2);
    std::string work(format, flen);
    const char* p = work.c_str();

    int next = 0;          // next argument of unnumbered conversions
    bool numbered = false; // a numbered conversion has been seen
    while (*p)
    {
        if (*p != '%')
        {
            out.put(*p++);
            continue;
        }
        if (p[1] == '%')
        {
            out.put('%');
            p += 2;
            continue;
        }
        // Numbered conversion: digits followed by '!'.
        const char* q = p + 1;
        // These digits may just as well be a width: in "%5d" no '!' follows, so they are parsed
        // again below as part of an ordinary conversion.
        int number = 0;
        while (*q >= '0' && *q <= '9')
        {
            if (number < 1000)
                number = number * 10 + (*q - '0');
            ++q;
        }
        if (q > p + 1 && *q == '!')
        {
            numbered = true;
            Conversion cv;
            const char* end = parseConversion(q + 1, cv);
            if (!end)
                break;
            if (*end == '!')
                ++end;
            int starW = 0, starP = 0;
            // The '*' values come first, starting at the given number: "%1!*d!" takes its width
            // from argument 1 and its value from argument 2.
            int argIndex = number;
            if (cv.width == -2)
                starW = starValue(args, count, argIndex++);
            if (cv.precision == -2)
                starP = starValue(args, count, argIndex++);
            // An index past the end gives an empty argument, which prints as 0 under %d and "(?)"
            // under %s.
            emit(out, cv, argIndex < count ? args[argIndex] : FormatArg(), starW, starP);
            p = end;
            continue;
        }
        Conversion cv;
        const char* end = parseConversion(p + 1, cv);
        if (!end)
            break;
        // After a numbered conversion the running index has no meaning, so an unnumbered one is
        // skipped without output. Unnumbered ones ahead of the first numbered one still print.
        if (numbered)
        {
            MX_ASSERT_TEXT(false, "0");
            p = end;
            continue;
        }
        int starW = 0, starP = 0;
        if (cv.width == -2)
            starW = starValue(args, count, next++);
        if (cv.precision == -2)
            starP = starValue(args, count, next++);
        emit(out, cv, next < count ? args[next] : FormatArg(), starW, starP);
        ++next;
        p = end;
    }
    out.finish();
    return static_cast<int>(out.len);
}

std::string formatArgsToString(const char* format, const FormatArg* args, int count)
{
    std::string result(4096, '\0');
    int n = xlatVsprintf(result.data(), result.size(), format, args, count);
    // A full buffer may mean a cut text, and the count cannot tell that from an exact fit, so 4095
    // characters already cause the second run. That one cuts at 65535.
    if (static_cast<size_t>(n) + 1 >= result.size())
    {
        result.assign(65536, '\0');
        n = xlatVsprintf(result.data(), result.size(), format, args, count);
    }
    result.resize(static_cast<size_t>(n));
    return result;
}
