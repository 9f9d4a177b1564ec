/// @file The master shape database: the walk over block markers, the binding of types to
/// blocks, and frame pictures and headers read only inside the data.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "typeTestSupport.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

namespace
{

// Gives each test a reset type table and works on the one global masterShapeDatabase, which is
// closed again afterwards. The tests follow a fixed order: adopt or open the data, let findBlocks
// locate the markers, then bind types, since a type can be given only a block already found. After
// new data is adopted the last two steps are repeated. Reading then goes through the bound type,
// and the capture holds the reports made on the way.
class ShapeDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override { resetTypeTable(); }
    void TearDown() override { masterShapeDatabase.close(); }

    /// Record of world type n with `frames` frame keys, bound to its block.
    RiftType& bound(int n, int frames)
    {
        // Type n is matched with block n, both counted from 0, so bound(1, 3) reads the second
        // block of the data.
        RiftType& type = *getType(firstObjectType + n);
        // The frames are set before binding because binding compares their number with the
        // pictures in the block and reports a shortfall.
        type.frameKeys.assign(frames, FrameKey());
        type.numFrames = frames;
        bindShapeBlock(type);
        return type;
    }

    TraceCapture capture;
};

void putMarker(std::vector<uint8_t>& bytes, size_t at)
{
    // Leaves room for the marker and the four bytes after it, where a block keeps its picture
    // count. Bytes added here are zero, and data already long enough keeps its size.
    if (bytes.size() < at + 8)
        bytes.resize(at + 8);
    std::memcpy(&bytes[at], SHAPE_TABLE_MARKER, 4);
}

TEST_F(ShapeDatabaseTest, BlocksAreTheAlignedMarkersWithinTheWindow)
{
    std::vector<uint8_t> bytes(12000, 0);
    putMarker(bytes, 0);
    putMarker(bytes, 6);    // not 4-byte aligned: not a marker
    putMarker(bytes, 3996); // the last word of the window after block 0
    putMarker(bytes, 8000); // 1000 words after the previous marker: one too far
    masterShapeDatabase.adopt(bytes);
    // Counting from here leaves out reports made while the data was being adopted.
    int before = capture.reports();
    // Three blocks are asked for and two found: the answer is the number found, and the search
    // gives up with a single report.
    EXPECT_EQ(masterShapeDatabase.findBlocks(3), 2);
    EXPECT_EQ(capture.reports() - before, 1);
    EXPECT_NE(capture.text().find("i < 1000"), std::string::npos);
}

TEST_F(ShapeDatabaseTest, SearchStopsAtTheEndOfTheData)
{
    std::vector<uint8_t> bytes(30, 0);
    putMarker(bytes, 0);
    bytes.resize(30);
    // Offset 28 is aligned, but two bytes remain there, so comparing a whole four-byte marker
    // would read past the end.
    bytes[28] = '1';
    bytes[29] = '.'; // a marker cut short by the end
    masterShapeDatabase.adopt(bytes);
    int before = capture.reports();
    EXPECT_EQ(masterShapeDatabase.findBlocks(NUM_OBJECT_TYPES), 1);
    EXPECT_EQ(capture.reports() - before, 1); // once, not once per missing block
    size_t available = 0;
    // One block was found, so index 1 has none. The next call asks for an index just past the last
    // type, and that too gives null.
    EXPECT_EQ(masterShapeDatabase.block(1, &available), nullptr);
    EXPECT_EQ(masterShapeDatabase.block(NUM_OBJECT_TYPES, &available), nullptr);
}

TEST_F(ShapeDatabaseTest, TypesReadFramesAndHeadersOfTheirOwnBlock)
{
    // Each picture is given as wx, wy and tile width. The first block has two pictures and the
    // second three, so a mix-up of blocks would show in the values.
    masterShapeDatabase.adopt(buildShapeDatabase({{{1, 2, 1.0f}, {0, 5, 2.0f}}, {{3, 4, 3.0f}, {6, 7, 4.0f}, {8, 9, 5.0f}}}));
    ASSERT_EQ(masterShapeDatabase.findBlocks(NUM_OBJECT_TYPES), 2);

    RiftType& first = bound(0, 2);
    RiftType& second = bound(1, 3);
    ASSERT_NE(first.shapes, nullptr);
    ASSERT_NE(second.shapes, nullptr);
    FrameHeader header;
    ASSERT_TRUE(second.getFrameHeader(2, header));
    EXPECT_FLOAT_EQ(header.tileW, 5.0f);
    EXPECT_EQ(header.wx, 8);
    EXPECT_FALSE(second.getFrameHeader(3, header));
    EXPECT_FALSE(second.getFrameHeader(-1, header));
    size_t available = 0;
    const uint8_t* shape = first.getFrameShape(1, &available);
    ASSERT_NE(shape, nullptr);
    // The size given back reaches to the end of the whole database, over the second block too, and
    // not just to the end of this picture.
    EXPECT_EQ(shape + available, masterShapeDatabase.data() + masterShapeDatabase.size());

    int16_t wx[4] = {}, wy[4] = {};
    EXPECT_EQ(first.getHotPoints(wx, wy, 4), 1); // frame 1 has wx 0
    EXPECT_EQ(wx[0], 1);
    EXPECT_EQ(wy[0], 2);
    // Three frames of this block have a hot point, but the limit of 2 stops the copying, so wy[1]
    // is that of frame 1.
    EXPECT_EQ(second.getHotPoints(wx, wy, 2), 2);
    EXPECT_EQ(wy[1], 7);

    // A type with no block of its own has no pictures.
    RiftType& third = bound(2, 1);
    EXPECT_EQ(third.shapes, nullptr);
    EXPECT_EQ(third.getFrameShape(0), nullptr);
    EXPECT_EQ(third.getHotPoints(wx, wy, 4), 0);
}

