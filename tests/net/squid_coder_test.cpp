/// @file The compressed squid update: a table of updates that each code to the expected
/// fields and size and decode back to what a receiver applies; the owner left out
/// inside a batch; and the coded data a receiver refuses.
#include "world/squid_fixture.h"

#include "net/squidCoder.h"

#include <cmath>

using namespace squidtest;

namespace
{

class SquidCoderTest : public SquidTest
{
protected:
    // Both sides of the coder keep state from one update to the next, the owner of the one before,
    // so each test starts them afresh. The depth of 3 becomes tDude's default: an update with
    // depth 3 leaves the field out, one with -4 has to write it.
    void SetUp() override
    {
        SquidTest::SetUp();
        getType(tDude)->depth = 3;
        beginCompressionBatch(false);
        resetCompressionDecoder();
    }

    // The plain int parameters are narrowed to the field types, so a case must stay within them:
    // type, owner and frame 0 to 255, depth -128 to 127. The sid and the state flags are the same
    // for each update, which is why the masks below include 0x2000.
    static SquidUpdate update(float x, float y, int q, int type, int owner, int hp = 0, int depth = 0, int frame = 0)
    {
        SquidUpdate u;
        u.sid = 6123;
        u.x = x;
        u.y = y;
        u.q = static_cast<int16_t>(q);
        u.typeNum = static_cast<uint8_t>(type);
        u.owner = static_cast<uint8_t>(owner);
        u.hitPoints = static_cast<int16_t>(hp);
        u.depth = static_cast<int8_t>(depth);
        u.frame = static_cast<uint8_t>(frame);
        u.stateFlags = 0x81;
        return u;
    }

