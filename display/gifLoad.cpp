/// @file Loading a GIF picture through the file layer into a new block of pixels.
#include "core/BaseFile.h"
#include "core/trace.h"
#include "display/gifReader.h"

#include <cstdlib>

// Either size pointer may be null. Both sizes are zeroed first and set only on success, so a null
// result goes with 0 x 0.
uint8_t* loadGifImage(const char* name, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    int64_t size = 0;
    char* file = name && *name ? loadWholeFile(name, true, &size) : nullptr;
    if (!file)
    {
        trace(9, "GIF picture \"%s\" not found\n", name ? name : "");
        return nullptr;
    }
    const uint8_t* data = reinterpret_cast<const uint8_t*>(file);
    GifLayout layout;
    uint8_t* pixels = nullptr;
    // The width is checked before allocating because the decoder refuses rows wider than its
    // buffer. calloc starts the picture at index 0.
    if (readGifLayout(data, size_t(size), layout) && layout.width > 0 && layout.height > 0 &&
        layout.width <= GIF_ROW_BUFFER_SIZE)
        pixels = static_cast<uint8_t*>(std::calloc(size_t(layout.width) * layout.height, 1));
    if (pixels)
    {
        RasterWindow window{pixels, layout.width - 1, layout.height - 1, 1, 1};
        const RasterPane pane{&window, 0, 0, layout.width - 1, layout.height - 1};
        if (decodeGif(&pane, data, size_t(size)) == GIF_REFUSED)
        {
            // A refusal can come after some rows were written, so the partial picture is dropped.
            std::free(pixels);
            pixels = nullptr;
        }
    }
    if (pixels)
    {
        if (width)
            *width = layout.width;
        if (height)
            *height = layout.height;
    }
    else
    {
        trace(9, "GIF picture \"%s\" cannot be read\n", name);
    }
    // The layout holds plain numbers and no pointers into the file, so the block can go on both
    // outcomes.
    std::free(file);
    return pixels;
}
