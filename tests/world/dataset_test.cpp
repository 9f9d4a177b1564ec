/// @file The generated data set of the build tree, loaded through the program's own type
/// loader and shape database and drawn with its raster code, checked against the rules
/// the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/mxassert.h"
#include "display/Raster.h"
#include "display/ShapeTable.h"
#include "typeTestSupport.h"
#include "world/CanonDecoder.h"
#include "world/RiftTypeTable.h"
#include "world/frameLookup.h"
#include "world/shapeDatabase.h"
#include "world/template.h"

namespace fs = std::filesystem;

namespace {

// The root of the build tree, handed in as a macro. With this directory as base path, a program
// name such as "d\setup.cfg" and a direct path below dataDir lead to the same file.
const fs::path buildDir = CIRROVEX_BINARY_DIR;
const fs::path dataDir = buildDir / "d";

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// vector and no error, so a missing counterpart shows up in the comparisons below as a difference
// in length.
std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Dereferences without a null check, so it may be called only with numbers of loaded types: the
// named constants, or the range from firstObjectType up to but not including numTypes, and only
// after initTypes has run.
const RiftType& type(int typeNum) { return *getType(typeNum); }

// Both parts must hold: the flag alone with 0 points, or points without the flag, do not count as
// having hit points.
bool hp(const RiftType& t) { return (t.typeFlags & TYPE_FLAG_HAS_HIT_POINTS) != 0 && t.maxHitPoints > 0; }

// Counts the shapes in the table, which is not the same as numFrames: a type with a shadow flag
// keeps twice as many. A type without a table counts as 0, so loops over its shapes simply do
// nothing.
int countShapes(const RiftType& t) { return t.shapes ? shapeTableCount(t.shapes) : 0; }

// Compares all four parts of the key exactly. The flags are not treated as a mask, so a search
// with flags 0 passes over a cracked frame that has the same letters and variant.
bool hasKey(const RiftType& t, char k0, char k1, int variant, int flags)
{
    for (const FrameKey& k : t.frameKeys)
        if (k.letter() == k0 && k.second() == k1 && k.variant() == variant && k.flags() == flags) return true;
    return false;
}

/// Draws shape n of a type into a buffer the size of its frame header's picture, its hot
/// spot where the header says; answers the pixels (255 where nothing was drawn) or an
/// empty buffer when the header and the shape disagree.
struct Drawn
{
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    // Pixels whose value is no longer 255, the fill value. A shape pixel of colour 255 itself
    // could not be told from the background and would not be counted.
    int drawn = 0;
    // The value that drawn is compared with: drawn itself when the shape's bounds fit the picture,
    // -1 when they do not, and 0 for an empty shape, so that an empty shape which still leaves
    // pixels is noticed.
    int expected = 0;
};

// Ties two separate records together: the frame header gives the picture size and hot spot, the
// shape header gives the bounds around that hot spot. If there is no shape n, the result keeps its
// defaults, with no pixels and both counts 0.
Drawn drawFrame(const RiftType& t, int n)
{
    Drawn out;
    const uint8_t* shape = shapeAt(t.shapes, n);
    if (!shape) return out;
    const FrameHeader header = readFrameHeader(t.shapes, n);
    ShapeHeader sh = readShapeHeader(shape);
    out.w = header.w, out.h = header.h;
    // The clamp keeps a negative product from turning into a huge size_t. The buffer must not be
    // resized after this, because the window below holds a raw pointer into it while the shape is
    // drawn.
    out.pixels.assign(size_t(std::max(0, out.w * out.h)), 255);
    RasterWindow window;
    window.bits = out.pixels.data();
    // The upper bounds name the last column and row and not the size, so a picture 16 pixels wide
    // ends at 15. The pane below repeats the same limits.
    window.xMax = out.w - 1;
    window.yMax = out.h - 1;
    RasterPane pane;
    pane.window = &window;
    pane.x1 = out.w - 1, pane.y1 = out.h - 1;
    // The hot spot is passed as the drawing position, so the shape's own coordinates, which may be
    // negative to the left of and above the hot spot, move into the picture.
    rasterDrawShape(&pane, t.shapes, n, header.hx, header.hy);
    for (uint8_t c : out.pixels) out.drawn += c != 255;
    // Every non-transparent pixel of the shape must land inside the header's picture.
    if (!sh.isEmpty())
    {
        // Moves the shape's bounds by the hot spot and tests all four edges. With a hot spot at 8
        // and bounds from -8 to 7, the columns run from 0 to 15 and fit a width of 16; a bound of
        // 8 would land on column 16 and fail.
        bool inside = sh.xmin + header.hx >= 0 && sh.ymin + header.hy >= 0 && sh.xmax + header.hx < out.w &&
                      sh.ymax + header.hy < out.h;
        // No count of pixels can be -1, so a shape that reaches outside can never compare equal to
        // drawn.
        out.expected = inside ? out.drawn : -1;
    }
    return out;
}

/// Loads the whole data set of the build tree once per test.
class DataSetTest : public ::testing::Test
{
protected:
    // The order matters: the shape file is checked first, and the base path is set before
    // initTypes loads the types from below it. A failed ASSERT here makes the framework skip the
    // test body, so no test looks at types that were not loaded.
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(dataDir / "_shapes.shp")) << "build the data target first: " << dataDir;
        theConfiguration.clear();
        theConfiguration.beginSection("data set test");
        globalConfiguration.clear();
        setBasePath(buildDir.c_str());
        setSecondBasePath(nullptr);
        initTypes();
    }
    // The database, archive lists, paths and configurations are global, so they are put back for
    // whichever test follows in the same process. The framework calls this even when SetUp stopped
    // at its first check.
    void TearDown() override
    {
        masterShapeDatabase.close();
        freeArchiveLists();
        setBasePath("");
        theConfiguration.clear();
        globalConfiguration.clear();
    }

    // As a member it is built before SetUp runs, so it is already in place when initTypes loads
    // the types, and the first test can ask it for parse errors and reports from that load.
    TraceCapture capture{"dataset_trace.txt"};
};

