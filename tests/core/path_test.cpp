/// @file Building paths from parts, the result ring, the path helpers and FileSpec.
#include "core/FileSpec.h"
#include "core/exceptions.h"
#include "core/mxassert.h"
#include "core/path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace
{

// Checks how paths are put together, trimmed and taken apart, and how files are searched by
// pattern. The building tests pass pairs of part kind and text, closed by 0, and expect
// backslashes whichever slash went in. Results live in a ring of shared buffers, so a returned
// pointer is good only until the ring comes round. The FileSpec tests split one name into its
// parts, then walk a directory tree that the last test creates in the working directory.
TEST(BuildPath, PlacesPartsAndSeparators)
{
    // A path that starts with a bare directory or name gets ".\" in front, so "d" and "x.type"
    // give ".\d\x.type". Doubled or missing separators between parts become one, and so do the
    // dots: "a/b", ".tar." and "gz" give "a\b.tar.gz".
    struct Case
    {
        // A std::string copies the result out of the shared buffer, so later calls cannot change
        // it.
        std::string got;
        const char* want;
    } cases[] = {
        {buildPath(FS_DIR, "d", FS_NAME, "x.type", 0), ".\\d\\x.type"},
        {buildPath(FS_DIR, "c:\\game", FS_NAME, "x", 0), "c:\\game\\x"},
        {buildPath(FS_NAME, "x", FS_EXT, "cfg", 0), ".\\x.cfg"},
        {buildPath(FS_VOLUME, "C", FS_DIR, "game", FS_NAME, "a", 0), "C:\\game\\a"},
        {buildPath(FS_VOLUME, "\\\\server\\", FS_DIR, "share", FS_NAME, "f", 0), "\\\\server\\share\\f"},
        {buildPath(FS_DIR, "d\\\\", FS_NAME, "x", 0), ".\\d\\x"},
        {buildPath(FS_DIR, "/usr/data/", FS_DIR, "/sub/", FS_NAME, "/f.txt", 0), "\\usr\\data\\sub\\f.txt"},
        {buildPath(FS_NAME, "a/b", FS_EXT, ".tar.", FS_EXT, "gz", 0), "a\\b.tar.gz"},
        {buildPath(FS_DIR, "\\", FS_NAME, "root", 0), "\\root"},
        {buildPath(FS_DIR, "d", 0), ".\\d\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(BuildPath, PartsInAWrongOrderThrow)
{
    // The order is volume, directory, name, extension. An extension needs a name before it, a
    // second name is refused, and so is the kind 7.
    EXPECT_THROW(buildPath(FS_NAME, "x", FS_DIR, "d", 0), EX_FILESPEC);
    EXPECT_THROW(buildPath(FS_DIR, "d", FS_VOLUME, "C", 0), EX_FILESPEC);
    EXPECT_THROW(buildPath(FS_EXT, "cfg", 0), EX_FILESPEC);
    EXPECT_THROW(buildPath(FS_NAME, "a", FS_NAME, "b", 0), EX_FILESPEC);
    EXPECT_THROW(buildPath(7, "a", 0), EX_FILESPEC);
}

TEST(BuildPath, TenResultBuffersThenReuseAndLongResultsAreCut)
{
    char* first = buildPath(FS_NAME, "first", 0);
    // Together with the first call these use each buffer of the ring once, so the first result is
    // still intact.
    for (int i = 0; i < NUM_PATH_BUFFERS - 1; ++i)
        buildPath(FS_NAME, "other", 0);
    EXPECT_STREQ(first, ".\\first");
    // One call more wraps round to the first buffer, and the old pointer now shows the new text.
    char* eleventh = buildPath(FS_NAME, "eleventh", 0);
    EXPECT_EQ(eleventh, first);
    EXPECT_STREQ(first, ".\\eleventh");

    std::string longName(400, 'n');
    char* cut = buildPath(FS_DIR, "d", FS_NAME, longName.c_str(), 0);
    // The 400-character name is cut, not refused, with one byte of the buffer left for the
    // terminator.
    EXPECT_EQ(std::string(cut).size(), static_cast<size_t>(PATH_BUFFER_SIZE - 1));
}

TEST(PathHelpers, StripAndSkip)
{
    struct Case
    {
        // These helpers edit the text in place and return it. A lone "\" or "." survives, and so
        // does ".cfg", where nothing would be left. The extension search stops at a separator: the
        // dot in "a.b\c" belongs to the directory.
        char* (*op)(char*);
        const char* in;
        const char* out;
    } cases[] = {
        {normalizeSlashes, "a/b\\c/", "a\\b\\c\\"},
        {stripTrailingSeparators, "dir\\\\/", "dir"},
        {stripTrailingSeparators, "\\", "\\"},
        {stripTrailingDots, "name...", "name"},
        {stripTrailingDots, ".", "."},
        {stripLastExtension, "a.b\\c.tar.gz", "a.b\\c.tar"},
        {stripLastExtension, "a.b\\c", "a.b\\c"},
        {stripLastExtension, ".cfg", ".cfg"},
        {stripAllExtensions, "d.x\\c.tar.gz", "d.x\\c"},
        {stripAllExtensions, "c:x.y", "c:x"},
    };
    for (const Case& c : cases)
    {
        // A fresh writable copy for each case, since the helper changes the characters it is
        // given.
        std::string text = c.in;
        EXPECT_STREQ(c.op(text.data()), c.out) << c.in;
    }
    EXPECT_STREQ(skipLeadingSeparators("\\\\/x\\"), "x\\");
    EXPECT_STREQ(skipLeadingDots("..\\x"), "\\x");
}

TEST(FileSpecParts, VolumeDirectoryNameExtension)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* volume;
        const char* directory;
        const char* fileName;
        // The name without its last extension only: "f.tar.gz" splits into "f.tar" and ".gz".
        const char* bare;
        const char* extension;
    } cases[] = {
        {"x.cfg", ".\\x.cfg", "", ".\\", "x.cfg", "x", ".cfg"},
        {"c:\\game\\d\\a.type", "c:\\game\\d\\a.type", "c:", "\\game\\d\\", "a.type", "a", ".type"},
        {"\\\\srv\\share\\f.tar.gz", "\\\\srv\\share\\f.tar.gz", "\\\\srv", "\\share\\", "f.tar.gz", "f.tar", ".gz"},
        {"d/sub/noext", "d\\sub\\noext", "", "\\sub\\", "noext", "noext", ""},
        {"..\\up.txt", "..\\up.txt", "", "..\\", "up.txt", "up", ".txt"},
        {"c:file", "c:file", "c:", "", "file", "file", ""},
    };
    for (const Case& c : cases)
    {
        FileSpec parts(c.name);
        EXPECT_STREQ(parts.getPath(), c.path) << c.name;
        EXPECT_STREQ(parts.getVolume(), c.volume) << c.name;
        EXPECT_STREQ(parts.getDirectory(), c.directory) << c.name;
        EXPECT_STREQ(parts.getFileName(), c.fileName) << c.name;
        EXPECT_STREQ(parts.getFileName(false), c.bare) << c.name;
        EXPECT_STREQ(parts.getExtension(), c.extension) << c.name;
        EXPECT_TRUE(parts.more);
    }
    FileSpec parts("dir\\name.ext");
    parts.stripExtension();
    EXPECT_STREQ(parts.getPath(), "dir\\name");
    // A null name must be reported exactly once and leave an empty path with more false, so the
    // count is taken just before.
    int before = assertReportCount;
    parts.set(nullptr);
    EXPECT_EQ(assertReportCount, before + 1);
    EXPECT_STREQ(parts.getPath(), "");
    EXPECT_FALSE(parts.more);
}

TEST(FileSpecSearch, WalksMatchesWithoutCaseIncludingDotEntries)
{
    ASSERT_EQ(mkdir("tree", 0755), 0);
    // Mixed case and a ".type.bak" name show that the pattern ignores case but has to match up to
    // the end of the name.
    for (const char* name : {"tree/Alpha.TYPE", "tree/beta.type", "tree/gamma.cfg", "tree/beta.type.bak"})
        std::ofstream(name) << "x";
    std::vector<std::string> found;
    // The constructor finds the first match and next() moves on; more turns false after the last
    // one, or at once when nothing matches.
    for (FileSpec parts("tree/*.type"); parts.more; parts.next())
        found.push_back(parts.getPath());
    EXPECT_EQ(found, (std::vector<std::string>{"tree\\Alpha.TYPE", "tree\\beta.type"}));

    std::vector<std::string> all;
    // The directory is also found without regard to case: "TREE" opens "tree".
    for (FileSpec parts("TREE\\*"); parts.more; parts.next())
        all.push_back(parts.getFileName());
    EXPECT_EQ(all.size(), 6u) << "four files plus . and ..";
    EXPECT_EQ(all[0], ".");

    FileSpec none("tree/*.zip");
    EXPECT_FALSE(none.more);
    EXPECT_STREQ(none.getPath(), "");
    EXPECT_EQ(none.next(), 0);
}

} // namespace
