/// @file Fuzz target: a shape table from arbitrary bytes. Whatever the validator accepts
/// must draw (plain, translated, turned and scaled, clipped at every edge) without
/// touching memory outside the input and the pane, and must leave the same pixels when
/// drawn from decoded copies as when drawn from its tokens.
#include "display/Raster.h"
#include "display/ShapeCache.h"
#include "display/ShapeTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

/// Draws shape n of the table at (x, y) on a canvas of fixed pixels in every way.
std::vector<uint8_t> drawAll(const std::vector<uint8_t>& table, int n, int x, int y)
{
    std::vector<uint8_t> canvas(64 * 48);
    for (size_t i = 0; i < canvas.size(); ++i)
        canvas[i] = uint8_t(i * 7);
    RasterWindow window{canvas.data(), 63, 47, 1, 1};
    const RasterPane pane{&window, 2, 3, 60, 44};
    std::vector<uint8_t> work(4096);
    std::vector<uint8_t> remap(256);
    for (int i = 0; i < 256; ++i)
        remap[size_t(i)] = uint8_t(255 - i);
    rasterDrawShape(&pane, table.data(), n, x, y);
    rasterDrawShapeTranslated(&pane, table.data(), n, x + 3, y + 1);
    rasterTransformShape(&pane, table.data(), n, x, y, work.data(), work.size(), 450, 0x18000, 0xC000, false);
    rasterTransformShapeRemap(&pane, table.data(), n, x, y, work.data(), work.size(), 2700, 0x10000, 0x10000,
                              remap.data());
    rasterTransformShapeRemap(&pane, table.data(), n, x - 2, y, work.data(), work.size(), 0, 0x10000, 0x10000,
                              remap.data());
    return canvas;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool frameHeaders = (data[0] & 1) != 0;
    const std::vector<uint8_t> table(data + 1, data + size);
    if (!validateShapeTable(table.data(), table.size(), frameHeaders, "fuzz"))
        return 0;
    // The same bytes once more, adopted: shapes drawn from them come from decoded copies.
    const std::vector<uint8_t> adopted = table;
    adoptImmutableShapes(adopted.data(), adopted.size());
    const int count = shapeTableCount(table.data());
    for (int n = 0; n < count && n < 16; ++n)
    {
        if (frameHeaders)
            (void)readFrameHeader(table.data(), n);
        (void)rasterShapeSize(table.data(), n);
        const int at[][2] = {{30, 20}, {-5, 10}, {58, 40}, {20, -4}, {-1000, 1000}};
        for (const auto& p : at)
            if (drawAll(table, n, p[0], p[1]) != drawAll(adopted, n, p[0], p[1]))
                std::abort();
    }
    forgetImmutableShapes(adopted.data());
    return 0;
}
