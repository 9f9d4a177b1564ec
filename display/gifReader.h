/// @file GIF reader: the first image of a GIF87a or GIF89a file decoded into 8-bit
/// palette indices (the file's colour tables are not used). Every field and code is
/// checked, so a damaged or hostile file ends in a refusal, never an out-of-bounds access.
#pragma once

#include "display/Raster.h"

#include <cstddef>
#include <cstdint>

/// Widest picture the decoder takes (the size of its row buffer).
inline constexpr int GIF_ROW_BUFFER_SIZE = 3328;
/// What decodeGif answers for a file it refuses.
inline constexpr int GIF_REFUSED = -1;

/// Where the first image of a GIF file lies; extension blocks in front of it are skipped.
struct GifLayout
{
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int background = 0;     ///< the logical screen's background colour index
    int minimumCodeSize = 0;
    size_t dataOffset = 0;  ///< the first sub-block of the image data
};

/// Reads the header, skips the colour tables and any extension blocks and reads the
/// first image descriptor; false (with the reason in why) when the file is not one.
bool readGifLayout(const uint8_t* data, size_t size, GifLayout& out, const char** why = nullptr);

/// (width << 16) | height of the first image, or 0 when the file has none.
uint32_t gifImageSize(const uint8_t* data, size_t size);

/// Decodes the first image into the pane (row 0 at the pane's origin, clipped to it)
/// and answers the background colour index, or GIF_REFUSED with a trace line naming
/// the fault: no image, rows wider than GIF_ROW_BUFFER_SIZE, a bad code size, a code
/// beyond the next free code, data that ends before the last row.
int decodeGif(const RasterPane* pane, const uint8_t* data, size_t size);

/// Reads the named picture through the file layer and answers a new malloc block of
/// width * height pixels (freed with free), or null (width and height 0) when the file
/// is missing or refused.
uint8_t* loadGifImage(const char* name, int* width, int* height);
