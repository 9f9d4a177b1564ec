/// @file The type table: numbers and names, checked access, the finishing step, and the
/// whole start-up load from type files and a shape database through the file layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/archive.h"
#include "core/archiveWriter.h"
#include "units/mission.h"
#include "world/BoardCoord.h"
#include "typeTestSupport.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

namespace
{

// Each test starts from a reset table. The capture counts reports from its creation on, so tests
// that expect an exact number take the count before and compare the difference.
class TypeTableTest : public ::testing::Test
{
protected:
    void SetUp() override { resetTypeTable(); }
    TraceCapture capture;
};

// Lookup ignores case, as "BRIDGE" and "priest" show, and a name that is not in the table gives
// -1.
TEST_F(TypeTableTest, NumbersAndWholeNames)
{
    EXPECT_EQ(findTypeNum("BRIDGE"), 82);
    EXPECT_EQ(findTypeNum("priest"), 158);
    EXPECT_EQ(findTypeNum("thunderCannonMissile"), 132);
    EXPECT_EQ(findTypeNum("fakeThreeByThreeSurface"), 162);
    EXPECT_EQ(findTypeNum("evilRaySystemProcessType"), 10);
    EXPECT_EQ(findTypeNum("flyingShrapnelSystemProcessType"), 16);
    EXPECT_EQ(findTypeNum("ContentForm"), 6);
    EXPECT_EQ(findTypeNum("noSuchType"), -1);
    EXPECT_EQ(findTypeNum(""), -1);
    int before = capture.reports();
    // A null name gives the same -1 as an unknown one but also files one report, so callers should
    // not use it as an ordinary miss.
    EXPECT_EQ(findTypeNum(nullptr), -1);
    EXPECT_EQ(capture.reports() - before, 1);

    EXPECT_EQ(getType(10)->name, "evilRaySystemProcessType");
    EXPECT_EQ(getType(61)->name, "sharedRegularProcessType");
    EXPECT_STREQ(getProcessTypeName(51), "sharedRegularProcessType");
    EXPECT_STREQ(getObjectTypeName(100), "fenceShield");
    // These numbers lie inside the table and have records, but no type is named there, so a valid
    // number does not promise a name.
    for (int empty : {0, 5, 7, 8, 9, 62, 63, 69})
        EXPECT_EQ(getType(empty)->name, "") << empty;
    EXPECT_EQ(getType(bridgeType)->getTypeNum(), 82);
}

// A bad number yields the address of record 0 instead of null, so the result can be dereferenced
// without a check. The one report per call is the only sign of the mistake.
TEST_F(TypeTableTest, OutOfRangeNumbersGiveTheEmptyRecord)
{
    for (int typeNum : {-1, 171, 255, 100000})
    {
        int before = capture.reports();
        EXPECT_EQ(getType(typeNum), getType(0)) << typeNum;
        EXPECT_EQ(capture.reports() - before, 1);
    }
}

// Frame numbers and the tech bit start at -1 because 0 is a valid index, while the footprint
// starts at one tile so that size arithmetic works on a record no file has filled.
TEST_F(TypeTableTest, FreshRecordsHaveSaneDefaults)
{
    for (int typeNum = 0; typeNum < numTypes; ++typeNum)
    {
        const RiftType& type = *getType(typeNum);
        EXPECT_EQ(type.footX, 1);
        EXPECT_EQ(type.footY, 1);
        EXPECT_EQ(type.theme, themeNONE);
        EXPECT_EQ(type.group, NO_GROUP);
        EXPECT_EQ(type.helpFrame, -1);
        EXPECT_EQ(type.baseFrame, -1);
        EXPECT_EQ(type.techBit, -1);
        EXPECT_EQ(type.shapes, nullptr);
    }
}

TEST_F(TypeTableTest, PriestHasAQuarterOfItsHitPointsInTutorials)
{
    // The value 203 does not divide by 4, so the test also fixes the rounding: 203 / 4 = 50.75
    // becomes 50. The second type gets the same value to show that the cut is bound to the priest
    // and not to the tutorial alone.
    getType(priestType)->maxHitPoints = 203;
    getType(dudeType)->maxHitPoints = 203;
    EXPECT_EQ(getType(priestType)->getMaxHitPoints(), 203);
    inTutorial = true;
    EXPECT_EQ(getType(priestType)->getMaxHitPoints(), 50);
    EXPECT_EQ(getType(dudeType)->getMaxHitPoints(), 203);
    // This is a global that resetTypeTable in SetUp is not relied on to restore, so it is put back
    // by hand; otherwise later tests could see quartered hit points.
    inTutorial = false;
}

TEST_F(TypeTableTest, FootprintAndDump)
{
    RiftType& type = *getType(sunCannonType);
    type.footX = 3;
    type.footY = 2;
    type.height = 2;
    int x = 0, y = 0;
    type.getFoot(0, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, 2));
    // Flag 1 adds the height to the second measure: 2 + 2 = 4.
    type.getFoot(1, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, 4));

    struct RectCase
    {
        BoardCoord position;
        int flags;
        bool art;
        BoardRect expected;
    };
    // The position is the far corner of the footprint. With a 3 x 2 foot at (10, 10) the near
    // corner is 10 - (3 - 1) = 8 and 10 - (2 - 1) = 9; with the height of 2 added, y becomes 10 -
    // (4 - 1) = 7. The art rectangle takes off the full sizes, 10 - 3 = 7 and 10 - (2 + 2) = 6, so
    // it reaches one tile further than the footprint with height.
    const RectCase rects[] = {
        {{10, 10}, 0, false, {8, 9, 10, 10}},
        {{10, 10}, 1, false, {8, 7, 10, 10}},     // with the height
        {{1, 1}, 0, false, {1, 1, 1, 1}},         // the far corner clamped onto the board
        {{300, 5}, 0, false, {255, 4, 255, 4}},   // off the board: collapsed onto that corner
        {{10, 10}, 0, true, {7, 6, 10, 10}},      // the picture reaches the height up
        {{2, 2}, 0, true, {1, 1, 2, 2}},
    };
    for (const RectCase& c : rects)
    {
        BoardRect r = c.art ? type.getArtRect(c.position) : type.getFootRect(c.position, c.flags);
        // The corners are compared as vectors so that a failure prints all four numbers at once.
        EXPECT_EQ(std::vector<float>({r.x0, r.y0, r.x1, r.y1}),
                  std::vector<float>({c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1}))
            << c.position.x << "," << c.position.y << " art " << c.art;
    }

    // The dump writes flags in decimal: 0x812 is 2048 + 18 = 2066, the number searched for below.
    type.typeFlags = 0x812;
    type.depth = -20;
    type.numFrames = 7;
    type.dump();
    EXPECT_NE(capture.text().find("128:sunCannon, flags=2066, depth=-20 numFrames=7\n"), std::string::npos);
}

