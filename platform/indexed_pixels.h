/// @file Conversion of rows of 8-bit colour indices into 32-bit pixels through a table
/// of 256 entries: with byte permutes of 64 pixels at a time where the processor has
/// them, otherwise a word at a time through the table.
#pragma once

#include <cstddef>
#include <cstdint>

/// A colour table of 256 32-bit pixels, and the same table split into its four bytes
/// for the permuting conversion.
class IndexedPixels
{
public:
    IndexedPixels();

    /// Takes the 256 entries of table (at first every entry is 0).
    void setTable(const uint32_t* table);

    /// Rows of width pixels (width, rows >= 0): dst[i] = table[src[i]] along each row,
    /// the next row of each a pitch of bytes further on.
    void convert(const uint8_t* src, size_t srcPitch, uint32_t* dst, size_t dstPitch, int width, int rows = 1) const;

    /// The same through the table alone, whatever the processor: the reference the
    /// permuting conversion is checked against.
    void convertPortable(const uint8_t* src, size_t srcPitch, uint32_t* dst, size_t dstPitch, int width,
                         int rows = 1) const;

    /// Whether convert permutes bytes on this processor.
    static bool permutes();

private:
    uint32_t table_[256];
    alignas(64) uint8_t planes_[4][256]; ///< byte k of every entry, plane by plane
};
