/// @file Territory entries of the fort: the new fort's home territory, adding and
/// recovering territories, and the registered subscriber id.
#include "state_test_support.h"

TEST_F(StateTest, NewFortHasItsHomeTerritoryAndAddingFillsTheFreeEntries)
{
    myTemplate().create("d/Terr.fort");
    initNewFort();
    Terr list[NUM_TERRITORIES];
    myTemplate().readTerrList(list);
    EXPECT_EQ(list[0].shape(), 7);
    EXPECT_TRUE(list[0].isInUse() && list[0].isOwn());
    EXPECT_EQ(list[0].xChunkCoord(), 1);
    EXPECT_EQ(list[0].yChunkCoord(), 1);
    EXPECT_GE(list[0].seed(), 1);
    EXPECT_LE(list[0].seed(), 254);

    for (int i = 1; i < NUM_TERRITORIES; ++i)
    {
        int slot = addTerritory(-1);
        ASSERT_EQ(slot, i);
        myTemplate().readTerrList(list);
        EXPECT_GE(list[i].shape(), 1);
        EXPECT_LE(list[i].shape(), 20);
    }
    Terr full[NUM_TERRITORIES];
    myTemplate().readTerrList(full);
    EXPECT_EQ(addTerritory(3), -1);
    myTemplate().readTerrList(list);
    EXPECT_EQ(std::memcmp(list, full, sizeof list), 0) << "a full list is not changed";
}

TEST_F(StateTest, DescendedTerritoriesAreRecovered)
{
    inFortMode = 1;
    myTemplate().create("d/Away.fort");
    initNewFort();
    Terr taken = markTerritoryDescended(0);
    EXPECT_TRUE(taken.isAway());
    EXPECT_EQ(descendedTerritory, 0);
    int reports = assertReportCount;
    markTerritoryDescended(INVALID_TERR_ID);
    markTerritoryDescended(NUM_TERRITORIES);
    EXPECT_EQ(assertReportCount, reports + 2);

    myTemplate().getState()[0] |= FORT_STATE_TERRITORY_AWAY;
    recoverTerritories();
    Terr list[NUM_TERRITORIES];
    myTemplate().readTerrList(list);
    EXPECT_FALSE(list[0].isAway());
    EXPECT_EQ(myTemplate().getState()[0] & FORT_STATE_TERRITORY_AWAY, 0);
}

TEST_F(StateTest, RegisteredSubIdIsDrawnOnceAndReadBack)
{
    theConfiguration.deleteKey("registeredSubId");
    mySubId = -1;
    ensureRegisteredSubId();
    int drawn = mySubId;
    EXPECT_GT(drawn, 64);
    EXPECT_EQ(getConfigInt("registeredSubId"), drawn);
    mySubId = -1;
    ensureRegisteredSubId();
    EXPECT_EQ(mySubId, drawn);
}
