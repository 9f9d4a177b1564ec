/// @file The formatter: C-library behaviour, numbered arguments, real types, bounds.
#include "core/format.h"
#include "core/mxassert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

// The number before the first exclamation mark is a zero-based argument index, so %1!s! takes
// "Anna" and %0!d! takes 7. Flags and width go between the marks, and one argument may be used
// twice: 255 prints as "  255" and again as ff.
TEST(Formatter, NumberedArgumentsReorder)
{
    char buf[64];
    xlatSprintf(buf, "%1!s! has %0!d! forts", 7, "Anna");
    EXPECT_STREQ(buf, "Anna has 7 forts");
    xlatSprintf(buf, "100%% of %0!s!", "mana");
    EXPECT_STREQ(buf, "100% of mana");
    xlatSprintf(buf, "[%0!5d!|%1!-4s!|%0!x!]", 255, "ab");
    EXPECT_STREQ(buf, "[  255|ab  |ff]");
}

TEST(Formatter, PlainFormatsMatchTheCLibrary)
{
    struct Case
    {
        std::string got, want;
    };
    char a[128], b[128];
    // Runs the same lambda twice, once through xlatSprintf and once through snprintf, and pairs
    // the two results. Each result is copied into a string, so the later cases may reuse the
    // buffers a and b.
    auto both = [&](auto make) { return Case{make(true), make(false)}; };
    const Case cases[] = {
        both([&](bool ours) {
            if (ours) return std::string(xlatSprintf(a, "%d|%5.2f|%-6s|%c|%%|%08X", -42, 3.14159, "hi", 'Q', 0xBEEFu));
            std::snprintf(b, sizeof b, "%d|%5.2f|%-6s|%c|%%|%08X", -42, 3.14159, "hi", 'Q', 0xBEEFu);
            return std::string(b);
        }),
        both([&](bool ours) {
            // Each star takes an int from the argument list before the value it applies to: 6 is
            // the width for 12, and 2 cuts the text to "ab".
            if (ours) return std::string(xlatSprintf(a, "%*d|%.*s|%e|%g", 6, 12, 2, "abcdef", 1.5e10, 0.0001));
            std::snprintf(b, sizeof b, "%*d|%.*s|%e|%g", 6, 12, 2, "abcdef", 1.5e10, 0.0001);
            return std::string(b);
        }),
        both([&](bool ours) {
            // The unsigned value lies above the signed 64-bit maximum, so it would print negative
            // if it were read as signed.
            if (ours) return std::string(xlatSprintf(a, "%lld %llu %ld", -5000000000LL, 18000000000000000000ULL, 7L));
            std::snprintf(b, sizeof b, "%lld %llu %ld", -5000000000LL, 18000000000000000000ULL, 7L);
            return std::string(b);
        }),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Formatter, ArgumentsAreReadByTheirRealTypes)
{
    char buf[64];
    // A double given to an integer conversion, and an integer to a float conversion.
    xlatSprintf(buf, "%d %.1f", 2.75, 3);
    // The value is converted to suit the conversion, not reinterpreted: 2.75 is cut to 2, and the
    // integer 3 becomes 3.0.
    EXPECT_STREQ(buf, "2 3.0");
    // 32-bit words keep their 32-bit meaning; 64-bit values keep all their bits.
    xlatSprintf(buf, "%x %u", -1, int64_t(1) << 40);
    // Widening -1 to 64 bits before printing would give sixteen f digits instead of eight.
    EXPECT_STREQ(buf, "ffffffff 1099511627776");
    // A missing argument and a non-text for %s are harmless.
    xlatSprintf(buf, "%s/%s", 5);
    EXPECT_STREQ(buf, "(?)/(?)");
    // Held in a typed variable so that the formatter receives a null text pointer and not a bare
    // nullptr.
    const char* none = nullptr;
    xlatSprintf(buf, "%s", none);
    EXPECT_STREQ(buf, "(null)");
}

TEST(Formatter, OutputIsBoundedByTheBuffer)
{
    char small[8];
    // The full text would be 16 characters. The answer is the 7 that were stored, without the
    // terminator, where snprintf would answer 16.
    int n = xlatSprintfLength(small, sizeof small, "%s-%d", "abcdefghij", 12345);
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(small, "abcdefg");
    // A buffer of one byte has room for the terminator alone.
    char one[1];
    EXPECT_EQ(xlatSprintfLength(one, 1, "xyz"), 0);
    EXPECT_EQ(one[0], '\0');
    std::string huge(5000, 'z');
    EXPECT_EQ(formatString("%s", huge).size(), 5000u);
}

TEST(Formatter, UnnumberedAfterNumberedIsReported)
{
    // The counter is shared by the whole program, so the test compares it with its value
    // beforehand. Output stops at the unnumbered conversion, which keeps "1 " and drops the 2.
    int before = assertReportCount;
    char buf[32];
    xlatSprintf(buf, "%0!d! %d", 1, 2);
    EXPECT_EQ(assertReportCount, before + 1);
    EXPECT_STREQ(buf, "1 ");
}
} // namespace