TEST_F(DataSetTest, EveryTypeLoadsWithoutAReportAndOwnsItsBlock)
{
    // Comparing with an empty list, and not just testing for emptiness, makes a failure print the
    // errors themselves.
    EXPECT_EQ(capture.parseErrors(), std::vector<std::string>{});
    EXPECT_EQ(capture.reports(), 0) << capture.text();
    for (int n = firstObjectType; n < numTypes; ++n)
    {
        const RiftType& t = type(n);
        ASSERT_NE(t.shapes, nullptr) << t.name;
        EXPECT_GT(t.numFrames, 0) << t.name;
        // Either shadow flag doubles the table. A type of 35 frames with a shadow must hold 70
        // shapes, and one without must hold exactly 35; a shape too many is as wrong as one too
        // few.
        bool shadows = (t.typeFlags & (TYPE_FLAG_SHADOW | TYPE_FLAG_FLYER_SHADOW)) != 0;
        EXPECT_EQ(countShapes(t), shadows ? 2 * t.numFrames : t.numFrames) << t.name;
        EXPECT_LE(t.footX, maxFootpadInTilesX) << t.name;
        EXPECT_LE(t.footY, maxFootpadInTilesY) << t.name;
        EXPECT_NE(t.description[0], '\0') << t.name;
    }
}

// Runs over every shape in the table and not just numFrames, so the shadow pictures of a type are
// drawn and checked as well.
TEST_F(DataSetTest, EveryFrameDrawsInsideItsPictureThroughTheRasterCode)
{
    for (int n = firstObjectType; n < numTypes; ++n)
    {
        const RiftType& t = type(n);
        for (int f = 0; f < countShapes(t); ++f)
        {
            const FrameHeader h = readFrameHeader(t.shapes, f);
            // The sizes are asserted before anything is drawn, since drawFrame builds its buffer
            // and its inclusive bounds from them. A failure here ends the whole test, while the
            // checks after it let the loop go on.
            ASSERT_GT(h.w, 0) << t.name << " frame " << f;
            ASSERT_GT(h.h, 0) << t.name << " frame " << f;
            // The header holds the same measures twice, in pixels and in tiles of 16 by 11 pixels.
            // A picture 48 pixels wide needs tileW 3, and a hot spot at row 22 needs tileHotY 2.
            // The tolerance allows for floating-point rounding.
            EXPECT_NEAR(h.tileW * 16, h.w, 0.01) << t.name << " frame " << f;
            EXPECT_NEAR(h.tileHotY * 11, h.hy, 0.01) << t.name << " frame " << f;
            Drawn d = drawFrame(t, f);
            EXPECT_EQ(d.expected, d.drawn) << t.name << " frame " << f << " reaches outside its picture";
        }
    }
}

