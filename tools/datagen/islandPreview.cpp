/// @file Composing a sample island from ground tiles keyed by their joined sides and
/// corners, with the interior in 3 x 3 blocks and hanging rock under south edges.
#include "tools/datagen/islandPreview.h"
#include "tools/datagen/detmath.h"

#include <cmath>

#include "tools/datagen/gifWriter.h"

namespace datagen {
namespace {

// Marks the land cells of a made-up island, picks a ground frame for each by which of its eight
// neighbours are land, draws the rock and then the ground, and encodes the result as a GIF. These
// letters turn a four-bit neighbour mask into a frame key: mask 0, no neighbour, is 'P' and mask
// 15, all four, is 'A'.
const char* const maskLetters = "PNOILJFBMHKEGDCA";

// Both keys are tried first, then the sides alone, so a missing corner variant still gives a tile
// with the right edges; frame 0 is the last resort.
int findFrame(const TypeSpec& t, char k0, char k1)
{
    for (const FrameSpec& f : t.frames)
        if (f.k0 == k0 && f.k1 == k1) return f.index;
    for (const FrameSpec& f : t.frames)
        if (f.k0 == k0) return f.index;
    return 0;
}

// x and y say where the picture's hot spot lands, not its corner. Parts beyond the output are cut
// off.
void blit(std::vector<uint8_t>& out, int width, int height, const Picture& p, int x, int y)
{
    for (int py = 0; py < p.h; ++py)
        for (int px = 0; px < p.w; ++px)
        {
            uint8_t c = p.at(px, py);
            int sx = x - p.hx + px, sy = y - p.hy + py;
            if (c != TRANSPARENT_INDEX && sx >= 0 && sy >= 0 && sx < width && sy < height)
                out[size_t(sy) * size_t(width) + size_t(sx)] = c;
        }
}

} // namespace

std::vector<uint8_t> islandPreview(const TypeSpec& isle, const std::vector<Picture>& islePictures,
                                   const TypeSpec& fringe, const std::vector<Picture>& fringePictures)
{
    const int W = 30, H = 20;
    bool land[H][W] = {};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            double u = (x - 14.5) / 12.0, v = (y - 8.5) / 7.0;
            // An ellipse of about 12 by 7 cells with a wavy edge; the bay cut from below adds
            // inner corners, so more kinds of tile are seen.
            double r = dhypot(u, v) + 0.18 * dsin(x * 0.9) * dcos(y * 0.7);
            bool bay = x >= 12 && x <= 14 && y >= 11;
            land[y][x] = r < 1.0 && !bay;
        }
    land[3][24] = true, land[16][4] = true; // lone tiles
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && land[y][x]; };
    int firstJ = -1;
    for (const FrameSpec& f : isle.frames)
        if (f.k0 == 'J') { firstJ = f.index; break; }
    // One tile of margin on each side, and extra rows below for the rock, which hangs four tiles
    // under its cell.
    const int width = (W + 2) * TILE_W, height = (H + 6) * TILE_H;
    const Palette& palette = basePalette();
    std::vector<uint8_t> out(size_t(width) * size_t(height), uint8_t(nearestIndex(palette, {100, 144, 206})));
    // Hanging rock first (it lies behind the ground), then the ground, row by row.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                if (!land[y][x]) continue;
                // Sides count north 1, east 2, south 4, west 8; land to the east and south alone
                // gives 6, letter 'F'. The corners in m2 run the same way from the north-west.
                // Cells off the grid count as no land.
                int m1 = (at(x, y - 1) ? 1 : 0) | (at(x + 1, y) ? 2 : 0) | (at(x, y + 1) ? 4 : 0) | (at(x - 1, y) ? 8 : 0);
                int m2 = (at(x - 1, y - 1) ? 1 : 0) | (at(x + 1, y - 1) ? 2 : 0) | (at(x + 1, y + 1) ? 4 : 0) | (at(x - 1, y + 1) ? 8 : 0);
                int frame;
                // Land all round uses the 36 frames after the first 'J', four blocks of 3 x 3 that
                // change along the diagonals. Cell (7, 4) has block (2 + 1) % 4 = 3, row 1 and
                // column 1, so (3 * 3 + 1) * 3 + 1 = 31 is added to firstJ + 1.
                if (m1 == 15 && m2 == 15 && firstJ >= 0)
                    frame = firstJ + 1 + ((((x / 3 + y / 3) % 4) * 3 + y % 3) * 3 + x % 3);
                else
                    frame = findFrame(isle, maskLetters[m1], maskLetters[m2]);
                int px = (x + 1) * TILE_W, py = (y + 1) * TILE_H;
                // One frame number indexes both the pictures and the specs, so the two lists must
                // run in parallel.
                if (pass == 1) blit(out, width, height, islePictures[size_t(frame)], px, py);
                else if (isle.frames[size_t(frame)].flags & 0x1)
                {
                    // Reached only for ground frames with the lowest flag bit set; the rock is
                    // matched by the same side letter as the ground above it.
                    int h = findFrame(fringe, maskLetters[m1], 'A');
                    blit(out, width, height, fringePictures[size_t(h)], px, py + 4 * TILE_H);
                }
            }
    return encodeGif(width, height, out, palette);
}

} // namespace datagen
