/// @file Island dwellers in the data set's pictures as a player sees them in a fort: the
/// residence sends them out to the mana producers, one runs burning from an explosion,
/// drawn by the renderer into the 8-bit buffer and written as "testrun/ui/dwellers.ppm"
/// of the build for a person to look at.
#include "dataset_harness.h"

#include "core/IntList.h"
#include "core/Kernel.h"
#include "core/clock.h"
#include "core/state.h"
#include "display/Renderer.h"
#include "pieces/Mana.h"
#include "units/Dude.h"
#include "units/pathprocess.h"
#include "world/SquidHash.h"
#include "world/spot.h"
#include "world/squidTable.h"
#include "world/unit.h"

using namespace uitest;

namespace
{

class DwellerGallery : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initKernel();
        initSquids(0);
        SquidHash::init();
        Spot::init();
        initSidGrid();
        registerWorldSquidClasses();
        residenceList.clear();
        boss = server = 1;
        inFortMode = 1;
    }
    void TearDown() override
    {
        initKernel();
        // The squids put on the board leave the table and the hash with the test.
        initSquids(0);
        SquidHash::init();
        residenceList.clear();
        boss = server = 0;
        inFortMode = 0;
        DataSetHarness::TearDown();
    }

    static MainSquid* put(int type, float x, float y, int owner)
    {
        Squid* s = createSquid(type, allocSERVER);
        MainSquid* m = s ? s->asMainSquid() : nullptr;
        if (!m)
            return nullptr;
        m->frame = static_cast<uint8_t>(getType(type)->defaultFrame);
        m->setHitPoints(getType(type)->getMaxHitPoints());
        m->setOwner(owner);
        m->popTo(x, y, pfCREATE);
        return m;
    }

    static void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 30)
        {
            frameGameTime += 1.0 / 30;
            frameNow = frameGameTime;
            runProcesses();
        }
    }
};

TEST_F(DwellerGallery, TheResidenceSendsItsDwellersToTheProducers)
{
    frameGameTime = frameNow = 100.0;
    for (int y = 10; y < 26; ++y)
        for (int x = 6; x < 34; ++x)
            put(isleType, float(x), float(y), 1);
    MainSquid* home = put(residenceType, 14.0f, 16.0f, 1);
    MainSquid* battery = put(windBatteryType, 28.0f, 22.0f, 1);
    put(rainBatteryType, 30.0f, 14.0f, 1);
    ASSERT_TRUE(home && battery);
    ASSERT_GE(manaProducerCount(), 2) << "the batteries produce mana";

    // The residence sends one out at once and the next five seconds later.
    run(1.0);
    ASSERT_EQ(liveDudeCount(), 1);
    const int first = dudeAt(0);
    EXPECT_EQ(getSquid(first)->getQ(), GO_HOME);
    EXPECT_NE(getPathProcess(first), nullptr) << "on its way to a producer";
    run(5.0);
    EXPECT_EQ(liveDudeCount(), 2);
    run(10.0);
    EXPECT_EQ(liveDudeCount(), 2) << "no more dwellers than producers";

    // An explosion near the first: it burns and runs home.
    const MainSquid& d = *getMainSquid(first);
    scareDudesNear(d.x, d.y);
    EXPECT_EQ(d.getQ(), SCARED);
    run(0.3);
    fullFrame();
    writeScreen("ui", "dwellers");
    // Each dweller shows: the picture without them differs around every one.
    const std::vector<uint8_t> with = pixels();
    std::vector<BoardCoord> places;
    for (int i = 0; i < liveDudeCount(); ++i)
    {
        MainSquid& m = *getMainSquid(dudeAt(i));
        places.push_back(m.getPos());
        m.depop(pfDONT_TRANSMIT);
    }
    fullFrame();
    int drawn = 0;
    for (const BoardCoord& p : places)
    {
        ScreenPos at;
        at.fromBoard(p.x, p.y);
        int changed = 0;
        for (int y = std::max(0, at.y - 16); y < std::min(SCREEN_HEIGHT, at.y + 8); ++y)
            for (int x = std::max(0, at.x - 10); x < std::min(SCREEN_WIDTH, at.x + 10); ++x)
                changed += with[size_t(y) * SCREEN_WIDTH + x] != pixel(x, y);
        drawn += changed > 3;
    }
    EXPECT_EQ(drawn, liveDudeCount());
}

} // namespace
