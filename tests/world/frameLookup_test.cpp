/// @file Orientation letters and the frame lookups with their fall-backs.
#include <gtest/gtest.h>

#include <string>

#include "core/mxassert.h"
#include "core/random.h"
#include "world/RiftType.h"
#include "world/frameLookup.h"

namespace
{

TEST(OrientationTest, LettersAndSidesAreInverse)
{
    const char* inverse = "PNOILJFBMHKEGDCA";
    for (int mask = 0; mask < 16; ++mask)
    {
        EXPECT_EQ(sidesLetter(mask), inverse[mask]);
        EXPECT_EQ(orientationSides(sidesLetter(mask)), mask);
    }
    EXPECT_EQ(orientationSides('A'), 15);
    EXPECT_EQ(orientationSides('J'), SIDE_NORTH | SIDE_SOUTH);
    // Bytes beyond the sixteen letters have no sides and never index past the tables.
    for (int letter : {0, int('@'), int('Q'), int('Z'), int('a'), 255})
        EXPECT_EQ(orientationSides(letter), 0) << letter;
    const int directionSides[8] = {1, 2, 2, 4, 4, 8, 8, 1};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(directionSide(d), directionSides[d]);
    EXPECT_EQ(directionSide(8), 0);
    EXPECT_EQ(directionSide(-1), 0);
}

TEST(OrientationTest, QuarterTurnsMatchTheLetterTables)
{
    const char* tables[4] = {"ABCDEFGHIJKLMNOP", "ACDEBGHIFKJMNOLP", "ADEBCHIFGJKNOLMP", "AEBCDIFGHKJOLMNP"};
    for (int turns = 0; turns < 4; ++turns)
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(rotateOrientation('A' + i, turns), tables[turns][i]) << turns << " " << char('A' + i);
            EXPECT_EQ(rotateOrientation('A' + i, turns + 4), tables[turns][i]);
            EXPECT_EQ(rotateOrientation('A' + i, turns - 4), tables[turns][i]);
        }
    EXPECT_EQ(rotateOrientation('J', 1), 'K');
    EXPECT_EQ(rotateOrientation('J', 2), 'J');
    EXPECT_EQ(rotateOrientation('z', 1), 'z');
}

TEST(OrientationTest, PairedSpreadAndAlternativeKeys)
{
    EXPECT_EQ(pairedSides('B'), 'F'); // N E S: E after N, S after E
    EXPECT_EQ(pairedSides('A'), 'A');
    EXPECT_EQ(pairedSides('J'), 'P'); // N S: no neighbours
    EXPECT_EQ(pairedSides('H'), 'N'); // N W: N follows W
    EXPECT_EQ(spreadSides('O'), 'I'); // E adds N
    EXPECT_EQ(spreadSides('N'), 'H'); // N adds W
    EXPECT_EQ(spreadSides('P'), 'P');
    int k0 = 0, k1 = 0;
    alternativeKey('B', 'P', k0, k1);
    EXPECT_EQ(std::string({char(k0), char(k1)}), "PP");
    alternativeKey('B', 'A', k0, k1);
    EXPECT_EQ(std::string({char(k0), char(k1)}), "FB"); // E S, spread to N E S
}

/// A record with frames of the given keys ("AP10": letter, second, variant digit,
/// flag digit).
RiftType withFrames(std::initializer_list<const char*> keys)
{
    RiftType type;
    for (const char* text : keys)
    {
        FrameKey key;
        key.k[0] = text[0];
        key.k[1] = text[1];
        key.k[2] = static_cast<uint8_t>(text[2] - '0');
        key.k[3] = static_cast<uint8_t>(text[3] - '0');
        type.frameKeys.push_back(key);
    }
    type.numFrames = static_cast<int>(type.frameKeys.size());
    return type;
}

TEST(FrameLookupTest, FindByKeyVariantAndFlags)
{
    RiftType type = withFrames({"AP10", "AP14", "BK20", "AP26", "BK14"});
    EXPECT_EQ(type.tryFindFrame('A', 'P', 1), 0);
    EXPECT_EQ(type.tryFindFrame('B', 'K', 1), 4);
    EXPECT_EQ(type.tryFindFrame('B', 'K', 3), -1);
    EXPECT_EQ(type.findFrameByFlags('A', 'P', 4), 1);
    EXPECT_EQ(type.findFrameByFlags('A', 'P', 0), 0);
    EXPECT_EQ(type.tryFindFrameWithFlags('A', 'P', 2, 2), 3);
    EXPECT_EQ(type.tryFindFrameWithFlags('A', 'P', 1, 2), -1);

    int reports = assertReportCount;
    EXPECT_EQ(type.findFrame('C', 'P', 0), -1);
    EXPECT_EQ(type.findFrameByFlags('A', 'P', 1), -1);
    EXPECT_EQ(assertReportCount - reports, 2);
}

struct PickCase
{
    int k0, k1, mask;
    std::vector<int> allowed; ///< frames that may be picked; empty: -1
};

TEST(FrameLookupTest, PickFrameFallsBackStepByStep)
{
    RiftType type = withFrames({"FB01", "FB02", "CA00", "CK00", "BK04", "OP00"});
    const PickCase cases[] = {
        {'F', 'B', -1, {0, 1}},  // exact key, any flags
        {'F', 'B', 2, {1}},      // flags equal or sharing a bit
        {'F', 'B', 4, {}},       // a mask no frame has: no fall-back
        {'B', 'A', -1, {0, 1}},  // alternative key of (B, A) is (F, B)
        {'C', 'G', -1, {2}},     // alternative (G, C) has none: second letter "A"
        {'O', 'K', -1, {5}},     // alternative (P, P), no "A": any frame of the letter
        {'N', 'P', -1, {}},      // nothing of the letter
    };
    for (const PickCase& c : cases)
    {
        uint32_t state = randomState;
        int frame = type.pickFrame(c.k0, c.k1, c.mask);
        if (c.allowed.empty())
        {
            EXPECT_EQ(frame, -1) << char(c.k0) << char(c.k1);
            EXPECT_EQ(randomState, state); // no draw without candidates
        }
        else
        {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), frame), c.allowed.end())
                << char(c.k0) << char(c.k1) << " gave " << frame;
            EXPECT_NE(randomState, state); // exactly one draw of the global generator
            randomState = state;
            randomInt(static_cast<int>(c.allowed.size()));
            uint32_t afterOneDraw = randomState;
            randomState = state;
            type.pickFrame(c.k0, c.k1, c.mask);
            EXPECT_EQ(randomState, afterOneDraw);
        }
    }
}

TEST(FrameLookupTest, OrientationTablesCountFramesPerLetter)
{
    RiftType single = withFrames({"AP00", "AP10", "AK00"});
    single.buildOrientationTables();
    EXPECT_EQ(single.orientationCount, 1);
    EXPECT_EQ(single.firstFrameOf[0], 0);
    EXPECT_EQ(single.frameCountOf[0], 3);
    for (int letter = 1; letter < 16; ++letter)
    {
        EXPECT_EQ(single.firstFrameOf[letter], -1);
        EXPECT_EQ(single.frameCountOf[letter], 0);
    }

    RiftType mixed = withFrames({"JP10", "KP10", "JP20", "ZP00"});
    mixed.buildOrientationTables();
    EXPECT_EQ(mixed.orientationCount, 2);
    EXPECT_EQ(mixed.firstFrameOf['J' - 'A'], 0);
    EXPECT_EQ(mixed.frameCountOf['J' - 'A'], 2);
    EXPECT_EQ(mixed.firstFrameOf['K' - 'A'], 1);
}

} // namespace