    /// Codes and decodes; answers the coded length and the mask.
    int roundTrip(const SquidUpdate& in, SquidUpdate& out, uint16_t& mask)
    {
        uint8_t coded[MAX_COMPRESSED_UPDATE + 8];
        const int n = compressSquidUpdate(coded, in);
        // The packet object is laid over the coded bytes, so the mask and the decoder read exactly
        // what the compressor wrote.
        MxCompressedUpdate c(MxPacket::at(coded));
        mask = c.fieldMask();
        EXPECT_TRUE(decompressSquidUpdate(c, out));
        return n;
    }
};

// The mask tells which fields follow and in which width. The last case adds up as 9 + 8 for two
// floats + 2 for q + 1 type + 1 owner + 2 hit points + 1 depth + 1 frame + 1 state flags = 26
// bytes.
TEST_F(SquidCoderTest, EachUpdateCodesToItsFieldsAndComesBackWhole)
{
    struct Case
    {
        const char* what;
        SquidUpdate in;
        uint16_t mask;
        int length;
    };
    // Full hit points are the default and are left out, as the case "another type" shows. 7 fits
    // the byte field; 1000 and -5 lie outside 0 to 255 and take the word.
    const int maxHp = getType(tDude)->getMaxHitPoints();
    const Case cases[] = {
        // 9 + x, y + owner + state flags: the short bridge case.
        {"bridge at whole tiles", update(12.0f, 40.0f, 0, bridgeType, 2), 0x2101, 13},
        {"bridge at a fraction", update(12.5f, 40.0f, 0, bridgeType, 2), 0x2102, 19},
        {"tile 255 is still a byte", update(255.0f, 0.0f, 0, bridgeType, 2), 0x2101, 13},
        {"tile 256 is not", update(256.0f, 3.0f, 0, bridgeType, 2), 0x2102, 19},
        {"negative position", update(-1.0f, 3.0f, 0, bridgeType, 2), 0x2102, 19},
        {"q of 255 in a byte", update(1.0f, 1.0f, 255, bridgeType, 2), 0x2105, 14},
        {"q of 300 in a word", update(1.0f, 1.0f, 300, bridgeType, 2), 0x2109, 15},
        {"q of -1 in a word", update(1.0f, 1.0f, -1, bridgeType, 2), 0x2109, 15},
        {"another type", update(1.0f, 1.0f, 0, tDude, 1, maxHp, 3), 0x2111, 14},
        {"hit points below the default", update(1.0f, 1.0f, 0, tDude, 1, 7, 3), 0x2311, 15},
        {"hit points in a word", update(1.0f, 1.0f, 0, tDude, 1, 1000, 3), 0x2511, 16},
        {"negative hit points", update(1.0f, 1.0f, 0, tDude, 1, -5, 3), 0x2511, 16},
        {"depth off the default", update(1.0f, 1.0f, 0, tDude, 1, maxHp, -4), 0x2911, 15},
        {"a frame", update(1.0f, 1.0f, 0, bridgeType, 0, 0, 0, 9), 0x3101, 14},
        {"everything at once", update(7.25f, 8.5f, -300, tDude, 8, 1000, 100, 200), 0x3D1A, 26},
    };
    for (const Case& c : cases)
    {
        // A fresh result for each case keeps values decoded earlier from hiding a field that the
        // decoder failed to fill in.
        SquidUpdate out;
        uint16_t mask = 0;
        EXPECT_EQ(roundTrip(c.in, out, mask), c.length) << c.what;
        EXPECT_EQ(mask, c.mask) << c.what;
        // The bits are compared rather than the values, so a position must come back without
        // rounding and even the sign of a zero counts.
        EXPECT_EQ(std::bit_cast<uint32_t>(out.x), std::bit_cast<uint32_t>(c.in.x)) << c.what;
        EXPECT_EQ(std::bit_cast<uint32_t>(out.y), std::bit_cast<uint32_t>(c.in.y)) << c.what;
        EXPECT_EQ(out.sid, c.in.sid) << c.what;
        EXPECT_EQ(out.q, c.in.q) << c.what;
        EXPECT_EQ(out.typeNum, c.in.typeNum) << c.what;
        EXPECT_EQ(out.owner, c.in.owner) << c.what;
        EXPECT_EQ(out.depth, c.in.depth) << c.what;
        EXPECT_EQ(out.frame, c.in.frame) << c.what;
        EXPECT_EQ(out.stateFlags, c.in.stateFlags) << c.what;
        // For types without this flag the decoded hit points are left unchecked.
        if (getType(c.in.typeNum)->typeFlags & TYPE_FLAG_HAS_HIT_POINTS)
            EXPECT_EQ(out.hitPoints, c.in.hitPoints) << c.what;
    }
}

TEST_F(SquidCoderTest, ListFlagsAndTheCreationMarkTravelApart)
{
    SquidUpdate in = update(3.0f, 4.0f, 0, bridgeType, 1);
    // 0x10 is the creation mark, which travels as mask bit 0x40 with no data. The remaining 0x40
    // travels in a byte of its own, announced by mask bit 0x20. The decoder has to join the two
    // again.
    in.listFlags = 0x10 | 0x40;
    SquidUpdate out;
    uint16_t mask = 0;
    roundTrip(in, out, mask);
    EXPECT_EQ(mask & 0x60, 0x60) << "list flags and the creation mark";
    EXPECT_EQ(out.listFlags, in.listFlags);
    in.listFlags = 0x10;
    roundTrip(in, out, mask);
    EXPECT_EQ(mask & 0x60, 0x40) << "the mark alone costs no byte";
    EXPECT_EQ(out.listFlags, 0x10);
}

TEST_F(SquidCoderTest, InABatchAnOwnerEqualToTheOneBeforeIsLeftOut)
{
    // In a batch, owners 4, 4, 5 cost 13, 12 and 13 bytes: mask bit 0x100 announces a written
    // owner, 0x80 says "the same as before". The decoder fills the gap from its own memory, so
    // updates must be decoded in the order they were coded.
    beginCompressionBatch(true);
    SquidUpdate out;
    uint16_t mask = 0;
    EXPECT_EQ(roundTrip(update(1.0f, 1.0f, 0, bridgeType, 4), out, mask), 13);
    EXPECT_EQ(mask & 0x180, 0x100) << "the first owner of the batch is written";
    EXPECT_EQ(roundTrip(update(2.0f, 1.0f, 0, bridgeType, 4), out, mask), 12) << "the 12-byte bridge";
    EXPECT_EQ(mask & 0x180, 0x80);
    EXPECT_EQ(out.owner, 4);
    EXPECT_EQ(roundTrip(update(3.0f, 1.0f, 0, bridgeType, 5), out, mask), 13);
    EXPECT_EQ(out.owner, 5);
    beginCompressionBatch(false);
    // Owner 5 was also the last one coded, so the byte is written here because the batch has
    // ended, not because the owner changed.
    EXPECT_EQ(roundTrip(update(4.0f, 1.0f, 0, bridgeType, 5), out, mask), 13) << "outside a batch always written";
}

TEST_F(SquidCoderTest, CodedDataThatIsNoUpdateIsRefused)
{
    struct Case
    {
        const char* what;
        uint16_t mask;
        std::vector<uint8_t> data;
    };
    // The mask fixes the length of the data. 0x2101 needs 2 + 1 + 1 = 4 bytes, so five are too
    // many; 0x2102 needs 8 + 1 + 1 = 10, so three are too few. The last case follows refused data
    // that carried owner bytes, and it must still find no owner remembered.
    const Case cases[] = {
        {"both position fields", 0x2003, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"both q fields", 0x210D, {1, 2, 5, 1, 0, 3, 0x80}},
        {"both owner fields", 0x2181, {1, 2, 3, 0x80}},
        {"both hit point fields", 0x2711, {1, 2, tDude, 1, 5, 5, 0, 0x80}},
        {"an unused field", 0xA101, {1, 2, 3, 0x80}},
        {"data too short", 0x2102, {1, 2, 3}},
        {"data left over", 0x2101, {1, 2, 3, 0x80, 9}},
        {"a type outside the table", 0x2111, {1, 2, 200, 3, 0x80}},
        {"type 0", 0x2111, {1, 2, 0, 3, 0x80}},
        {"the owner left out with none before", 0x2081, {1, 2, 0x80}},
    };
    for (const Case& c : cases)
    {
        uint8_t buffer[64];
        // The packets are put together by hand, since they pair masks and data that do not belong
        // together.
        MxCompressedUpdate p(buffer, sizeof buffer);
        p.sid(6001);
        p.fieldMask(c.mask);
        p.dataPut(c.data.data(), static_cast<int>(c.data.size()));
        SquidUpdate out;
        // 99 is a marker: if it is still there after the refusal, the decoder has checked the data
        // before it touched the result.
        out.typeNum = 99;
        EXPECT_FALSE(decompressSquidUpdate(p, out)) << c.what;
        EXPECT_EQ(out.typeNum, 99) << c.what << ": nothing is written on a refusal";
    }
}

} // namespace
