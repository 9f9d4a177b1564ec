/// @file The file layer: search order over both data directories and their archives,
/// names without case, windows onto archives, whole files, locations and permissions.
#include "core/BaseFile.h"
#include "core/archive.h"
#include "core/mxassert.h"
#include "core/scrambleKey.h"

#include "data_dirs.h"

#include "tests/support/trace_capture.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

using FileLayer = DataDirs;

TEST_F(FileLayer, SearchOrderLooseThenArchivesPerDirectory)
{
    // Each name is present in some of the four places; the first place wins.
    put("one/d/a.txt", "loose1");
    put("two/d/a.txt", "loose2");
    put("two/d/b.txt", "loose2");
    put("two/d/c.txt", "loose2");
    // The names overlap so that each neighbouring pair in the order is compared. For b.txt the
    // archive of the first directory beats the loose file of the second, and for c.txt the loose
    // file of the second directory beats that directory's own archive.
    addArchive(archive("one/first.oarc", {member("\\d\\a.txt", "arch1"), member("\\d\\b.txt", "arch1")}).c_str());
    addSecondArchive(archive("two/second.oarc", {member("\\d\\c.txt", "arch2"), member("\\d\\e.txt", "arch2")}).c_str());
    struct Case
    {
        const char* name;
        const char* content;
        int location;
    } cases[] = {
        {".\\d\\a.txt", "loose1", FL_LOOSE_1},
        {"d\\b.txt", "arch1", FL_ARCHIVE_1},
        {"d/c.txt", "loose2", FL_LOOSE_2},
        {".\\D\\E.TXT", "arch2", FL_ARCHIVE_2},
        {"\\d\\e.txt", "arch2", FL_ARCHIVE_2},
    };
    for (const Case& c : cases)
    {
        // Content and location are checked separately because reading and findFileLocation must
        // agree on the winner; a caller that asks where a file is and then opens it has to get the
        // same one.
        EXPECT_EQ(readAll(c.name), c.content) << c.name;
        EXPECT_EQ(findFileLocation(c.name), c.location) << c.name;
    }
    // A search that fails is an ordinary answer for findFileLocation but an exception for open.
    EXPECT_EQ(findFileLocation("d\\missing.txt"), FL_NOT_FOUND);
    BaseFile f;
    EXPECT_THROW(f.open("d\\missing.txt"), EX_UNABLE_TO_OPEN_FILE);
    try
    {
        f.open("d\\missing.txt");
    }
    catch (const EX_UNABLE_TO_OPEN_FILE& e)
    {
        // The exception carries the name just as the caller wrote it, backslashes included, and
        // not a converted disk path.
        EXPECT_STREQ(e.fileName, "d\\missing.txt");
    }
}

TEST_F(FileLayer, NamesAreFoundWithoutCase)
{
    put("one/Data/Sub/MixedCase.Type", "found");
    EXPECT_EQ(readAll("data\\sub\\mixedcase.type"), "found");
    EXPECT_EQ(readAll("DATA/SUB/MIXEDCASE.TYPE"), "found");
    // A file made after the directory was first listed is found too.
    put("one/Data/Sub/Later.Type", "later");
    EXPECT_EQ(readAll("data\\sub\\LATER.type"), "later");
    // Writing an existing name in another case updates that file, not a twin.
    saveWholeFile("DATA\\SUB\\mixedcase.TYPE", "new", 3);
    // The read uses the spelling on disk, so it shows that the save reached the existing file.
    EXPECT_EQ(get("one/Data/Sub/MixedCase.Type"), "new");
    // On a file system that tells case apart, a save that took the caller's spelling would have
    // left a DATA directory beside Data.
    EXPECT_FALSE(std::filesystem::exists(root + "/one/DATA"));
}

TEST_F(FileLayer, AbsoluteNamesOpenDirectlyOrThroughTheArchives)
{
    put("elsewhere.txt", "abs");
    std::string outside = root + "/elsewhere.txt";
    EXPECT_EQ(readAll(outside.c_str()), "abs");
    EXPECT_EQ(findFileLocation(outside.c_str()), FL_ABSOLUTE);
    addArchive(archive("one/a.oarc", {member("\\d\\packed.txt", "packed")}).c_str());
    // Inside the install directory but only in its archive: still found for reading.
    std::string inside = one + "/d/packed.txt";
    EXPECT_EQ(readAll(inside.c_str()), "packed");
    BaseFile f;
    // An entry that lives only in an archive can be read through its absolute name, but opening it
    // for update throws instead of creating a loose file.
    EXPECT_THROW(f.open(inside.c_str(), BF_UPDATE), EX_UNABLE_TO_OPEN_FILE);
    EXPECT_EQ(findFileLocation((root + "/nothing").c_str()), FL_NOT_FOUND);
    int code = 0;
    // An absolute name comes back unchanged, and the code tells the caller that neither data
    // directory was searched for it.
    EXPECT_STREQ(resolveFileName(outside.c_str(), &code), outside.c_str());
    EXPECT_EQ(code, FL_ABSOLUTE);
}

