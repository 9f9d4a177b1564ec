/// @file Rows of colour indices to 32-bit pixels. The permuting conversion looks up
/// each of the four bytes of 64 pixels at once in its plane of 256 bytes (two
/// two-register permutes and a blend chosen by the index's top bit), then interleaves
/// the four planes into pixels.
#include "platform/indexed_pixels.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

#if defined(__x86_64__)
#define INDEXED_PIXELS_PERMUTE 1

bool hasBytePermutes()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

/// Two 128-bit lanes of a and two of b by imm (the unmasked form of this shuffle in
/// g++ 12's header starts from an undefined register, which draws a false warning).
template <int imm>
__attribute__((target("avx512f"))) inline __m512i lanes(__m512i a, __m512i b)
{
    return _mm512_maskz_shuffle_i64x2(__mmask8(0xFF), a, b, imm);
}

/// The plane's bytes for the indices: the two halves of the plane each looked up by
/// the low seven bits, the index's top bit choosing between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i lookUpPlane(const __m512i* plane, __m512i idx,
                                                                               __mmask64 high)
{
    const __m512i low = _mm512_permutex2var_epi8(plane[0], idx, plane[1]);
    const __m512i up = _mm512_permutex2var_epi8(plane[2], idx, plane[3]);
    return _mm512_mask_blend_epi8(high, low, up);
}

/// The pixels of 64 indices, stored at dst under the mask (bit i for pixel i).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void convert64(const __m512i* t, __m512i idx,
                                                                          uint32_t* dst, __mmask64 mask)
{
    const __mmask64 high = _mm512_movepi8_mask(idx);
    const __m512i b0 = lookUpPlane(t, idx, high), b1 = lookUpPlane(t + 4, idx, high);
    const __m512i b2 = lookUpPlane(t + 8, idx, high), b3 = lookUpPlane(t + 12, idx, high);
    // Within each 128-bit lane k the unpacks give pixels 16k + 0..3 (q0), 4..7 (q1),
    // 8..11 (q2) and 12..15 (q3); the lane shuffles gather lane k of each.
    const __m512i l01 = _mm512_unpacklo_epi8(b0, b1), h01 = _mm512_unpackhi_epi8(b0, b1);
    const __m512i l23 = _mm512_unpacklo_epi8(b2, b3), h23 = _mm512_unpackhi_epi8(b2, b3);
    const __m512i q0 = _mm512_unpacklo_epi16(l01, l23), q1 = _mm512_unpackhi_epi16(l01, l23);
    const __m512i q2 = _mm512_unpacklo_epi16(h01, h23), q3 = _mm512_unpackhi_epi16(h01, h23);
    const __m512i lanes01of01 = lanes<0x44>(q0, q1), lanes01of23 = lanes<0x44>(q2, q3);
    const __m512i lanes23of01 = lanes<0xEE>(q0, q1), lanes23of23 = lanes<0xEE>(q2, q3);
    _mm512_mask_storeu_epi32(dst, __mmask16(mask), lanes<0x88>(lanes01of01, lanes01of23));
    _mm512_mask_storeu_epi32(dst + 16, __mmask16(mask >> 16), lanes<0xDD>(lanes01of01, lanes01of23));
    _mm512_mask_storeu_epi32(dst + 32, __mmask16(mask >> 32), lanes<0x88>(lanes23of01, lanes23of23));
    _mm512_mask_storeu_epi32(dst + 48, __mmask16(mask >> 48), lanes<0xDD>(lanes23of01, lanes23of23));
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void convertPermuting(const uint8_t (&planes)[4][256],
                                                                          const uint8_t* src, size_t srcPitch,
                                                                          uint32_t* dst, size_t dstPitch, int n,
                                                                          int rows)
{
    __m512i t[16];
    for (int q = 0; q < 16; ++q)
        t[q] = _mm512_load_si512(planes[q / 4] + 64 * (q % 4));
    // The last pixels of each row through masks: nothing past the row is read or written.
    const int whole = n / 64 * 64, rest = n - whole;
    const __mmask64 last = (1ull << rest) - 1; // rest < 64
    for (int y = 0; y < rows; ++y)
    {
        const uint8_t* from = src + size_t(y) * srcPitch;
        uint32_t* to = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + size_t(y) * dstPitch);
        for (int x = 0; x < whole; x += 64)
            convert64(t, _mm512_loadu_si512(from + x), to + x, ~__mmask64(0));
        if (rest)
            convert64(t, _mm512_maskz_loadu_epi8(last, from + whole), to + whole, last);
    }
}
#endif

} // namespace

IndexedPixels::IndexedPixels() : table_{}, planes_{}
{
}

void IndexedPixels::setTable(const uint32_t* table)
{
    if (std::memcmp(table, table_, sizeof table_) == 0)
        return;
    for (int i = 0; i < 256; ++i)
    {
        table_[i] = table[i];
        for (int p = 0; p < 4; ++p)
            planes_[p][i] = uint8_t(table[i] >> (8 * p));
    }
}

bool IndexedPixels::permutes()
{
#ifdef INDEXED_PIXELS_PERMUTE
    static const bool has = hasBytePermutes();
    return has;
#else
    return false;
#endif
}

void IndexedPixels::convert(const uint8_t* src, size_t srcPitch, uint32_t* dst, size_t dstPitch, int width,
                            int rows) const
{
#ifdef INDEXED_PIXELS_PERMUTE
    if (permutes())
    {
        convertPermuting(planes_, src, srcPitch, dst, dstPitch, width, rows);
        return;
    }
#endif
    convertPortable(src, srcPitch, dst, dstPitch, width, rows);
}

void IndexedPixels::convertPortable(const uint8_t* src, size_t srcPitch, uint32_t* dst, size_t dstPitch, int width,
                                    int rows) const
{
    for (int y = 0; y < rows; ++y, src += srcPitch)
    {
        uint32_t* to = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + size_t(y) * dstPitch);
        int x = 0;
        for (; x + 4 <= width; x += 4)
        {
            const uint32_t a = table_[src[x]], b = table_[src[x + 1]], c = table_[src[x + 2]], d = table_[src[x + 3]];
            to[x] = a;
            to[x + 1] = b;
            to[x + 2] = c;
            to[x + 3] = d;
        }
        for (; x < width; ++x)
            to[x] = table_[src[x]];
    }
}
