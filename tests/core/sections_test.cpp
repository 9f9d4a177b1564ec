/// @file Memory streams and sectioned data files: byte-exact images, reading back by
/// the list of names, malformed images refused, saving and loading.
#include "core/DataManager.h"
#include "core/mxassert.h"
#include "core/options.h"

#include "data_dirs.h"

#include <cstring>

namespace
{

// A DataManager whose hooks give a file name, a slash-separated list of section names ended by a
// double slash, and the two-byte header 'T', 'F'. The order of the list matters: sections are
// matched to the image by position, so the same file read with another list gets other names.
class TestFile : public DataManager
{
public:
    // The list pointer is kept as given, so the string must outlive the object, as literals do.
    // The file name is held in a std::string, and fileName() hands out a pointer into it.
    explicit TestFile(const char* list = "/Alpha/Beta/Gamma//", std::string name = ".\\d\\test.dat")
        : list(list), name(std::move(name))
    {
    }
    const char* fileName() override { return name.c_str(); }
    const char* sectionNames() override { return list; }
    void writeHeader(MemStream& out) override
    {
        out.writeByte('T');
        out.writeByte('F');
    }
    int readHeader(MemStream& in) override { return in.readByte() == 'T' && in.readByte() == 'F'; }

    const char* list;
    std::string name;
};

// Replaces the content of a section rather than adding to it: filling Beta with 100 bytes and then
// with one leaves a single byte.
void fill(DataManager& m, const char* section, const std::vector<unsigned char>& bytes)
{
    Section* s = m.createSection(section);
    s->stream.write(bytes.data(), static_cast<int>(bytes.size()));
}

// Takes the bytes up to end, which counts what was written. Neither pos nor size will do here,
// because pos moves with reading and size is the capacity.
std::vector<unsigned char> bytesOf(const MemStream& m)
{
    return std::vector<unsigned char>(m.buffer, m.buffer + m.end);
}

// Writes the image and checks that the stream comes back rewound, with the full image capacity.
// EXPECT is used because the ASSERT macros need a function returning void.
std::vector<unsigned char> imageOf(DataManager& m)
{
    MemStream out;
    EXPECT_TRUE(m.writeSections(out));
    EXPECT_EQ(out.pos, 0);
    EXPECT_EQ(out.size, SECTIONED_IMAGE_SIZE);
    return bytesOf(out);
}

/// A stream over a copy of the image, positioned after its header.
MemStream readable(const std::vector<unsigned char>& image)
{
    MemStream in(static_cast<int>(image.size()));
    in.write(image.data(), static_cast<int>(image.size()));
    // Writing left pos at the end. readSections expects the two header bytes to be passed already
    // and refuses a stream that still stands at 0.
    in.pos = 2;
    return in;
}

TEST(MemStreamData, LittleEndianValuesStringsAndBounds)
{
    // Four bytes hold the first byte and the 16-bit value, three in all, so the 32-bit value
    // already forces the buffer to grow.
    MemStream m(4);
    m.writeByte(0x81);
    m.writeInt16(-2);
    m.writeInt32(0x12345678);
    m.writeFloat(1.5f);
    m.writeString("hello");
    m.writeString(nullptr);
    EXPECT_GT(m.size, 4) << "writing past the size grows the buffer";
    // Low bytes come first: -2 is 0xFFFE, giving FE FF, and 1.5f is 0x3FC00000, giving 00 00 C0
    // 3F. A string is a 16-bit length and its characters without a terminator; a null string is
    // written as length 0.
    const std::vector<unsigned char> want = {0x81, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xC0, 0x3F,
                                             5,    0,    'h',  'e',  'l',  'l',  'o',  0,    0};
    EXPECT_EQ(bytesOf(m), want);
    // Reads and writes share one position, so the stream must be rewound before reading.
    m.pos = 0;
    EXPECT_EQ(m.readByte(), 0x81);
    EXPECT_EQ(m.readInt16(), -2);
    EXPECT_EQ(m.readInt32(), 0x12345678);
    EXPECT_EQ(m.readFloat(), 1.5f);
    char small[4];
    // Four bytes leave room for three characters and the terminator. The unread "lo" must still be
    // skipped, or the next length would be read from the middle of this string.
    EXPECT_STREQ(m.readString(small, sizeof small), "hel") << "cut to the buffer, the rest passed over";
    char none[8];
    EXPECT_STREQ(m.readString(none, sizeof none), "");
    EXPECT_FALSE(m.overrun());
    // Filled with nines so that the zeros checked below must have come from read().
    unsigned char tail[3] = {9, 9, 9};
    EXPECT_EQ(m.read(tail, 3), 0);
    EXPECT_EQ(tail[0] | tail[1] | tail[2], 0) << "bytes past the end read as zero";
    EXPECT_TRUE(m.overrun());
    EXPECT_EQ(m.pos, m.end);

    MemStream lying(8);
    lying.writeInt16(500); // a length that runs past the data
    lying.writeInt16(0x4141);
    lying.pos = 0;
    char buf[16];
    // The length claims 500 bytes but only two follow: the string gets those two, the overrun is
    // flagged and pos stops at end.
    EXPECT_STREQ(lying.readString(buf, sizeof buf), "AA");
    EXPECT_TRUE(lying.overrun());
    EXPECT_EQ(lying.pos, lying.end);
}

TEST(SectionedFile, ImageIsByteExactAndReadsBack)
{
    TestFile f;
    f.createAllSections();
    fill(f, "Alpha", {1, 2, 3});
    fill(f, "gamma", {0xAA});
    // Each 16-bit length counts its own two bytes: Alpha has 2 + 3 = 5, the empty Beta 2 and Gamma
    // 2 + 1 = 3. Gamma was filled as "gamma", so names match without regard to case.
    const std::vector<unsigned char> want = {'T', 'F', 5, 0, 1, 2, 3, 2, 0, 3, 0, 0xAA};
    std::vector<unsigned char> image = imageOf(f);
    EXPECT_EQ(image, want);

    TestFile back;
    MemStream in = readable(image);
    ASSERT_TRUE(back.readSections(in));
    EXPECT_EQ(in.pos, static_cast<int>(image.size()));
    EXPECT_EQ(bytesOf(back.selectSection("ALPHA")->stream), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_TRUE(back.selectSection("Beta", true)->isEmpty());
    EXPECT_EQ(bytesOf(back.selectSection("Gamma")->stream), (std::vector<unsigned char>{0xAA}));
    EXPECT_EQ(imageOf(back), want);

    // The names are not in the file: another list gives the same bytes other names.
    TestFile other("/One/Two//");
    MemStream again = readable(image);
    // Two names use up only two of the three sections; what is left over in the image is no error.
    ASSERT_TRUE(other.readSections(again));
    EXPECT_EQ(bytesOf(other.selectSection("One")->stream), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_TRUE(other.selectSection("Two", true)->isEmpty());
    EXPECT_EQ(other.findSection("Gamma"), nullptr);
}

TEST(SectionedFile, EmptySectionsKeepWhatIsThere)
{
    TestFile f;
    f.createAllSections();
    std::vector<unsigned char> image = imageOf(f);
    TestFile target;
    target.createAllSections();
    fill(target, "Beta", {7, 7});
    MemStream in = readable(image);
    ASSERT_TRUE(target.readSections(in));
    // Beta has length 2 in the image, meaning no data, and so leaves the target's bytes alone.
    // Reading into a filled manager therefore merges and does not clear it first.
    EXPECT_EQ(bytesOf(target.selectSection("Beta")->stream), (std::vector<unsigned char>{7, 7}));
}

TEST(SectionedFile, MalformedImagesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> image;
    } cases[] = {
        {"length below two", {'T', 'F', 1, 0, 2, 0, 2, 0}},
        {"length past the data", {'T', 'F', 9, 0, 1, 2, 2, 0, 2, 0}},
        {"data ends before the list", {'T', 'F', 3, 0, 1, 2, 0}},
        {"half a length", {'T', 'F', 3, 0, 1, 2, 0, 2}},
    };
    for (const Case& c : cases)
    {
        TestFile f;
        fill(f, "Alpha", {5});
        MemStream in = readable(c.image);
        EXPECT_FALSE(f.readSections(in)) << c.what;
        // Alpha keeps its 5 even where the image began with a good Alpha of 1, so no section may
        // be changed before the whole image has been checked.
        EXPECT_EQ(bytesOf(f.selectSection("Alpha")->stream), (std::vector<unsigned char>{5})) << c.what;
        EXPECT_EQ(f.findSection("Beta"), nullptr) << c.what;
    }
    TestFile f;
    MemStream in = readable({'T', 'F', 2, 0, 2, 0, 2, 0});
    // The image itself is good here; only the position before the header makes readSections refuse
    // it, with one report.
    in.pos = 0;
    int before = assertReportCount;
    EXPECT_FALSE(f.readSections(in));
    EXPECT_EQ(assertReportCount, before + 1);
}

TEST(SectionedFile, WritingReportsMissingSectionsAndOversizedImages)
{
    TestFile f;
    fill(f, "Alpha", {1});
    int before = assertReportCount;
    // Missing sections do not make the write fail: each is reported and written as an empty one of
    // length 2.
    std::vector<unsigned char> image = imageOf(f);
    EXPECT_EQ(assertReportCount, before + 2) << "Beta and Gamma are missing";
    EXPECT_EQ(image, (std::vector<unsigned char>{'T', 'F', 3, 0, 1, 2, 0, 2, 0}));

    TestFile big;
    big.createAllSections();
    // Two halves use up the space on their own, so the header and the three lengths, 2 + 6 bytes,
    // push the image over the limit.
    std::vector<unsigned char> half(SECTIONED_IMAGE_SIZE / 2, 0x55);
    fill(big, "Alpha", half);
    fill(big, "Beta", half);
    MemStream out;
    before = assertReportCount;
    EXPECT_FALSE(big.writeSections(out));
    EXPECT_EQ(assertReportCount, before + 1);
    // The refusal comes before the output stream is given a buffer.
    EXPECT_EQ(out.buffer, nullptr);
}

TEST(SectionedFile, SectionOperations)
{
    TestFile f;
    fill(f, "Alpha", std::vector<unsigned char>(10, 1));
    Section* alpha = f.findSection("alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->stream.size, SECTION_INITIAL_SIZE);
    fill(f, "Beta", {2});
    EXPECT_EQ(alpha->stream.size, 10) << "appending trims the previous section";
    EXPECT_EQ(alpha->stream.pos, 10);

    // Growing from 10 to 28 keeps the first ten bytes and zeroes the other 18. Use the returned
    // section from here on, not the earlier pointer.
    Section* grown = f.reserveSection("Alpha", 28);
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown->name, "Alpha");
    EXPECT_EQ(grown->stream.end, 28);
    EXPECT_EQ(grown->stream.pos, 28);
    std::vector<unsigned char> want(10, 1);
    want.resize(28, 0);
    EXPECT_EQ(bytesOf(grown->stream), want);
    EXPECT_EQ(f.findSection("T$e$m$p"), nullptr);
    // A request smaller than the section returns it as it is; the copy below still has 28 bytes.
    EXPECT_EQ(f.reserveSection("Alpha", 5), grown);

    TestFile copy;
    Section* c = copy.copySection(f, "ALPHA");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->stream.size, 28);
    EXPECT_EQ(c->stream.pos, 0);
    EXPECT_EQ(bytesOf(c->stream), want);

    // The new name comes first, the old one second.
    EXPECT_NE(f.renameSection("Gamma", "Beta"), nullptr);
    EXPECT_EQ(f.findSection("Beta"), nullptr);
    EXPECT_NE(f.findSection("Gamma"), nullptr);
    EXPECT_NE(f.renameSection("Gamma", "Alpha"), nullptr) << "replaces the section of the new name";
    EXPECT_EQ(bytesOf(f.findSection("Gamma")->stream), want);

    // Four misuses add four reports together: selecting and copying an unknown name, removing a
    // section the manager does not hold, and creating all sections when one exists already.
    int before = assertReportCount;
    EXPECT_EQ(f.selectSection("Nope"), nullptr);
    EXPECT_EQ(copy.copySection(f, "Nope"), nullptr);
    Section stray;
    f.removeSection(&stray);
    f.createAllSections();
    EXPECT_EQ(assertReportCount, before + 4);
}

using SectionedFiles = DataDirs;

TEST_F(SectionedFiles, SaveLoadAndReadOnly)
{
    TestFile f;
    f.createAllSections();
    fill(f, "Beta", std::vector<unsigned char>(100, 3));
    ASSERT_EQ(f.save(), 1);
    // The header, the empty Alpha, Beta with its length and 100 bytes, and the empty Gamma.
    EXPECT_EQ(get("one/d/test.dat").size(), 2u + 2 + 102 + 2);

    TestFile back;
    ASSERT_EQ(back.load(), 1);
    EXPECT_EQ(bytesOf(back.selectSection("Beta")->stream), std::vector<unsigned char>(100, 3));

    fill(f, "Beta", {1});
    ASSERT_EQ(f.save(), 1);
    EXPECT_EQ(get("one/d/test.dat").size(), 9u) << "a shorter image leaves no stale tail";

    // A global switch, so it must be set back or later saves would fail too. Had this save gone
    // through, the file would have 2 + 2 + 52 + 2 = 58 bytes instead of 9.
    readOnlyForts = 1;
    fill(f, "Beta", std::vector<unsigned char>(50, 9));
    EXPECT_EQ(f.save(), 0);
    readOnlyForts = 0;
    EXPECT_EQ(get("one/d/test.dat").size(), 9u);

    put("one/d/bad.dat", "TF\x09\x00");
    TestFile truncated("/Alpha/Beta/Gamma//", ".\\d\\bad.dat");
    EXPECT_EQ(truncated.load(), 0);
    // Here the header is wrong, so loading stops before any section is read.
    put("one/d/bad.dat", "XY");
    EXPECT_EQ(truncated.load(), 0);
    TestFile missing("/Alpha/Beta/Gamma//", ".\\d\\none.dat");
    EXPECT_EQ(missing.load(), 0);
}

} // namespace