TEST_F(FileLayer, ArchiveWindowSizeSeekTellAndLines)
{
    addArchive(archive("one/w.oarc", {member("\\first", "0123456789"), member("\\lines.txt", "one\ntwo\nlast")}).c_str());
    BaseFile f;
    f.open("first");
    EXPECT_TRUE(f.isSubfile());
    EXPECT_EQ(f.size(), 10);
    char buf[32] = {};
    // The third argument is the position to read from. Four bytes from position 6 end exactly at
    // position 10, the end of the entry, so the next read starts there and must return 0 although
    // the archive holds more bytes.
    EXPECT_EQ(f.read(buf, 4, 6), 4);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(f.read(buf, 10), 0) << "a window never reads into the next entry";
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(f.seek(0, 0), 0);
    EXPECT_EQ(f.tell(), 0);
    // Origin 2 counts from the end of the entry and not of the archive, so -3 lands on position 7
    // and the read of 20 yields only "789". The result of seek is 0 for success, not the new
    // position.
    EXPECT_EQ(f.seek(-3, 2), 0);
    EXPECT_EQ(f.read(buf, 20), 3);
    // A target before the start of the entry is refused with -1.
    EXPECT_EQ(f.seek(-1, 0), -1);
    // Writing to a window on an archive transfers nothing and reports exactly one assertion, after
    // which the program carries on.
    int before = assertReportCount;
    EXPECT_EQ(f.write("x", 1), 0);
    EXPECT_EQ(assertReportCount, before + 1);

    // The same object is opened again without a close, so open has to replace the earlier window.
    f.open("lines.txt");
    std::vector<std::string> lines;
    while (!f.atEnd())
    {
        // Three characters fill this array with no room for a terminator, which is why the text
        // below is built from the returned length. "last" is cut to "las" and its remaining letter
        // is skipped; otherwise a fourth line "t" would follow.
        char line[3];
        int n = f.readLine(line, sizeof line);
        lines.emplace_back(line, n);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "las"}));
}

TEST_F(FileLayer, ScrambledEntriesReadBackByPositionInTheEntry)
{
    // Thirty letters run through the alphabet and start again: index 25 holds 'Z' and index 26
    // holds 'A'.
    std::string first(30, '\0');
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<char>('A' + i % 26);
    addArchive(archive("one/s.oarc", {member("\\d\\one.bin", first), member("\\d\\two.bin", "second")}, true).c_str());
    // The bytes on disk are scrambled...
    std::string disk = get("one/s.oarc");
    EXPECT_EQ(disk.find(first), std::string::npos);
    // ...reading unscrambles from any position, and each entry starts at key letter 0.
    BaseFile f;
    f.open("d\\one.bin");
    char part[13];
    // Bytes 13 to 25 are 'N' to 'Z'. The read begins in the middle of the entry, so the key letter
    // has to come from the position and not from the count of bytes read so far.
    ASSERT_EQ(f.read(part, 13, 13), 13);
    EXPECT_EQ(std::string(part, 13), first.substr(13, 13));
    EXPECT_EQ(readAll("d\\one.bin"), first);
    EXPECT_EQ(readAll("d\\two.bin"), "second");
}

