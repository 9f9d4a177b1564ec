/// @file A picture held as raw 8-bit bits or as a compressed one-shape table.
#pragma once

#include <cstdint>

/// Owns both blocks; bits are heap blocks of the C allocator (malloc / free).
class Image
{
public:
    uint8_t* imageBits = nullptr; ///< width * height pixels, row after row
    uint8_t* shape = nullptr;     ///< a one-shape table
    int32_t width = 0;
    int32_t height = 0;
    int32_t shapeSize = 0;

    Image() = default;
    Image(const Image& other) { copy(other); }
    Image& operator=(const Image& other)
    {
        if (this != &other)
            copy(other);
        return *this;
    }
    ~Image() { release(); }

    /// Allocates width * height bytes of bits; refused while bits are held.
    bool allocate(int width, int height);
    /// Takes ownership of bits (a malloc block of width * height bytes) and turns them
    /// into a shape with transparent colour 0 and the hot spot on the bottom-right pixel;
    /// with trim the picture is first cut after its rightmost column and lowest row that
    /// hold a non-zero pixel (1 x 1 when there is none). Refused while bits are held.
    bool compress(uint8_t* bits, int width, int height, bool trim);
    /// Release, then a deep copy of the other's bits and shape.
    void copy(const Image& other);
    /// Frees bits and shape and zeroes every field.
    void release();
};
