/// @file Territory entries of the fort: the new fort's home territory, adding and
/// recovering territories, the registered subscriber id, and the player's own chunks
/// kept through fort entry.
#include "state_test_support.h"

#include "pieces/money.h"

#include "core/BaseFile.h"
#include "core/archive.h"
#include "net/badges.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/shapeDatabase.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <string>
#include <vector>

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

namespace
{
/// The chunks of the player's own record that fort entry reads and writes again.
std::vector<std::string> playerChunks()
{
    std::vector<std::string> bytes;
    for (const char* name : {"Technology", "Money", "Badges"})
    {
        const Section* s = myTemplate().file->findSection(name);
        bytes.push_back(s ? std::string(reinterpret_cast<const char*>(s->stream.buffer), s->stream.end) : "?");
    }
    return bytes;
}
} // namespace

/// The game's types (from the build's data set, as a second data directory) and an empty
/// squid table, board and badge table, as the start-up leaves them.
class FortEntryTest : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        setSecondBasePath(CIRROVEX_BINARY_DIR);
        initTypes();
        initSquids(NUM_SQUIDS);
        SquidHash::reinit();
        Spot::init();
        clearBadgeTable();
    }
    void TearDown() override
    {
        resetGame(false);
        initSquids(0);
        resetTypeTable();
        masterShapeDatabase.close();
        freeArchiveLists();
        setSecondBasePath(nullptr);
        StateTest::TearDown();
    }
};

TEST_F(FortEntryTest, AFortEnteredAgainKeepsItsTechnologyMoneyAndBadges)
{
    // Not one of the starting technologies, which every fort entry grants.
    const int archer = findTypeNum("windArcher");
    ASSERT_GT(archer, 0);
    setMoney(0);
    nextState.state = S_FORT_META_INIT;
    runFrames();
    ASSERT_TRUE(myTemplate().isOpen());
    EXPECT_EQ(getMoney(), FORT_MONEY) << "a fort made just now has the fort's money too";
    // What a battle left in the fort: two technologies and a badge.
    const int me = getMySid();
    ASSERT_NE(me, 0);
    getSquid(me)->addContainedType(archer, 0, CFF_TECHNOLOGY, 17, 0);
    getSquid(me)->addContainedType(archer + 1, 0, CFF_TECHNOLOGY, 17, 0);
    setBadgeCount(archer, 3);
    myTemplate().saveFort();
    ASSERT_EQ(myTemplate().write(), 1);
    const std::vector<std::string> saved = playerChunks();
    ASSERT_GT(saved[0].size(), 1u) << "the technologies are in the fort";

    // Each entry is a new program run as far as the player's record goes: the fort is
    // on disk, the badge table empty.
    std::vector<std::string> afterEntry;
    for (int entry = 0; entry < 2; ++entry)
    {
        myTemplate().close();
        clearBadgeTable();
        nextState.state = S_FORT_META_INIT;
        runFrames();
        ASSERT_TRUE(myTemplate().isOpen());
        const std::vector<std::string> now = playerChunks();
        EXPECT_EQ(now[0], saved[0]) << "technology, entry " << entry;
        EXPECT_EQ(now[2], saved[2]) << "badges, entry " << entry;
        if (entry == 1)
            EXPECT_EQ(now, afterEntry) << "a second entry changes nothing";
        afterEntry = now;
    }
    EXPECT_EQ(getBadgeCount(archer), 3);
    EXPECT_EQ(getSquid(getMySid())->countContainedType(CFF_TECHNOLOGY, archer), 1);
}

TEST_F(FortEntryTest, AStarterFortInTheEditorForgetsWhereAHeldPriestWouldReturn)
{
    for (int editor : {0, 1})
    {
        inFortMode = 1;
        inEditMode = editor;
        setMyPlayerId(1, 1);
        myTemplate().close();
        myTemplate().readOnly = false;
        myTemplate().create("d/Starter.fort");
        initNewFort();
        getPlayer(myPlayerId())->priestPos = BoardCoord{30.5f, 40.5f};
        buildStarterFort();
        EXPECT_EQ(getPlayer(myPlayerId())->priestPos == invalidCoord, editor == 1) << "editor " << editor;
        EXPECT_TRUE(myTemplate().readOnly) << "a starter fort is never written";
        resetGame(false);
    }
}
