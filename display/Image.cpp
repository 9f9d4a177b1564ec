/// @file Image: raw bits and their compression into a one-shape table.
#include "display/Image.h"

#include "core/mxassert.h"
#include "display/Raster.h"

#include <cstdlib>
#include <cstring>

// Manages a picture's two heap blocks, the raw bits and the encoded shape. allocate provides
// zeroed bits, compress turns a caller's block into the shape, copy duplicates both blocks and
// release frees them. While raw bits are held, allocate and compress refuse, so release has to
// come first.
bool Image::allocate(int w, int h)
{
    if (!MX_ASSERT_TEXT(imageBits == nullptr, "imageBits == NULL"))
        return false;
    if (w <= 0 || h <= 0)
        return false;
    imageBits = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), 1));
    if (!imageBits)
        return false;
    width = w;
    height = h;
    return true;
}

bool Image::compress(uint8_t* bits, int w, int h, bool trim)
{
    if (!MX_ASSERT_TEXT(imageBits == nullptr, "imageBits == NULL"))
    {
        std::free(bits); // ownership was handed over; the held bits stay
        return false;
    }
    if (!bits || w <= 0 || h <= 0)
    {
        std::free(bits);
        return false;
    }
    int keptW = w, keptH = h;
    if (trim)
    {
        // Only the right and bottom margins are cut: a 10 x 8 picture whose last non-zero column
        // is 5 and row is 3 becomes 6 x 4.
        int right = 0, bottom = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bits[size_t(y) * w + x] != 0)
                {
                    right = x > right ? x : right;
                    bottom = y;
                }
        keptW = right + 1;
        keptH = bottom + 1;
    }
    // Encoded at its exact size: a large picture does not fit the wrappers' 8 KB buffer.
    RasterWindow window{bits, w - 1, h - 1, 1, 1};
    // The pane covers the kept part while the window keeps the full row length, so rows are still
    // found w bytes apart.
    const RasterPane pane{&window, 0, 0, keptW - 1, keptH - 1};
    const int size = rasterScanShape(&pane, 0, keptW - 1, keptH - 1, nullptr, 0);
    uint8_t* table = size > 0 ? static_cast<uint8_t*>(std::malloc(size_t(size))) : nullptr;
    if (table)
        rasterScanShape(&pane, 0, keptW - 1, keptH - 1, table, size_t(size));
    std::free(bits);
    // The previous shape goes even when encoding failed; shape is then null and shapeSize 0.
    std::free(shape);
    shape = table;
    shapeSize = table ? size : 0;
    width = keptW;
    height = keptH;
    return table != nullptr;
}

void Image::copy(const Image& other)
{
    // Frees this image's blocks before reading the other's, so other must be a different object;
    // operator= checks that.
    release();
    width = other.width;
    height = other.height;
    const size_t bytes = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    if (other.imageBits && bytes > 0)
    {
        imageBits = static_cast<uint8_t*>(std::malloc(bytes));
        if (imageBits)
            std::memcpy(imageBits, other.imageBits, bytes);
    }
    if (other.shape && other.shapeSize > 0)
    {
        shape = static_cast<uint8_t*>(std::malloc(size_t(other.shapeSize)));
        if (shape)
        {
            std::memcpy(shape, other.shape, size_t(other.shapeSize));
            shapeSize = other.shapeSize;
        }
    }
}

void Image::release()
{
    std::free(imageBits);
    std::free(shape);
    imageBits = nullptr;
    shape = nullptr;
    width = height = shapeSize = 0;
}
