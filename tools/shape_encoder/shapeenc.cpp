/// @file shapeenc: encodes GIF pictures (palette indices) into a shape table, or lists
/// and checks a table.
///
///   shapeenc [-t colour] [-f] table.shp picture.gif[:hotX,hotY] ...
///   shapeenc -l [-f] table.shp
#include "display/gifReader.h"
#include "display/ShapeTable.h"
#include "tools/shape_encoder/ShapeEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// A file that cannot be opened gives an empty vector and no error of its own, so it reaches
// validateShapeTable or readGifLayout as zero bytes.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int usage()
{
    std::fprintf(stderr, "usage: shapeenc [-t colour] [-f] table.shp picture.gif[:hotX,hotY] ...\n"
                         "       shapeenc -l [-f] table.shp\n");
    return 2;
}

// The frameHeaders flag must match the one the table was made with: ShapeTableWriter writes the
// same marker either way.
int list(const std::string& path, bool frameHeaders)
{
    const std::vector<uint8_t> table = readFile(path);
    // Must come before the calls below, which take only the table's address and no size to check
    // against.
    if (!validateShapeTable(table.data(), table.size(), frameHeaders, path.c_str()))
        return 1;
    const int n = shapeTableCount(table.data());
    std::printf("%d shapes\n", n);
    for (int i = 0; i < n; ++i)
    {
        const ShapeHeader h = readShapeHeader(shapeAt(table.data(), i));
        std::printf("%d: x %d..%d y %d..%d", i, h.xmin, h.xmax, h.ymin, h.ymax);
        if (frameHeaders)
        {
            const FrameHeader f = readFrameHeader(table.data(), i);
            std::printf(" picture %d x %d hot %d,%d", f.w, f.h, f.hx, f.hy);
        }
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int transparent = 255;
    bool frameHeaders = false, listing = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i)
    {
        // A "-t" with nothing after it fails this test and ends in usage. The colour is cut to 8
        // bits, so 300 becomes 44 and -1 becomes 255.
        if (!std::strcmp(argv[i], "-t") && i + 1 < argc)
            transparent = std::atoi(argv[++i]) & 255;
        else if (!std::strcmp(argv[i], "-f"))
            frameHeaders = true;
        else if (!std::strcmp(argv[i], "-l"))
            listing = true;
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    if (listing)
        return list(argv[i], frameHeaders);
    const std::string out = argv[i++];
    ShapeTableWriter writer(frameHeaders);
    for (; i < argc; ++i)
    {
        std::string name = argv[i];
        int hotX = 0, hotY = 0;
        // The last colon counts, and only when two numbers follow it: "a.gif:3,4" gives "a.gif"
        // with hot spot 3,4, while "C:\a.gif" stays whole.
        if (const size_t colon = name.rfind(':'); colon != std::string::npos &&
            std::sscanf(name.c_str() + colon + 1, "%d,%d", &hotX, &hotY) == 2)
            name.resize(colon);
        const std::vector<uint8_t> file = readFile(name);
        GifLayout layout;
        if (!readGifLayout(file.data(), file.size(), layout) || layout.width <= 0 || layout.height <= 0)
        {
            std::fprintf(stderr, "shapeenc: %s is not a GIF picture\n", name.c_str());
            return 1;
        }
        // The cast makes the product a size_t. The vector starts zeroed, so a pixel the decoder
        // leaves alone is index 0.
        std::vector<uint8_t> pixels(size_t(layout.width) * layout.height);
        // Window and pane bounds are the last column and row, so a picture 320 wide gives 319.
        // Rows lie without padding, which is why the pitch below equals the width.
        RasterWindow window{pixels.data(), layout.width - 1, layout.height - 1, 1, 1};
        const RasterPane pane{&window, 0, 0, layout.width - 1, layout.height - 1};
        if (decodeGif(&pane, file.data(), file.size()) == GIF_REFUSED)
        {
            std::fprintf(stderr, "shapeenc: %s cannot be decoded\n", name.c_str());
            return 1;
        }
        ShapePicture p{pixels.data(), layout.width, layout.height, layout.width, transparent, hotX, hotY};
        // Shapes are numbered in the order of the command line, the first picture being 0.
        writer.add(encodeShape(p), pictureFrameHeader(p));
    }
    const std::vector<uint8_t> bytes = writer.bytes();
    // The table goes to a neighbouring file and takes the final name only once complete, so a
    // failed write leaves an existing table as it was.
    const std::string fresh = out + ".new";
    FILE* f = std::fopen(fresh.c_str(), "wb");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts too. It stands first
    // in the condition so that the file is closed even after a short write.
    if (f)
        written = std::fclose(f) == 0 && written;
    if (!written || std::rename(fresh.c_str(), out.c_str()) != 0)
    {
        std::remove(fresh.c_str());
        std::fprintf(stderr, "shapeenc: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d shapes, %zu bytes\n", out.c_str(), writer.count(), bytes.size());
    return 0;
}