// Checks in two ways: a table of rules for single types, then loops that choose types by group,
// genus or flag. A type added to the data is held to the general rules without being listed here,
// but needs its own row for anything special.
TEST_F(DataSetTest, PiecesKeepTheRulesTheGameReliesOn)
{
    // One requirement on one type. The text is printed with the type's name when the rule fails,
    // so it should say what the predicate tests. A type may have several rows, as the priest does.
    struct Rule
    {
        int typeNum;
        const char* what;
        std::function<bool(const RiftType&)> holds;
    };
    // Group arrays are indexed by letter counted from A, whether written as 'K' - 'A' or as 10:
    // index 1 is B, 3 is D, 9 is J and 10 to 14 are K to O. The bulf row asks for frame 30 to lie
    // in group D: a group starting at 24 with 8 frames passes, since 24 is not above 30 and 32 is.
    const std::vector<Rule> rules = {
        {geyserType, "a geyser costs more than 0 and is of genus geyser", [](const RiftType& t) { return t.cost > 0 && (t.genus & gGEYSER); }},
        {nuggetType, "a nugget costs more than 0 and is of genus nugget", [](const RiftType& t) { return t.cost > 0 && (t.genus & gNUGGET); }},
        {priestType, "the priest has at least 6 hit points, priest genus, no cost", [](const RiftType& t) { return hp(t) && t.maxHitPoints >= 6 && (t.genus & gPRIEST) && t.cost == 0; }},
        {priestType, "the priest walks as a carrier", [](const RiftType& t) { return (t.genus & gWALKER) != 0; }},
        {windArcherType, "the wind archer has a cost, 20 orientations of 5 frames", [](const RiftType& t) { return t.cost > 0 && t.orientations == 20 && t.numFrames == 100; }},
        {sunCannonType, "the sun cannon has the 28 frames of its turning table and keeps its frame", [](const RiftType& t) { return t.numFrames == 28 && (t.typeFlags & TYPE_FLAG_SAVE_QA); }},
        {sunArcherType, "the sun archer has 32 arm frames and a base frame", [](const RiftType& t) { return t.numFrames >= 33 && t.baseFrame >= 32; }},
        {islandType, "the island block is 3 x 3 of genus islandThreeByThree with 9 frames", [](const RiftType& t) { return t.footX == 3 && t.footY == 3 && (t.genus & gISLAND_THREE_BY_THREE) && t.numFrames >= 9 && t.tryFindFrame('P', 'P', 1) >= 0 && t.tryFindFrame('P', 'P', 3) >= 0; }},
        {islandStalagType, "the stalactite has the island's nine frames", [](const RiftType& t) { return t.numFrames >= 9; }},
        {bridgeConnectorType, "a bridge connector has a frame per side", [](const RiftType& t) { return t.numFrames == 4; }},
        {residenceType, "a residence is of genus residence with frames in pairs", [](const RiftType& t) { return (t.genus & gRESIDENCE) && t.numFrames % 2 == 0; }},
        {daisType, "the dais has its 176 ritual frames, burning groups K..N, 3 x 5 tiles", [](const RiftType& t) { return t.numFrames >= 175 && t.frameCountOf['K' - 'A'] >= 1 && t.frameCountOf['L' - 'A'] >= 3 && t.frameCountOf['M' - 'A'] >= 3 && t.frameCountOf['N' - 'A'] >= 3 && t.footX == 3 && t.footY == 5; }},
        {altarType, "the altar has its burning, upgrade, struggle and rest groups", [](const RiftType& t) { return t.frameCountOf['L' - 'A'] > 1 && t.frameCountOf['M' - 'A'] >= 1 && t.frameCountOf['O' - 'A'] > 1 && t.frameCountOf['P' - 'A'] >= 3 && (t.genus & gALTAR); }},
        {runeType, "a rune has its six station frames", [](const RiftType& t) { return t.numFrames >= 6; }},
        {iconType, "the rank icons have minor (B) and major (C) groups", [](const RiftType& t) { return t.orientationCount >= 3 && t.frameCountOf[1] > 0 && t.frameCountOf[2] > 0; }},
        {manaType, "the mana letters have 22 frames", [](const RiftType& t) { return t.numFrames == 22; }},
        {rangeType, "the range markers have groups A and B", [](const RiftType& t) { return t.frameCountOf[0] > 0 && t.frameCountOf[1] > 0; }},
        {flareType, "flares have groups A and B", [](const RiftType& t) { return t.frameCountOf[0] > 0 && t.frameCountOf[1] > 0; }},
        {animType, "anim has the shatter (B) and explosion (D) groups", [](const RiftType& t) { return t.frameCountOf[1] > 0 && t.frameCountOf[3] > 0; }},
        {manaboltType, "the influence icon has one group per weather", [](const RiftType& t) { return t.orientationCount == 4; }},
        {windWalkerType, "the wind walker has 16 walking and 19 turning frames", [](const RiftType& t) { return t.numFrames == 35; }},
        {bulfType, "the bulf walks in groups A..D and turns in E and F", [](const RiftType& t) { return t.numFrames >= 31 && t.orientationCount == 6 && t.firstFrameOf[1] <= 9 && t.firstFrameOf[3] <= 30 && t.firstFrameOf[3] + t.frameCountOf[3] > 30; }},
        {priestType, "the priest walks in A..H, lies in J and prays in K..O with 15 frames", [](const RiftType& t) { bool ok = t.frameCountOf[9] > 0; for (int g = 10; g <= 14; ++g) ok = ok && t.frameCountOf[g] >= 15; return ok; }},
        {dudeType, "dwellers have groups for 8 directions and one more", [](const RiftType& t) { return (t.genus & gGUY) && t.orientationCount == 9; }},
        {sunAviaryType, "the sun aviary has frames 0..30", [](const RiftType& t) { return t.numFrames == 31 && t.group == grAVIARY; }},
        {rainAviaryType, "the rain aviary has at least 12 frames", [](const RiftType& t) { return t.numFrames >= 12 && t.group == grAVIARY; }},
        {windAviaryType, "the wind aviary has 6 spin frames", [](const RiftType& t) { return t.numFrames == 6 && t.group == grAVIARY; }},
        {windFlyerType, "the whirlwind has at least 22 frames", [](const RiftType& t) { return t.numFrames >= 22; }},
        {rainFlyerType, "the storm jelly strikes at frame 6", [](const RiftType& t) { return t.numFrames >= 7; }},
        {battleIslandType, "the battle island's slot frames follow its base frame", [](const RiftType& t) { return t.baseFrame == 1 && t.numFrames >= 17; }},
        {fortGumpType, "the interface stock has groups A..L, four corners and eight marks", [](const RiftType& t) { return t.orientationCount >= 12 && t.frameCountOf['I' - 'A'] == 4 && t.frameCountOf['L' - 'A'] >= 8 && t.frameCountOf['J' - 'A'] >= 1; }},
        {growingRainBlockerType, "the growing rain blocker has growth stages", [](const RiftType& t) { return t.numFrames >= 3 && hp(t); }},
        {bombParalyzeType, "the paralysis picture is the default frame", [](const RiftType& t) { return t.defaultFrame > 0; }},
    };
    for (const Rule& r : rules) EXPECT_TRUE(r.holds(type(r.typeNum))) << type(r.typeNum).name << ": " << r.what;
    // Everything a path process walks needs both speeds (the path timing asserts them).
    for (int n : {dudeType, priestType, manaboltType, teleportEffectType})
        EXPECT_TRUE(type(n).speed > 0 && type(n).turningSpeed > 0) << type(n).name;

    // These rules build on each other's exceptions. The priest is left out where a cost is
    // demanded, because the table above demands that it has none; it is also left out of the
    // burning rule, together with the nugget and the geyser.
    for (int n = firstObjectType; n < numTypes; ++n)
    {
        const RiftType& t = type(n);
        // A gun needs a range above 0 and at most 22. The upper limit is inclusive, so exactly 22
        // still passes.
        if (t.group == grARCHER || t.group == grCANNON)
        {
            EXPECT_TRUE(hp(t)) << t.name << " is a gun without hit points";
            EXPECT_GT(t.range, 0.0f) << t.name;
            EXPECT_LE(t.range, 22.0f) << t.name << ": beyond the battery range scale";
            EXPECT_GT(t.hpPerSec, 0.0f) << t.name;
        }
        if (t.group == grBATTERY) EXPECT_TRUE(hp(t) && (t.genus & gBATTERY)) << t.name;
        if (t.group == grAVIARY || t.group == grBLOCKER) EXPECT_TRUE(hp(t)) << t.name;
        if (hp(t) && n != priestType && n != nuggetType && n != geyserType)
            EXPECT_NE(t.damageEffect, 0) << t.name << " has hit points but does not burn";
        // The genus is a set of bits, so a type can fall under several of these rules at once and
        // must then satisfy each of them. Picture number 0 is valid here; a negative one fails.
        if (t.genus & gBOMB)
        {
            EXPECT_GT(t.cost, 0.0f) << t.name;
            EXPECT_GT(t.range, 0.0f) << t.name << ": a bomb's range is its blast radius";
            EXPECT_GE(t.gumpFrame, 0) << t.name << " needs a picture";
        }
        if (t.genus & gFLYER) EXPECT_NE(t.typeFlags & TYPE_FLAG_FLYER_SHADOW, 0u) << t.name;
        if (t.genus & gBALLOON) EXPECT_NE(t.typeFlags & TYPE_FLAG_SHADOW, 0u) << t.name;
        // One bit out of the three is enough to demand both speeds, since the mask is tested as a
        // whole.
        if (t.genus & (gWALKER | gBALLOON | gFLYER))
            EXPECT_TRUE(t.speed > 0 && t.turningSpeed > 0) << t.name << " must move";
        if (t.group != NO_GROUP && n != priestType)
        {
            EXPECT_GT(t.cost, 0.0f) << t.name;
            EXPECT_GE(t.gumpFrame, 0) << t.name << " needs a picture for its cells and technology menus";
            EXPECT_NE(t.className[0], '\0') << t.name << " needs a class text";
        }
        if (t.genus & (gVORTEX))
            EXPECT_TRUE(t.frameCountOf[0] > 0 && t.frameCountOf[1] > 0 && t.frameCountOf[2] > 0) << t.name;
    }
    // Every technology bit names one type.
    std::map<int, std::string> bits;
    // A negative techBit means the type has none, and it is skipped. The others must stay below
    // 32, the number of bits in a 32-bit word. The map refuses a second entry for the same bit, so
    // a clash is reported under the name of the later type.
    for (int n = firstObjectType; n < numTypes; ++n)
        if (type(n).techBit >= 0)
        {
            EXPECT_LT(type(n).techBit, 32) << type(n).name;
            EXPECT_TRUE(bits.emplace(type(n).techBit, type(n).name).second) << type(n).name;
        }
    // Weathers balanced: every weather has buildable pieces on all three levels.
    for (int theme = themeWIND; theme <= themeSUN; ++theme)
        for (int level = 0; level < 3; ++level)
        {
            // Counts the types that match weather and level and can be built, meaning that they
            // have both a group and a technology bit. levelIndex runs from 0 to 2, while the
            // message prints levels 1 to 3.
            int count = 0;
            for (int n = firstObjectType; n < numTypes; ++n)
                count += type(n).theme == theme && type(n).levelIndex == level && type(n).group != NO_GROUP && type(n).techBit >= 0;
            EXPECT_GT(count, 0) << "weather " << theme << " has no piece of level " << level + 1;
        }
}

