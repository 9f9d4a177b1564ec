/// @file Fuzz target: a GIF file decoded from arbitrary bytes, into a small pane and,
/// when the image is small, into a block of its own size.
#include "display/gifReader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the input is caught.
    const std::vector<uint8_t> file(data, data + size);
    GifLayout layout;
    if (!readGifLayout(file.data(), file.size(), layout))
        return 0;
    std::vector<uint8_t> canvas(48 * 40);
    RasterWindow window{canvas.data(), 47, 39, 1, 1};
    const RasterPane pane{&window, 5, -3, 30, 50};
    decodeGif(&pane, file.data(), file.size());
    if (layout.width > 0 && layout.height > 0 && int64_t(layout.width) * layout.height <= (1 << 20))
    {
        std::vector<uint8_t> whole(size_t(layout.width) * size_t(layout.height));
        RasterWindow w{whole.data(), layout.width - 1, layout.height - 1, 1, 1};
        const RasterPane all{&w, 0, 0, layout.width - 1, layout.height - 1};
        decodeGif(&all, file.data(), file.size());
    }
    return 0;
}
