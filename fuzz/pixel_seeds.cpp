/// @file Seeds of the GIF and shape-table fuzz targets: small GIF files of several
/// layouts and a few shape tables, written by make_fuzz_seeds.
#include "display/Raster.h"
#include "display/ShapeTable.h"
#include "tests/display/gif_builder.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{

void save(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> pixels(int n)
{
    std::vector<uint8_t> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[static_cast<size_t>(i)] = uint8_t((i * 7) % 5 == 0 ? 3 : i % 4);
    return p;
}

/// A one-shape table of a w x h picture, behind a flag byte (bit 0: frame headers).
std::vector<uint8_t> shapeSeed(int w, int h, int hotX, int hotY)
{
    std::vector<uint8_t> picture = pixels(w * h);
    RasterWindow window{picture.data(), w - 1, h - 1, 1, 1};
    const RasterPane pane{&window, 0, 0, w - 1, h - 1};
    std::vector<uint8_t> table(static_cast<size_t>(rasterScanShape(&pane, 0, hotX, hotY, nullptr, 0)));
    rasterScanShape(&pane, 0, hotX, hotY, table.data(), table.size());
    table.insert(table.begin(), 0);
    return table;
}

} // namespace

void writePixelSeeds(const fs::path& root)
{
    fs::create_directories(root / "gif");
    fs::create_directories(root / "shape");

    GifBuilder b;
    b.width = 7;
    b.height = 5;
    save(root / "gif" / "plain", b.literal(pixels(35)));
    b.interlaced = true;
    b.extensions = typicalExtensions();
    b.localColours = 16;
    save(root / "gif" / "interlaced", b.literal(pixels(35)));
    b.minimumCodeSize = 2;
    b.interlaced = false;
    b.extensions.clear();
    save(root / "gif" / "small codes", b.file(GifBuilder::pack({4, 1, 6, 7, 0, 5}, 3)));

    save(root / "shape" / "small", shapeSeed(6, 4, 2, 1));
    save(root / "shape" / "wide", shapeSeed(300, 2, 0, 0));
    std::vector<uint8_t> framed = shapeSeed(5, 5, 2, 2);
    // The same shape behind a frame header: directory offset moved past 36 bytes.
    framed[0] = 1;
    std::vector<uint8_t> header(FRAME_HEADER_SIZE, 0);
    framed.insert(framed.begin() + 1 + SHAPE_TABLE_HEAD_SIZE, header.begin(), header.end());
    shapePutI32(&framed[1 + 8], SHAPE_TABLE_HEAD_SIZE + FRAME_HEADER_SIZE);
    save(root / "shape" / "framed", framed);
}
