/// @file Case changes, comparisons without case and rounding.
#include "core/strutil.h"

#include <cctype>
#include <cmath>
#include <climits>
#include <cstring>

// Changes case, compares, rounds and copies short texts, and keeps a set of byte values. The case
// changes use the C library, while the comparisons fold just A to Z through lowerAscii. The set
// pairs a flag per value, which stops duplicates, with a list that keeps the order of arrival.
char* strToUpper(char* text)
{
    if (!text)
        return text;
    // The cast matters because toupper is undefined for negative values other than EOF.
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

char* strToLower(char* text)
{
    if (!text)
        return text;
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

void capitalize(char* text)
{
    if (!text)
        return;
    strToLower(text);
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

bool strEqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
    // At least one text has ended here, so they match only if both have: "abc" against "ab"
    // compares 'c' with NUL.
    return *a == *b;
}

bool strEqualNoCaseN(const char* a, const char* b, size_t n)
{
    if (!a || !b)
        return a == b;
    for (size_t i = 0; i < n; ++i)
    {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
        // The bytes are equal at this point, so both texts end together.
        if (!a[i])
            return true;
    }
    return true;
}

int roundToInt(float x)
{
    double v = static_cast<double>(x) + 0.5;
    if (std::isnan(v))
        return 0;
    // The limits are tested before the cast, which is undefined for values outside the int range.
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

float roundFloat(float x)
{
    // Unlike roundToInt this goes downward for negatives: -2.7 gives -3, where roundToInt gives
    // -2.
    return static_cast<float>(std::floor(static_cast<double>(x) + 0.5));
}

char* copyText(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0)
        return dst;
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
    return dst;
}

namespace
{

uint8_t usedCharSet[256];
int usedCharTotal = 0;
bool usedCharSeen[256];

} // namespace

void clearUsedChars()
{
    usedCharTotal = 0;
    std::memset(usedCharSeen, 0, sizeof usedCharSeen);
}

void noteUsedChars(const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p)
    {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (!usedCharSeen[c])
        {
            usedCharSeen[c] = true;
            usedCharSet[usedCharTotal++] = c;
        }
    }
}

int usedCharCount()
{
    return usedCharTotal;
}

const uint8_t* usedChars()
{
    return usedCharSet;
}
