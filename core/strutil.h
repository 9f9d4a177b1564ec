/// @file Small text helpers: case changes in place, comparisons without case, rounding.
#pragma once

#include <cstddef>
#include <cstdint>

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

/// The set of distinct byte values noted since it was last emptied (the technologies
/// shared in a battle are noted as the bytes of their type numbers): in the order each
/// value was first noted, without 0, so at most 255 of them.
void clearUsedChars();
/// Adds every byte of the text (up to its NUL) that the set does not hold yet.
void noteUsedChars(const char* text);
int usedCharCount();
/// The set's values; usedCharCount of them.
const uint8_t* usedChars();
