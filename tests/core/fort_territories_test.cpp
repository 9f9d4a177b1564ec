/// @file Territory entries of the fort: the new fort's home territory, adding and
/// recovering territories, and the registered subscriber id.
#include "state_test_support.h"

TEST_F(StateTest, NewFortHasItsHomeTerritoryAndAddingFillsTheFreeEntries)
{
    myTemplate().create("d/Terr.fort");
    initNewFort();
    TerrEntry list[NUM_TERRITORIES];
    myTemplate().readTerrList(list);
    EXPECT_EQ(list[0].kind(), 7);
    EXPECT_TRUE(list[0].inUse() && list[0].own());
    EXPECT_EQ(list[0].chunkX(), 1);
    EXPECT_EQ(list[0].chunkY(), 1);
    EXPECT_GE(list[0].tag(), 1);
    EXPECT_LE(list[0].tag(), 254);

    for (int i = 1; i < NUM_TERRITORIES; ++i)
    {
        int slot = addTerritory(-1);
        ASSERT_EQ(slot, i);
        myTemplate().readTerrList(list);
        EXPECT_GE(list[i].kind(), 1);
        EXPECT_LE(list[i].kind(), 20);
    }
    TerrEntry full[NUM_TERRITORIES];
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
    TerrEntry taken = markTerritoryDescended(0);
    EXPECT_TRUE(taken.away());
    EXPECT_EQ(descendedTerritory, 0);
    int reports = assertReportCount;
    markTerritoryDescended(invalidTerrId);
    markTerritoryDescended(NUM_TERRITORIES);
    EXPECT_EQ(assertReportCount, reports + 2);

    myTemplate().getState()[0] |= FORT_STATE_TERRITORY_AWAY;
    recoverTerritories();
    TerrEntry list[NUM_TERRITORIES];
    myTemplate().readTerrList(list);
    EXPECT_FALSE(list[0].away());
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
