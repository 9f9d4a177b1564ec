/// @file Regular expressions: V8 syntax on PCRE2, sub-matches, substitution, refusals.
#include "core/RegExp.h"
#include "core/mxassert.h"
#include "platform/regex_pcre2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// Sub-matches 0..2 of a match as texts ("-" for a group that took no part).
std::vector<std::string> subMatches(RegExp& re)
{
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i)
    {
        // The buffer is reused for each group; push_back copies its text before the next turn
        // overwrites it.
        char buf[80];
        out.push_back(re.getSubMatch(i, buf, sizeof buf) ? buf : "-");
    }
    return out;
}

TEST(RegExpMatch, V8SyntaxAndSubMatches)
{
    // Braces and "\d" have no special meaning in this syntax: "a{2}" matches those four characters
    // and not "aa", and "\d" matches the letter d. Inside a class a backslash is an ordinary
    // character, and so are the parts of "[:alpha:]", which leaves a final "]" to be matched as
    // text. A dot matches a newline, and "$" matches only at the very end, not before a last
    // newline.
    struct Case
    {
        const char* pattern;
        const char* subject;
        bool matches;
        // The whole match, then groups 1 and 2, with "-" for a group that is absent or took no
        // part. It is left empty when no match is expected, since it is not compared then.
        std::vector<std::string> subs;
    } cases[] = {
        {"([^:]*):([0-9]+)", "host.example:6799", true, {"host.example:6799", "host.example", "6799"}},
        {"a{2}", "xa{2}y", true, {"a{2}", "-", "-"}},
        {"a{2}", "aa", false, {}},
        {"\\d+", "ddd", true, {"ddd", "-", "-"}},
        {"\\d", "7", false, {}},
        {"(a|ab)(c|bcd)", "abcd", true, {"abcd", "a", "bcd"}}, // first alternative wins
        {"(a|ab)", "ab", true, {"a", "a", "-"}},
        {"^abc$", "abc", true, {"abc", "-", "-"}},
        {"abc$", "abc\n", false, {}},
        {"a.c", "a\nc", true, {"a\nc", "-", "-"}},
        {"[\\d]", "\\", true, {"\\", "-", "-"}},
        {"[\\d]", "5", false, {}},
        {"[]a]+", "x]a]", true, {"]a]", "-", "-"}},
        {"[[:alpha:]]", "a]", true, {"a]", "-", "-"}},
        {"[[:alpha:]]", "b]", false, {}},
        {"[^a-c]+", "abcxyz", true, {"xyz", "-", "-"}},
        {"x(y)?z", "xz", true, {"xz", "-", "-"}},
        {"(ab)+", "ababab", true, {"ababab", "ab", "-"}},
        {"^?a", "ba", true, {"a", "-", "-"}},
        {"a|", "b", true, {"", "-", "-"}},
        {"\xC4\xE0+", "\xC4\xE0\xE0!", true, {"\xC4\xE0\xE0", "-", "-"}},
    };
    for (const Case& c : cases)
    {
        RegExp re(c.pattern);
        ASSERT_TRUE(re.isValid()) << c.pattern;
        EXPECT_EQ(re.match(c.subject), c.matches ? 1 : 0) << c.pattern << " on " << c.subject;
        if (c.matches)
            EXPECT_EQ(subMatches(re), c.subs) << c.pattern;
    }
}

TEST(RegExpMatch, IgnoreCaseOnlyWhenAsked)
{
    RegExp exact("^Abc$");
    // The second argument asks for matching without regard to case; left out, case counts.
    RegExp folded("^Abc$", true);
    EXPECT_FALSE(exact.match("aBC"));
    EXPECT_TRUE(folded.match("aBC"));
}

