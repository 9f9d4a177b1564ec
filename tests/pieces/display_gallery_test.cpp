/// @file The mana ring and the range markers with the data set's own pictures and fort
/// palette, drawn into the 8-bit buffer and written as "testrun/pieces/displays.ppm" of
/// the build for a person to look at: a wind battery's ring, a rain cannon facing east,
/// a sun cannon's four sides and a wind archer facing east.
#include "ui/ui_harness.h"

#include "core/BaseFile.h"
#include "core/Kernel.h"
#include "core/state.h"
#include "core/archive.h"
#include "display/ColorSort.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "pieces/ManaDisplay.h"
#include "tests/display/picture_tools.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"
#include "world/unit.h"

#include <filesystem>
#include <sys/stat.h>

using namespace uitest;

namespace
{

namespace fs = std::filesystem;
const fs::path buildDir = CIRROVEX_BINARY_DIR;

class DisplayGallery : public UiHarness
{
protected:
    void SetUp() override
    {
        UiHarness::SetUp();
        ASSERT_TRUE(fs::exists(buildDir / "d" / "_shapes.shp")) << "build the data target first";
        mkdir("d", 0755);
        setBasePath(buildDir.c_str());
        setSecondBasePath(nullptr);
        initTypes();
        registerWorldSquidClasses();
        registerManaDisplayClasses();
        loadPalette("d/fort.col");
        initColorSort();
        buildColorTables();
        initKernel();
        server = boss = 1;
    }
    void TearDown() override
    {
        initKernel();
        server = boss = 0;
        masterShapeDatabase.close();
        freeArchiveLists();
        setBasePath("");
        UiHarness::TearDown();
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

    RgbPicture shot{SCREEN_WIDTH, SCREEN_HEIGHT, std::vector<uint8_t>(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3)};
    int markerPixels = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
        {
            const LogPaletteEntry& e = logicalPalette[pixel(x, y)];
            uint8_t* p = &shot.rgb[(size_t(y) * SCREEN_WIDTH + x) * 3];
            p[0] = e.red, p[1] = e.green, p[2] = e.blue;
            markerPixels += pixel(x, y) != BACKGROUND;
        }
    writePpm((buildDir / "testrun" / "pieces" / "displays.ppm").string(), shot);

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
