/// @file Player colour rows of every colour slot, the banner switch, colour slots of
/// players, the nine general tables and their colour data file.
#include "core/BaseFile.h"
#include "core/options.h"
#include "display/ColorSort.h"
#include "display/Renderer.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "support/test_files.h"
#include "world/squid_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

/// Entry i is the grey (i, i, i): lightness i / 255.
void useGreyPalette()
{
    // With lightness equal to the index, the nearest colour to any target can be worked out by
    // hand, which the expected values below rely on.
    std::vector<uint8_t> p(1024, 0);
    for (int i = 0; i < 256; ++i)
        p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = uint8_t(i);
    initColorSort(p.data());
}

// Gives null for a type without tables, so a test that indexes the result must have built them
// first.
const uint8_t* row(int typeNum, int slot)
{
    const PlayerColorBlock* b = playerColorTables(typeNum);
    return b ? b->rows[slot] : nullptr;
}

class PlayerColorsTest : public ::testing::Test
{
protected:
    // Tables, slots and modes are globals that outlive a test. They are put back here and again in
    // TearDown, so that neither an earlier test nor a later one sees what this one built.
    void SetUp() override
    {
        useGreyPalette();
        resetPlayerColorSlots();
        for (int t = 0; t < numTypes; ++t)
            freePlayerTables(t);
        tablesBuilt = false;
        bannerMode = 1;
        buildOnEnemyBridge = 0;
        // The report counter is never set back, so reports() gives the difference from this mark.
        reportsAtStart = assertReportCount;
    }
    void TearDown() override
    {
        resetPlayerColorSlots();
        for (int t = 0; t < numTypes; ++t)
            freePlayerTables(t);
        tablesBuilt = false;
        bannerMode = 1;
    }
    int reports() const { return assertReportCount - reportsAtStart; }
    int reportsAtStart = 0;
};

TEST_F(PlayerColorsTest, RampRowsRepaintOnlyThePlayerRangeInEverySlot)
{
    for (int typeNum : {priestType, bridgeType})
    {
        makeRampTables(typeNum);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(row(typeNum, 0)[i], i) << "row 0 is the identity";
        // Row 0 is left out because it changes nothing; from row 1 on each slot has its own ramp
        // of eight colours.
        for (int s = 1; s < NUM_COLOR_SLOTS; ++s)
        {
            const uint8_t* r = row(typeNum, s);
            ASSERT_NE(r, nullptr);
            for (int i = 0; i < 256; ++i)
            {
                int want = i;
                // The ten indices 228 to 237 all become the first colour of the slot's ramp.
                if (i >= 228 && i <= 237)
                    want = slotRamps[s][0];
                else if (i >= 238 && i <= 245)
                {
                    // The other eight run backwards through the ramp: 238 takes entry 7 and 245
                    // takes entry 0.
                    want = slotRamps[s][245 - i];
                    // Bridges depart from the ramp in two slots, where the whole stretch from 238
                    // to 245 becomes a single colour: entry 4 for slot 2 and entry 3 for slot 7.
                    // Indices 228 to 237 follow the common rule there too.
                    if (typeNum == bridgeType && s == 2)
                        want = slotRamps[2][4];
                    if (typeNum == bridgeType && s == 7)
                        want = slotRamps[7][3];
                }
                ASSERT_EQ(r[i], want) << "type " << typeNum << " slot " << s << " index " << i;
            }
        }
    }
    // These two spell out the ends of the reversed run with plain numbers, apart from the formula
    // used in the loop.
    EXPECT_EQ(row(priestType, 3)[238], slotRamps[3][7]);
    EXPECT_EQ(row(priestType, 3)[245], slotRamps[3][0]);
}