TEST(RegExpCompile, RefusesWhatV8Refuses)
{
    struct Case
    {
        const char* pattern;
        // The exact text that the translator gives as its reason.
        const char* error;
    } cases[] = {
        {"(((((((((())))))))))", "too many ()"},
        {"a**", "nested *?+"},
        {"a*?", "nested *?+"},
        {"(a*)*", "*+ operand could be empty"},
        {"(a|b*)+", "*+ operand could be empty"},
        {"*a", "?+* follows nothing"},
        {"[abc", "unmatched []"},
        {"(ab", "unmatched ()"},
        {"ab)", "unmatched ()"},
        {"ab\\", "trailing \\"},
        {"[z-a]", "invalid [] range"},
    };
    for (const Case& c : cases)
    {
        std::string out, error;
        // The translator is called directly because the RegExp object itself is only checked for
        // being invalid, not for the reason.
        EXPECT_FALSE(v8regexp::translateV8Pattern(c.pattern, out, error)) << c.pattern;
        EXPECT_EQ(error, c.error) << c.pattern;
        int before = assertReportCount;
        RegExp re(c.pattern);
        // A refused pattern is reported once, when the object is built. After that it stays
        // usable: it matches nothing and hands out no sub-match.
        EXPECT_EQ(assertReportCount, before + 1) << c.pattern;
        EXPECT_FALSE(re.isValid());
        EXPECT_EQ(re.match("anything"), 0);
        // Filled beforehand, so that the test can see the buffer being emptied.
        char buf[8] = "x";
        EXPECT_EQ(re.getSubMatch(0, buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "");
    }
    std::string out, error;
    EXPECT_TRUE(v8regexp::translateV8Pattern("(((((((((a)))))))))", out, error)) << "nine groups are fine";
}

TEST(RegExpSubMatch, BoundsOffsetsAndAbsentGroups)
{
    RegExp re("([a-z]+)-(x)?([0-9]*)");
    // The match starts at 2, after "##". A hundred q put the "-" at 102 and the digits at 103,
    // which is 101 counted from the start of the match.
    std::string subject = "##" + std::string(100, 'q') + "-42";
    ASSERT_TRUE(re.match(subject.c_str()));
    char small[10];
    // Nine characters and the terminator fill the ten bytes; a longer group is cut.
    EXPECT_STREQ(re.getSubMatch(1, small, sizeof small), "qqqqqqqqq");
    char buf[80];
    // The last argument skips characters of the group, so "42" from offset 1 gives "2".
    EXPECT_EQ(std::string(re.getSubMatch(3, buf, sizeof buf, 1)), "2");
    EXPECT_STREQ(re.getSubMatch(3, buf, sizeof buf, 5), "") << "an offset past the end gives an empty text";
    buf[0] = 'z';
    // The optional group took no part: the result is null and the buffer is emptied, unlike a
    // group that matched an empty text.
    EXPECT_EQ(re.getSubMatch(2, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(re.subMatchOffset(2), -1);
    EXPECT_EQ(re.subMatchOffsetInMatch(2), -1);
    EXPECT_EQ(re.subMatchOffset(1), 2);
    EXPECT_EQ(re.subMatchOffset(3), 103);
    EXPECT_EQ(re.subMatchOffsetInMatch(3), 101);
    // The shared buffer holds at most 79 characters.
    EXPECT_EQ(std::string(re.getSubMatch(1, nullptr, 500)).size(), 79u);
    // Valid numbers run from 0, the whole match, to 9.
    EXPECT_EQ(re.getSubMatch(10, buf, sizeof buf), nullptr);

    RegExp word("abc");
    ASSERT_TRUE(word.match("xxabcyy"));
    // An offset equal to the length of the match still counts as an empty text, not as a failure.
    EXPECT_STREQ(word.getSubMatch(0, buf, sizeof buf, 3), "");
    EXPECT_FALSE(word.match("nothing"));
    // A failed match drops the sub-matches of the successful one before it.
    EXPECT_EQ(word.getSubMatch(0, buf, sizeof buf), nullptr);
}

TEST(RegExpSubstitute, AmpersandDigitsEscapesAndBounds)
{
    RegExp re("([a-z]+) ([a-z]+)");
    ASSERT_TRUE(re.match("say hello world"));
    char out[64];
    // "&" stands for the whole match "say hello" and "\1" and "\2" for its words. A backslash
    // before "&" or another backslash makes it plain text, and "\9", a group the pattern lacks,
    // adds nothing.
    EXPECT_TRUE(re.substitute("\\2 \\1 & \\\\ \\& \\9.", out, sizeof out));
    EXPECT_STREQ(out, "hello say say hello \\ & .");
    char tiny[6];
    // Two copies need 18 characters. The output is cut to five and a terminator, and the result
    // false tells the caller so.
    EXPECT_FALSE(re.substitute("&&", tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "say h");
    EXPECT_FALSE(re.match("123"));
    // Without a current match nothing is substituted, and the output is emptied so that no old
    // text remains.
    EXPECT_FALSE(re.substitute("&", out, sizeof out));
    EXPECT_STREQ(out, "");
}

} // namespace
