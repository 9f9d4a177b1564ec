/// @file The wide form of the decoded draws, for processors with masked vector loads and
/// stores and byte permutes: each chunk of a row (32 columns at most) is one masked
/// 32-byte store of its colours, translated or remapped at once through a 256-byte
/// table in four registers. The store mask is the chunk's drawn lanes cut to the pane,
/// so no byte outside what the shape draws is written, and the chunks' colours are
/// padded so that no load leaves them. A 32-byte masked store costs less here than
/// the blend of two words or a 64-byte masked store.
#include "display/ShapeCacheParts.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CIRROVEX_WIDE_FORM 1
#include <immintrin.h>
#else
#define CIRROVEX_WIDE_FORM 0
#endif

#if CIRROVEX_WIDE_FORM

// GCC 12 takes the undefined upper halves inside its own 256/512-bit cast intrinsics for
// uninitialised values.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace
{

enum class Op
{
    Copy,      ///< the shape's colours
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

/// table[index] for the low 32 bytes: two 128-entry permutes, chosen by each index's
/// top bit.
WIDE inline __m256i lookUp(const Lookup& l, __m256i index32)
{
    const __m512i index = _mm512_zextsi256_si512(index32);
    const __m512i low = _mm512_permutex2var_epi8(l.t0, index, l.t1);
    const __m512i high = _mm512_permutex2var_epi8(l.t2, index, l.t3);
    return _mm512_castsi512_si256(_mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
}

/// Cut: the box is not wholly inside the pane, so the chunks outside its rows are
/// skipped and each chunk's lanes are cut to its columns.
template <Op O, bool Cut>
WIDE void drawChunks(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx,
                     int64_t by, const uint8_t* table)
{
    const DecodedChunk* const chunks = shape.chunks.data();
    const DecodedChunk* c = chunks;
    const DecodedChunk* end = chunks + shape.chunks.size();
    if constexpr (Cut)
    {
        c = std::lower_bound(c, end, clip.firstRow, [](const DecodedChunk& k, int64_t row) { return k.row < row; });
        end = std::upper_bound(c, end, clip.lastRow, [](int64_t row, const DecodedChunk& k) { return row < k.row; });
    }
    Lookup l{};
    if constexpr (O != Op::Copy)
        l = loadLookup(table);
    const uint8_t* const colours = shape.chunkColours.data();
    uint8_t* const origin = Cut ? nullptr : pane.at(bx, by);
    const int64_t pitch = pane.pitch;
    for (; c != end; ++c)
    {
        uint32_t lanes = O == Op::Remap ? c->covers : c->lanes;
        const uint8_t* src = colours + size_t(c - chunks) * CHUNK_LANES;
        uint8_t* dst;
        if constexpr (Cut)
        {
            const int64_t lo = std::max<int64_t>(c->x, clip.firstColumn);
            const int64_t hi = std::min<int64_t>(int64_t(c->x) + int64_t(CHUNK_LANES) - 1, clip.lastColumn);
            if (lo > hi)
                continue;
            const unsigned shift = unsigned(lo - c->x);
            lanes = (lanes >> shift) & (0xFFFFFFFFu >> (31 - unsigned(hi - lo)));
            src += shift;
            dst = pane.at(bx + lo, by + c->row);
        }
        else
            dst = origin + c->row * pitch + c->x;
        if constexpr (O == Op::Copy)
            _mm256_mask_storeu_epi8(dst, lanes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
        else if constexpr (O == Op::Translate)
            _mm256_mask_storeu_epi8(dst, lanes,
                                    lookUp(l, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src))));
        else
            _mm256_mask_storeu_epi8(dst, lanes, lookUp(l, _mm256_maskz_loadu_epi8(lanes, dst)));
    }
}

template <Op O>
void drawChunks(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx, int64_t by,
                const uint8_t* table)
{
    clip.cuts ? drawChunks<O, true>(pane, shape, clip, bx, by, table)
              : drawChunks<O, false>(pane, shape, clip, bx, by, table);
}

} // namespace

bool wideFormSupported()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    }();
    return supported;
}

void drawDecodedShapeWide(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx,
                          int64_t by, const uint8_t* translation)
{
    translation ? drawChunks<Op::Translate>(pane, shape, clip, bx, by, translation)
                : drawChunks<Op::Copy>(pane, shape, clip, bx, by, nullptr);
}

void remapDecodedShapeWide(const ClampedPane& pane, const DecodedShape& shape, const BoxClip& clip, int64_t bx,
                           int64_t by, const uint8_t* remap)
{
    drawChunks<Op::Remap>(pane, shape, clip, bx, by, remap);
}

#else

bool wideFormSupported()
{
    return false;
}

void drawDecodedShapeWide(const ClampedPane&, const DecodedShape&, const BoxClip&, int64_t, int64_t, const uint8_t*)
{
}

void remapDecodedShapeWide(const ClampedPane&, const DecodedShape&, const BoxClip&, int64_t, int64_t, const uint8_t*)
{
}

#endif
