/// @file Buried items and the geyser glow over the generated data set: the twinkle over
/// group 2 with its rests on the game clock, the hidden bomb that only the game server
/// draws, and the glow that brightens the board under its frame.
#include "pieces/piece_board.h"

#include "core/RegularProcess.h"
#include "display/playerColors.h"
#include "units/gem.h"
#include "units/nugget.h"
#include "world/RiftTypeNumbers.h"

#include <vector>

namespace
{

class BuriedTest : public PieceBoardTest
{
protected:
    void SetUp() override
    {
        PieceBoardTest::SetUp();
        registerBuriedClasses();
        registerGeyserClasses();
    }
    void TearDown() override
    {
        for (int t : {buriedType, treeTwoType, treeThreeType, edgeFarmType, geyserType, nuggetType, geyserBrightenerType})
            setSquidFactory(t, nullptr);
        PieceBoardTest::TearDown();
    }
    static bool isBomb(int typeNum)
    {
        return typeNum >= firstObjectType && typeNum < numTypes && (getType(typeNum)->genus & gBOMB);
    }
};

TEST_F(BuriedTest, ATwinkleRunsOverGroupTwoEveryTenthOfASecondThenRestsWholeSeconds)
{
    const RiftType& t = *getType(buriedType);
    const int n = t.frameCountOf[2];
    ASSERT_GE(n, 2) << "the data's twinkle frames";
    MainSquid* b = place(buriedType, 50, 50, 0);
    const int rest = t.firstFrameOf[0];
    EXPECT_EQ(b->getFrame(), rest) << "the first tick rests at once";

    // Each change of frame, with its game time.
    std::vector<std::pair<int, double>> changes;
    int last = b->getFrame();
    const double start = frameGameTime;
    for (int i = 0; i < 3000; ++i)
    {
        advance(0.01);
        runProcesses();
        if (b->getFrame() != last)
        {
            last = b->getFrame();
            changes.emplace_back(last, frameGameTime - start);
        }
    }
    // Two whole twinkles: n frames of group 2 in order, then the rest frame.
    ASSERT_GE(changes.size(), static_cast<size_t>(2 * (n + 1)));
    double restStart = 0;
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k <= n; ++k)
        {
            const auto& [frame, at] = changes[static_cast<size_t>(round * (n + 1) + k)];
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << k);
            if (k == 0)
            {
                const double rested = at - restStart;
                EXPECT_GE(rested, 2.0 - 0.02);
                EXPECT_LE(rested, 7.0 + 0.02);
                EXPECT_NEAR(rested, std::round(rested), 0.03) << "a whole number of seconds";
            }
            else
                EXPECT_NEAR(at - changes[static_cast<size_t>(round * (n + 1) + k - 1)].second, 0.1, 0.02);
            EXPECT_EQ(frame, k < n ? t.firstFrameOf[2] + k : rest);
            if (k == n)
                restStart = at;
        }
}

TEST_F(BuriedTest, OnlyTheGameServerDrawsTheHiddenBombAndEveryPeerTwinkles)
{
    MainSquid* onServer = place(buriedType, 50, 50, 0);
    EXPECT_TRUE(isBomb(onServer->getQ())) << onServer->getQ();
    server = boss = 0;
    MainSquid* onClient = createSquid(buriedType, allocCLIENT)->asMainSquid();
    onClient->popTo(60, 50, pfCREATE);
    EXPECT_EQ(onClient->getQ(), 0) << "a client learns it from the game server's state";
    EXPECT_NE(onClient->findRegularProcess(TWINKLE_EVENT), nullptr);
    server = boss = 1;
}

TEST_F(BuriedTest, TheGeyserGlowBrightensWhatLiesUnderItsFrameAndIsNeverSaved)
{
    const RiftType& t = *getType(geyserBrightenerType);
    ASSERT_NE(t.shapes, nullptr);
    // The board alone, the same frame drawn plainly (a squid of the type without its
    // class), then by the glow.
    fullFrame();
    const std::vector<uint8_t> empty = pixels();
    setSquidFactory(geyserBrightenerType, nullptr);
    MainSquid* plain = place(geyserBrightenerType, 20, 20, 0, t.defaultFrame);
    fullFrame();
    const std::vector<uint8_t> before = pixels();
    plain->destroySquid(0);
    registerGeyserClasses();
    MainSquid* glow = place(geyserBrightenerType, 20, 20, 0, t.defaultFrame);
    EXPECT_EQ(glow->isSaved(), 0);
    fullFrame();
    const std::vector<uint8_t> after = pixels();
    int drawn = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != empty[i])
        {
            ++drawn;
            // Inside the frame's outline what lies beneath shows, brightened.
            ASSERT_EQ(after[i], BRIGHTENING_TABLE[empty[i]]) << "pixel " << i;
        }
        else
            ASSERT_EQ(after[i], empty[i]) << "pixel " << i << " outside the frame";
    EXPECT_GT(drawn, 0) << "the frame lies in the view";
}

} // namespace
