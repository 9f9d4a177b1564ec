/// @file Archive directories: every malformed field is refused without reading out of
/// bounds, and archives made by an independent writer read back.
#include "core/archive.h"
#include "core/archiveWriter.h"
#include "core/scrambleKey.h"
#include "core/trace.h"

#include "data_dirs.h"

#include <cstring>

namespace
{

// Hands back the loader's own text, so a case can compare the exact refusal reason. The Archive is
// local and dropped on return.
std::string loadImage(const std::vector<unsigned char>& image)
{
    Archive a;
    return loadArchiveDirectory(a, archiveImageReader(image.data(), image.size()), image.size());
}

// Two unscrambled members, because the cases spoil entry 1 as well as entry 0. The body of the
// second is a single byte at the very end of the image, so cutting one byte already leaves its
// data outside the file.
std::vector<unsigned char> sample()
{
    std::vector<ArchiveMember> members = {{"\\d\\a.txt", {'a', 'b', 'c'}}, {"\\d\\b.txt", {'x'}}};
    return buildArchiveImage(members, false);
}

TEST(ArchiveDirectory, MalformedFieldsAreRefused)
{
    // The unspoiled image has to load first, or the refusals below would prove nothing about the
    // field each case changes.
    ASSERT_EQ(loadImage(sample()), "");
    // Decoded from a separate copy. sample() builds the same bytes each time, so these offsets
    // also fit the copy each case spoils.
    const ArchiveHeader h = decodeArchiveHeader(sample().data());
    // Large values probe 32-bit wrap-around: a count of 0x40000001 times 4 bytes per index slot
    // wraps to 4, and data offset 0xFFFFFFFF plus length 3 wraps to 2, so both would look small to
    // a careless check. The entry offset of block size minus 8 leaves room for an entry's two
    // 32-bit fields but no byte for its name.
    struct Case
    {
        const char* what;
        void (*spoil)(std::vector<unsigned char>&, const ArchiveHeader&);
        const char* reason;
    } cases[] = {
        {"magic", [](auto& img, auto&) { img[6] = '3'; }, "not an archive"},
        {"short header", [](auto& img, auto&) { img.resize(40); }, "short header"},
        {"count overflow", [](auto& img, auto&) { writeLE32(&img[20], 0x40000001u); }, "index outside the file"},
        {"index offset", [](auto& img, auto&) { writeLE32(&img[28], 0xFFFFFFF0u); }, "index outside the file"},
        {"block size", [](auto& img, auto&) { writeLE32(&img[36], 0xFFFFFF00u); }, "entry block outside the file"},
        {"entry offset", [](auto& img, auto& hd) { writeLE32(&img[hd.indexOffset + 4], hd.entryBlockSize - 8); },
         "entry 1 outside the entry block"},
        {"unterminated name",
         [](auto& img, auto& hd) { img[hd.entryBlockOffset + hd.entryBlockSize - 1] = 'z'; },
         "name of entry 1 has no terminator"},
        {"data length", [](auto& img, auto& hd) { writeLE32(&img[hd.entryBlockOffset + 4], 1000); },
         "data of entry 0 outside the file"},
        {"data offset wrap",
         [](auto& img, auto& hd) { writeLE32(&img[hd.entryBlockOffset], 0xFFFFFFFFu); },
         "data of entry 0 outside the file"},
        {"truncated data", [](auto& img, auto&) { img.pop_back(); }, "data of entry 1 outside the file"},
    };
    for (const Case& c : cases)
    {
        // A fresh copy per case keeps one case's damage out of the next.
        std::vector<unsigned char> image = sample();
        c.spoil(image, h);
        EXPECT_EQ(loadImage(image), c.reason) << c.what;
    }
}

using ArchiveFiles = DataDirs;

TEST_F(ArchiveFiles, RefusedArchivesAreTracedAndSkipped)
{
    std::vector<unsigned char> image = sample();
    // Two bytes short, so the one-byte body of the last member is gone and the directory check
    // must refuse the file.
    image.resize(image.size() - 2);
    put("one/bad.oarc", std::string(image.begin(), image.end()));
    std::string log = root + "/trace.txt";
    ASSERT_EQ(openTraceFile(log.c_str()), 1);
    addArchive((one + "/bad.oarc").c_str());
    // Closed before get() reads the file, so the whole trace is on disk by then.
    closeTraceFile();
    EXPECT_EQ(archiveList(1), nullptr);
    EXPECT_NE(get("trace.txt").find("bad.oarc refused: data of entry"), std::string::npos);
    // A path with no file behind it must leave the list empty too.
    addArchive((one + "/missing.oarc").c_str());
    EXPECT_EQ(archiveList(1), nullptr);
}

/// An archive written by a small Python program that knows only the documented format.
TEST_F(ArchiveFiles, IndependentlyWrittenArchivesReadBack)
{
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    // The 0xEE gaps catch a reader that assumes the sections touch. For these two members the
    // index lies at 60, the entry block at 76 with 43 bytes, and the data base at 123. Data
    // offsets count from that base, and the key restarts for each body.
    put("make.py", R"PY(
import struct, sys
out, key, scrambled = sys.argv[1], sys.argv[2].encode(), sys.argv[3] == "1"
members = [(b"\\d\\first.txt", b"The quick brown fox jumps over the lazy dog"),
           (b"\\d\\Second.BIN", bytes(range(40)))]
entries, index, data = b"", [], b""
for name, body in members:
    index.append(len(entries))
    entries += struct.pack("<II", len(data), len(body)) + name + b"\0"
    if scrambled:
        body = bytes(b ^ key[i % 13] for i, b in enumerate(body))
    data += body
count = len(members)
index_off = 44 + 16            # a gap after the header: offsets are honoured
block_off = index_off + 4 * count + 8
base = block_off + len(entries) + 4
magic = b"ORKA v0.2\x1a\0" + b"\0" * 9
head = magic + struct.pack("<IIIIII", count, 2 if scrambled else 0, index_off, block_off, len(entries), base)
img = head + b"\xee" * 16 + struct.pack("<%dI" % count, *index) + b"\xee" * 8 + entries + b"\xee" * 4 + data
open(out, "wb").write(img)
)PY");
    for (int scrambled = 0; scrambled < 2; ++scrambled)
    {
        std::string path = one + "/py" + std::to_string(scrambled) + ".oarc";
        std::string cmd = "python3 " + root + "/make.py " + path + " " + SCRAMBLE_KEY + " " + std::to_string(scrambled);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // Drops the archive of the previous round, so the reads below can be answered by this
        // round's file alone.
        freeArchiveLists();
        addArchive(path.c_str());
        ASSERT_NE(archiveList(1), nullptr) << path;
        EXPECT_EQ(readAll("d\\first.txt"), "The quick brown fox jumps over the lazy dog");
        // Asked for with another case and a leading dot, though stored as \d\Second.BIN: lookup
        // must ignore both differences. The 40 bytes outrun the 13-letter key, so byte 13 uses
        // letter 0 again.
        std::string second = readAll(".\\D\\second.bin");
        ASSERT_EQ(second.size(), 40u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(static_cast<unsigned char>(second[i]), i);
    }
}

TEST(ArchiveWriter, RoundTripKeepsNamesOrderAndScrambling)
{
    // Three spellings of a path, which the writer must bring to one form with a leading backslash,
    // and an empty body in the middle.
    std::vector<ArchiveMember> members = {{"d/x.type", {1, 2, 3}}, {".\\d\\y.type", {}}, {"\\z", {9}}};
    for (bool scrambled : {false, true})
    {
        std::vector<unsigned char> image = buildArchiveImage(members, scrambled);
        Archive a;
        ASSERT_EQ(loadArchiveDirectory(a, archiveImageReader(image.data(), image.size()), image.size()), "");
        ASSERT_EQ(a.entryCount(), 3u);
        EXPECT_STREQ(a.entryName(0), "\\d\\x.type");
        EXPECT_STREQ(a.entryName(1), "\\d\\y.type");
        EXPECT_STREQ(a.entryName(2), "\\z");
        EXPECT_EQ(a.scrambled(), scrambled);
        EXPECT_EQ(a.entryLength(1), 0u);
        // Looks at the raw image bytes, past any unscrambling by the reader, to see what the
        // writer stored.
        const unsigned char* first = image.data() + a.header.dataBase + a.entryOffset(0);
        EXPECT_EQ(first[0], scrambled ? (1 ^ SCRAMBLE_KEY[0]) : 1);
        EXPECT_EQ(first[2], scrambled ? (3 ^ SCRAMBLE_KEY[2]) : 3);
        // Three data bytes come before this entry. A key running on across entries would scramble
        // the 9 with letter 3.
        const unsigned char* last = image.data() + a.header.dataBase + a.entryOffset(2);
        EXPECT_EQ(last[0], scrambled ? (9 ^ SCRAMBLE_KEY[0]) : 9) << "each entry starts at key letter 0";
    }
}

} // namespace
