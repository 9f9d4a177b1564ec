/// @file The file finder and archive listing over both data directories, and the
/// language probe.
#include "core/archiveSearch.h"
#include "core/filefinder.h"

#include "data_dirs.h"

namespace
{

using FileSearch = DataDirs;

// Drains the finder from where find() left it, so the pattern must have been searched first. Each
// name is copied before next() moves on, and afterwards current() is null, so a second call would
// answer an empty list.
std::vector<std::string> listAll(FileFinder& finder)
{
    std::vector<std::string> names;
    for (; finder.hasMore(); finder.next())
        names.push_back(finder.current());
    return names;
}

// The order is first directory, first archive list, second directory, second archive list, and a
// name counts as taken whatever its case. The first spelling met is the one kept: Alpha.type comes
// from the loose file in one, which hides alpha.type in a.oarc and ALPHA.TYPE in two. Likewise
// Beta.type from a.oarc hides beta.TYPE in b.oarc. The .bak member shows that the pattern must
// match to the end of the name.
TEST_F(FileSearch, DistinctNamesInPriorityOrder)
{
    put("one/d/Alpha.type", "1");
    put("one/d/notes.txt", "1");
    put("two/d/ALPHA.TYPE", "2");
    put("two/d/gamma.type", "2");
    addArchive(archive("one/a.oarc", {member("\\d\\alpha.type", "a"), member("\\d\\Beta.type", "a"),
                                      member("\\d\\beta.type.bak", "a")})
                   .c_str());
    addSecondArchive(archive("two/b.oarc", {member("\\d\\delta.type", "b"), member("\\d\\beta.TYPE", "b")}).c_str());
    FileFinder finder;
    ASSERT_TRUE(finder.find("d\\*.type"));
    EXPECT_EQ(listAll(finder), (std::vector<std::string>{"\\d\\Alpha.type", "\\d\\Beta.type", "\\d\\gamma.type",
                                                         "\\d\\delta.type"}));
    EXPECT_EQ(finder.current(), nullptr);
    EXPECT_FALSE(finder.find("d\\*.none"));
    finder.clear();
    EXPECT_FALSE(finder.hasMore());
}

TEST_F(FileSearch, OneDirectoryIsSearchedOnce)
{
    // With no second base path the file must come up once. The pattern differs from the disk in
    // both slash and case, yet has to match.
    setSecondBasePath(nullptr);
    put("one/d/x.cfg", "1");
    FileFinder finder;
    ASSERT_TRUE(finder.find("D/*.CFG"));
    // The directory part is the one the pattern gives, as a directory search answers it.
    EXPECT_EQ(listAll(finder), (std::vector<std::string>{"\\D\\x.cfg"}));
}

TEST_F(FileSearch, ArchiveListingIsAnchoredCaseBlindAndInListOrder)
{
    addArchive(archive("one/a.oarc", {member("\\d\\one.type", ""), member("\\d\\one.type.bak", ""),
                                      member("\\d\\TWO.TYPE", ""), member("\\sounds\\a(1).wav", "")})
                   .c_str());
    addArchive(archive("one/b.oarc", {member("\\d\\three.type", ""), member("\\d\\x.cfg", "")}).c_str());
    std::vector<std::string> names;
    ArchiveSearch* search = findArchiveEntries("*.type");
    // next() steps the search in place, so s and search are the same object and search is still
    // the handle to end after the last name.
    for (ArchiveSearch* s = search; archiveSearchName(s); s->next())
        names.push_back(archiveSearchName(s));
    endArchiveSearch(search);
    EXPECT_EQ(names, (std::vector<std::string>{"\\d\\one.type", "\\d\\TWO.TYPE", "\\d\\three.type"}));

    // Read as an expression, the brackets would form a group and the name a1.wav would be wanted
    // instead. The pattern also lacks the leading backslash that the stored name has. next()
    // answers 0 because there is one match.
    ArchiveSearch* literal = findArchiveEntries("sounds\\a(1).wav");
    ASSERT_NE(literal, nullptr) << "pattern characters other than * and ? are literal";
    EXPECT_EQ(literal->next(), 0);
    endArchiveSearch(literal);
    // A question mark stands for exactly one character, and no .type member in d has a one-letter
    // stem.
    EXPECT_EQ(findArchiveEntries("d\\?.type"), nullptr);
    EXPECT_EQ(findSecondArchiveEntries("*"), nullptr);
    EXPECT_EQ(archiveSearchName(nullptr), nullptr);
}

TEST(WildcardExpression, EscapesAndLimit)
{
    // The result is anchored at both ends and gets the leading backslash that archive names carry.
    // A star becomes .* and a question mark becomes a dot, while real dots and backslashes are
    // escaped.
    EXPECT_EQ(wildcardToExpression("d\\*.t?pe"), "^\\\\d\\\\.*\\.t.pe$");
    // A leading dot before a backslash is dropped, and no further backslash is put in front.
    EXPECT_EQ(wildcardToExpression(".\\x{1}"), "^\\\\x\\{1\\}$");
    EXPECT_EQ(wildcardToExpression(std::string(300, 'a').c_str()), "");
}

TEST_F(FileSearch, LanguageMarkersInOrder)
{
    // When several markers are present the one probed first wins: German (2) beats Portuguese (5),
    // though Portuguese is listed first here.
    struct Case
    {
        std::vector<const char*> markers;
        int language;
    } cases[] = {
        {{"lang.english", "lang.german"}, 0},
        {{"lang.portuguese", "lang.german"}, 2},
        {{"lang.portuguese"}, 5},
        {{}, -1},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        std::string dir = "lang" + std::to_string(n++);
        for (const char* marker : c.markers)
            put(dir + "/d/" + marker, "");
        // The case without markers still needs its folder, as put() made none for it.
        std::filesystem::create_directories(root + "/" + dir + "/d");
        // Reset so that a case cannot pass on the number the one before it left.
        installedLanguage = -1;
        probeLanguageMarkers((root + "/" + dir).c_str());
        EXPECT_EQ(installedLanguage, c.language) << dir;
    }
    EXPECT_TRUE(fileExistsForRead((root + "/lang0/d/lang.english").c_str()));
    // A directory exists but does not count as a readable file.
    EXPECT_FALSE(fileExistsForRead((root + "/lang0/d").c_str()));
}

} // namespace
