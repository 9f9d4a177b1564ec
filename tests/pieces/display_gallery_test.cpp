/// @file The mana ring and the range markers with the data set's own pictures and fort
/// palette, drawn into the 8-bit buffer and written as "testrun/pieces/displays.ppm" of
/// the build for a person to look at: a wind battery's ring, a rain cannon facing east,
/// a sun cannon's four sides and a wind archer facing east.
#include "ui/dataset_harness.h"

#include "core/Kernel.h"
#include "core/state.h"
#include "pieces/ManaDisplay.h"
#include "world/RiftType.h"
#include "world/unit.h"


using namespace uitest;

namespace
{


class DisplayGallery : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        registerWorldSquidClasses();
        registerManaDisplayClasses();
        initKernel();
        server = boss = 1;
    }
    void TearDown() override
    {
        initKernel();
        server = boss = 0;
        DataSetHarness::TearDown();
    }
    static MainSquid* piece(int typeNum, float x, float y, int frame)
    {
        MainSquid* m = createSquid(typeNum, allocSERVER)->asMainSquid();
        m->frame = static_cast<uint8_t>(frame);
        m->popTo(x, y, 0);
        return m;
    }
};

TEST_F(DisplayGallery, TheDisplaysAsAPlayerSeesThem)
{
    const RiftType& cannonType = *getType(rainCannonType);
    ASSERT_NE(getType(manaType)->shapes, nullptr);
    ASSERT_NE(getType(rangeType)->shapes, nullptr);
    ASSERT_GE(getType(manaType)->numFrames, 22);

    MainSquid* battery = piece(windBatteryType, 22.0f, 24.0f, 0);
    MainSquid* rain = piece(rainCannonType, 24.0f, 8.0f, cannonType.firstFrameOf['M' - 'A']);
    MainSquid* sun = piece(sunCannonType, 30.0f, 30.0f, 0);
    MainSquid* archer = piece(windArcherType, 12.0f, 32.0f, 0);
    archer->graphNum = 1; // facing east
    frameNow = 2000.0;
    createManaDisplay(battery->getSid(), 0);
    createRangeDisplay(rain->getSid(), 0);
    createRangeDisplay(sun->getSid(), 0);
    createRangeDisplay(archer->getSid(), 0);
    for (int i = 0; i < 26; ++i)
    {
        frameNow += 0.05;
        runProcesses();
    }
    fullFrame();

    int markerPixels = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            markerPixels += pixel(x, y) != BACKGROUND;
    writeScreen("pieces", "displays");

    // Every marker of the four displays stands in the world, inside the view.
    int markers = 0;
    for (int sid = 1; sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (!m || m->isFree() || (m->getType() != manaType && m->getType() != rangeType))
            continue;
        ++markers;
        EXPECT_FALSE(m->isVoid()) << sid;
    }
    EXPECT_EQ(markers, 8 + 2 + 8 + 8) << "the ring, one side of two, four sides of two, the archer's ring";
    EXPECT_GT(markerPixels, 0);
}

} // namespace
