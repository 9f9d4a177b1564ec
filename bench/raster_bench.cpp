/// @file Shape drawing throughput (plain, translated, scaled; island-sized and full-screen
/// shapes) in pixels per second, each with its time relative to a memcpy of as many bytes.
#include "display/Raster.h"

#include "bench/frame_copy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{

// Generates a picture, encodes it as a shape once, then draws it again and again at the centre of
// an 8-bit screen. The BM_ functions pick only size and kind; drawShapes does the work for all of
// them. It keeps its own clock around the loop, because the ratio to memcpy needs the total
// drawing time, and afterwards times equally many copies of w * h bytes through FrameCopy.
constexpr int SCREEN_W = 640, SCREEN_H = 480;

/// A picture like the game's: a ragged transparent outline, long runs of ground colour,
/// and noisy detail; encoded with transparent colour 0.
std::vector<uint8_t> makeShape(int w, int h)
{
    std::vector<uint8_t> pixels(size_t(w) * h, 0);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
    {
        // Each row leaves this many transparent pixels at both ends. At h = 110, row 5 gets 35 %
        // 13 + (13 - 5) * 2 = 25; from row 13 on only the ragged part remains.
        const int inset = (y * 7 % 13) + (y < h / 8 ? (h / 8 - y) * 2 : 0);
        for (int x = inset; x < w - inset; ++x)
        {
            seed = seed * 65539 + 3;
            const bool detail = ((x / 16 + y / 8) & 1) != 0;
            // Both branches stay clear of 0, which would be transparent: detail gives 1 to 200,
            // ground 40 and up, one more every 32 rows.
            pixels[size_t(y) * w + x] = uint8_t(detail ? 1 + (seed >> 24) % 200 : 40 + y / 32);
        }
    }
    RasterWindow window{pixels.data(), w - 1, h - 1, 1, 1};
    const RasterPane pane{&window, 0, 0, w - 1, h - 1};
    // The call without a buffer only returns the size the encoded shape needs; the second call
    // fills a buffer of that size.
    std::vector<uint8_t> table(size_t(rasterScanShape(&pane, 0, w / 2, h / 2, nullptr, 0)));
    rasterScanShape(&pane, 0, w / 2, h / 2, table.data(), table.size());
    return table;
}

enum Kind
{
    Plain,
    Translated,
    Scaled
};

void drawShapes(benchmark::State& state, int w, int h, Kind kind)
{
    const std::vector<uint8_t> shape = makeShape(w, h);
    std::vector<uint8_t> screen(size_t(SCREEN_W) * SCREEN_H, 0);
    // Scratch space for the scaled draw, allocated here so that the loop times no allocation.
    std::vector<uint8_t> work(size_t(w) * h);
    RasterWindow window{screen.data(), SCREEN_W - 1, SCREEN_H - 1, 1, 1};
    const RasterPane pane{&window, 0, 0, SCREEN_W - 1, SCREEN_H - 1};
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
    // The table reverses the colours (0 becomes 255, 127 becomes 128), so no colour maps to
    // itself.
    rasterSetTranslation(table);
    const int64_t pixels = int64_t(w) * h;

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        switch (kind)
        {
        case Plain:
            rasterDrawShape(&pane, shape.data(), 0, SCREEN_W / 2, SCREEN_H / 2);
            break;
        case Translated:
            rasterDrawShapeTranslated(&pane, shape.data(), 0, SCREEN_W / 2, SCREEN_H / 2);
            break;
        case Scaled:
            rasterTransformShape(&pane, shape.data(), 0, SCREEN_W / 2, SCREEN_H / 2, work.data(),
                                 work.size(), 0, 0xF000, 0xF000, false);
            break;
        }
        // Makes the compiler assume the screen is read, so that it cannot drop the pixel writes.
        benchmark::ClobberMemory();
    }
    const double drawSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The same number of bytes moved by memcpy, the same number of times.
    benchref::FrameCopy reference(static_cast<size_t>(pixels));
    // Must follow the loop, since only then is the final iteration count known.
    const double copySeconds = reference.seconds(int64_t(state.iterations()));

    // Counts the shape's full rectangle, transparent pixels included: 160 x 110 is 17600 per draw.
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    state.counters["timesMemcpy"] = copySeconds > 0 ? drawSeconds / copySeconds : 0;
}

void BM_ShapeIslandPlain(benchmark::State& s) { drawShapes(s, 160, 110, Plain); }
void BM_ShapeIslandTranslated(benchmark::State& s) { drawShapes(s, 160, 110, Translated); }
void BM_ShapeIslandScaled(benchmark::State& s) { drawShapes(s, 160, 110, Scaled); }
void BM_ShapeScreenPlain(benchmark::State& s) { drawShapes(s, SCREEN_W, SCREEN_H, Plain); }
void BM_ShapeScreenTranslated(benchmark::State& s) { drawShapes(s, SCREEN_W, SCREEN_H, Translated); }
void BM_ShapeScreenScaled(benchmark::State& s) { drawShapes(s, SCREEN_W, SCREEN_H, Scaled); }

} // namespace

BENCHMARK(BM_ShapeIslandPlain);
BENCHMARK(BM_ShapeIslandTranslated);
BENCHMARK(BM_ShapeIslandScaled);
BENCHMARK(BM_ShapeScreenPlain);
BENCHMARK(BM_ShapeScreenTranslated);
BENCHMARK(BM_ShapeScreenScaled);
