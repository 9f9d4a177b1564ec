/// @file The player records: the local player unknown until set, its core data its own
/// record's, and its squid the one the template reads technologies into.
#include "world/squid_fixture.h"

#include "core/state.h"
#include "net/Player.h"
#include "world/squidTable.h"

namespace
{

class PlayerTest : public squidtest::SquidTest
{
};

TEST(PlayerRecords, TheLocalPlayerIsUnknownUntilSet)
{
    if (playerIdKnown)
        GTEST_SKIP() << "another test of this program set the local player";
    EXPECT_EQ(myPlayerId(), INVALID_PLAYER_ID);
    EXPECT_EQ(getMySid(), 0);
}

TEST(PlayerRecords, TheLocalCoreDataIsThatOfTheLocalRecord)
{
    for (int id : {1, 3, 8})
    {
        setMyPlayerId(id, 1);
        EXPECT_EQ(myPlayerId(), id);
        EXPECT_TRUE(playerIdKnown);
        EXPECT_EQ(myCoreData(), &getPlayer(id)->coreData) << id;
    }
    setMyPlayerId(MAX_PLAYERS, 1);
    setMyPlayerId(-1, 1);
    EXPECT_EQ(myPlayerId(), 8) << "ids outside the records are refused";
    coreDataKnown = 1;
    setMyPlayerId(INVALID_PLAYER_ID, 1);
    EXPECT_EQ(myPlayerId(), INVALID_PLAYER_ID);
    EXPECT_EQ(coreDataKnown, 0) << "without a local player its core data is unknown";
    EXPECT_EQ(getPlayer(MAX_PLAYERS), nullptr);
    EXPECT_EQ(getPlayer(-1), nullptr);
}

TEST_F(PlayerTest, TheLocalPlayersSquidIsTheOneMadeForItUntilTheRecordsAreReset)
{
    setMyPlayerId(2, 1);
    const int sid = createPlayerSquid(2);
    ASSERT_NE(sid, 0);
    EXPECT_EQ(getSquid(sid)->typeNum, playerSquidType);
    EXPECT_EQ(getMySid(), sid);
    EXPECT_EQ(createPlayerSquid(INVALID_PLAYER_ID), 0) << "the neutral player has no squid";
    playerIdKnown = 0;
    EXPECT_EQ(getMySid(), 0) << "no squid while the local player is not known";
    playerIdKnown = 1;
    resetPlayers();
    EXPECT_EQ(getMySid(), 0);
}

} // namespace
