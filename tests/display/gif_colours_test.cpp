/// @file GIF colours: the table that applies to the first image, the transparent index,
/// damaged tables, and a picture loaded through the file layer as RGBA pixels.
#include "core/BaseFile.h"
#include "display/gifColours.h"

#include "gif_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

// The stream is a temporary, so it is flushed and closed when the statement ends, and a load that
// follows at once sees the whole file.
void writeFileBytes(const char* name, const std::vector<uint8_t>& bytes)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

TEST(GifColours, TableAndTransparentIndexOfTheFirstImage)
{
    const std::vector<uint8_t> control = {0x21, 0xF9, 4, 0x01, 0, 0, 9, 0};
    // It still carries the index 9 but with the flag bit clear, so a reader that skipped the flag
    // would answer 9 instead of the default.
    const std::vector<uint8_t> controlWithoutFlag = {0x21, 0xF9, 4, 0x00, 0, 0, 9, 0};
    struct Case
    {
        const char* what;
        int global, local;
        std::vector<std::vector<uint8_t>> extensions;
        bool ok;
        PaletteColor entry3; ///< the builder's global entry i is (i, 3i, 255 - i), local (200, i, i)
        int transparent;
    };
    const Case cases[] = {
        {"global table", 16, 0, {}, true, {3, 9, 252}, GIF_DEFAULT_TRANSPARENT},
        {"local table wins", 16, 8, {}, true, {200, 3, 3}, GIF_DEFAULT_TRANSPARENT},
        {"local table only", 0, 4, {}, true, {200, 3, 3}, GIF_DEFAULT_TRANSPARENT},
        {"control extension", 16, 0, {control}, true, {3, 9, 252}, 9},
        {"control without transparency", 16, 0, {controlWithoutFlag}, true, {3, 9, 252}, GIF_DEFAULT_TRANSPARENT},
        {"other extensions too", 16, 0, typicalExtensions(), true, {3, 9, 252}, 7},
        {"no table", 0, 0, {}, false, {0, 0, 0}, GIF_DEFAULT_TRANSPARENT},
    };
    for (const Case& c : cases)
    {
        GifBuilder b;
        b.width = 2;
        b.height = 2;
        b.globalColours = c.global;
        b.localColours = c.local;
        b.extensions = c.extensions;
        const std::vector<uint8_t> file = b.literal({0, 1, 2, 3});
        PaletteColor colours[256];
        // No palette index is -1, so the check below also shows that the call sets the value when
        // it refuses a file.
        int transparent = -1;
        EXPECT_EQ(readGifColours(file.data(), file.size(), colours, transparent), c.ok) << c.what;
        EXPECT_EQ(transparent, c.transparent) << c.what;
        EXPECT_EQ(colours[3].r, c.entry3.r) << c.what;
        EXPECT_EQ(colours[3].g, c.entry3.g) << c.what;
        EXPECT_EQ(colours[3].b, c.entry3.b) << c.what;
        // The largest table in these cases has 16 entries, so slot 200 has to come back black
        // whether or not the file was accepted.
        EXPECT_EQ(colours[200].r + colours[200].g + colours[200].b, 0) << c.what << ": beyond the table";
    }
}

TEST(GifColours, CutFilesAreRefusedWithoutReadingPastTheirEnd)
{
    GifBuilder b;
    // 256 entries take 768 bytes and 16 entries take 48. With the 13 bytes before the first table
    // and the 10 of the image descriptor, the tables end at byte 839, and the longest cut tried,
    // 838 bytes, lacks just the last byte of the local table.
    b.globalColours = 256;
    b.localColours = 16;
    const std::vector<uint8_t> file = b.literal({5});
    PaletteColor colours[256];
    int transparent = 0;
    // Every cut inside the header, the tables and the descriptor; the sanitizer build
    // catches a read past the copy's end.
    for (size_t n = 0; n < 13 + 768 + 10 + 48; ++n)
    {
        std::vector<uint8_t> cut(file.begin(), file.begin() + long(n));
        EXPECT_FALSE(readGifColours(cut.data(), cut.size(), colours, transparent)) << n;
    }
    // A length of 100 would pass a check for the 13 header bytes, so the pointer itself has to be
    // tested.
    EXPECT_FALSE(readGifColours(nullptr, 100, colours, transparent));
}

TEST(GifColours, LoadsRgbaWithTheTransparentIndexClear)
{
    setBasePath("");
    setSecondBasePath("");
    GifBuilder b;
    b.width = 3;
    b.height = 2;
    // A full table gives indices 128 and 255 entries of their own.
    b.globalColours = 256;
    writeFileBytes("icon.gif", b.literal({0, 1, 255, 2, 255, 128}));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(loadGifRgba("icon.gif", rgba, w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Four bytes a pixel, top row first. The builder stores bytes, so 3i wraps: index 128 gives
    // 384 - 256 = 128, and index 255 gives 765 - 512 = 253. A transparent pixel keeps its colour
    // and only its alpha is 0.
    const std::vector<uint8_t> expected = {0, 0,   255, 255, 1,   3,   254, 255, 255, 253, 0,   0,
                                           2, 6,   253, 255, 255, 253, 0,   0,   128, 128, 127, 255};
    EXPECT_EQ(rgba, expected);

    b.extensions = {{0x21, 0xF9, 4, 0x01, 0, 0, 1, 0}};
    writeFileBytes("named.gif", b.literal({0, 1, 255, 2, 255, 128}));
    ASSERT_TRUE(loadGifRgba("named.gif", rgba, w, h));
    // Byte 7 is the alpha of the second pixel (index 1), byte 11 that of the third (index 255).
    EXPECT_EQ(rgba[7], 0) << "the index the file names is clear";
    EXPECT_EQ(rgba[11], 255) << "index 255 is a colour when the file names another";

    GifBuilder huge;
    huge.width = GIF_PICTURE_MAX_SIDE + 1;
    writeFileBytes("huge.gif", huge.literal(std::vector<uint8_t>(size_t(huge.width), 1)));
    // The flag byte 0x80 announces a table of two entries, six bytes, but only three follow.
    writeFileBytes("broken.gif", {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, 1, 2, 3});
    for (const char* bad : {"huge.gif", "broken.gif", "absent.gif", ""})
    {
        // On the first turn rgba, w and h still hold the picture from named.gif, so a failed load
        // has to clear them itself.
        EXPECT_FALSE(loadGifRgba(bad, rgba, w, h)) << bad;
        EXPECT_TRUE(rgba.empty()) << bad;
        EXPECT_EQ(w + h, 0) << bad;
    }
}

} // namespace
