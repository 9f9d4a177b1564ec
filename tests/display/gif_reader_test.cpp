/// @file GIF reader on hand-built files: layout, extension blocks, colour tables,
/// interlace passes, clipping into the pane, and refusal of damaged data.
#include "display/gifReader.h"
#include "gif_builder.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

namespace
{

// The values stay in 0..250, so 254, the fill used around clipped images below, cannot be mistaken
// for a decoded pixel. The i / 7 term shifts the sequence so that it does not simply repeat every
// 251 pixels.
std::vector<uint8_t> pattern(int w, int h)
{
    std::vector<uint8_t> p(size_t(w) * h);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t((i * 37 + i / 7) % 251);
    return p;
}

/// Decodes into a canvas of exactly the image's size; answers the result.
int decodeInto(Canvas& c, const std::vector<uint8_t>& file)
{
    return decodeGif(&c.pane, file.data(), file.size());
}

TEST(GifReader, DecodesLayoutsWithTablesAndExtensions)
{
    struct Case
    {
        const char* name;
        bool gif89;
        int global, local;
        bool extensions;
        int subBlock;
    } cases[] = {
        {"GIF87a, global table", false, 256, 0, false, 255},
        {"GIF89a, extensions before the image", true, 16, 0, true, 255},
        {"no global table, a local one", true, 0, 256, true, 255},
        {"both tables, short sub-blocks", true, 2, 128, false, 1},
        {"odd sub-block size", true, 64, 0, true, 7},
    };
    // 391 pixels are more than the 254 literals allowed after one clear code, so the stream has a
    // second clear code in the middle. Its 394 codes of 9 bits fill 444 bytes, which also takes
    // two sub-blocks at the full size of 255.
    const int w = 23, h = 17;
    const std::vector<uint8_t> pixels = pattern(w, h);
    for (const Case& c : cases)
    {
        GifBuilder b;
        b.width = w;
        b.height = h;
        b.gif89 = c.gif89;
        b.globalColours = c.global;
        b.localColours = c.local;
        // A successful decode answers the background index. A value other than 0 shows that it was
        // read from the header, even in the case without a global table.
        b.background = 77;
        b.subBlockSize = c.subBlock;
        if (c.extensions)
            b.extensions = typicalExtensions();
        const std::vector<uint8_t> file = b.literal(pixels);
        // The width is in the upper 16 bits and the height in the lower 16: 23 << 16 | 17 is
        // 1507345.
        EXPECT_EQ(gifImageSize(file.data(), file.size()), uint32_t(w << 16 | h)) << c.name;
        Canvas out(w, h, 0);
        EXPECT_EQ(decodeInto(out, file), 77) << c.name;
        // Palette indices are compared, not colours. They reach 250 even where the tables have
        // only 2 and 128 entries, so the decoder must pass on indices that lie beyond the table.
        EXPECT_EQ(out.pixels, pixels) << c.name;
    }
}

TEST(GifReader, InterlacedRowsLandInTheirPassOrder)
{
    // Small heights leave passes empty: up to 4 rows the second pass has none, up to 2 rows the
    // third has none, and a single row leaves only the first.
    for (int h : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 33})
    {
        const int w = 5;
        const std::vector<uint8_t> want = pattern(w, h);
        // The file holds rows 0, 8, 16.. then 4, 12.. then 2, 6.. then 1, 3..
        std::vector<uint8_t> stored;
        // For a height of 5 this stores the rows in the order 0, 4, 2, 1, 3.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass])
                stored.insert(stored.end(), want.begin() + y * w, want.begin() + (y + 1) * w);
        GifBuilder b;
        b.width = w;
        b.height = h;
        b.interlaced = true;
        Canvas out(w, h, 0);
        EXPECT_EQ(decodeInto(out, b.literal(stored)), 0) << h;
        EXPECT_EQ(out.pixels, want) << "height " << h;
    }
}