TEST_F(DataSetTest, RotatablePiecesHaveTheirFourLaidOrientations)
{
    // A lookup that finds nothing answers a negative number, so frame 0 is a valid hit. The four
    // letters stand for the four laid orientations, each with P as second letter and variant 0.
    for (int n : {thunderCannonType, rainCannonType, windArcherType, windBlockerType})
        for (char letter : {'L', 'M', 'N', 'O'})
            EXPECT_GE(type(n).tryFindFrame(letter, 'P', 0), 0) << type(n).name << " " << letter;
    // The wind archer's laid frames face their quarter (frame / 5 in its heading table).
    EXPECT_EQ(type(windArcherType).tryFindFrame('L', 'P', 0), 0);
    // With 5 frames per orientation, frames 0, 25, 50 and 70 are orientations 0, 5, 10 and 14 of
    // 20. The last step is 4 and not 5, so the four values cannot be computed as even quarters.
    EXPECT_EQ(type(windArcherType).tryFindFrame('M', 'P', 0), 25);
    EXPECT_EQ(type(windArcherType).tryFindFrame('N', 'P', 0), 50);
    EXPECT_EQ(type(windArcherType).tryFindFrame('O', 'P', 0), 70);
    for (int q = 0; q < 4; ++q)
        EXPECT_GE(type(sunFenceType).frameCountOf[q], 1) << "sun fence group " << q;
}