// One row of the finishing test: setUp changes a fresh record the way a type file might,
// finishTypeRecord runs, and holds judges what came out. The text in what names the row when it
// fails.
struct FinishCase
{
    const char* what;
    int typeNum;
    std::function<void(RiftType&)> setUp;
    std::function<bool(const RiftType&)> holds;
};

TEST_F(TypeTableTest, FinishingStepDerivesFlagsCostsAndMana)
{
    // The stored levelIndex is one less than the level, so level 0 is stored as -1. The inner
    // lambda captures by value because it is called after piece has returned and its parameters
    // are gone.
    auto piece = [](int group, int level, int theme) {
        return [=](RiftType& r) {
            r.group = group;
            r.levelIndex = level - 1;
            r.theme = theme;
        };
    };
    // The first rows fix the derived values for pieces. Cost is 200 per level, so level 3 gives
    // 600. Mana has one letter per level: the weather letter repeated, with "s" last from level 2
    // on, so level 3 rain gives "rrs" and level 1 wind just "w". The text stops at nine letters,
    // and level 20 and level 2000000000 end up the same.
    const FinishCase cases[] = {
        {"level 3 rain piece", sunArcherType, piece(grARCHER, 3, themeRAIN),
         [](const RiftType& r) { return std::string(r.mana) == "rrs" && r.cost == 600 && (r.genus & gGUN); }},
        {"level 2 sun piece", sunArcherType, piece(grCANNON, 2, themeSUN),
         [](const RiftType& r) { return std::string(r.mana) == "ss" && r.cost == 400; }},
        {"level 1 wind piece", sunArcherType, piece(grMISC, 1, themeWIND),
         [](const RiftType& r) { return std::string(r.mana) == "w" && r.cost == 200; }},
        {"level 0 piece", sunArcherType, piece(grMISC, 0, themeWIND),
         [](const RiftType& r) { return r.mana[0] == '\0' && r.cost == 0; }},
        {"piece without weather", sunArcherType, piece(grMISC, 2, themeNONE),
         [](const RiftType& r) { return r.mana[0] == '\0'; }},
        {"high level stays in the field", sunArcherType, piece(grMISC, 20, themeRAIN),
         [](const RiftType& r) { return std::string(r.mana) == "rrrrrrrrs"; }},
        {"a huge level from a file builds no huge text", sunArcherType, piece(grMISC, 2000000000, themeRAIN),
         [](const RiftType& r) { return std::string(r.mana) == "rrrrrrrrs"; }},
        {"given mana is lower-cased", sunArcherType,
         [&](RiftType& r) {
             // A text that is already set wins over the derived one: level 3 rain would give
             // "rrs", but "WRT" is kept and only changed to lower case.
             piece(grMISC, 3, themeRAIN)(r);
             std::strcpy(r.mana, "WRT");
         },
         [](const RiftType& r) { return std::string(r.mana) == "wrt"; }},
        {"walker of level 2", sunWalkerType,
         [&](RiftType& r) {
             // A walker costs twice as much as other pieces of its level: 800 here against 400 for
             // the level 2 sun piece above.
             piece(grWALKER, 2, themeSUN)(r);
             r.genus = gWALKER;
         },
         [](const RiftType& r) {
             return r.cost == 800 && r.carrierKind == 0x20 && (r.typeFlags & TYPE_FLAG_CONTAINER) &&
                    (r.typeFlags & TYPE_FLAG_MOBILE_PIECE);
         }},
        {"non-piece keeps cost and mana", geyserType, [](RiftType& r) { r.levelIndex = 2; },
         [](const RiftType& r) { return r.cost == 0 && r.mana[0] == '\0'; }},
        {"priest", priestType,
         [&](RiftType& r) {
             // The priest is set up as a full level 3 piece with a cost of its own, to show that
             // the finishing step clears the cost and derives no mana for it in spite of both.
             piece(grMISC, 3, themeSUN)(r);
             r.cost = 99;
         },
         [](const RiftType& r) { return r.cost == 0 && r.mana[0] == '\0'; }},
        {"guy", dudeType,
         [](RiftType& r) {
             // The gGUY bit is enough to clear a cost that was given.
             r.genus = gGUY;
             r.cost = 99;
         },
         [](const RiftType& r) { return r.cost == 0; }},
        {"factory emplacement", sunFactoryType, [](RiftType& r) { r.genus = gFACTORY | gEMPLACEMENT; },
         [](const RiftType& r) {
             // The factory bit matters for the last condition: the plain emplacement in the 3 x 3
             // row below does become a mobile piece, while this one must not.
             return r.carrierKind == 0x10 && (r.typeFlags & TYPE_FLAG_FACTORY_EXTRA) &&
                    (r.typeFlags & TYPE_FLAG_CONTAINER) && (r.genus & gDROP_BLOCKING) &&
                    !(r.typeFlags & TYPE_FLAG_MOBILE_PIECE);
         }},
        {"vortex", windVortexType, [](RiftType& r) { r.genus = gVORTEX; },
         [](const RiftType& r) {
             uint32_t want = TYPE_FLAG_USES_MANA | TYPE_FLAG_VORTEX_EXTRA | TYPE_FLAG_POWERED | TYPE_FLAG_CONTAINER;
             // Masking and comparing with want demands all four flags; a bare mask test would pass
             // with just one of them.
             return (r.typeFlags & want) == want && r.carrierKind == 0x10;
         }},
        {"battery group", windBatteryType, [](RiftType& r) { r.group = grBATTERY; },
         [](const RiftType& r) { return (r.genus & gBATTERY) && (r.typeFlags & TYPE_FLAG_POWERED); }},
        {"blocker group", sunBlockerType, [](RiftType& r) { r.group = grBLOCKER; },
         [](const RiftType& r) { return (r.genus & gBLOCKER) && !(r.genus & gGUN); }},
        {"bomb", bombHealType, [](RiftType& r) { r.genus = gBOMB; },
         [](const RiftType& r) { return r.bombKind == 1 && (r.typeFlags & TYPE_FLAG_MAY_DROP_ON_ISLE); }},
        {"buried", buriedType, [](RiftType& r) { r.genus = gBURIED; },
         [](const RiftType& r) { return (r.typeFlags & TYPE_FLAG_SAVE_QA) != 0; }},
        {"usage means mana", bombHealType, [](RiftType& r) { r.maxUsage[2] = 1; },
         [](const RiftType& r) { return (r.typeFlags & TYPE_FLAG_USES_MANA) != 0; }},
        {"rim only", mogType, [](RiftType& r) { r.typeFlags = TYPE_FLAG_MAY_DROP_ON_RIM; },
         [](const RiftType& r) { return !(r.typeFlags & TYPE_FLAG_MAY_DROP_ON_ISLE); }},
        {"3 x 3 emplacement drops anywhere", sunCannonType,
         [](RiftType& r) {
             // The record starts with the rim flag alone and must end with both drop flags. The
             // rim only row above shows that the rim flag by itself does not bring the isle flag.
             r.genus = gEMPLACEMENT;
             r.typeFlags = TYPE_FLAG_MAY_DROP_ON_RIM;
             r.footX = r.footY = 3;
         },
         [](const RiftType& r) {
             uint32_t both = TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_MAY_DROP_ON_RIM;
             return (r.typeFlags & both) == both && (r.typeFlags & TYPE_FLAG_MOBILE_PIECE);
         }},
        {"dais on isles", daisType,
         [](RiftType& r) {
             r.genus = gDAIS;
             r.typeFlags = TYPE_FLAG_MAY_DROP_ON_RIM;
         },
         [](const RiftType& r) { return (r.typeFlags & TYPE_FLAG_MAY_DROP_ON_ISLE) != 0; }},
        {"footY 6 becomes 8", treeTwoType, [](RiftType& r) { r.footY = 6; },
         [](const RiftType& r) { return r.footY == 8; }},
        {"construction rate and cursor depth", treeTwoType, [](RiftType& r) { r.depth = -35; },
         [](const RiftType& r) { return r.constructionRate == 10.0f && r.cursorDepth == -35; }},
        {"given cursor depth stays", treeTwoType,
         [](RiftType& r) {
             // hasCursorDepth tells a given cursor depth from one never set. Without it the
             // finishing step copies the depth, as the row above shows with -35.
             r.depth = -35;
             r.cursorDepth = -40;
             r.hasCursorDepth = 1;
         },
         [](const RiftType& r) { return r.cursorDepth == -40; }},
    };
    for (const FinishCase& c : cases)
    {
        // Several rows use the same type, and derived values look like given ones the second time
        // round: a mana text of "rrs" left by the first row would be kept instead of the "ss" the
        // second one expects.
        resetTypeTable();
        RiftType& record = *getType(c.typeNum);
        c.setUp(record);
        finishTypeRecord(record);
        EXPECT_TRUE(c.holds(record)) << c.what;
    }

    int before = capture.reports();
    // The two save flags do not go together on one record, and finishing it files exactly one
    // report. The count is taken after the loop so that reports from the rows do not matter.
    getType(dudeType)->typeFlags = TYPE_FLAG_SAVE_QA | TYPE_FLAG_SAVE_QB;
    finishTypeRecord(*getType(dudeType));
    EXPECT_EQ(capture.reports() - before, 1);
}