TEST(GifReader, KwKwKCodesAndSmallCodeSizes)
{
    // Minimum code size 2: clear 4, end 5. Codes 1, 6 (= "1" + "1", not yet in the table
    // when read), 7 ("11" + "1"), 0 give the pixels 1 11 111 0.
    GifBuilder b;
    b.width = 7;
    b.height = 1;
    b.minimumCodeSize = 2;
    const std::vector<int> codes = {4, 1, 6, 7, 0, 5};
    // Widths: 3 bits until the next free code reaches 8, then 4.
    std::vector<uint8_t> data;
    // The codes are packed here by hand because GifBuilder::pack gives every code the same width,
    // and this stream changes width in the middle.
    uint32_t buffer = 0;
    int count = 0;
    // After the clear code the next free code is 6. Code 1 adds no entry, code 6 fills slot 6 and
    // code 7 fills slot 7, so the next free code is then 8 and the last two codes take 4 bits. The
    // 20 bits fit the 32-bit buffer.
    const int widths[] = {3, 3, 3, 3, 4, 4};
    for (size_t i = 0; i < codes.size(); ++i)
    {
        buffer |= uint32_t(codes[i]) << count;
        count += widths[i];
    }
    for (; count > 0; count -= 8, buffer >>= 8)
        data.push_back(uint8_t(buffer));
    // The fill of 9 is not a pixel of the picture, so a pixel left unwritten would show.
    Canvas out(7, 1, 9);
    EXPECT_EQ(decodeInto(out, b.file(data)), 0);
    EXPECT_EQ(out.pixels, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0}));
}

TEST(GifReader, WritesIntoThePaneClippedAtItsEdges)
{
    const int w = 12, h = 9;
    const std::vector<uint8_t> pixels = pattern(w, h);
    GifBuilder b;
    b.width = w;
    b.height = h;
    const std::vector<uint8_t> file = b.literal(pixels);
    Canvas out(10, 8, 254);
    // The clip limits are inclusive. Clipping is no error: the decode still has to answer the
    // background index, 0 here.
    out.clip(3, 2, 7, 5); // image row 0 at (3, 2); only a 5 x 4 window of it fits
    EXPECT_EQ(decodeInto(out, file), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const bool inside = x >= 3 && x <= 7 && y >= 2 && y <= 5;
            // Canvas (7, 5) is column 4 of image row 3, which is pixel 3 * 12 + 4 = 40.
            ASSERT_EQ(out.at(x, y), inside ? pixels[size_t(y - 2) * w + (x - 3)] : 254)
                << x << "," << y;
        }
}

struct Refusal
{
    const char* name;
    std::vector<uint8_t> file;
};