TEST_F(DataSetTest, GroundTilesHaveAFrameForEverySideAndCornerMask)
{
    // All sixteen letters from A to P, placed so that the index is a four-bit mask: 0 gives P and
    // 15 gives A. Both loops run over the full string, so all 256 pairs are looked up, from PP to
    // AA.
    const char* const letters = "PNOILJFBMHKEGDCA";
    for (int n : {isleType, edgeFarmType})
    {
        const RiftType& t = type(n);
        for (int m1 = 0; m1 < 16; ++m1)
            for (int m2 = 0; m2 < 16; ++m2)
                EXPECT_GE(t.tryFindFrame(letters[m1], letters[m2], 0), 0) << t.name << " " << letters[m1] << letters[m2];
        // Comparing with gISLAND itself demands every bit of it, whereas a test for nonzero would
        // accept a type that has just some of them.
        EXPECT_EQ(t.genus & gISLAND, gISLAND) << t.name;
        EXPECT_NE(t.typeFlags & TYPE_FLAG_SURFACE, 0u) << t.name;
    }
    const RiftType& isle = type(isleType);
    EXPECT_EQ(type(edgeFarmType).numFrames, isle.numFrames) << "edge farms take over a ground tile's frame";
    // The 36 interior pictures follow the first J frame.
    int firstJ = isle.firstFrameOf['J' - 'A'];
    // Both limits are asserted because the next loop indexes frameKeys directly. If the first J
    // frame were 100, the loop would read keys 101 to 136, so the type would need at least 137
    // frames.
    ASSERT_GE(firstJ, 0);
    ASSERT_LT(firstJ + 36, isle.numFrames);
    for (int k = 1; k <= 36; ++k) EXPECT_EQ(isle.frameKeys[size_t(firstJ + k)].letter(), 'A');
    // Edges carry the rim flag; those open to the south the fringe flag.
    for (const FrameKey& k : isle.frameKeys)
    {
        // The rim rule works in one direction: letters other than A must have the flag, and A is
        // not tested. The fringe rule works in both: the flag must be there without a south side
        // and must be absent with one.
        int sides = orientationSides(k.letter());
        if (k.letter() != 'A') EXPECT_NE(k.flags() & FRAME_RIM, 0) << k.letter() << k.second();
        EXPECT_EQ((k.flags() & FRAME_FRINGE) != 0, !(sides & SIDE_SOUTH)) << k.letter() << k.second();
    }
    // The first frame textures the fort pictures: a whole opaque tile.
    Drawn first = drawFrame(isle, 0);
    EXPECT_GE(first.w, 2);
    EXPECT_GE(first.h, 2);
    // Equal counts mean that not one pixel kept the background value 255, so the tile has no holes
    // and no uncovered edge.
    EXPECT_EQ(first.drawn, first.w * first.h);

    // Hanging rock: a plain frame for every key a ground tile asks for, lit frames
    // followed by their unlit twin, and a first frame whose top rows are whole.
    const RiftType& fringe = type(fringeType);
    EXPECT_NE(fringe.genus & gFRINGE, 0u);
    for (const FrameKey& k : isle.frameKeys)
    {
        // Only keys with the fringe flag ask for hanging rock, so the remaining ground keys put no
        // demand on this type.
        if (!(k.flags() & FRAME_FRINGE)) continue;
        bool plain = false;
        // Only the first letter has to match, and a frame counts as plain when it carries neither
        // the lit nor the unlit flag. A letter that has nothing but a lit pair fails.
        for (int f = 0; f < fringe.numFrames; ++f)
            plain = plain || (fringe.frameKeys[size_t(f)].letter() == k.letter() && !(fringe.frameKeys[size_t(f)].flags() & (FRAME_LIT | FRAME_UNLIT)));
        EXPECT_TRUE(plain) << "no plain hanging rock for " << k.letter();
    }
    for (int f = 0; f < fringe.numFrames; ++f)
        if (fringe.frameKeys[size_t(f)].flags() & FRAME_LIT)
        {
            // Guards the two lookups at f + 1, and so also states that the last frame may not be a
            // lit one. The twin must have the unlit flag and no other, with the same first letter.
            ASSERT_LT(f + 1, fringe.numFrames);
            EXPECT_EQ(fringe.frameKeys[size_t(f + 1)].flags(), FRAME_UNLIT);
            EXPECT_EQ(fringe.frameKeys[size_t(f + 1)].letter(), fringe.frameKeys[size_t(f)].letter());
        }
    Drawn strip = drawFrame(fringe, 0);
    // Rows 1 to 5 must be whole, while row 0 is left unchecked. Pixels lie row after row, so in a
    // picture 16 wide, column 3 of row 2 is at index 35.
    for (int y = 1; y <= 5; ++y)
        for (int x = 0; x < strip.w; ++x)
            EXPECT_NE(strip.pixels[size_t(y * strip.w + x)], 255) << "first hanging rock row " << y << " column " << x;

    // Both types are looked up with variant 1, unlike the ground tiles, which use variant 0. This
    // one needs nine letters, A to I, and the puzzle piece needs all sixteen from A to P.
    const RiftType& cells = type(noIslandType);
    EXPECT_EQ(cells.genus & gISLAND, gISLAND);
    for (char letter : std::string("ABCDEFGHI")) EXPECT_GE(cells.tryFindFrame(letter, 'P', 1), 0) << letter;
    for (char letter : std::string("ABCDEFGHIJKLMNOP"))
        EXPECT_GE(type(puzzlePieceType).tryFindFrame(letter, 'P', 1), 0) << letter;
}

