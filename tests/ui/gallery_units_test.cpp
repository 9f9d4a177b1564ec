/// @file Carriers in the data set's pictures as a player sees them: balloons landed and
/// in flight over their shadows, and a walker showing the nugget it carries above
/// itself, drawn by the renderer into the 8-bit buffer and written as
/// "testrun/ui/carriers.ppm" of the build for a person to look at.
#include "dataset_harness.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/state.h"
#include "units/carrier.h"
#include "world/forms.h"
#include "world/unit.h"

using namespace uitest;

namespace
{

class CarrierGallery : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initKernel();
        registerWorldSquidClasses();
        boss = server = 1;
    }
    void TearDown() override
    {
        initKernel();
        // The squids put on the board leave the table and the hash with the test.
        initSquids(0);
        SquidHash::init();
        boss = server = 0;
        DataSetHarness::TearDown();
    }

    MainSquid* put(int type, float x, float y, int owner, int altitude = 0)
    {
        Squid* s = createSquid(type, allocSERVER);
        MainSquid* m = s ? s->asMainSquid() : nullptr;
        if (!m)
            return nullptr;
        m->frame = static_cast<uint8_t>(getType(type)->defaultFrame);
        m->graphNum = static_cast<uint8_t>(altitude);
        m->setOwner(owner);
        m->popTo(x, y, 0);
        return m;
    }

    /// Pixels of the rectangle that differ from the picture without the squids.
    static int changed(const std::vector<uint8_t>& before, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += before[size_t(y) * SCREEN_WIDTH + x] != pixel(x, y);
        return n;
    }
};

TEST_F(CarrierGallery, BalloonsOverTheirShadowsAndAWalkerShowingItsLoad)
{
    for (int y = 12; y < 24; ++y)
        for (int x = 8; x < 30; ++x)
            put(isleType, float(x), float(y), 0);
    fullFrame();
    std::vector<uint8_t> ground(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            ground[size_t(y) * SCREEN_WIDTH + x] = pixel(x, y);

    MainSquid* landed = put(windBalloonType, 12.0f, 16.0f, 1);
    MainSquid* flying = put(sunBalloonType, 20.0f, 14.0f, 2, 44);
    MainSquid* walker = put(sunWalkerType, 24.0f, 20.0f, 1);
    ASSERT_TRUE(landed && flying && walker);
    walker->addContainedType(nuggetType, 0, CFF_WHOLE, 0, 0);
    startCargoDisplay(walker->getSid());
    for (int i = 0; i < 4; ++i) // the display's second tick shows the held nugget
    {
        frameGameTime += 0.1;
        runProcesses();
    }
    ASSERT_NE(cargoDisplayCopy(walker->getSid()), 0);
    fullFrame();
    writeScreen("ui", "carriers");

    // The flying balloon's shadow lies four tiles further down and two to the right.
    const int sx = int(20.0f * 16 + 2.0f * 16), sy = int(14.0f * 11 + 4.0f * 11);
    EXPECT_GT(changed(ground, sx - 10, sy - 12, sx + 16, sy + 6), 20) << "a shadow on the ground below the balloon";
    // The nugget shows above the walker.
    const int wx = int(24.0f * 16), wy = int((20.0f - 0.8f) * 11);
    EXPECT_GT(changed(ground, wx - 8, wy - 14, wx + 12, wy + 2), 10) << "the nugget above the walker";
}

} // namespace