TEST_F(FileLayer, KeyedLooseFilesScrambleByPosition)
{
    BaseFile f;
    f.open("d\\keyed.bin", BF_WRITE);
    // The key is set after open and before the first transfer, here and again when the file is
    // reopened.
    f.setKey("abc");
    EXPECT_EQ(f.write("hello world", 11), 11);
    f.close();
    std::string raw = get("one/d/keyed.bin");
    ASSERT_EQ(raw.size(), 11u);
    EXPECT_EQ(raw[0], static_cast<char>('h' ^ 'a'));
    // The key letter is the position modulo the key length: position 4 with a key of three letters
    // gives 1, which is 'b'.
    EXPECT_EQ(raw[4], static_cast<char>('o' ^ 'b'));
    f.open("d\\keyed.bin", BF_UPDATE);
    f.setKey("abc");
    char buf[5] = {};
    EXPECT_EQ(f.read(buf, 5, 6), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    // Changing one byte in place works because its key letter depends only on its position: 6
    // modulo 3 is 0, so 'W' is stored with 'a' and its neighbours stay valid.
    f.write("W", 1, 6);
    f.seek(0, 0);
    // Twelve zeroed bytes for eleven read leave a terminator for the string comparison.
    char all[12] = {};
    f.read(all, 11);
    EXPECT_STREQ(all, "hello World");
}

TEST_F(FileLayer, SaveWholeFileReplacesTheWholeFile)
{
    put("one/d/save.dat", std::string(100, 'o'));
    EXPECT_EQ(saveWholeFile("d\\save.dat", "short", 5), 1);
    EXPECT_EQ(get("one/d/save.dat"), "short") << "no stale tail from the longer file";
    EXPECT_EQ(saveWholeFile("d\\new.dat", "made", 4), 1);
    EXPECT_EQ(get("one/d/new.dat"), "made");
    EXPECT_EQ(saveWholeFile("d\\key.dat", "ab", 2, SCRAMBLE_KEY), 1);
    std::string keyed = get("one/d/key.dat");
    // A key given to saveWholeFile scrambles by position as setKey does, so the second byte uses
    // the second key letter.
    EXPECT_EQ(keyed[1], static_cast<char>('b' ^ SCRAMBLE_KEY[1]));
    // The new contents pass through a file with ".new" added to the name, and a finished save must
    // not leave it behind.
    EXPECT_FALSE(std::filesystem::exists(root + "/one/d/save.dat.new"));
    // A save does not create missing directories; it throws, unlike a failure while writing, which
    // is reported by a result of 0.
    EXPECT_THROW(saveWholeFile("nodir\\x.dat", "x", 1), EX_UNABLE_TO_OPEN_FILE);
}

TEST_F(FileLayer, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    // Failures injected below the program: a file size limit (as a quota would) and a
    // full disk, reached through the new file's name.
    struct Case
    {
        const char* what;
        std::function<void()> inject;
        std::function<void()> undo;
    };
    // The limit belongs to the whole process, so the old value is kept for undo; left lowered, it
    // would break later writes by other tests.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const std::string fresh = one + "/d/keep.dat.new";
    const Case cases[] = {
        {"file size limit",
         [&] {
             // By default this signal ends the process when the limit is passed. Ignored, the
             // write fails with an error that the save can handle.
             std::signal(SIGXFSZ, SIG_IGN);
             // Copying the old limits keeps the hard limit as it was, so undo may raise the soft
             // one again.
             rlimit small = saved;
             small.rlim_cur = 1000;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &saved); }},
        {"full disk", [&] { std::filesystem::create_symlink("/dev/full", fresh); }, [] {}},
    };
    // 20000 bytes are far above the limit of 1000, so the save cannot finish under it.
    const std::string big(20000, 'n');
    for (const Case& c : cases)
    {
        put("one/d/keep.dat", "old contents");
        TraceCapture trace;
        // The failure is in force for the save alone; undo runs before the files are inspected.
        c.inject();
        int result = saveWholeFile("d\\keep.dat", big.data(), static_cast<int64_t>(big.size()));
        c.undo();
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(get("one/d/keep.dat"), "old contents") << c.what;
        // symlink_status looks at the link itself and not at /dev/full, so a link left behind also
        // counts as a leftover.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(fresh))) << c.what;
        EXPECT_NE(trace.text().find("could not"), std::string::npos) << c.what;
        EXPECT_NE(trace.text().find("the old file is kept"), std::string::npos) << c.what;
    }
    // Without a failure the same save goes through.
    EXPECT_EQ(saveWholeFile("d\\keep.dat", big.data(), static_cast<int64_t>(big.size())), 1);
    EXPECT_EQ(get("one/d/keep.dat"), big);
}

