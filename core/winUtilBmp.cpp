/// @file 8-bit BMP files: a 1078-byte header with the palette, then the rows bottom-up,
/// each padded to a multiple of 4 bytes as readers require.
#include "core/winUtil.h"

#include "core/BaseFile.h"
#include "core/trace.h"

#include <cstring>
#include <vector>

namespace
{

// Builds a complete 8-bit BMP in memory and saves it in one call. The header fields go through
// put16 and put32, which append the low byte first as the format demands, followed by the palette
// and the pixel rows. The order of the appends is the file layout, so a field added or dropped
// shifts everything after it and breaks this offset.
constexpr uint32_t BMP_HEADER_BYTES = 14 + 40 + 256 * 4; ///< 1078

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

bool writeBmpFile(const char* fileName, const uint8_t* pixels, int x, int y, int width, int height, int pitch,
                  const uint8_t* palette)
{
    if (!fileName || !pixels || !palette || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        (pitch > 0 && x + width > pitch))
    {
        trace(9, "writeBmpFile: nothing to write to \"%s\".\n", fileName ? fileName : "");
        return false;
    }
    // Rounds up to the next multiple of 4: width 5 gives 8 and width 8 stays 8. A 5 x 2 picture
    // thus takes 1078 + 8 * 2 = 1094 bytes.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t fileSize = BMP_HEADER_BYTES + rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, fileSize);
    put32(out, 0);
    put32(out, BMP_HEADER_BYTES);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 8);
    // Six zero fields of 4 bytes complete the 40-byte info header: 4 + 4 + 4 + 2 + 2 + 24.
    for (int i = 0; i < 6; ++i)
        put32(out, 0); // compression, image size, resolutions, colours used and important
    for (int i = 0; i < 256; ++i)
    {
        // The source triplets are red, green, blue, but BMP stores blue, green, red and a zero
        // byte.
        out.push_back(palette[i * 3 + 2]);
        out.push_back(palette[i * 3 + 1]);
        out.push_back(palette[i * 3]);
        out.push_back(0);
    }
    // A positive height in the header means bottom-up rows, so the last source row is written
    // first.
    for (int row = y + height - 1; row >= y; --row)
    {
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(row) * pitch + x;
        out.insert(out.end(), src, src + width);
        out.insert(out.end(), rowBytes - static_cast<uint32_t>(width), 0);
    }
    try
    {
        return saveWholeFile(fileName, out.data(), static_cast<int64_t>(out.size())) == 1;
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        trace(9, "writeBmpFile: cannot create \"%s\".\n", fileName);
        return false;
    }
}
