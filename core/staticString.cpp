/// @file The temporary-string ring and the formatting helpers built on it.
#include "core/staticString.h"

#include "core/mxassert.h"

#include <cstdlib>
#include <cstring>

// Hands out short-lived pieces of one heap buffer, going back to the front when the end is
// reached, so pieces are not freed singly. staticPrintfArgs formats into such a piece, while
// strcatPrintfArgs works from its own stack buffer and leaves the ring alone.
StaticString* theStaticString = nullptr;

namespace
{

/// The block that serves a request too large for the ring.
char* oversizedPiece = nullptr;

constexpr int STRCAT_PIECE = 256;

} // namespace

void initStaticString(int size)
{
    if (!MX_ASSERT_TEXT(!theStaticString, "!theStaticString"))
        return;
    if (size < 4)
        size = 4;
    auto* ring = new StaticString;
    ring->buffer = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
    ring->size = size;
    ring->buffer[0] = static_cast<char>(STATIC_STRING_GUARD);
    ring->next = 1;
    theStaticString = ring;
}

void freeStaticString()
{
    if (theStaticString)
    {
        std::free(theStaticString->buffer);
        delete theStaticString;
        theStaticString = nullptr;
    }
    std::free(oversizedPiece);
    oversizedPiece = nullptr;
}

char* staticAlloc(int n)
{
    if (!theStaticString)
        initStaticString(STATIC_STRING_DEFAULT_SIZE);
    StaticString& ring = *theStaticString;
    if (n < 0)
        n = 0;
    // With 8192 bytes the longest piece is 8189: it starts at 1 and its guard sits at 8190. A
    // request for 8190 goes to the heap.
    if (!MX_ASSERT_TEXT(n < ring.size - 2, "n < theStaticString->size - 2"))
    {
        std::free(oversizedPiece);
        oversizedPiece = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
        oversizedPiece[n] = static_cast<char>(STATIC_STRING_GUARD);
        return oversizedPiece;
    }
    // With size 8192 and next at 8000, 100 bytes fit and next becomes 8101; 200 bytes would reach
    // 8201, so the piece starts at 1 again.
    if (ring.next + n + 1 >= ring.size)
    {
        ring.buffer[0] = static_cast<char>(STATIC_STRING_GUARD);
        ring.next = 1;
    }
    char* piece = ring.buffer + ring.next;
    ring.last = piece;
    ring.next += n + 1;
    piece[n] = static_cast<char>(STATIC_STRING_GUARD);
    return piece;
}

char* staticPrintfArgs(int n, const char* format, const FormatArg* args, int count)
{
    // At least one byte is needed for the terminating NUL.
    if (n < 1)
        n = 1;
    char* piece = staticAlloc(n);
    xlatVsprintf(piece, static_cast<size_t>(n), format, args, count);
    return piece;
}

void strcatPrintfArgs(char* text, size_t textSize, const char* format, const FormatArg* args, int count)
{
    if (!text || textSize == 0)
        return;
    char piece[STRCAT_PIECE];
    xlatVsprintf(piece, sizeof piece, format, args, count);
    // The bounded search keeps room from going below zero. With "hello" in 10 bytes, room is 4, so
    // "world!" adds "worl" and the NUL lands on the last byte.
    size_t used = strnlen(text, textSize - 1);
    size_t room = textSize - 1 - used;
    size_t add = std::strlen(piece);
    if (add > room)
        add = room;
    std::memcpy(text + used, piece, add);
    text[used + add] = '\0';
}