TEST_F(FileLayer, LoadWholeFileWithExistenceCheckAndSpareBytes)
{
    put("one/d/w.txt", "abc");
    int64_t size = 0;
    char* block = loadWholeFile("d\\w.txt", true, &size, 5);
    ASSERT_NE(block, nullptr);
    // The size is that of the file alone. The 5 spare bytes follow it as zeros, giving the 8 bytes
    // compared next; the explicit length keeps the comparison from stopping at the first zero.
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(block, 8), std::string("abc\0\0\0\0\0", 8));
    // The block belongs to the caller and is released with free.
    std::free(block);
    // The second argument decides what a missing file means: with true the result is null and the
    // size 0, with false an exception.
    EXPECT_EQ(loadWholeFile("d\\none.txt", true, &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_THROW(loadWholeFile("d\\none.txt", false, &size), EX_UNABLE_TO_OPEN_FILE);
}

TEST_F(FileLayer, PermissionsResolveAndRemove)
{
    put("one/d/ro.txt", "r");
    chmod((one + "/d/ro.txt").c_str(), 0444);
    addArchive(archive("one/p.oarc", {member("\\d\\inside.txt", "i")}).c_str());
    EXPECT_EQ(isFileReadOnly("d\\ro.txt"), 1);
    // The permission of the old file is respected even though a save replaces the whole file.
    EXPECT_THROW(saveWholeFile("d\\ro.txt", "w", 1), EX_UNABLE_TO_OPEN_FILE);
    EXPECT_EQ(get("one/d/ro.txt"), "r");
    makeFileWritable("d\\ro.txt");
    EXPECT_EQ(isFileReadOnly("d\\ro.txt"), 0);
    // An entry in an archive has no writable file of its own and so counts as read-only.
    EXPECT_EQ(isFileReadOnly("d\\inside.txt"), 1);

    int code = -1;
    std::string loose = resolveFileName("d\\ro.txt", &code);
    EXPECT_EQ(code, FL_LOOSE_1);
    EXPECT_NE(loose.find("one"), std::string::npos);
    // For an archived entry there is no disk path to give, so the name returns as it was passed
    // and only the code shows where it was found.
    EXPECT_STREQ(resolveFileName("d\\inside.txt", &code), "d\\inside.txt");
    EXPECT_EQ(code, FL_ARCHIVE_1);
    EXPECT_EQ(resolveFileName("d\\nothing", &code), nullptr);
    EXPECT_EQ(code, FL_NOT_FOUND);

    EXPECT_TRUE(removeFile("d\\ro.txt"));
    EXPECT_FALSE(std::filesystem::exists(one + "/d/ro.txt"));
    // Removing a file that is already gone answers false and does not throw.
    EXPECT_FALSE(removeFile("d\\ro.txt"));
}

TEST_F(FileLayer, ArchivesAreKeptOncePerPathAndDirectoriesAreNotFiles)
{
    std::string path = archive("one/dup.oarc", {member("x", "1")});
    addArchive(path.c_str());
    // The same archive in another spelling must be recognised, or it would stand in the list
    // twice.
    std::string upper = root + "/ONE/DUP.OARC";
    addArchive(upper.c_str());
    ASSERT_NE(archiveList(1), nullptr);
    EXPECT_EQ(archiveList(1)->next, nullptr);
    BaseFile f;
    EXPECT_THROW(f.open("d"), EX_UNABLE_TO_OPEN_FILE) << "a directory is not a file";
}

TEST_F(FileLayer, WithoutABasePathNamesAreUnderTheCurrentDirectory)
{
    put("one/d/here.txt", "here");
    setBasePath("");
    setSecondBasePath(nullptr);
    // The name begins with the last part of root, so it resolves only while the current directory
    // is the parent of root.
    std::string relative = std::filesystem::path(root).filename().string() + "\\one\\d\\here.txt";
    EXPECT_EQ(readAll(relative.c_str()), "here");
    EXPECT_EQ(readAll(("\\" + relative).c_str()), "here") << "a leading separator does not make it absolute";
    // Files under the current directory are reported as loose files of the first directory.
    EXPECT_EQ(findFileLocation((".\\" + relative).c_str()), FL_LOOSE_1);
}

TEST_F(FileLayer, BasePathsRefuseLongTextsAndFollowEachOther)
{
    setSecondBasePath(nullptr);
    // With no second path set, the second answers with the first.
    EXPECT_STREQ(getSecondBasePath(), getBasePath());
    std::string longPath(300, 'p');
    int before = assertReportCount;
    // A path of 300 characters is refused with one report and is not stored, not even after the
    // report.
    setBasePath(longPath.c_str());
    EXPECT_EQ(assertReportCount, before + 1);
    EXPECT_NE(std::string(getBasePath()), longPath);
}

} // namespace
