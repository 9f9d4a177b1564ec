/// @file The interface harness over the generated data set: its types and shapes read
/// from the build's "d" directory and its fort palette with the colour tables, for
/// tests that draw what a player sees.
#pragma once

#include "ui_harness.h"

#include "core/BaseFile.h"
#include "core/archive.h"
#include "display/ColorSort.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "tests/display/picture_tools.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

#include <filesystem>
#include <sys/stat.h>

namespace uitest
{

class DataSetHarness : public UiHarness
{
protected:
    void SetUp() override
    {
        UiHarness::SetUp();
        ASSERT_TRUE(std::filesystem::exists(buildDir() / "d" / "_shapes.shp")) << "build the data target first";
        // What a test writes lands in its own directory; what it reads and did not write
        // comes from the build's data set, which other tests copy while this one runs.
        mkdir("d", 0755);
        setBasePath(std::filesystem::current_path().c_str());
        setSecondBasePath(buildDir().c_str());
        initTypes();
        loadPalette("d/fort.col");
        initColorSort();
        buildColorTables();
    }
    void TearDown() override
    {
        masterShapeDatabase.close();
        freeArchiveLists();
        setBasePath("");
        setSecondBasePath(nullptr);
        UiHarness::TearDown();
    }
    static std::filesystem::path buildDir() { return CIRROVEX_BINARY_DIR; }
    /// The screen in the palette's colours as "testrun/FOLDER/NAME.ppm" of the build,
    /// beside the test runs (a test's own working directory does not keep it).
    static void writeScreen(const char* folder, const char* name)
    {
        RgbPicture shot{SCREEN_WIDTH, SCREEN_HEIGHT, std::vector<uint8_t>(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3)};
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
            {
                const LogPaletteEntry& e = logicalPalette[pixel(x, y)];
                uint8_t* p = &shot.rgb[(size_t(y) * SCREEN_WIDTH + x) * 3];
                p[0] = e.red, p[1] = e.green, p[2] = e.blue;
            }
        writePpm((buildDir() / "testrun" / folder / (std::string(name) + ".ppm")).string(), shot);
    }
};

} // namespace uitest
