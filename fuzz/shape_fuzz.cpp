/// @file Fuzz target: a shape table from arbitrary bytes. Whatever the validator accepts
/// must draw (plain, translated, turned and scaled, clipped at every edge) without
/// touching memory outside the input and the pane.
#include "display/Raster.h"
#include "display/ShapeTable.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool frameHeaders = (data[0] & 1) != 0;
    const std::vector<uint8_t> table(data + 1, data + size);
    if (!validateShapeTable(table.data(), table.size(), frameHeaders, "fuzz"))
        return 0;
    std::vector<uint8_t> canvas(64 * 48);
    RasterWindow window{canvas.data(), 63, 47, 1, 1};
    const RasterPane pane{&window, 2, 3, 60, 44};
    std::vector<uint8_t> work(4096);
    const int count = shapeTableCount(table.data());
    for (int n = 0; n < count && n < 16; ++n)
    {
        if (frameHeaders)
            (void)readFrameHeader(table.data(), n);
        (void)rasterShapeSize(table.data(), n);
        const int at[][2] = {{30, 20}, {-5, 10}, {58, 40}, {20, -4}, {-1000, 1000}};
        for (const auto& p : at)
        {
            rasterDrawShape(&pane, table.data(), n, p[0], p[1]);
            rasterDrawShapeTranslated(&pane, table.data(), n, p[0], p[1]);
            rasterTransformShape(&pane, table.data(), n, p[0], p[1], work.data(), work.size(), 450,
                                 0x18000, 0xC000, false);
            rasterTransformShapeRemap(&pane, table.data(), n, p[0], p[1], work.data(), work.size(),
                                      2700, 0x10000, 0x10000, canvas.data());
        }
    }
    return 0;
}
