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
inline void blendWord(uint8_t* dst, const uint8_t* src, const uint8_t* mask)
{
    Word d, s, m;
    std::memcpy(&d, dst, sizeof d);
    std::memcpy(&s, src, sizeof s);
    std::memcpy(&m, mask, sizeof m);
    d = Word((d & ~m) | (s & m));
    std::memcpy(dst, &d, sizeof d);
}

inline void blend16(uint8_t* dst, const uint8_t* src, const uint8_t* mask)
{
#if defined(__SSE2__)
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_and_si128(m, s), _mm_andnot_si128(m, d)));
#else
    blendWord<uint64_t>(dst, src, mask);
    blendWord<uint64_t>(dst + 8, src + 8, mask + 8);
#endif
}

} // namespace raster_span_detail

/// dst[i] becomes src[i] where mask[i] is 0xFF and stays where it is 0, for count (1..)
/// bytes. Words overlap at the end of a span: blending a word twice leaves what blending
/// it once does, so no byte outside the span is read or written.
inline void blendShort(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int64_t count)
{
    using namespace raster_span_detail;
    if (count >= 16)
    {
        int64_t i = 0;
        for (; i + 16 <= count; i += 16)
            blend16(dst + i, src + i, mask + i);
        if (i < count)
            blend16(dst + count - 16, src + count - 16, mask + count - 16);
    }
    else if (count >= 8)
    {
        blendWord<uint64_t>(dst, src, mask);
        blendWord<uint64_t>(dst + count - 8, src + count - 8, mask + count - 8);
    }
    else if (count >= 4)
    {
        blendWord<uint32_t>(dst, src, mask);
        blendWord<uint32_t>(dst + count - 4, src + count - 4, mask + count - 4);
    }
    else
    {
        for (int64_t i = 0; i < count; ++i)
            dst[i] = uint8_t((dst[i] & ~mask[i]) | (src[i] & mask[i]));
    }
}
