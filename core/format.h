/// @file The program's formatter: printf-style formats with numbered, reorderable
/// conversions ("%1!s! has %0!d!"), read by the arguments' real C++ types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

/// One formatter argument, captured with its real type so that doubles, 64-bit
/// values, texts and pointers are all read correctly whatever the conversion says.
struct FormatArg
{
    enum Kind : uint8_t
    {
        None,
        Signed,
        Unsigned,
        Real,
        Text,
        Pointer
    };

    Kind kind = None;
    bool wide = false; ///< came from a 64-bit type (otherwise it is one 32-bit word)
    union
    {
        int64_t i;
        uint64_t u;
        double d;
        const char* s;
        const void* p;
    };

    FormatArg() : i(0) {}
    FormatArg(const char* text) : kind(Text), s(text) {}
    FormatArg(char* text) : kind(Text), s(text) {}
    FormatArg(const std::string& text) : kind(Text), s(text.c_str()) {}
    FormatArg(std::nullptr_t) : kind(Pointer), p(nullptr) {}
    FormatArg(float v) : kind(Real), d(v) {}
    FormatArg(double v) : kind(Real), d(v) {}
    FormatArg(long double v) : kind(Real), d(static_cast<double>(v)) {}
    FormatArg(bool v) : kind(Signed), i(v ? 1 : 0) {}

    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v) : kind(std::is_signed_v<T> ? Signed : Unsigned), wide(sizeof(T) > 4)
    {
        if constexpr (std::is_signed_v<T>)
            i = static_cast<int64_t>(v);
        else
            u = static_cast<uint64_t>(v);
    }

    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v))
    {
    }

    template <class T, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>, int> = 0>
    FormatArg(T* ptr) : kind(Pointer), p(ptr)
    {
    }
};

/// Formats into buf (size bytes, always NUL-terminated when size > 0) and answers the
/// number of characters written. A numbered conversion "%N!fmt!" takes argument N
/// (counting from 0); once one is seen every later conversion must be numbered.
int xlatVsprintf(char* buf, size_t size, const char* format, const FormatArg* args, int count);

template <class... A>
int xlatSprintfLength(char* buf, size_t size, const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return xlatVsprintf(buf, size, format, list, static_cast<int>(sizeof...(A)));
}

/// Formats into a caller's buffer of known size and answers the buffer.
template <class... A>
char* xlatSnprintf(char* buf, size_t size, const char* format, const A&... args)
{
    xlatSprintfLength(buf, size, format, args...);
    return buf;
}

/// Formats into a character array; its size bounds the output.
template <size_t N, class... A>
char* xlatSprintf(char (&buf)[N], const char* format, const A&... args)
{
    xlatSprintfLength(buf, N, format, args...);
    return buf;
}

template <size_t N, class... A>
void xlatSprintfVoid(char (&buf)[N], const char* format, const A&... args)
{
    xlatSprintfLength(buf, N, format, args...);
}

/// Formats into a std::string (for code that has no fixed buffer).
std::string formatArgsToString(const char* format, const FormatArg* args, int count);

template <class... A>
std::string formatString(const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return formatArgsToString(format, list, static_cast<int>(sizeof...(A)));
}