std::vector<Refusal> damagedFiles()
{
    GifBuilder b;
    b.width = 6;
    b.height = 4;
    const std::vector<uint8_t> pixels = pattern(6, 4);
    // The sound stream has 26 codes: the clear code at position 0, 24 pixels and the end code. The
    // cases below each damage a copy of it, so the positions they use count from that clear code.
    std::vector<int> codes = GifBuilder::literalCodes(pixels);
    std::vector<Refusal> out;

    out.push_back({"not a GIF", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    auto wide = b;
    wide.width = GIF_ROW_BUFFER_SIZE + 1;
    out.push_back({"wider than the row buffer", wide.literal(pattern(GIF_ROW_BUFFER_SIZE + 1, 1))});
    auto empty = b;
    empty.width = 0;
    out.push_back({"no pixels", empty.literal({})});
    for (int size : {0, 9, 12})
    {
        auto bad = b;
        // Only the size byte in the file changes; the codes stay packed in 9 bits.
        bad.minimumCodeSize = size;
        out.push_back({"bad minimum code size", bad.literal(pixels)});
    }
    auto beyond = codes;
    // The first literal after a clear code adds no entry and the second makes 258, which leaves
    // 259 as the highest code that can be valid at position 3.
    beyond[3] = 300; // the next free code is 259 here
    out.push_back({"code beyond the next free code", b.file(GifBuilder::pack(beyond, 9))});
    auto first = codes;
    first[1] = 258; // the next free code, but nothing before it to build it from
    out.push_back({"next free code right after a clear code", b.file(GifBuilder::pack(first, 9))});
    auto early = codes;
    // The end code follows the clear code and nine pixels, in the middle of the second row.
    early.insert(early.begin() + 10, 257);
    out.push_back({"end code before the last row", b.file(GifBuilder::pack(early, 9))});
    auto shortData = codes;
    // This keeps the clear code and 11 of the 24 pixels, with no end code. The sub-block
    // terminator and the trailer still follow.
    shortData.resize(12);
    out.push_back({"data ends before the last row", b.file(GifBuilder::pack(shortData, 9))});
    std::vector<uint8_t> noImage = b.literal(pixels);
    // The header takes 13 bytes and the four-entry table 12, so byte 25 is where the image
    // descriptor starts. The trailer goes there, and the next case overwrites the same byte.
    noImage.resize(13 + 12);
    noImage.push_back(0x3B);
    out.push_back({"trailer before any image", noImage});
    std::vector<uint8_t> unknown = b.literal(pixels);
    unknown[13 + 12] = 0x99;
    out.push_back({"unknown block", unknown});
    return out;
}

TEST(GifReader, RefusesDamagedFilesWithoutTouchingMemoryOutsideThePane)
{
    for (const Refusal& r : damagedFiles())
    {
        Canvas out(8, 6, 254);
        // The pane is exactly 6 x 4 with a border of one pixel. Only the border is checked, since
        // rows decoded before the damage was met may already be in the pane.
        out.clip(1, 1, 6, 4);
        EXPECT_EQ(decodeGif(&out.pane, r.file.data(), r.file.size()), GIF_REFUSED) << r.name;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
            {
                if (x < 1 || x > 6 || y < 1 || y > 4)
                {
                    ASSERT_EQ(out.at(x, y), 254) << r.name;
                }
            }
    }
}

TEST(GifReader, EveryTruncationIsRefused)
{
    GifBuilder b;
    b.width = 9;
    b.height = 5;
    b.globalColours = 8;
    b.localColours = 4;
    b.extensions = typicalExtensions();
    const std::vector<uint8_t> whole = b.literal(pattern(9, 5));
    // The image is complete once the last pixel's code is read: the end code, the
    // terminator and the trailer may go.
    size_t complete = whole.size();
    for (size_t n = 0; n < whole.size(); ++n)
    {
        // A copy of exactly n bytes, so that reading past it would be caught.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        Canvas out(9, 5, 0);
        const int result = decodeGif(&out.pane, cut.data(), cut.size());
        // Keeps the shortest length that was accepted. Until one is found each cut has to be
        // refused; after that the results are no longer checked.
        if (result != GIF_REFUSED && complete == whole.size())
            complete = n;
        if (complete == whole.size())
        {
            EXPECT_EQ(result, GIF_REFUSED) << n;
        }
    }
    // The 47 codes fill 53 bytes and the last pixel's code ends in the 52nd, so the last data
    // byte, the terminator and the trailer can be missing. The bound leaves one byte more.
    EXPECT_GE(complete, whole.size() - 4);
    // 20 bytes end inside the global table, which runs to byte 37. The size is then 0, although
    // the screen size in the header could be read.
    EXPECT_EQ(gifImageSize(whole.data(), 20), 0u);
}

TEST(GifReader, WithoutAPaneItOnlyValidates)
{
    GifBuilder b;
    b.width = 4;
    b.height = 4;
    b.background = 3;
    const std::vector<uint8_t> file = b.literal(pattern(4, 4));
    // The codes are still decoded without a pane, and the answer is the background index as usual.
    EXPECT_EQ(decodeGif(nullptr, file.data(), file.size()), 3);
}

} // namespace
