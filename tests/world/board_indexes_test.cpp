/// @file The allowed-type table, the spot grid's rectangle queries and the hash cells.
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/typeCounts.h"

#include <gtest/gtest.h>

namespace
{

TEST(TypeCounts, AllowedTypesAndInvalidNumbers)
{
    resetTypeTable();
    // In spite of the name, the argument is the value stored as allowed: 1 permits every type and
    // 0 forbids them. setTypeExcluded uses the same sense, which is why passing 1 for the priest
    // below permits it.
    excludeAllTypes(1);
    // Number 0 and anything outside the table stay forbidden even while all types are allowed.
    for (int t : {0, -1, int(numTypes), 254, 255, 1000})
        EXPECT_EQ(isTypeAllowed(t), 0) << t;
    EXPECT_EQ(isTypeAllowed(bridgeType), 1);

    excludeAllTypes(0);
    setTypeExcluded(priestType, 1);
    for (int t = 1; t < numTypes; ++t)
        EXPECT_EQ(isTypeAllowed(t), t == priestType ? 1 : 0) << t;
    setTypeExcluded(priestType, 0);
    EXPECT_EQ(isTypeAllowed(priestType), 0);

    clearTypeCounts();
    incBuiltTypeCount(dudeType);
    incBuiltTypeCount(dudeType);
    decBuiltTypeCount(dudeType);
    incLiveTypeCount(dudeType);
    // Nothing here raises the created count by name, yet it must be 1 after this call, so the
    // built or live calls above also feed it.
    decCreatedTypeCount(dudeType);
    // Number 0 and numTypes are ignored by the counters, which need no check by the caller.
    incBuiltTypeCount(0);
    incLiveTypeCount(numTypes);
    EXPECT_EQ(getBuiltTypeCount(dudeType), 1);
    EXPECT_EQ(getCreatedTypeCount(dudeType), 1);
    EXPECT_EQ(getLiveTypeCount(dudeType), 1);
    EXPECT_EQ(getLiveTypeCount(numTypes), 0);
    clearTypeCounts();
    EXPECT_EQ(getCreatedTypeCount(dudeType), 0);
    EXPECT_EQ(isTypeAllowed(priestType), 0) << "clearing the counters keeps the allowed table";
    // The allowed table is shared between tests, so it is left with everything permitted.
    excludeAllTypes(1);
}

TEST(SpotGrid, RectangleQueriesClampToTheBoard)
{
    Spot::init();
    Spot::orBits(0, 0, 0x40);
    Spot::orBits(255, 255, 0x02);
    Spot::orBits(1, 1, 0x04);
    Spot::orBits(300, 5, 0xFF);
    Spot::orBits(-1, 5, 0xFF);
    EXPECT_EQ(Spot::get(-1, 5), 0);
    // The result is 0x02 from (255, 255) and 0x04 from (1, 1). The 0x40 at (0, 0) is outside the
    // queried tiles, and the 0xFF writes beyond the board left no bits.
    EXPECT_EQ(Spot::orRect(0, 0, 300, 300), 0x06) << "tiles 1..255 only";
    EXPECT_EQ(Spot::orRect(5, 5, 9, 4), 0);
    // An empty range gives the neutral value of each operation: no bits for OR, all bits for AND.
    // A caller that tests for a bit with andRect therefore finds it set in an empty rectangle.
    EXPECT_EQ(Spot::andRect(5, 5, 9, 4), 0xFFFF);
    EXPECT_EQ(Spot::andRect(1, 1, 1, 1), 0x04);
    EXPECT_EQ(Spot::andRect(1, 1, 2, 1), 0);
    Spot::clear();
    EXPECT_EQ(Spot::get(255, 255), 0);
}

TEST(SquidHashCells, OriginsCornersAndBounds)
{
    SquidHash::init();
    EXPECT_EQ(SquidHash::current.level, 2);
    struct Case
    {
        float x, y;
        int level;
        BoardCoord origin;
    };
    // A coordinate is rounded to the nearest tile, kept on the board and then cut down to a
    // multiple of the cell size. At level 2, with cells of 4, 7.5 becomes 8 and stays 8, 5.6
    // becomes 6 and falls to 4, and 300 becomes 255 and falls to 252.
    const Case cases[] = {{5.2f, 9.9f, 2, {4, 8}},    {5.6f, 7.5f, 2, {4, 8}}, {255.9f, 255.9f, 3, {240, 240}},
                          {255.9f, 0.1f, 0, {255, 0}}, {17, 33, 1, {16, 32}},  {-4, 300, 2, {0, 252}}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(SquidHash::cellOrigin(c.x, c.y, c.level), c.origin) << c.x << "," << c.y << " level " << c.level;
        BoardCoord far = SquidHash::cellFarCorner(c.x, c.y, c.level);
        float size = static_cast<float>(SquidHash::cellSize(c.level));
        // The far corner stops 0.001 short of the next cell, so it still belongs to this one.
        EXPECT_NEAR(far.x, c.origin.x + size - 0.001f, 1e-4);
    }
    EXPECT_EQ(&SquidHash::cellFor(255.9f, 255.9f, 0), &SquidHash::getCell(255, 255, 0));
    // Addresses are compared, so both calls must reach the same cell object. cellFor cuts
    // fractions off: with cells of 16, 31.9 is still in column 1 and 47 in row 2.
    EXPECT_EQ(&SquidHash::cellFor(31.9f, 47.0f, 3), &SquidHash::getCell(1, 2, 3));
    // A place off the board answers 0 instead of reading outside the grid.
    EXPECT_EQ(getGridSid(-1, 0), 0);
    EXPECT_EQ(getGridSid(0, 256), 0);
}

} // namespace