TEST_F(PlayerColorsTest, LightnessRowsTakeTheSlotColourOfNearestLightness)
{
    // The list is passed without a length, so the 255 at its end is the mark that stops it and not
    // a colour to remap.
    const uint8_t list[] = {44, 120, 255};
    remapByLightness(sunBalloonType, 0, list);
    // Slot 1: 81, 80, 76, 145, 146, 147, 4, 10; grey 44 is nearest 76, 120 nearest 145.
    EXPECT_EQ(row(sunBalloonType, 1)[44], 76);
    // 145 is 25 away from 120 and the next best, 81, is 39 away. For 44 the choice is closer: 76
    // is 32 away and 10 is 34.
    EXPECT_EQ(row(sunBalloonType, 1)[120], 145);
    EXPECT_EQ(row(sunBalloonType, 1)[45], 45) << "indices off the list keep their colour";
    // The offset is a share of the full lightness range: 0.3 * 255 = 76.5. The target becomes
    // 120.5, which moves index 44 from colour 76 to 145.
    remapByLightness(sunBalloonType, 0.3, list);
    EXPECT_EQ(row(sunBalloonType, 1)[44], 145) << "44 + 76.5 is nearest 145";

    // The isle ignores the offset it is given and takes one per slot: slot 3 +0.15, slot 7 -0.2.
    remapByLightness(isleType, 0.9, list);
    // The target is 82.25, so 93 at a distance of 10.75 just beats 70 at 12.25. Had the 0.9 passed
    // in been used, the target would lie above every colour of the slot and give 195.
    EXPECT_EQ(row(isleType, 3)[44], 93) << "44 + 38.25 among 195, 93, 185, 35, 31, 149, 70, 15";
    // The target is 69, three away from 72. This slot darkens where slot 3 brightens, so both
    // signs of the offset are covered.
    EXPECT_EQ(row(isleType, 7)[120], 72) << "120 - 51 among 9, 85, 155, 156, 6, 72, 144, 143";
}

TEST_F(PlayerColorsTest, BuiltTablesFollowTheBridgeOptionAndTheBannerMode)
{
    // The option is read while the tables are built, so it has to be set before the call.
    buildOnEnemyBridge = 1;
    buildPlayerTables();
    EXPECT_TRUE(tablesBuilt);
    EXPECT_EQ(playerColorTables(bridgeType), nullptr) << "enemy bridges keep their own colours";
    for (int t : {sunBalloonType, windBalloonType, priestType, altarType, bulfType, sunWalkerType, windWalkerType,
                  rainWalkerType, sunFlyerType, rainBalloonType, rainFlyerType, outpostType})
        EXPECT_NE(playerColorTables(t), nullptr) << getObjectTypeName(t - firstObjectType);
    EXPECT_EQ(playerColorTables(isleType), nullptr) << "banners are on at start";
    EXPECT_EQ(playerColorTables(dudeType), nullptr);

    freePlayerTables(bridgeType);
    buildOnEnemyBridge = 0;
    // The mode is set directly and not through setBannerMode, so the island tables can appear only
    // if buildPlayerTables itself looks at it.
    bannerMode = 0;
    buildPlayerTables();
    EXPECT_NE(playerColorTables(bridgeType), nullptr);
    // The connector has tables along with the bridge, and the island along with the isle.
    EXPECT_NE(playerColorTables(bridgeConnectorType), nullptr);
    EXPECT_NE(playerColorTables(isleType), nullptr) << "the mode held before the tables existed applies";
    EXPECT_NE(playerColorTables(islandType), nullptr);
}

TEST_F(PlayerColorsTest, BannerModeSwitchesIslandTablesAndRedrawsOnlyOnAChange)
{
    createRenderer();
    // The request is dropped, not kept for later: the mode stays at 1, so the first step below is
    // still a real change.
    setBannerMode(0);
    EXPECT_EQ(bannerMode, 1) << "nothing before the tables are built";
    buildPlayerTables();
    // The sense is inverted: the island types have tables while the mode is 0 and lose them at 1.
    // Repeating a mode keeps the tables as they are and asks for no redraw.
    struct Step
    {
        int on;
        bool tables;
        bool redraw;
    } steps[] = {{0, true, true}, {0, true, false}, {1, false, true}, {1, false, false}, {0, true, true}};
    for (const Step& s : steps)
    {
        // Cleared for each step, as a request left from the step before would look like a new one.
        redrawAll = 0;
        setBannerMode(s.on);
        EXPECT_EQ(playerColorTables(isleType) != nullptr, s.tables) << "mode " << s.on;
        EXPECT_EQ(playerColorTables(islandType) != nullptr, s.tables) << "mode " << s.on;
        EXPECT_EQ(redrawAll != 0, s.redraw) << "mode " << s.on;
    }
}

