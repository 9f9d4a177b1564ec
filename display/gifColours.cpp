/// @file Reading the colour tables of a GIF and loading a GIF as RGBA pixels.
#include "display/gifColours.h"

#include "core/BaseFile.h"
#include "core/trace.h"
#include "display/gifReader.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace
{

// The 6 bytes of signature and version plus the 7 of the logical screen descriptor.
constexpr size_t HEADER_BYTES = 13;
constexpr size_t DESCRIPTOR_BYTES = 10;

// Bit 7 says that a table is present, and the low three bits n give 2^(n+1) entries: 0x80 means 2,
// 0x87 means 256, 0x07 means none.
size_t tableEntries(uint8_t flags)
{
    return (flags & 0x80) ? (2u << (flags & 7)) : 0;
}

/// Copies a table of n entries at data[at]; false when it runs past the end.
bool copyTable(const uint8_t* data, size_t size, size_t at, size_t n, PaletteColor (&colours)[256])
{
    // Testing at first keeps size - at from wrapping round below zero.
    if (at > size || 3 * n > size - at)
        return false;
    for (size_t i = 0; i < n && i < 256; ++i)
        colours[i] = PaletteColor{data[at + 3 * i], data[at + 3 * i + 1], data[at + 3 * i + 2]};
    return true;
}

} // namespace

// Copies the global table first, then a local one over it, so a local table of 4 entries replaces
// indices 0 to 3 and leaves the rest as the global table set them.
bool readGifColours(const uint8_t* data, size_t size, PaletteColor (&colours)[256], int& transparent)
{
    transparent = GIF_DEFAULT_TRANSPARENT;
    for (PaletteColor& c : colours)
        c = PaletteColor{};
    GifLayout layout;
    if (!data || !readGifLayout(data, size, layout) || size < HEADER_BYTES)
        return false;
    const size_t globalEntries = tableEntries(data[10]);
    if (globalEntries && !copyTable(data, size, HEADER_BYTES, globalEntries, colours))
        return false;
    size_t at = HEADER_BYTES + 3 * globalEntries;
    // Walks the extensions in front of the image. If several graphic control extensions name a
    // transparent index, the last one counts.
    while (at < size && data[at] == 0x21)
    {
        // A graphic control extension: size 4, flags, delay (2), transparent index.
        if (at + 6 < size && data[at + 1] == 0xF9 && data[at + 2] == 4 && (data[at + 3] & 1))
            transparent = data[at + 6];
        // Skips introducer and label, then each sub-block by its count byte plus its data. The
        // walk may step past the end, which the test after the loop catches before reading on.
        at += 2;
        while (at < size && data[at] != 0)
            at += size_t(data[at]) + 1;
        ++at;
    }
    if (at >= size || data[at] != 0x2C || size - at < DESCRIPTOR_BYTES)
        return false;
    const size_t localEntries = tableEntries(data[at + 9]);
    if (localEntries)
        return copyTable(data, size, at + DESCRIPTOR_BYTES, localEntries, colours);
    return globalEntries != 0;
}

// Works on a local picture and moves it to out only at the end, so a failure at any step leaves
// out empty.
bool loadGifPicture(const char* name, GifPicture& out)
{
    out = GifPicture{};
    int64_t size = 0;
    std::unique_ptr<char, decltype(&std::free)> file(name && *name ? loadWholeFile(name, true, &size) : nullptr,
                                                     &std::free);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(file.get());
    GifPicture picture;
    if (!file || !readGifColours(data, size_t(size), picture.colours, picture.transparent))
    {
        trace(9, "GIF picture \"%s\" is missing or has no colours\n", name ? name : "");
        return false;
    }
    GifLayout layout;
    if (!readGifLayout(data, size_t(size), layout) || layout.width <= 0 || layout.height <= 0 ||
        layout.width > GIF_PICTURE_MAX_SIDE || layout.height > GIF_PICTURE_MAX_SIDE)
    {
        trace(9, "GIF picture \"%s\" is not a picture of at most %d x %d\n", name, GIF_PICTURE_MAX_SIDE,
              GIF_PICTURE_MAX_SIDE);
        return false;
    }
    // Pixels the decoder does not write stay at the transparent index.
    picture.pixels.assign(size_t(layout.width) * size_t(layout.height), uint8_t(picture.transparent));
    // The window holds its last column and row, not its size: a picture 64 wide gets 63.
    RasterWindow window{picture.pixels.data(), layout.width - 1, layout.height - 1, 1, 1};
    const RasterPane pane{&window, 0, 0, layout.width - 1, layout.height - 1};
    if (decodeGif(&pane, data, size_t(size)) == GIF_REFUSED)
        return false;
    picture.width = layout.width;
    picture.height = layout.height;
    out = std::move(picture);
    return true;
}

bool loadGifRgba(const char* name, std::vector<uint8_t>& rgba, int& width, int& height)
{
    rgba.clear();
    width = height = 0;
    GifPicture picture;
    if (!loadGifPicture(name, picture))
        return false;
    rgba.resize(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
    {
        const uint8_t index = picture.pixels[i];
        const PaletteColor c = picture.colours[index];
        rgba[4 * i] = c.r;
        rgba[4 * i + 1] = c.g;
        rgba[4 * i + 2] = c.b;
        // Only the alpha changes for the transparent index; its colour bytes are still those of
        // the table.
        rgba[4 * i + 3] = index == picture.transparent ? 0 : 255;
    }
    width = picture.width;
    height = picture.height;
    return true;
}
