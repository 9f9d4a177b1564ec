/// @file The game's own type files: every one parses cleanly and gives the values the
/// rest of the program relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "typeTestSupport.h"
#include "world/RiftTypeTable.h"
#include "world/frameLookup.h"
#include "world/shapeDatabase.h"

namespace
{

// The path is built once for the whole file, so the existence check, the skip message and the load
// in SetUp agree on the directory.
const std::filesystem::path typeDirectory = std::filesystem::path(CIRROVEX_SOURCE_DIR) / "data/types";

// The fixture loads the real directory anew for each test, and the tests only read the result. The
// first test checks limits that must hold for every object type, the second the groups, costs and
// kinds of a few named ones.
class RealTypeFilesTest : public ::testing::Test
{
protected:
    // One file stands for the whole directory: without it GTEST_SKIP leaves SetUp, and the test
    // body is not run. The table and the shape database are cleared before the load, so nothing an
    // earlier test left in them can pass for file data.
    void SetUp() override
    {
        if (!std::filesystem::exists(typeDirectory / "fenceShield.type"))
            GTEST_SKIP() << "no type files in " << typeDirectory;
        resetTypeTable();
        masterShapeDatabase.close();
        MemoryTypeSource source = MemoryTypeSource::fromDirectory(typeDirectory);
        result = loadTypeFiles(source);
    }

    // As a member it exists before SetUp runs, so it already catches what the load reports.
    TraceCapture capture;
    // Starting at -1 keeps a load that never ran from looking like the 0 of a good one.
    int result = -1;
};

TEST_F(RealTypeFilesTest, EveryFileParsesIntoItsOwnRecord)
{
    EXPECT_EQ(result, 0);
    EXPECT_EQ(capture.parseErrors(), std::vector<std::string>{});
    EXPECT_EQ(capture.reports(), 0) << capture.text();
    // Type numbers count from the start of the table and object names from the first object type,
    // hence the subtraction.
    for (int typeNum = firstObjectType; typeNum < numTypes; ++typeNum)
    {
        const RiftType& type = *getType(typeNum);
        EXPECT_EQ(type.name, getObjectTypeName(typeNum - firstObjectType));
        EXPECT_GE(type.numFrames, 1) << type.name;
        EXPECT_GE(type.orientationCount, 1) << type.name;
        EXPECT_LT(type.defaultFrame, type.numFrames) << type.name;
        // Only the upper bound is checked here, because a fresh record holds -1 for the help and
        // base frames.
        EXPECT_LT(type.helpFrame, type.numFrames) << type.name;
        EXPECT_LT(type.gumpFrame, type.numFrames) << type.name;
        EXPECT_LT(type.baseFrame, type.numFrames) << type.name;
        for (const FrameKey& key : type.frameKeys)
            EXPECT_TRUE(isOrientationLetter(key.letter())) << type.name;
        EXPECT_TRUE(type.footX >= 1 && type.footX <= maxFootpadInTilesX) << type.name;
        EXPECT_TRUE(type.footY >= 1 && type.footY <= maxFootpadInTilesY) << type.name;
        EXPECT_GE(type.group, 0) << type.name << ": unknown group name";
    }
}

TEST_F(RealTypeFilesTest, TypesTheCodeNamesCarryWhatItReads)
{
    EXPECT_GT(getType(windArcherType)->cost, 0.0f);
    EXPECT_GT(getType(geyserType)->cost, 0.0f);
    EXPECT_GT(getType(priestType)->maxHitPoints, 0);
    // The genus is a set of bits and is tested with a mask; the group is a single value and is
    // compared whole.
    EXPECT_NE(getType(priestType)->genus & gPRIEST, 0u);
    for (int gun : {sunArcherType, windArcherType, thunderArcherType})
        EXPECT_EQ(getType(gun)->group, grARCHER) << getType(gun)->name;
    for (int gun : {sunCannonType, rainCannonType, thunderCannonType})
        EXPECT_EQ(getType(gun)->group, grCANNON) << getType(gun)->name;
    for (int blocker : {sunBlockerType, thunderBlockerType, windBlockerType, rainBlockerType})
        EXPECT_NE(getType(blocker)->genus & gBLOCKER, 0u) << getType(blocker)->name;
    for (int battery : {windBatteryType, rainBatteryType, thunderBatteryType})
        EXPECT_NE(getType(battery)->genus & gBATTERY, 0u) << getType(battery)->name;
    EXPECT_NE(getType(bridgeType)->genus & gBRIDGE, 0u);
    EXPECT_NE(getType(geyserType)->genus & gGEYSER, 0u);
}

} // namespace
