/// @file The ring of short-lived texts (theStaticString) and the formatting helpers
/// that write into it or append to a caller's buffer.
#pragma once

#include "core/format.h"

#include <cstddef>

/// Guard byte at byte 0 of the ring and after every piece handed out.
constexpr unsigned char STATIC_STRING_GUARD = 0xD5;
/// Size of the ring when it is made on first use rather than at start-up.
constexpr int STATIC_STRING_DEFAULT_SIZE = 8192;

/// One heap buffer handed out in pieces that stay valid until the ring wraps round to
/// them again; callers use a piece at once or copy it.
struct StaticString
{
    char* buffer = nullptr;
    int size = 0;
    int next = 0;          ///< next free position
    char* last = nullptr;  ///< the piece handed out last
};
extern StaticString* theStaticString;

/// Makes the ring with size bytes (zeroed, guard at byte 0, next free at byte 1).
/// A second call raises "!theStaticString" and keeps the first ring.
void initStaticString(int size);
/// Frees the ring (program exit, tests).
void freeStaticString();

/// A piece of n bytes followed by a guard byte; contents undefined. Requests too large
/// for the ring are reported and served from one separate heap block, which stays valid
/// until the next such request.
char* staticAlloc(int n);

/// A piece of n bytes holding the formatted text, cut at n - 1 characters.
char* staticPrintfArgs(int n, const char* format, const FormatArg* args, int count);

template <class... A>
char* staticPrintf(int n, const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return staticPrintfArgs(n, format, list, static_cast<int>(sizeof...(A)));
}

/// Formats at most 255 characters and appends them to text, a buffer of textSize
/// bytes; the result is cut to fit and always terminated.
void strcatPrintfArgs(char* text, size_t textSize, const char* format, const FormatArg* args, int count);

template <class... A>
void strcatPrintf(char* text, size_t textSize, const char* format, const A&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    strcatPrintfArgs(text, textSize, format, list, static_cast<int>(sizeof...(A)));
}

template <size_t N, class... A>
void strcatPrintf(char (&text)[N], const char* format, const A&... args)
{
    strcatPrintf(text, N, format, args...);
}
