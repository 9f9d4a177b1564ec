/// @file Decoded copies of shapes whose bytes stay unchanged while they are drawn: each
/// shape's rows as flat lists of pixel spans, built on its first draw, so that drawing
/// copies words instead of reading the run-length tokens byte by byte. Drawing through
/// a copy leaves exactly the pixels the tokens leave.
#pragma once

#include "display/RasterClip.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Declares the bytes [begin, begin + size) shape tables that nobody changes or frees
/// until forgetImmutableShapes(begin): shapes inside may then be drawn from decoded
/// copies. Adopting takes the bytes as they stand: copies made earlier inside the range
/// are dropped, and so is any adopted range that overlaps it (its owner let its memory
/// go without forgetting it), so a range adopted twice is held once.
void adoptImmutableShapes(const void* begin, size_t size);
/// Drops the range adopted at begin and every copy made of its shapes; call it before
/// its bytes change or are freed. An unknown range is ignored.
void forgetImmutableShapes(const void* begin);

/// Columns x .. x + length - 1 of the box's row `row`; the span's colours (and its mask)
/// start at `data` in the shape's pixel and mask arrays.
struct DecodedSpan
{
    int32_t row = 0;
    int32_t x = 0;
    int32_t length = 0;
    uint32_t data = 0;
};

/// At most 32 columns of one row for the wide form: lane i stands for column x + i,
/// set in `lanes` where the shape draws and in `covers` where it draws a colour other
/// than 255 (what a silhouette remaps).
struct DecodedChunk
{
    int32_t row = 0;
    int32_t x = 0;
    uint32_t lanes = 0;
    uint32_t covers = 0;
};

/// Colours of one chunk: lane i at index i, 0 where the chunk does not draw.
inline constexpr size_t CHUNK_LANES = 32;

/// One shape's rows decoded. The spans of a row cover every pixel the shape draws;
/// nearby runs of a row share one masked span whose mask is 0 in the gaps between them.
struct DecodedShape
{
    int64_t xmin = 0, ymin = 0; ///< the box's top-left relative to the hot spot
    int64_t width = 0, height = 0;
    std::vector<DecodedSpan> solid;  ///< spans without gaps, ordered by row
    std::vector<DecodedSpan> masked; ///< spans with gaps, ordered by row
    std::vector<uint8_t> pixels;     ///< the spans' colours; 0 in gaps
    std::vector<uint8_t> masks;      ///< 0xFF where a span draws, 0 in its gaps
    /// The silhouette for the word form: columns of the pixels whose colour is not 255,
    /// row by row; the columns of row r are covers[coverRows[r]] ..
    /// covers[coverRows[r + 1] - 1]. Built on the first silhouette draw in that form.
    std::vector<uint32_t> coverRows;
    std::vector<uint16_t> covers;
    /// The rows as chunks, ordered by row, for processors with the wide form (else
    /// empty): each row's drawn columns from the left, 32 columns a chunk at most.
    std::vector<DecodedChunk> chunks;
    /// CHUNK_LANES colours per chunk, then CHUNK_LANES bytes more, so that a load of
    /// CHUNK_LANES bytes from any lane of the last chunk stays inside.
    std::vector<uint8_t> chunkColours;
};

/// The decoded copy of the shape whose header is at `shape` (made now if there is none),
/// ready for remapDecodedShape when silhouette is set. Null when the shape lies in no adopted range, when its
/// rows do not decode inside the range, or when the copies have used their memory.
const DecodedShape* decodedShape(const uint8_t* shape, bool silhouette);

namespace shape_cache_detail
{
/// The shape of the last plain lookup and its answer: draws of one shape often follow
/// one another (a row of tiles). Cleared whenever an adoption or a forgetting may change
/// an answer; the copies themselves stay where they are while their range is held.
struct LastLookup
{
    const uint8_t* shape = nullptr;
    const DecodedShape* decoded = nullptr;
};
extern LastLookup lastLookup;
const DecodedShape* lookUp(const uint8_t* shape, bool silhouette);
} // namespace shape_cache_detail

inline const DecodedShape* decodedShape(const uint8_t* shape, bool silhouette)
{
    using shape_cache_detail::lastLookup;
    if (!silhouette && shape && shape == lastLookup.shape)
        return lastLookup.decoded;
    return shape_cache_detail::lookUp(shape, silhouette);
}

/// Whether decoded shapes are drawn in the wide form: each chunk of a row by one masked
/// vector store, its colours looked up at once where a table is given, where the
/// processor has it (the default). Turned off, they are drawn by words and bytes,
/// which leaves the same pixels.
bool wideShapeDraws();
void setWideShapeDraws(bool on);

/// Draws a decoded shape with its box's top-left at (bx, by) in window coordinates,
/// clipped to the pane, each pixel through translation when it is not null. Answers
/// RASTER_DONE, or RASTER_OUTSIDE when the box lies wholly outside the pane.
int drawDecodedShape(const ClampedPane& pane, const DecodedShape& shape, int64_t bx, int64_t by,
                      const uint8_t* translation);
/// Every pane pixel d under the silhouette of a decoded shape (one got with silhouette
/// set) becomes remap[d].
void remapDecodedShape(const ClampedPane& pane, const DecodedShape& shape, int64_t bx, int64_t by,
                       const uint8_t* remap);
