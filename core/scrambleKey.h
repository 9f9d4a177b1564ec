/// @file The one scramble key of scrambled archive entries and the saved options file:
/// an obfuscation that keeps casual readers out, not a secret.
#pragma once

/// Thirteen lowercase letters; byte p of a scrambled text is XORed with letter p mod 13.
inline constexpr char SCRAMBLE_KEY[] = "qvmztkrwhlobn";
constexpr int SCRAMBLE_KEY_LENGTH = 13;
static_assert(sizeof SCRAMBLE_KEY == SCRAMBLE_KEY_LENGTH + 1);

/// XORs n bytes that start at offset position of a scrambled text.
inline void scrambleBytes(unsigned char* bytes, long long n, long long position, const char* key = SCRAMBLE_KEY,
                          int keyLength = SCRAMBLE_KEY_LENGTH)
{
    for (long long i = 0; i < n; ++i)
        bytes[i] ^= static_cast<unsigned char>(key[(position + i) % keyLength]);
}
