/// @file Element names, login result texts and the zone table reset.
#include "core/gameTexts.h"
#include "core/lobby.h"

#include <gtest/gtest.h>

namespace
{

// The expected names are spelled as byte escapes, so the check does not depend on the encoding of
// this source. An index outside the table, above or below, answers an empty text and not null.
TEST(GameTexts, ElementNamesInWindows1251)
{
    EXPECT_STREQ(elementName(0), "\xC2\xE5\xF2\xE5\xF0"); // wind
    EXPECT_STREQ(elementName(3), "\xD1\xEE\xEB");
    EXPECT_STREQ(elementName(4), "");
    EXPECT_STREQ(elementName(-1), "");
}

TEST(GameTexts, LoginResultsKnownAndUnknown)
{
    EXPECT_STREQ(errorText(1), "Login successful");
    EXPECT_STREQ(errorText(5), "The server is full");
    // Code 5 is known and 6 is not, which pins the upper end of the table; a negative code must
    // not index it.
    EXPECT_STREQ(errorText(6), "Unknown error");
    EXPECT_STREQ(errorText(-1), "Unknown error");
}

TEST(GameTexts, ZoneTableIsZeroed)
{
    zoneTable[3].zoneId = 7;
    zoneTable[50].sid = 1;
    zoneTable[50].spare[2] = 1;
    clearZoneTable();
    // Clearing a table that is already clear must change nothing.
    clearZoneTable();
    EXPECT_EQ(zoneTable[3].zoneId, 0);
    EXPECT_EQ(zoneTable[50].sid, 0);
    EXPECT_EQ(zoneTable[50].spare[2], 0);
}

} // namespace