TEST_F(ShapeDatabaseTest, MoreFramesThanPicturesAreReportedAndNeverRead)
{
    masterShapeDatabase.adopt(buildShapeDatabase({{{1, 1, 1.0f}}}));
    masterShapeDatabase.findBlocks(1);
    RiftType& type = bound(0, 3);
    EXPECT_NE(capture.text().find("3 frames, but 1 pictures"), std::string::npos);
    FrameHeader header;
    EXPECT_TRUE(type.getFrameHeader(0, header));
    // Frame 1 is within the type's three frames but has no picture in the block, so the number of
    // frames alone does not allow a read.
    EXPECT_FALSE(type.getFrameHeader(1, header));
}

TEST_F(ShapeDatabaseTest, ShadowPicturesAfterTheFramesArePicturesOfTypesWithShadows)
{
    // Two frames and five pictures: two shadows after the frames, then one too many.
    masterShapeDatabase.adopt(
        buildShapeDatabase({{{1, 1, 1.0f}, {2, 2, 1.0f}, {3, 3, 2.0f}, {4, 4, 3.0f}, {5, 5, 4.0f}}}));
    masterShapeDatabase.findBlocks(1);
    struct Case
    {
        const char* what;
        uint32_t flags;
        int pictures; ///< frames that have a picture
    } cases[] = {
        {"no shadows: the frames only", 0, 2},
        {"shadows under the piece", TYPE_FLAG_SHADOW, 4},
        {"a flyer's shadow on the ground", TYPE_FLAG_FLYER_SHADOW, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RiftType& type = bound(0, 2);
        // Set after binding, so pictureCount must look at the flags when it is called. With a
        // shadow flag, 2 frames count as 2 + 2 = 4 pictures.
        type.typeFlags = c.flags;
        EXPECT_EQ(type.pictureCount(), c.pictures);
        FrameHeader header;
        // Goes past both limits: frame 4 has a picture in the block that belongs to neither a
        // frame nor a shadow, and frame 5 has none.
        for (int frame = 0; frame < 6; ++frame)
            EXPECT_EQ(type.getFrameHeader(frame, header), frame < c.pictures) << "frame " << frame;
    }
    // A block shorter than its shadows gives only what it holds.
    masterShapeDatabase.adopt(buildShapeDatabase({{{1, 1, 1.0f}, {2, 2, 1.0f}, {3, 3, 2.0f}}}));
    masterShapeDatabase.findBlocks(1);
    RiftType& type = bound(0, 2);
    type.typeFlags = TYPE_FLAG_FLYER_SHADOW;
    // Two frames and two shadows would make 4, but the block holds 3 pictures and that limit wins.
    EXPECT_EQ(type.pictureCount(), 3);
}

TEST_F(ShapeDatabaseTest, DamagedDirectoryLeavesTheTypeWithoutShapes)
{
    struct Damage
    {
        const char* what;
        // A plain function pointer is enough, because lambdas that capture nothing convert to one.
        void (*apply)(std::vector<uint8_t>&);
    };
    const Damage damages[] = {
        {"count beyond the data", [](std::vector<uint8_t>& b) { shapePutI32(&b[4], 1 << 28); }},
        {"negative count", [](std::vector<uint8_t>& b) { shapePutI32(&b[4], -1); }},
        {"offset beyond the data", [](std::vector<uint8_t>& b) { shapePutI32(&b[8], 1 << 30); }},
        {"offset into the directory", [](std::vector<uint8_t>& b) { shapePutI32(&b[8], 12); }},
        {"rows cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 2); }},
    };
    for (const Damage& damage : damages)
    {
        // Built anew for each case, so that one kind of damage is tested at a time. The picture
        // count stands at byte 4 and the first offset at byte 8.
        std::vector<uint8_t> bytes = buildShapeDatabase({{{1, 1, 1.0f}}});
        damage.apply(bytes);
        masterShapeDatabase.adopt(bytes);
        masterShapeDatabase.findBlocks(1);
        RiftType& type = bound(0, 1);
        EXPECT_EQ(type.shapes, nullptr) << damage.what;
        EXPECT_EQ(type.getFrameShape(0), nullptr) << damage.what;
    }
}

TEST_F(ShapeDatabaseTest, LooseFileIsMappedAndMissingFileRefused)
{
    std::vector<uint8_t> bytes = buildShapeDatabase({{{1, 1, 1.0f}}});
    {
        // The inner block closes the stream at its end, so the bytes are written out before the
        // database opens the file.
        std::ofstream out("shapes_test.shp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string path = std::filesystem::current_path().string() + "/shapes_test.shp";
    ASSERT_TRUE(masterShapeDatabase.open(path.c_str()));
    ASSERT_EQ(masterShapeDatabase.size(), bytes.size());
    EXPECT_EQ(std::memcmp(masterShapeDatabase.data(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(masterShapeDatabase.findBlocks(1), 1);

    std::string missing = std::filesystem::current_path().string() + "/no_such.shp";
    EXPECT_FALSE(masterShapeDatabase.open(missing.c_str()));
    // The earlier file was still open when this call failed. A failed open leaves the database
    // closed and does not fall back to the old data.
    EXPECT_FALSE(masterShapeDatabase.isOpen());
}

} // namespace
