/// @file Rows of colour indices converted through a table: every length and start
/// around the 64-pixel blocks, nothing written past the row, a new table taking effect.
#include "platform/indexed_pixels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// Draws a full 32-bit value for each of the 256 indices, so all four bytes of an entry vary and a
// byte put in the wrong place shows.
std::vector<uint32_t> randomTable(std::mt19937& random)
{
    std::vector<uint32_t> table(256);
    for (uint32_t& entry : table)
        entry = random();
    return table;
}

TEST(IndexedPixels, RowsOfEveryLengthAndStartMatchTheTable)
{
    std::mt19937 random(53);
    // Leaves room in a source row for the furthest read, start 63 plus 1000 pixels, which is 1063
    // bytes.
    const size_t srcPitch = 1100;
    std::vector<uint8_t> indices(3 * srcPitch);
    for (uint8_t& i : indices)
        i = uint8_t(random());
    // Plants both ends of the index range and the two values either side of the top bit in the
    // first row, so they don't depend on the random draw.
    indices[5] = 0;
    indices[6] = 127;
    indices[7] = 128;
    indices[8] = 255;
    const std::vector<uint32_t> table = randomTable(random);
    IndexedPixels convert;
    convert.setTable(table.data());
    const uint32_t guard = 0xDEADBEEFu;
    SCOPED_TRACE(IndexedPixels::permutes() ? "permuting bytes" : "through the table alone");
    for (int rows : {1, 3})
        for (int start : {0, 1, 3, 63})
            for (int n : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 130, 640, 1000})
            {
                SCOPED_TRACE(testing::Message() << rows << " rows from " << start << ", " << n << " pixels");
                // Rows of the output a row and 40 guard pixels apart.
                const size_t dstPitch = size_t(n) + 40;
                for (bool portable : {false, true})
                {
                    // The extra element in front is a guard against writes before the row, and it
                    // also puts the output 4 bytes past the start of the vector's storage.
                    std::vector<uint32_t> out(dstPitch * rows + 1, guard);
                    if (portable)
                        convert.convertPortable(indices.data() + start, srcPitch, out.data() + 1, dstPitch * 4, n,
                                                rows);
                    else
                        convert.convert(indices.data() + start, srcPitch, out.data() + 1, dstPitch * 4, n, rows);
                    ASSERT_EQ(out[0], guard);
                    for (size_t i = 1; i < out.size(); ++i)
                    {
                        // Undoes the one-element offset. For n = 15 the pitch is 55, so out[16] is
                        // row 0, x 15 and must still be the guard, while out[56] is row 1, x 0.
                        const size_t row = (i - 1) / dstPitch, x = (i - 1) % dstPitch;
                        const uint32_t want = x < size_t(n) ? table[indices[row * srcPitch + start + x]] : guard;
                        ASSERT_EQ(out[i], want) << "row " << row << ", pixel " << x;
                    }
                }
            }
}

TEST(IndexedPixels, EachNewTableTakesEffect)
{
    std::mt19937 random(7);
    const std::vector<uint32_t> first = randomTable(random), second = randomTable(random);
    std::vector<uint8_t> indices(256);
    for (int i = 0; i < 256; ++i)
        indices[size_t(i)] = uint8_t(i);
    IndexedPixels convert;
    std::vector<uint32_t> out(256);
    convert.convert(indices.data(), 0, out.data(), 0, 256);
    EXPECT_EQ(out, std::vector<uint32_t>(256, 0)) << "every entry is 0 before a table is set";
    // The first table comes back at the end to show that nothing of the second one stays behind.
    for (const std::vector<uint32_t>* table : {&first, &second, &first})
    {
        convert.setTable(table->data());
        convert.convert(indices.data(), 0, out.data(), 0, 256);
        EXPECT_EQ(out, *table);
    }
}

} // namespace