TEST_F(PlayerColorsTest, OwnersDrawThroughTheRowOfTheirColourSlot)
{
    makeRampTables(priestType);
    // Null tells the caller to draw without remapping. It is the answer for owner 0, for a type
    // without tables and for an owner that has no slot.
    EXPECT_EQ(ownerColorRow(priestType, 0), nullptr) << "owner 0 draws its own colours";
    EXPECT_EQ(ownerColorRow(dudeType, 3), nullptr) << "a type without tables";
    EXPECT_EQ(ownerColorRow(priestType, 3), row(priestType, 3));
    // The row is found through the slot and not the owner number: owner 3 now draws through row 6,
    // without the tables being built again.
    setPlayerColorSlot(3, 6);
    EXPECT_EQ(ownerColorRow(priestType, 3), row(priestType, 6));
    for (int owner : {-1, 9, 39, 255})
        EXPECT_EQ(ownerColorRow(priestType, owner), nullptr) << "owner " << owner << " has no slot";
    // Looking up an owner without a slot is an ordinary case and makes no report, unlike setting a
    // bad slot below.
    EXPECT_EQ(reports(), 0);

    // Each pair has one bad half, a player or a slot outside the range. The last two aim at player
    // 2 itself, whose slot must stay 2.
    for (auto [player, slot] : {std::pair{9, 1}, {-1, 1}, {2, 9}, {2, -1}})
    {
        setPlayerColorSlot(player, slot);
        EXPECT_EQ(colorSlots[2], 2) << player << " " << slot;
    }
    EXPECT_EQ(reports(), 4) << "each bad id or slot is reported and ignored";
    resetPlayerColorSlots();
    for (int n = 0; n < NUM_COLOR_SLOTS; ++n)
        EXPECT_EQ(colorSlots[n], n);
}

class IslandSlotTest : public squidtest::SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        resetPlayerColorSlots();
    }
};

TEST_F(IslandSlotTest, ChangingASlotReframesTheIslandTilesOfEveryOwner)
{
    // The highest frame used below is 8, so the types need nine.
    for (int t : {islandType, islandStalagType})
        getType(t)->numFrames = 9;
    inBattleMode = 1;
    MainSquid* mine = popNew(islandType, 10, 10);
    MainSquid* stalag = popNew(islandStalagType, 10, 11);
    MainSquid* other = popNew(islandType, 20, 20);
    // The owners are set directly, which does not choose a frame; the frames follow when a slot is
    // set.
    mine->owner = stalag->owner = 2;
    other->owner = 5;
    setPlayerColorSlot(2, 7);
    // In a battle the frame is the slot less one: slot 7 gives 6, and owner 5, still in slot 5,
    // gives 4. The call names player 2 only, yet the tile of owner 5 is reframed as well.
    EXPECT_EQ(mine->getFrame(), 6);
    EXPECT_EQ(stalag->getFrame(), 6);
    EXPECT_EQ(other->getFrame(), 4) << "every tile takes its owner's frame";
    inBattleMode = 0;
    // Setting the slot is also what makes the tiles notice that the battle mode is off.
    setPlayerColorSlot(2, 2);
    EXPECT_EQ(mine->getFrame(), 8) << "outside battles every owner shows frame 8";
    resetPlayerColorSlots();
}

class ColorTablesTest : public PlayerColorsTest
{
protected:
    void SetUp() override
    {
        PlayerColorsTest::SetUp();
        // The red table is filled with this one colour, so it has to be set before the tables are
        // built.
        colorRed = 77;
        // The colour data file is written into this directory, which must be there first.
        std::filesystem::create_directory("d");
        setBasePath("");
    }
};