TEST_F(DataSetTest, BridgesHavePlainCrackedAndHardFramesForEveryCanonLetter)
{
    const RiftType& b = type(bridgeType);
    EXPECT_NE(b.genus & gBRIDGE, 0u);
    EXPECT_NE(b.typeFlags & TYPE_FLAG_SURFACE, 0u);
    EXPECT_EQ(b.footX, 1);
    EXPECT_EQ(b.footY, 1);
    EXPECT_GE(b.gumpFrame, 0);
    const std::vector<std::pair<char, std::vector<int>>> sets = {
        {'B', {1, 2}}, {'C', {1, 2}}, {'D', {1, 2}}, {'E', {1, 2}}, {'F', {1}}, {'G', {1}},
        {'H', {1}}, {'I', {1}}, {'J', {1, 2}}, {'K', {1, 2}}};
    for (const auto& [letter, variants] : sets)
    {
        for (int v : variants)
        {
            // The plain frame must have no flags at all. Its cracked form is looked up 10 variants
            // higher, so plain 1 pairs with cracked 11 and plain 2 with cracked 12.
            EXPECT_TRUE(hasKey(b, letter, 'P', v, 0)) << letter << v;
            EXPECT_GE(b.tryFindFrameWithFlags(letter, 'P', v + 10, FRAME_CRACKED), 0) << letter << v << " cracked";
        }
        // These lookups take no variant, so one check per letter is enough, outside the loop over
        // variants.
        EXPECT_GE(b.findFrameByFlags(letter, 'P', FRAME_CRACKED), 0) << letter;
        EXPECT_GE(b.findFrameByFlags(letter, 'P', FRAME_HARD), 0) << letter;
    }
    // The end pieces just need a group of their own; a first frame below 0 means that the group is
    // missing.
    for (char end : std::string("LMNO")) EXPECT_GE(b.firstFrameOf[end - 'A'], 0) << end;
}

TEST_F(DataSetTest, EveryCanonCellFindsItsFrameUnderEveryRotation)
{
    // Loading the types may already have produced reports, so the test compares the count before
    // and after and judges only what the decoding adds.
    int before = capture.reports();
    for (int n : {bridgeType, puzzlePieceType, islandType, noIslandType, thunderCannonType, rainCannonType,
                  windArcherType, windBlockerType})
    {
        int count = 0;
        // The call also fills in count, which bounds the loop below. It is asserted so that a type
        // without a table stops the test and does not pass with zero canons tried.
        ASSERT_NE(getCanonTable(n, &count), nullptr) << type(n).name;
        // Walks every canon of the type at rotations 0, 2, 4 and 6, and every cell that the
        // decoder yields for each. Odd rotations are not tried.
        for (int canon = 0; canon < count; ++canon)
            for (int rotation = 0; rotation < 8; rotation += 2)
                for (CanonDecoder d(n, canon, rotation, 40.0f, 40.0f, false); d.isValid(); d.next())
                {
                    // A missing frame ends the test at once, with the type, canon and rotation in
                    // the message. A zero orientation is merely recorded, and the walk continues.
                    ASSERT_GE(d.getFrame(), 0) << type(n).name << " canon " << canon << " rotation " << rotation;
                    EXPECT_NE(d.getOrientation(), 0) << type(n).name << " canon " << canon;
                }
    }
    EXPECT_EQ(capture.reports() - before, 0) << capture.text();
}

TEST_F(DataSetTest, TypesDrawnInOwnerColoursCarryTheTeamRange)
{
    // Types recoloured through 228..245 must use that range somewhere in their frames.
    for (int n : {bridgeType, bridgeConnectorType, priestType, altarType, bulfType, sunWalkerType, rainWalkerType,
                  sunFlyerType, rainBalloonType, rainFlyerType, outpostType})
    {
        const RiftType& t = type(n);
        // Summed over all frames of the type, so a single frame that uses the range is enough and
        // frames without it do no harm.
        int team = 0;
        // Stops at numFrames and not at the size of the shape table, so colours in shadow pictures
        // cannot satisfy the rule.
        for (int f = 0; f < t.numFrames; ++f)
        {
            Drawn d = drawFrame(t, f);
            for (uint8_t c : d.pixels) team += c >= 228 && c <= 245;
        }
        EXPECT_GT(team, 0) << t.name;
    }
}

/// The palettes as files: 776 bytes, the fixed indices in place.
class PaletteTest : public ::testing::TestWithParam<const char*>
{
};

// The channels are plain ints from 0 to 255, which lets the same type hold palette entries and
// computed points on a ramp.
struct Colour
{
    int r, g, b;
};

