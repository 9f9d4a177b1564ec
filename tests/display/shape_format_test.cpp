/// @file Shape tables: the scanner's row encoding, round trips through the draw, the
/// header fields, and the validator's refusal of damaged tables.
#include "display/Raster.h"
#include "display/ShapeTable.h"
#include "raster_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Checks the shape format from both ends: the bytes the scanner writes for a canvas, and what the
// draw, the header readers and the validator make of those bytes. Pictures are scanned into a
// table, usually through shapeFromPicture, and then either compared byte by byte or drawn onto a
// fresh canvas. The validator tests start from a table that passes and damage a copy, so that a
// refusal can only come from the change made.
const uint8_t T = 0; // transparent colour of the pictures below

/// One row of pixels encoded with transparent colour T.
std::vector<uint8_t> encodeRow(const std::vector<uint8_t>& pixels)
{
    Canvas c(int(pixels.size()), 1, T);
    std::copy(pixels.begin(), pixels.end(), c.pixels.begin());
    // The first call has no buffer and only measures; the second must return the same size once it
    // has room to write.
    const int size = rasterScanShape(&c.pane, T, 0, 0, nullptr, 0);
    std::vector<uint8_t> table(static_cast<size_t>(size));
    EXPECT_EQ(rasterScanShape(&c.pane, T, 0, 0, table.data(), table.size()), size);
    return shapeRows(table);
}