TEST_F(TypeTableTest, FactoriesRegisteredBeforeOrAfterTheTableIsBuilt)
{
    // A lambda without captures turns into a plain function pointer, so the test can compare it by
    // address; it is never called here.
    SquidFactory early = [](void*, int, int) -> Squid* { return nullptr; };
    setSquidFactory(bridgeType, early);
    resetTypeTable();
    // A factory set before the reset is remembered but not yet in the record;
    // registerTypeFactories puts it there. Once that has run, setSquidFactory changes the record
    // at once, as the null below shows.
    EXPECT_EQ(getType(bridgeType)->factory, nullptr);
    registerTypeFactories();
    EXPECT_EQ(getType(bridgeType)->factory, early);
    setSquidFactory(bridgeType, nullptr);
    EXPECT_EQ(getType(bridgeType)->factory, nullptr);

    int before = capture.reports();
    // numTypes is one past the last valid number. Each of the two refused calls files one report,
    // hence the 2.
    setSquidFactory(numTypes, early);
    setProcessFactory(bridgeType, nullptr); // not a process type
    EXPECT_EQ(capture.reports() - before, 2);
}

/// The whole load through the file layer: the fixture type files, minimal files for the
/// other types and a shape database with eight frames per type, loose or archived.
class InitTypesTest : public TypeTableTest
{
protected:
    // Builds a private directory tree that initTypes can load from, but leaves the shape database
    // in memory only. Each test decides whether to write it loose, pack it into an archive or do
    // without it.
    void SetUp() override
    {
        // The override replaces the base version, so the table reset has to be called by hand.
        TypeTableTest::SetUp();
        theConfiguration.clear();
        theConfiguration.beginSection("types test");
        globalConfiguration.clear();
        std::string pattern = (std::filesystem::current_path() / "types.XXXXXX").string();
        // mkdtemp overwrites the X's in place, which is why it gets the string's own buffer and
        // why root is copied only afterwards. ASSERT leaves SetUp on failure, before anything is
        // created under an empty root.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/d");
        setBasePath(root.c_str());
        setSecondBasePath(nullptr);

        std::filesystem::path fixtures = std::filesystem::path(CIRROVEX_SOURCE_DIR) / "tests/world/fixtures";
        // Every object type needs a file here. Those without a fixture get a two-line one with
        // their name and a single frame, just enough for the loader to fill the record.
        for (int i = 0; i < NUM_OBJECT_TYPES; ++i)
        {
            std::string name = getObjectTypeName(i);
            std::filesystem::path fixture = fixtures / (name + ".type");
            std::filesystem::path target = root + "/d/" + name + ".type";
            if (std::filesystem::exists(fixture))
            {
                std::filesystem::copy_file(fixture, target);
                fixtureNames.insert(name);
            }
            else
                std::ofstream(target) << "typename " << name << "\nA 0 : : \"" << name << ".gif\" # 0 ;\n";
        }
        // There is one block per object type, in table order. The third number is read back as the
        // header's tileW and equals the type's index, so a test can tell whose block a type was
        // bound to.
        std::vector<std::vector<TestFrame>> blocks(NUM_OBJECT_TYPES);
        for (int i = 0; i < NUM_OBJECT_TYPES; ++i)
            for (int frame = 0; frame < 8; ++frame)
                blocks[i].push_back({int16_t(i + 1), int16_t(frame), float(i)});
        database = buildShapeDatabase(blocks, 100);
    }