// Lightness as in the HSL model, the mean of the largest and smallest channel scaled to 0 to 1.
// The divisor 510 is twice 255: white gives 1, black gives 0 and pure red gives 0.5.
double lightness(Colour c)
{
    return (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 510.0;
}

TEST_P(PaletteTest, KeepsTheFixedIndicesAndCloseMatchesForTheNamedColours)
{
    std::vector<uint8_t> bytes = readBytes(dataDir / (std::string(GetParam()) + ".col"));
    // The size is 8 leading bytes plus 256 entries of 3 bytes. It is asserted because the loop
    // below reads without checks up to the blue byte of entry 255, at offset 10 + 765 = 775, the
    // last in the file.
    ASSERT_EQ(bytes.size(), 776u);
    std::array<Colour, 256> p;
    for (int i = 0; i < 256; ++i) p[size_t(i)] = {bytes[size_t(8 + 3 * i)], bytes[size_t(9 + 3 * i)], bytes[size_t(10 + 3 * i)]};
    EXPECT_EQ(p[0].r + p[0].g + p[0].b, 0);
    EXPECT_EQ(p[255].r + p[255].g + p[255].b, 765);
    // Straight-line distance in RGB from a colour to its nearest palette entry. All 256 entries
    // are searched, so a match may sit at any index, including the fixed ones.
    auto distance = [&](Colour c) {
        double best = 1e9;
        for (const Colour& e : p) best = std::min(best, std::sqrt(double((c.r - e.r) * (c.r - e.r) + (c.g - e.g) * (c.g - e.g) + (c.b - e.b) * (c.b - e.b))));
        return best;
    };
    const Colour named[] = {{255, 22, 22}, {22, 255, 22}, {22, 22, 255}, {255, 22, 255}, {255, 255, 22}, {240, 61, 0},
                            {128, 128, 128}, {181, 140, 111}, {95, 188, 92}, {151, 215, 210}, {233, 214, 186},
                            {200, 175, 144}, {249, 233, 145}, {219, 213, 203}, {114, 106, 103}, {250, 248, 238},
                            {84, 80, 81}, {206, 193, 178}, {47, 24, 17}, {55, 51, 54}, {54, 100, 130}, {238, 144, 41}};
    // The limit is strict. An entry off by 1, 1 and 2 lies about 2.45 away and passes, while one
    // that is off by 3 in a single channel fails.
    for (const Colour& c : named) EXPECT_LT(distance(c), 3.0) << c.r << "," << c.g << "," << c.b;
    // Effect ramps: entries along each line at the spacing of the ramp's points, so that
    // a ramp of that many points finds one colour per point.
    struct Line
    {
        Colour from, to;
        // Counts both ends of the line and must be at least 2, because the position along the line
        // is divided by points - 1.
        int points;
    };
    const Line lines[] = {{{255, 115, 7}, {255, 245, 117}, 8}, {{185, 0, 0}, {255, 195, 6}, 8},
                          {{255, 195, 6}, {255, 255, 173}, 3}, {{0, 0, 255}, {255, 255, 255}, 8},
                          {{255, 255, 255}, {128, 128, 128}, 3}, {{129, 154, 81}, {223, 255, 154}, 3}};
    for (const Line& l : lines)
        for (int k = 0; k < l.points; ++k)
        {
            // Runs from 0 to 1 with both ends included, so three points sit at 0, 0.5 and 1.
            // Halfway from 255 to 128 is 191.5, which lround turns into 192.
            double t = double(k) / (l.points - 1);
            Colour c{int(std::lround(l.from.r + (l.to.r - l.from.r) * t)), int(std::lround(l.from.g + (l.to.g - l.from.g) * t)),
                     int(std::lround(l.from.b + (l.to.b - l.from.b) * t))};
            EXPECT_LT(distance(c), 6.0) << c.r << "," << c.g << "," << c.b;
        }
    // Each colour slot: entries 1..7 run from light to dark.
    const int slots[8][8] = {{81, 80, 76, 145, 146, 147, 4, 10}, {94, 100, 170, 169, 204, 249, 217, 227},
                             {195, 93, 185, 35, 31, 149, 70, 15}, {207, 131, 133, 128, 136, 2, 142, 143},
                             {189, 190, 253, 150, 148, 70, 14, 10}, {113, 218, 219, 3, 52, 59, 67, 213},
                             {9, 85, 155, 156, 6, 72, 144, 143}, {220, 221, 222, 223, 224, 63, 227, 213}};
    for (int s = 0; s < 8; ++s)
    {
        // Starts at 2 because each entry is compared with the one before it, and entry 0 of a slot
        // takes no part in the order. The comparison is strict, so two neighbours of equal
        // lightness fail.
        for (int e = 2; e < 8; ++e)
            EXPECT_LT(lightness(p[size_t(slots[s][e])]), lightness(p[size_t(slots[s][e - 1])])) << "slot " << s + 1 << " entry " << e;
        // Order alone would accept seven nearly equal shades, so the first and last of them must
        // also differ by more than half of the whole lightness scale.
        EXPECT_GT(lightness(p[size_t(slots[s][1])]) - lightness(p[size_t(slots[s][7])]), 0.5) << "slot " << s + 1;
    }
    // The sky gradient rises in lightness from 228 to 245.
    for (int i = 229; i <= 245; ++i) EXPECT_GE(lightness(p[size_t(i)]), lightness(p[size_t(i - 1)])) << i;
    // The lightning core is bright; the pointer canvas is no near-white or near-black.
    EXPECT_GT(lightness(p[195]), 0.8);
    EXPECT_GT(lightness(p[85]), 0.6);
    double scratch = lightness(p[103]);
    EXPECT_TRUE(scratch > 0.1 && scratch < 0.9);
}

// Each name is the stem of a .col file in the data directory, and the test runs once for each. A
// palette missing from this list is not checked here.
INSTANTIATE_TEST_SUITE_P(Palettes, PaletteTest,
                         ::testing::Values("startup", "fort", "battle", "challenge", "windy", "rainy", "thundery", "sunny"));

TEST(DataSetArchive, HoldsTheGeneratedFilesAsTheDataDirectoryDoes)
{
    const fs::path archive = buildDir / "cirrovex.oarc";
    ASSERT_TRUE(fs::exists(archive));
    // The base path is pointed at a directory without the data, so the files can come only from
    // the archive. With the build directory as base path, the loose files would be within reach
    // and the test could prove nothing.
    std::string empty = (fs::current_path() / "archive_only").string();
    fs::create_directories(empty);
    setBasePath(empty.c_str());
    setSecondBasePath(nullptr);
    addArchive(archive.c_str());
    const Archive* a = archiveList(1);
    ASSERT_NE(a, nullptr);
    std::set<std::string> names;
    for (uint32_t i = 0; i < a->entryCount(); ++i)
    {
        std::string name = a->entryName(i);
        names.insert(name);
        int64_t size = 0;
        // The caller owns the returned buffer and releases it with std::free after the comparison.
        // The size arrives through the last argument.
        char* bytes = loadWholeFile(name.c_str(), true, &size);
        ASSERT_NE(bytes, nullptr) << name;
        // Turns "\d\sunny.col" into "d/sunny.col". The first separator has to go: joined to a
        // directory, a path that begins with a slash would replace the directory and not extend
        // it.
        std::string relative = name.substr(1);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        std::vector<uint8_t> loose = readBytes(buildDir / relative);
        EXPECT_EQ(size_t(size), loose.size()) << name;
        EXPECT_TRUE(std::equal(loose.begin(), loose.end(), reinterpret_cast<uint8_t*>(bytes))) << name;
        std::free(bytes);
    }
    // The comparison above covers whatever the archive holds, so these three names make sure that
    // expected files are among its entries.
    EXPECT_TRUE(names.count("\\d\\_shapes.shp"));
    EXPECT_TRUE(names.count("\\d\\fenceShield.type"));
    EXPECT_TRUE(names.count("\\d\\sunny.col"));
    // There is no fixture here to clean up, so the test itself removes the archive and base path
    // that it set globally.
    freeArchiveLists();
    setBasePath("");
}

TEST(DataSetMissions, EveryMissionBeginsOnAFortWithAHomeIslandAndItsOpponents)
{
    // The fort a mission names ("loadFort", else its own name) must be there for the
    // mission to start; one that refers to a setting is the player's own.
    setBasePath(buildDir.c_str());
    theConfiguration.clear();
    ASSERT_EQ(theConfiguration.loadFile("d\\setup.cfg"), 1);
    // Kept so that the end of the test can demand that none of the missions caused a report,
    // whatever had been counted before.
    const int reportsBefore = assertReportCount;
    int forts = 0;
    for (const auto& entry : fs::directory_iterator(dataDir / "missions"))
    {
        const std::string mission = entry.path().stem().string();
        // This one file is passed over before it is loaded, so none of the rules below apply to
        // it.
        if (mission == "tell")
            continue;
        SCOPED_TRACE(mission);
        // A fresh object for each mission, so a setting from one file cannot be taken for a
        // setting of the next.
        Configuration settings("mission");
        ASSERT_EQ(settings.loadFile(("d\\missions\\" + mission + ".cfg").c_str()), 1);
        const char* text = settings.getText();
        // Looks in the raw text for a value that begins with a brace, which marks a reference to a
        // setting. The match is literal, including the spaces around the equals sign, and such
        // missions are not counted in forts.
        if (text && std::strstr(text, "loadFort = \"{"))
            continue;
        char named[LONGEST_SYMBOL] = {};
        // An absent or empty setting falls back to the mission's own name, so a mission x without
        // loadFort is expected to open "d\x.fort".
        const std::string fort = settings.get("mission.loadFort", named) && named[0] ? named : mission;
        Template t;
        ASSERT_EQ(t.open(("d\\" + fort + ".fort").c_str()), 1) << fort;
        Terr list[NUM_TERRITORIES];
        t.readTerrList(list);
        EXPECT_TRUE(list[0].isInUse() && list[0].isOwn());
        EXPECT_EQ(list[0].shape(), 7) << "a new player's home territory";
        EXPECT_EQ(list[0].xChunkCoord(), 1);
        EXPECT_EQ(list[0].yChunkCoord(), 1);
        EXPECT_NE(list[0].seed(), 0);
        // Each opponent's island is a territory of its own around the home one.
        int opponents = 0;
        // Counts the players from 2 to 8 whose temple setting exists and is not empty, so there
        // can be up to 7. The result of get is tested before the buffer, so text left from an
        // earlier call is not counted.
        for (int player = 2; player <= 8; ++player)
            opponents += settings.get(("mission.fortTemple" + std::to_string(player)).c_str(), named) && named[0];
        // Entry 0 is the home island, and the opponents must fill the entries right after it
        // without a gap. With two opponents, 1 and 2 are in use and all later entries are free.
        for (int i = 1; i < NUM_TERRITORIES; ++i)
        {
            EXPECT_EQ(list[i].isInUse(), i <= opponents) << i;
            // Home lies at chunk (1, 1), so a larger coordinate on either axis is enough; an
            // opponent at (1, 2) or (2, 1) passes, but one at (1, 1) or (0, 1) does not.
            if (i <= opponents)
                EXPECT_TRUE(list[i].xChunkCoord() > list[0].xChunkCoord() || list[i].yChunkCoord() > list[0].yChunkCoord())
                    << "territory " << i << " lies beside the home island";
        }
        t.close();
        ++forts;
    }
    // Missions can be skipped, so a minimum count keeps the test from passing when hardly any fort
    // was opened.
    EXPECT_GE(forts, 7) << "the lessons and the demo";
    EXPECT_EQ(assertReportCount, reportsBefore);
    theConfiguration.clear();
    setBasePath("");
}

TEST(DataSetGenerator, WritesTheSameBytesOnEveryRun)
{
    const fs::path generator = buildDir / "tools" / "datagen" / "cirrovex_datagen";
    ASSERT_TRUE(fs::exists(generator));
    const fs::path out = fs::current_path() / "again";
    // Files left from an earlier run would be walked and counted along with the new ones, so the
    // directory is removed first.
    fs::remove_all(out);
    // The single quotes keep a path with spaces together as one argument when the shell splits the
    // command.
    std::string command = "'" + generator.string() + "' --source '" + std::string(CIRROVEX_SOURCE_DIR) + "/data' --out '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    // Walks the new output, so each file written there needs an equal twin in the build tree. A
    // file "again/missions/x.cfg" is compared with "missions/x.cfg" below the data directory.
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_regular_file())
        {
            fs::path relative = entry.path().lexically_relative(out);
            EXPECT_EQ(readBytes(entry.path()), readBytes(dataDir / relative)) << relative;
            ++files;
        }
    // At least 110 files must have been compared; without this, a run that wrote nothing would
    // pass.
    EXPECT_GE(files, 101 + 8 + 1);
}

} // namespace
