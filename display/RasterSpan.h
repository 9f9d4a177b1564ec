/// @file Short pixel spans written as whole words: copies, fills and masked copies of the
/// lengths shape rows are made of, without a call into the C library.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// Copies count (1..) bytes; the common short lengths move as one or two overlapping words.
inline void copyShort(uint8_t* dst, const uint8_t* src, int64_t count)
{
#if defined(__SSE2__)
    // 16 to 32 bytes: two 16-byte words, half the stores of 8-byte ones.
    if (count >= 16 && count <= 32)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + count - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + count - 16), b);
        return;
    }
#endif
    if (count >= 8 && count <= 16)
    {
        uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + count - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + count - 8, &b, 8);
    }
    else if (count >= 4 && count < 8)
    {
        uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + count - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + count - 4, &b, 4);
    }
    else if (count < 4)
    {
        for (int64_t i = 0; i < count; ++i)
            dst[i] = src[i];
    }
    else
        std::memcpy(dst, src, size_t(count));
}

/// Fills count (1..) bytes with one colour.
inline void fillShort(uint8_t* dst, uint8_t colour, int64_t count)
{
    if (count >= 8 && count <= 16)
    {
        const uint64_t word = 0x0101010101010101ull * colour;
        std::memcpy(dst, &word, 8);
        std::memcpy(dst + count - 8, &word, 8);
    }
    else if (count >= 4 && count < 8)
    {
        const uint32_t word = 0x01010101u * colour;
        std::memcpy(dst, &word, 4);
        std::memcpy(dst + count - 4, &word, 4);
    }
    else if (count < 4)
    {
        for (int64_t i = 0; i < count; ++i)
            dst[i] = colour;
    }
    else
        std::memset(dst, colour, size_t(count));
}

namespace raster_span_detail
{

template <class Word>
inline Word load(const uint8_t* p)
{
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

template <class Word>
inline void store(uint8_t* p, Word w)
{
    std::memcpy(p, &w, sizeof w);
}

/// d where the mask is 0, s where it is all ones.
template <class Word>
inline Word blended(const uint8_t* dst, const uint8_t* src, const uint8_t* mask)
{
    const Word m = load<Word>(mask);
    return Word((load<Word>(dst) & ~m) | (load<Word>(src) & m));
}

#if defined(__SSE2__)
struct Word16
{
    __m128i v;
};

template <>
inline Word16 blended<Word16>(const uint8_t* dst, const uint8_t* src, const uint8_t* mask)
{
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    return Word16{_mm_or_si128(_mm_and_si128(m, s), _mm_andnot_si128(m, d))};
}

template <>
inline void store<Word16>(uint8_t* p, Word16 w)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), w.v);
}
#else
struct Word16
{
    uint64_t a, b;
};

template <>
inline Word16 blended<Word16>(const uint8_t* dst, const uint8_t* src, const uint8_t* mask)
{
    return Word16{blended<uint64_t>(dst, src, mask), blended<uint64_t>(dst + 8, src + 8, mask + 8)};
}

template <>
inline void store<Word16>(uint8_t* p, Word16 w)
{
    store<uint64_t>(p, w.a);
    store<uint64_t>(p + 8, w.b);
}
#endif

/// Blends count bytes, count in [size, 2 * size]: both words are read before either is
/// written, since a read that overlaps the bytes just stored waits for the store.
template <class Word, size_t Size>
inline void blendPair(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int64_t count)
{
    const Word a = blended<Word>(dst, src, mask);
    const Word b = blended<Word>(dst + count - Size, src + count - Size, mask + count - Size);
    store<Word>(dst, a);
    store<Word>(dst + count - Size, b);
}

} // namespace raster_span_detail

/// dst[i] becomes src[i] where mask[i] is 0xFF and stays where it is 0, for count (1..)
/// bytes. Words overlap at the end of a span: the overlap gets the same bytes from
/// either word, and no byte outside the span is read or written.
inline void blendShort(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int64_t count)
{
    using namespace raster_span_detail;
    if (count > 32)
    {
        // The last word is taken before the words before it are written.
        const Word16 last = blended<Word16>(dst + count - 16, src + count - 16, mask + count - 16);
        for (int64_t i = 0; i + 16 <= count; i += 16)
            store<Word16>(dst + i, blended<Word16>(dst + i, src + i, mask + i));
        store<Word16>(dst + count - 16, last);
    }
    else if (count >= 16)
        blendPair<Word16, 16>(dst, src, mask, count);
    else if (count >= 8)
        blendPair<uint64_t, 8>(dst, src, mask, count);
    else if (count >= 4)
        blendPair<uint32_t, 4>(dst, src, mask, count);
    else
    {
        for (int64_t i = 0; i < count; ++i)
            dst[i] = uint8_t((dst[i] & ~mask[i]) | (src[i] & mask[i]));
    }
}