    // The shape database, archive list, base path and configurations are global and outlive the
    // fixture, so they are undone here to keep later tests off this directory and its data.
    void TearDown() override
    {
        masterShapeDatabase.close();
        freeArchiveLists();
        setBasePath("");
        theConfiguration.clear();
        globalConfiguration.clear();
    }

    void writeLooseDatabase()
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before initTypes can read it.
        std::ofstream(root + "/d/_shapes.shp", std::ios::binary)
            .write(reinterpret_cast<const char*>(database.data()), static_cast<std::streamsize>(database.size()));
    }

    std::string root;
    std::set<std::string> fixtureNames;
    std::vector<uint8_t> database;
};

TEST_F(InitTypesTest, LoadsEveryTypeFromFilesAndBindsItsShapes)
{
    // The database has to be on disk before initTypes, which loads the type files and binds the
    // shapes in one call.
    writeLooseDatabase();
    initTypes();
    EXPECT_EQ(fixtureNames.size(), 8u);
    EXPECT_EQ(capture.parseErrors(), std::vector<std::string>{});
    EXPECT_EQ(masterShapeDatabase.size(), database.size());

    for (int typeNum = firstObjectType; typeNum < numTypes; ++typeNum)
    {
        const RiftType& type = *getType(typeNum);
        EXPECT_EQ(type.name, getObjectTypeName(typeNum - firstObjectType));
        ASSERT_NE(type.shapes, nullptr) << type.name;
        FrameHeader header;
        // ASSERT ends the test on a failed read, so the width below is not compared from a header
        // that was never filled.
        ASSERT_TRUE(type.getFrameHeader(0, header)) << type.name;
        EXPECT_FLOAT_EQ(header.tileW, float(typeNum - firstObjectType)); // its own block
    }

    const RiftType& archer = *getType(windArcherType);
    EXPECT_EQ(archer.maxHitPoints, 120);
    EXPECT_EQ(archer.numFrames, 4);
    EXPECT_EQ(archer.defaultFrame, 0);
    EXPECT_EQ(archer.helpFrame, 3);
    EXPECT_EQ(archer.gumpFrame, 3);
    EXPECT_EQ(archer.frameKeys[2].flags(), FRAME_UNLIT | FRAME_CRACKED);
    EXPECT_EQ(archer.depth, -20);
    // This differs from the depth of -20, so the value must come from the file: the finishing step
    // would otherwise have copied the depth.
    EXPECT_EQ(archer.cursorDepth, -41);
    EXPECT_EQ(archer.helpText, "Shoots \nfast");
    EXPECT_STREQ(archer.mana, "ws");
    EXPECT_NE(archer.typeFlags & TYPE_FLAG_MAY_DROP_ON_RIM, 0u); // a 3 x 3 emplacement
    // Loading also sets values outside the records: this entry, maxArcherRange and, further down,
    // geyserResetCost. The configurations were cleared in SetUp, so the 300 stems from this load.
    EXPECT_EQ(getConfigInt("global.crossbowCost"), 300);
    EXPECT_FLOAT_EQ(maxArcherRange, 10.5f);

    const RiftType& bridge = *getType(bridgeType);
    EXPECT_EQ(bridge.numFrames, 5);
    EXPECT_EQ(bridge.baseFrame, 4);
    EXPECT_EQ(bridge.orientationCount, 3);
    // The result is an index into the record's own frames, here 3 out of 0 to 4.
    EXPECT_EQ(bridge.findFrame('K', 'P', 2), 3);
    EXPECT_EQ(bridge.frameKeys[4].second(), 'P');

    const RiftType& priest = *getType(priestType);
    EXPECT_EQ(priest.maxHitPoints, 203);
    EXPECT_EQ(priest.cost, 0.0f);
    EXPECT_NE(priest.typeFlags & TYPE_FLAG_FLYER_SHADOW, 0u);

    const RiftType& geyser = *getType(geyserType);
    EXPECT_EQ(geyser.footY, 8);
    EXPECT_EQ(geyser.hotFootX, 8);
    EXPECT_EQ(geyser.hotFootY, 11);
    EXPECT_STREQ(geyser.mana, "rt");
    EXPECT_EQ(geyserResetCost, 500);
    EXPECT_EQ(geyser.researchDepend, "sunCannon");

    EXPECT_FLOAT_EQ(getType(sunWalkerType)->cost, 800.0f);
    EXPECT_EQ(getType(sunWalkerType)->frameKeys[0].flags(), FRAME_FRINGE | FRAME_SUCK | FRAME_RIM | FRAME_HARD);
    EXPECT_NE(getType(windVortexType)->genus & gNOT_REAL, 0u);
}

