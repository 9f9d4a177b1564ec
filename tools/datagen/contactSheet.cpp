/// @file Laying the frames of a type out on one sheet.
#include "tools/datagen/contactSheet.h"

#include <algorithm>

#include "tools/datagen/gifWriter.h"

namespace datagen {

// Lays the pictures out in a grid of equal cells, each as large as the largest picture plus a gap,
// over a sheet first filled with the background colour. Pixels pass through a 256-entry table that
// recolours the team range and leaves the other indices alone; the hot spot goes on last, and the
// sheet is encoded as a GIF.
std::vector<uint8_t> contactSheet(const std::vector<Picture>& pictures, int slot)
{
    const int gap = 3;
    int cellW = 8, cellH = 8;
    for (const Picture& p : pictures) cellW = std::max(cellW, p.w), cellH = std::max(cellH, p.h);
    cellW += gap, cellH += gap;
    int count = std::max<int>(1, int(pictures.size()));
    // A widest picture of 61 gives cells of 64 and so up to 16 columns; 20 pictures then take 2
    // rows. A cell wider than 1024 still gets one column.
    int columns = std::max(1, std::min(count, 1024 / cellW));
    int rows = (count + columns - 1) / columns;
    int width = columns * cellW + gap, height = rows * cellH + gap;
    const Palette& palette = basePalette();
    uint8_t background = uint8_t(nearestIndex(palette, {96, 104, 120}));
    uint8_t mark = uint8_t(nearestIndex(palette, {255, 22, 255}));
    std::vector<uint8_t> sheet(size_t(width) * size_t(height), background);
    // Team colour as the colour tables would show it for the slot.
    uint8_t translate[256];
    for (int i = 0; i < 256; ++i) translate[i] = uint8_t(i);
    const auto& ramp = slotRamp(slot);
    // 228 to 237 all become ramp[0]; 238 becomes ramp[7], counting down to ramp[0] at 245.
    for (int i = 228; i <= 245; ++i) translate[i] = i <= 237 ? ramp[0] : ramp[size_t(245 - i)];
    for (size_t k = 0; k < pictures.size(); ++k)
    {
        const Picture& p = pictures[k];
        int ox = gap + int(k % size_t(columns)) * cellW, oy = gap + int(k / size_t(columns)) * cellH;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
            {
                uint8_t c = p.at(x, y);
                if (c != TRANSPARENT_INDEX) sheet[size_t(oy + y) * size_t(width) + size_t(ox + x)] = translate[c];
            }
        int hx = ox + p.hx, hy = oy + p.hy;
        // A hot spot may lie outside its own picture, so it is tested against the sheet.
        if (hx >= 0 && hy >= 0 && hx < width && hy < height) sheet[size_t(hy) * size_t(width) + size_t(hx)] = mark;
    }
    return encodeGif(width, height, sheet, palette);
}

} // namespace datagen
