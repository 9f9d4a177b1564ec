/// @file GIF encoding through libgd: a palette image with all 256 colours in order.
#include "platform/gif_writer.h"

#include <gd.h>

#include <cstring>

std::vector<uint8_t> encodeGifImage(const uint8_t* bits, int width, int height, int pitch,
                                    const uint8_t* rgb)
{
    std::vector<uint8_t> out;
    if (!bits || !rgb || width <= 0 || height <= 0 || pitch < width)
        return out;
    gdImagePtr image = gdImageCreate(width, height);
    if (!image)
        return out;
    // gd hands out palette slots in allocation order, so slot i is colour i.
    for (int i = 0; i < 256; ++i)
        gdImageColorAllocate(image, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < width; ++x)
            gdImageSetPixel(image, x, y, row[x]);
    }
    int size = 0;
    void* data = gdImageGifPtr(image, &size);
    if (data && size > 0)
        out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    gdFree(data);
    gdImageDestroy(image);
    return out;
}