TEST_F(InitTypesTest, ShapeDatabaseInsideAScrambledArchiveIsReadWhole)
{
    std::string archivePath = root + "/shapes.oarc";
    // The entry name is written with backslashes and without the base path, yet it must be found
    // as the same database that the other test stores at d/_shapes.shp. No loose copy exists here,
    // so the bytes can come only from the archive.
    ASSERT_TRUE(writeArchiveFile(archivePath.c_str(), {{"\\d\\_shapes.shp", {database.begin(), database.end()}}}, true));
    addArchive(archivePath.c_str());
    initTypes();
    // The size is asserted first because memcmp below reads that many bytes from both buffers.
    ASSERT_EQ(masterShapeDatabase.size(), database.size());
    EXPECT_EQ(std::memcmp(masterShapeDatabase.data(), database.data(), database.size()), 0);
    EXPECT_NE(getType(fenceShieldType)->shapes, nullptr);
}

// A missing database costs one report and does not stop the type files: the frame count of 4 is
// still read. Only the shapes stay null, and getFrameHeader then returns false, so callers have to
// check its result.
TEST_F(InitTypesTest, MissingDatabaseLeavesTypesWithoutShapes)
{
    int before = capture.reports();
    initTypes();
    EXPECT_EQ(capture.reports() - before, 1);
    EXPECT_NE(capture.text().find("(filename)"), std::string::npos);
    EXPECT_EQ(getType(windArcherType)->numFrames, 4);
    EXPECT_EQ(getType(windArcherType)->shapes, nullptr);
    FrameHeader header;
    EXPECT_FALSE(getType(windArcherType)->getFrameHeader(0, header));
}

} // namespace
