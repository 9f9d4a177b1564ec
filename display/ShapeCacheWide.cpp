/// @file The wide form of the decoded draws that look colours up (translated draws and
/// silhouettes), for processors with 64-byte masked loads and stores and byte permutes:
/// a span takes up to 64 pixels at a time, its mask bytes becoming the store mask, and
/// their colours are looked up at once. Lanes outside a span are masked off, so no byte
/// outside it is read or written. Plain copies stay with the words: a masked store
/// costs more than the blend of a few words on some of these processors.
#include "display/ShapeCacheParts.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CIRROVEX_WIDE_FORM 1
#include <immintrin.h>
#else
#define CIRROVEX_WIDE_FORM 0
#endif

#if CIRROVEX_WIDE_FORM

#define WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace
{

enum class Op
{
    Translate, ///< the shape's colours through a table
    Remap      ///< the pixels under the shape's colours other than 255 through a table
};

/// A 256-byte table in four registers.
struct Lookup
{
    __m512i t0, t1, t2, t3;
};

WIDE inline Lookup loadLookup(const uint8_t* t)
{
    return {_mm512_loadu_si512(t), _mm512_loadu_si512(t + 64), _mm512_loadu_si512(t + 128),
            _mm512_loadu_si512(t + 192)};
}

/// table[index] for 64 bytes: two 128-entry permutes, chosen by each index's top bit.
WIDE inline __m512i lookUp(const Lookup& l, __m512i index)
{
    const __m512i low = _mm512_permutex2var_epi8(l.t0, index, l.t1);
    const __m512i high = _mm512_permutex2var_epi8(l.t2, index, l.t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

WIDE inline __mmask64 firstLanes(int64_t n)
{
    return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
}

template <Op O, bool Solid>
WIDE void drawSpans(const ClampedPane& pane, const BoxClip& clip, const std::vector<DecodedSpan>& list,
                    int64_t bx, int64_t by, const uint8_t* pixels, const uint8_t* masks, const uint8_t* table)
{
    const DecodedSpan *s, *end;
    spansInRows(list, clip, s, end);
    const Lookup l = loadLookup(table);
    const __m512i transparent = _mm512_set1_epi8(char(255));
    for (; s != end; ++s)
    {
        const int64_t lo = std::max<int64_t>(s->x, clip.firstColumn);
        const int64_t hi = std::min<int64_t>(int64_t(s->x) + s->length - 1, clip.lastColumn);
        for (int64_t c = lo; c <= hi; c += 64)
        {
            const __mmask64 part = firstLanes(hi - c + 1);
            const size_t at = s->data + size_t(c - s->x);
            __mmask64 k = part;
            if constexpr (!Solid)
                k = _mm512_movepi8_mask(_mm512_maskz_loadu_epi8(part, masks + at));
            const __m512i colours = _mm512_maskz_loadu_epi8(part, pixels + at);
            uint8_t* dst = pane.at(bx + c, by + s->row);
            if constexpr (O == Op::Translate)
                _mm512_mask_storeu_epi8(dst, k, lookUp(l, colours));
            else
            {
                k &= _mm512_cmpneq_epi8_mask(colours, transparent);
                _mm512_mask_storeu_epi8(dst, k, lookUp(l, _mm512_maskz_loadu_epi8(k, dst)));
            }
        }
    }
}

template <Op O>
WIDE void drawBoth(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx, int64_t by,
                   const uint8_t* table)
{
    const uint8_t* pixels = shape.pixels.data();
    const uint8_t* masks = shape.masks.data();
    drawSpans<O, true>(pane, clip, shape.solid, bx, by, pixels, masks, table);
    drawSpans<O, false>(pane, clip, shape.masked, bx, by, pixels, masks, table);
}

} // namespace

bool wideFormSupported()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    }();
    return supported;
}

void translateDecodedShapeWide(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx,
                               int64_t by, const uint8_t* translation)
{
    drawBoth<Op::Translate>(pane, shape, clip, bx, by, translation);
}

void remapDecodedShapeWide(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx,
                           int64_t by, const uint8_t* remap)
{
    drawBoth<Op::Remap>(pane, shape, clip, bx, by, remap);
}

#else

bool wideFormSupported()
{
    return false;
}

void translateDecodedShapeWide(const ClampedPane&, const DecodedShape&, const BoxClip&, int64_t, int64_t, const uint8_t*)
{
}

void remapDecodedShapeWide(const ClampedPane&, const DecodedShape&, const BoxClip&, int64_t, int64_t, const uint8_t*)
{
}

#endif