std::vector<uint8_t> repeat(uint8_t v, int n)
{
    return std::vector<uint8_t>(size_t(n), v);
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct RowCase
{
    const char* name;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> expected;
};

// A token byte holds a count in its upper seven bits and the kind in bit 0: even is a run followed
// by one colour, odd a literal followed by its pixels. Five 7s give 5 * 2 = 0x0A, and the literal
// 1, 2, 3 gives 3 * 2 + 1 = 0x07. The two codes with count zero are special: 0x01 is a skip with
// its length in the next byte, 0x00 ends the row.
TEST(ShapeEncoder, RowTokensFollowTheStateMachine)
{
    // Seven bits limit a run to 127, so 300 pixels become 127 + 127 + 46, the last written as 46 *
    // 2 = 0x5C. A skip has a whole byte, so a gap of 600 becomes 255 + 255 + 90.
    const RowCase cases[] = {
        {"run, skip, literal", {7, 7, 7, 7, 7, T, T, T, 1, 2, 3},
         {0x0A, 7, 0x01, 3, 0x07, 1, 2, 3, 0x00}},
        {"two equal at the start make a run", {5, 5, 1}, {0x04, 5, 0x03, 1, 0x00}},
        {"two equal inside a literal stay literal", {1, 2, 2, 3}, {0x09, 1, 2, 2, 3, 0x00}},
        {"three equal split a literal", {1, 2, 3, 3, 3, 4},
         {0x05, 1, 2, 0x06, 3, 0x03, 4, 0x00}},
        {"run ends in a transparent stretch", {9, 9, 9, T, 9}, {0x06, 9, 0x01, 1, 0x03, 9, 0x00}},
        {"one pixel", {42}, {0x03, 42, 0x00}},
        {"colour 255 is an ordinary colour", {255, 255, T, 255}, {0x04, 255, 0x01, 1, 0x03, 255, 0x00}},
        {"long run splits at 127", repeat(4, 300), {0xFE, 4, 0xFE, 4, 0x5C, 4, 0x00}},
        {"long gap splits at 255", concat({{1}, repeat(T, 600), {2}}),
         {0x03, 1, 0x01, 255, 0x01, 255, 0x01, 90, 0x03, 2, 0x00}},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(encodeRow(c.pixels), c.expected) << c.name;
}

TEST(ShapeEncoder, LongLiteralSplitsAt127)
{
    std::vector<uint8_t> pixels;
    // Alternating 1 and 2 never puts two equal pixels side by side, so no run can interrupt the
    // literal.
    for (int i = 0; i < 130; ++i)
        pixels.push_back(uint8_t(1 + i % 2));
    const std::vector<uint8_t> rows = encodeRow(pixels);
    // The 130 pixels split into 127 and 3, each part behind its own token byte, and the row end
    // adds one more: 133 bytes. The second token therefore sits at index 128.
    ASSERT_EQ(rows.size(), 1 + 127 + 1 + 3 + 1u);
    EXPECT_EQ(rows[0], 0xFF);
    EXPECT_EQ(rows[128], 0x07);
    EXPECT_EQ(rows.back(), 0x00);
}

TEST(ShapeEncoder, TableHeadHeaderAndBoxRelativeToTheHotSpot)
{
    const std::vector<std::string> picture = {
        "......",
        "..12..",
        "...3..",
        "......",
    };
    // The visible pixels cover columns 2 to 3 and rows 1 to 2. Less the hot spot (4, 3) that gives
    // x from -2 to -1 and y from -2 to -1, both ends inclusive. The bounds are the full picture's
    // 6 x 4, each stored less one.
    const std::vector<uint8_t> table = shapeFromPicture(picture, 4, 3);
    ASSERT_GE(table.size(), 40u);
    EXPECT_EQ(std::memcmp(table.data(), "1.10", 4), 0);
    EXPECT_EQ(shapeI32(&table[4]), 1);
    EXPECT_EQ(shapeI32(&table[8]), 16);
    EXPECT_EQ(shapeI32(&table[12]), 0);
    const ShapeHeader h = readShapeHeader(&table[16]);
    EXPECT_EQ(h.boundsH, 3);
    EXPECT_EQ(h.boundsW, 5);
    EXPECT_EQ(h.originY, 3);
    EXPECT_EQ(h.originX, 4);
    EXPECT_EQ(h.xmin, -2);
    EXPECT_EQ(h.ymin, -2);
    EXPECT_EQ(h.xmax, -1);
    EXPECT_EQ(h.ymax, -1);
    // Row 2 starts at the box's left column with one transparent pixel.
    EXPECT_EQ(shapeRows(table), (std::vector<uint8_t>{0x05, 1, 2, 0x00, 0x01, 1, 0x03, 3, 0x00}));
    EXPECT_EQ(rasterShapeSize(table.data(), 0), (2 << 16) | 2);
    // Both halves of the packed origin are signed, so each goes through int16_t to get its minus
    // sign back.
    EXPECT_EQ(int16_t(rasterShapeOrigin(table.data(), 0) >> 16), -2);
    EXPECT_EQ(int16_t(rasterShapeOrigin(table.data(), 0) & 0xFFFF), -2);
}

TEST(ShapeEncoder, EmptyPictureGivesTheEmptySentinelWithoutOverflow)
{
    struct Case
    {
        int hotX, hotY;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {-5, -7}, {1, 40}};
    for (const Case& c : cases)
    {
        Canvas blank(4, 3, T);
        blank.clip(0, 0, 3, 2);
        const int size = rasterScanShape(&blank.pane, T, c.hotX, c.hotY, nullptr, 0);
        // 16 bytes of table head and directory plus the 24-byte shape header; an empty shape has
        // no rows, not even row ends.
        ASSERT_EQ(size, 40);
        std::vector<uint8_t> table(40);
        rasterScanShape(&blank.pane, T, c.hotX, c.hotY, table.data(), table.size());
        const ShapeHeader h = readShapeHeader(&table[16]);
        Canvas target(8, 8);
        // The marker values where they form an empty box, the bare ones otherwise.
        const uint32_t hx = c.hotX == 1 ? 1 : 0, hy = c.hotY == 1 ? 1 : 0;
        // Subtracting the hot spot from the markers can wrap around. With hotX 1 the box runs from
        // 0x7FFFFFFE to 0x80000000, which as signed numbers is still minimum above maximum, hence
        // empty. With hotX 3 the maximum would become 0x7FFFFFFE, above the minimum 0x7FFFFFFC,
        // and the box would look huge instead of empty, so the bare markers stay.
        EXPECT_EQ(uint32_t(h.xmin), 0x7FFFFFFFu - hx);
        EXPECT_EQ(uint32_t(h.xmax), 0x80000001u - hx);
        EXPECT_EQ(uint32_t(h.ymin), 0x7FFFFFFFu - hy);
        EXPECT_EQ(uint32_t(h.ymax), 0x80000001u - hy);
        EXPECT_TRUE(h.isEmpty());
        std::vector<uint8_t> work(64);
        EXPECT_EQ(rasterTransformShape(&target.pane, table.data(), 0, 4, 4, work.data(),
                                       work.size(), 900, 0x10000, 0x10000, false),
                  RASTER_EMPTY_SHAPE);
        EXPECT_EQ(rasterDrawShape(&target.pane, table.data(), 0, 4, 4), RASTER_EMPTY_SHAPE);
        EXPECT_TRUE(validateShapeTable(table.data(), table.size(), false, "empty"));
    }
}

TEST(ShapeEncoder, RoundTripsPicturesThroughThePlainDraw)
{
    const std::vector<std::vector<std::string>> pictures = {
        {"1"},
        {"12345", "#####", "55555"},
        {"..1..", ".....", ".....", "2...3"},
        {"##..##", "#....#", "......", "#....#"},
        {"a.b.c.d.e.f", "...........", "zzzzzzzzzzz"},
        {"1112223334445556", "1212121212121212"},
    };
    for (const auto& picture : pictures)
    {
        const std::vector<uint8_t> table = shapeFromPicture(picture, 1, 1, T);
        ASSERT_TRUE(validateShapeTable(table.data(), table.size(), false, "round trip"));
        // Hot spot (1, 1) drawn at (3, 3) puts the picture's corner at (2, 2). The four extra
        // columns and rows thus leave a border of two pixels in which a stray write would show.
        Canvas target(int(picture[0].size()) + 4, int(picture.size()) + 4, T);
        EXPECT_EQ(rasterDrawShape(&target.pane, table.data(), 0, 3, 3), RASTER_DONE);
        Canvas expected(target.width, target.height, T);
        expected.paint(picture, 2, 2, T);
        EXPECT_EQ(target.rows(), expected.rows()) << picture[0];
    }
}

TEST(ShapeEncoder, MeasuresWithoutABufferAndNeverWritesPastIt)
{
    const std::vector<uint8_t> table = shapeFromPicture({"123", "456"}, 0, 0);
    Canvas source(3, 2, T);
    source.paint({"123", "456"}, 0, 0, T);
    std::vector<uint8_t> small(20, 0xEE);
    // The last ten bytes are a guard: the scanner is told of 20 only, which ends inside the shape
    // header, yet must return the full size.
    small.resize(30, 0xEE);
    EXPECT_EQ(rasterScanShape(&source.pane, T, 0, 0, small.data(), 20), int(table.size()));
    EXPECT_EQ(std::memcmp(small.data(), table.data(), 20), 0);
    for (size_t i = 20; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0xEE);
}

// --- Frame headers and the validator ---------------------------------------------------

/// A master-database style block of two shapes, the second frame one pixel wider.
std::vector<uint8_t> blockWithFrameHeaders(const FrameHeader& first)
{
    FrameHeader second = first;
    second.w = int16_t(first.w + 1);
    return masterBlock({{first, shapeFromPicture({"12", "34"}, 1, 1)},
                        {second, shapeFromPicture({"5.6"}, 0, 0)}});
}

TEST(ShapeTable, FrameHeaderSitsInFrontOfEachShape)
{
    FrameHeader f;
    f.tileW = 2.5f;
    f.tileH = 1.0f;
    f.tileHotX = 1.25f;
    f.tileHotY = -0.5f;
    f.tileOffX = 3.0f;
    f.tileOffY = 4.0f;
    f.w = 40;
    f.h = 30;
    f.hx = 20;
    f.hy = -29;
    f.wx = -3;
    f.wy = 7;
    const std::vector<uint8_t> block = blockWithFrameHeaders(f);
    ASSERT_TRUE(validateShapeTable(block.data(), block.size(), true, "block"));
    const FrameHeader back = readFrameHeader(block.data(), 0);
    EXPECT_EQ(back.tileW, 2.5f);
    EXPECT_EQ(back.tileHotY, -0.5f);
    EXPECT_EQ(back.tileOffY, 4.0f);
    EXPECT_EQ(back.w, 40);
    EXPECT_EQ(back.hy, -29);
    EXPECT_EQ(back.wx, -3);
    EXPECT_EQ(back.wy, 7);
    EXPECT_EQ(readFrameHeader(block.data(), 1).w, 41);
    // An index beyond the directory yields a header with zero width instead of reading whatever
    // follows.
    EXPECT_EQ(readFrameHeader(block.data(), 2).w, 0) << "not in the directory";
    // Drawing addresses shapes through the directory only.
    Canvas c(4, 2, 0);
    EXPECT_EQ(rasterDrawShape(&c.pane, block.data(), 1, 0, 0), RASTER_DONE);
    EXPECT_EQ(c.rows()[0], "5.6.");
}

TEST(ShapeTable, ValidatorRefusesDamagedTables)
{
    const std::vector<uint8_t> good = blockWithFrameHeaders(FrameHeader{});
    ASSERT_TRUE(validateShapeTable(good.data(), good.size(), true, "good"));
    // The directory entry points at the shape header itself; the frame header lies in front of
    // that address, so the rows start SHAPE_HEADER_SIZE further on.
    const size_t firstShape = size_t(shapeI32(&good[8]));
    const size_t firstRows = firstShape + SHAPE_HEADER_SIZE;

    struct Damage
    {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything and get the
        // positions as arguments.
        void (*apply)(std::vector<uint8_t>& b, size_t shape, size_t rows);
        bool frameHeaders;
    };
    // Directory entries take 8 bytes from byte 8 on, so with two shapes the directory ends at 24.
    // Offset 30 lies beyond it but leaves only 6 bytes for a frame header. Offset 8 is tried
    // without frame headers, so that their check cannot be what refuses it. The first shape's box
    // is 2 wide, so a literal of 3 (0x07) or a skip of 200 overruns it; shape + 20 holds ymax.
    const Damage cases[] = {
        {"marker", [](auto& b, size_t, size_t) { b[2] = '2'; }, true},
        {"count beyond the block", [](auto& b, size_t, size_t) { shapePutI32(&b[4], 1000); }, true},
        {"negative count", [](auto& b, size_t, size_t) { shapePutI32(&b[4], -1); }, true},
        {"offset past the end", [](auto& b, size_t, size_t) { shapePutI32(&b[8], int32_t(b.size())); }, true},
        {"negative offset", [](auto& b, size_t, size_t) { shapePutI32(&b[16], -40); }, true},
        {"offset into the directory", [](auto& b, size_t, size_t) { shapePutI32(&b[8], 8); }, false},
        {"no room for the frame header", [](auto& b, size_t, size_t) { shapePutI32(&b[8], 30); }, true},
        {"row wider than the box",
         [](auto& b, size_t, size_t rows) { b[rows] = 0x07; }, true},
        {"skip past the box",
         [](auto& b, size_t, size_t rows) { b[rows] = 0x01; b[rows + 1] = 200; }, true},
        {"more rows than the block holds",
         [](auto& b, size_t shape, size_t) { shapePutI32(&b[shape + 20], 5000); }, true},
        {"truncated", [](auto& b, size_t, size_t) { b.resize(b.size() - 2); }, true},
    };
    for (const Damage& d : cases)
    {
        std::vector<uint8_t> bad = good;
        d.apply(bad, firstShape, firstRows);
        EXPECT_FALSE(validateShapeTable(bad.data(), bad.size(), d.frameHeaders, d.name)) << d.name;
    }
    // Six bytes cannot even hold the marker and the count, which need eight.
    EXPECT_FALSE(validateShapeTable(good.data(), 6, false, "too short"));
    EXPECT_FALSE(validateShapeTable(nullptr, 0, false, "null"));
}

TEST(ShapeTable, ValidatorAcceptsEveryTruncationPointOnlyWhenComplete)
{
    const std::vector<uint8_t> table = shapeFromPicture({"1.2.3", "44444", "5..66"}, 2, 2);
    for (size_t n = 0; n < table.size(); ++n)
        EXPECT_FALSE(validateShapeTable(table.data(), n, false, "cut")) << n;
    EXPECT_TRUE(validateShapeTable(table.data(), table.size(), false, "whole"));
    // On success validateShape returns the bytes the shape takes up, here the rest of the table
    // after its 16-byte head.
    EXPECT_EQ(validateShape(table.data() + 16, table.size() - 16), table.size() - 16);
}

} // namespace
