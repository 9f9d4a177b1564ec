/// @file Small text helpers: case changes in place, comparisons without case, rounding.
#pragma once

#include <cstddef>

/// Upper-cases text in place (C library toupper on each byte) and answers it.
char* strToUpper(char* text);
/// Lower-cases text in place; a null text is left alone.
char* strToLower(char* text);
/// Lower-cases text, then upper-cases its first character; nothing for null.
void capitalize(char* text);

/// Compares two texts without regard to ASCII case; null equals only null.
bool strEqualNoCase(const char* a, const char* b);
/// The same over at most n characters.
bool strEqualNoCaseN(const char* a, const char* b, size_t n);
/// ASCII lower case of one byte.
inline char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// x + 0.5 truncated toward zero (2.5 gives 3, -2.5 gives -2); out-of-range values
/// are held at the int range and NaN gives 0.
int roundToInt(float x);
/// floor(x + 0.5).
float roundFloat(float x);

/// Copies src into dst of size bytes, always terminated when size > 0; answers dst.
char* copyText(char* dst, size_t size, const char* src);