TEST_F(ColorTablesTest, GeneralTablesOfAGreyPalette)
{
    buildColorTables();
    // The factors can be read off the numbers: shadow and abstract take 0.6 of the lightness, dark
    // 0.5 and ghost 1.5. Ghost of 160 aims at 240, which it may not take; of the colours left, 246
    // is 6 away and 228 is 12, so 246 wins.
    struct Case
    {
        const uint8_t* table;
        const char* name;
        int index, expected;
    } cases[] = {
        {identityTable, "identity", 93, 93},
        {blackTable, "black", 93, 0},
        {redTable, "red", 93, 77},
        {shadowTable, "shadow", 200, 120},
        {abstractTable, "abstract", 200, 120},
        {brightTable, "bright", 100, 160},
        {brightTable, "bright, not clamped", 200, 255},
        {ghostTable, "ghost", 100, 150},
        {ghostTable, "ghost may take 228", 152, 228},
        {ghostTable, "ghost skips 229..245", 160, 246},
        {darkTable, "dark", 100, 50},
        {redBoostTable, "red boost", 100, 137},
        {shadowTable, "shadow keeps the player range", 240, 240},
        {brightTable, "bright keeps the player range", 230, 230},
        {shadowTable, "shadow keeps 254", 254, 254},
        {darkTable, "dark keeps 255", 255, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table[c.index], c.expected) << c.name << " of " << c.index;
    // Every index is tried, those of the player range too: unlike the shadow and bright tables,
    // the ghost table must not leave a player colour as it is.
    for (int i = 0; i < 256; ++i)
        EXPECT_FALSE(isRampIndex(ghostTable[i])) << "ghost of " << i;
}

TEST_F(ColorTablesTest, ColourDataFileRoundTripsTheNineTablesInOrder)
{
    buildColorTables();
    ASSERT_TRUE(writeColorData());
    const std::string bytes = readFile("d/!color.dat");
    ASSERT_EQ(bytes.size(), size_t(COLOR_DATA_SIZE));
    // Table t starts at byte t * 256, and the colour is the offset inside it. The cast is needed
    // because the string holds plain chars, which may be signed.
    EXPECT_EQ(uint8_t(bytes[1 * 256 + 200]), shadowTable[200]) << "the shadow table is second";
    EXPECT_EQ(uint8_t(bytes[4 * 256 + 93]), 93) << "the identity table is fifth";
    EXPECT_EQ(uint8_t(bytes[6 * 256]), 77) << "the red table is seventh";

    std::vector<uint8_t> saved(darkTable, darkTable + 256);
    // Spoils the table in memory, so the comparison holds only if readColorData really fills it
    // from the file.
    std::fill(darkTable, darkTable + 256, 3);
    ASSERT_TRUE(readColorData());
    EXPECT_EQ(std::vector<uint8_t>(darkTable, darkTable + 256), saved);
}

TEST_F(ColorTablesTest, MissingOrDamagedFileIsComputedAndWrittenAgain)
{
    buildColorTables();
    const std::vector<uint8_t> computed(shadowTable, shadowTable + 256);
    struct Case
    {
        const char* what;
        std::string contents; ///< "" for no file
    } cases[] = {
        {"missing", ""},
        {"short", std::string(100, '\7')},
        {"one byte short", std::string(COLOR_DATA_SIZE - 1, '\7')},
        {"too long", std::string(COLOR_DATA_SIZE + 1, '\7')},
    };
    for (const Case& c : cases)
    {
        // initColorTables writes a whole file in each round. Unless it is removed here, the
        // missing case of a later run through the loop would find one.
        std::filesystem::remove("d/!color.dat");
        if (!c.contents.empty())
            std::ofstream("d/!color.dat", std::ios::binary) << c.contents;
        // The damaged files hold the same value 7, so the table stays wrong both when nothing is
        // computed and when bytes of a bad file are taken.
        std::fill(shadowTable, shadowTable + 256, 7);
        initColorTables();
        EXPECT_EQ(std::vector<uint8_t>(shadowTable, shadowTable + 256), computed) << c.what;
        EXPECT_EQ(readFile("d/!color.dat").size(), size_t(COLOR_DATA_SIZE)) << c.what;
    }

    // A whole file is taken as it is.
    std::string data = readFile("d/!color.dat");
    // This is entry 5 of the second table, the shadow. The size stays right, and the size is what
    // the cases above were refused for, so the changed byte is taken over unquestioned.
    data[256 + 5] = 9;
    std::ofstream("d/!color.dat", std::ios::binary) << data;
    initColorTables();
    EXPECT_EQ(shadowTable[5], 9);
}

} // namespace
