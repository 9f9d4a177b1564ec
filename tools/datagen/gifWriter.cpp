/// @file GIF files through the libgd encoder of platform/.
#include "tools/datagen/gifWriter.h"

#include "platform/gif_writer.h"

namespace datagen {

// Refuses sizes that are not positive or do not match the pixel count before the encoder runs,
// then flattens the palette into 256 red, green, blue triples for encodeGifImage.
std::vector<uint8_t> encodeGif(int width, int height, const std::vector<uint8_t>& pixels,
                               const Palette& palette)
{
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return {};
    uint8_t rgb[768];
    for (size_t i = 0; i < 256; ++i)
    {
        rgb[3 * i] = palette[i].r;
        rgb[3 * i + 1] = palette[i].g;
        rgb[3 * i + 2] = palette[i].b;
    }
    return encodeGifImage(pixels.data(), width, height, width, rgb);
}

} // namespace datagen
