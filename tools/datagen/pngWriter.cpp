/// @file PNG files through libgd: a true-colour image with its alpha channel saved.
#include "tools/datagen/pngWriter.h"

#include <gd.h>

namespace datagen {

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return out;
    gdImagePtr image = gdImageCreateTrueColor(width, height);
    if (!image) return out;
    gdImageAlphaBlending(image, 0);
    gdImageSaveAlpha(image, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // gd's alpha runs from 0 (opaque) to 127 (clear).
            const int alpha = gdAlphaMax - (p[3] >> 1);
            gdImageSetPixel(image, x, y, gdTrueColorAlpha(p[0], p[1], p[2], alpha));
        }
    int size = 0;
    void* data = gdImagePngPtrEx(image, &size, 9);
    if (data && size > 0) out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    gdFree(data);
    gdImageDestroy(image);
    return out;
}

} // namespace datagen
