/// @file Construction: the 30-byte record, hit points by the elapsed fraction with the
/// game server's finish at ten seconds, quick building, the setback of a hit, and the
/// build effect revealing a picture from the bottom up in an off-screen buffer.
#include "world/squid_fixture.h"

#include "core/Kernel.h"
#include "core/clock.h"
#include "core/options.h"
#include "core/random.h"
#include "display/buildEffect.h"
#include "display/ShapeToBuffer.h"
#include "pieces/construction.h"
#include "pieces/processRecords.h"
#include "world/SquidFinder.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <string>

namespace
{

using namespace squidtest;

uint64_t fakeMs = 1000000;
uint64_t fakeTicks()
{
    return fakeMs;
}

class ConstructionTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        initKernel();
        setClockSources(fakeTicks, nullptr);
        quickBuild = quickVortex = 0;
        piece = popNew(tResidence, 20.5f, 20.5f);
        piece->stateFlags |= sfABSTRACT;
        piece->setHitPoints(0);
    }
    void TearDown() override
    {
        initKernel();
        setClockSources(nullptr, nullptr);
        quickBuild = quickVortex = 0;
        SquidTest::TearDown();
    }
    void advance(double seconds)
    {
        fakeMs += uint64_t(seconds * 1000.0);
        updateFrameClock();
        runProcesses();
    }
    MainSquid* piece = nullptr;
};

TEST(ConstructionRecord, ACompleteRecordIsThirtyBytes)
{
    struct Block : ConstructionProcessData
    {
    } block;
    block.setField<ConstructionProcessData::START>(2.0);
    block.setField<ConstructionProcessData::END>(12.0);
    uint8_t out[64];
    ASSERT_EQ(block.write(out, sizeof out, 6002, 6001, false), 30);
    const uint8_t expected[30] = {
        1, 55, 30, 0, 0x72, 0x17, 0, 0, 0xFF, // header: form sid 6002, a create record
        0x71, 0x17, 0, 0,                     // attach sid 6001
        0, 0, 0, 0, 0, 0, 0x00, 0x40,         // start 2.0
        0, 0, 0, 0, 0, 0, 0x28, 0x40,         // end 12.0
        0};                                   // the spare byte nothing sets
    EXPECT_EQ(std::vector<uint8_t>(out, out + 30), std::vector<uint8_t>(expected, expected + 30));
}

TEST_F(ConstructionTest, HitPointsFollowTheBuildTimeAndTheServerFinishesAtTen)
{
    startConstruction(piece->getSid(), 0);
    advance(5.0);
    EXPECT_EQ(piece->getHitPoints(), 50);
    EXPECT_TRUE(piece->isAbstract());
    advance(5.0);
    EXPECT_FALSE(piece->isAbstract()) << "the server's finish re-pops it built";
    EXPECT_EQ(piece->getHitPoints(), 100);
    advance(0.1);
    EXPECT_EQ(countProcesses(), 0) << "the process, its sound and its effect are gone";
}

TEST_F(ConstructionTest, QuickBuildFinishesAtOnceAndAHitSetsTheEndTenSecondsOn)
{
    quickBuild = 1;
    startConstruction(piece->getSid(), 0);
    advance(0.05);
    EXPECT_FALSE(piece->isAbstract());

    quickBuild = 0;
    MainSquid* other = popNew(tResidence, 40.5f, 40.5f);
    other->stateFlags |= sfABSTRACT;
    startConstruction(other->getSid(), 0);
    advance(8.0);
    EXPECT_EQ(other->getHitPoints(), 80);
    const int form = findChildOfType(other->getSid(), constructionProcessType, 0, false);
    ASSERT_NE(form, 0);
    delayConstruction(form, 30);
    advance(0.0);
    EXPECT_EQ(other->getHitPoints(), 44) << "8 s of 18: the built fraction drops at once";
    advance(10.0);
    EXPECT_FALSE(other->isAbstract());
}

std::string rowsOf(const BuildParticleProcess& e)
{
    std::string s;
    for (int y = 0; y < e.height; ++y)
    {
        for (int x = 0; x < e.width; ++x)
        {
            const uint8_t shown = e.shown[size_t(y * e.width + x)];
            s += shown == 255 ? '.' : shown == 7 ? '#' : '*';
        }
        s += '\n';
    }
    return s;
}

TEST_F(ConstructionTest, TheBuildEffectRevealsThePictureFromTheBottomUp)
{
    auto* effect = startBuildEffect(piece->getSid());
    ASSERT_NE(effect, nullptr);
    // A picture of our own: 20 x 12, the lower 9 rows of colour 7.
    effect->width = 20;
    effect->height = 12;
    effect->source.assign(240, 255);
    for (int i = 60; i < 240; ++i)
        effect->source[size_t(i)] = 7;
    effect->shown.assign(240, 255);
    effect->opaque = 180;
    effect->capacity = BuildParticleProcess::MIN_CAPACITY;
    effect->particles.clear();
    effect->added = effect->activated = 0;
    EXPECT_EQ(effect->capacity, 500) << "fewer than 3000 opaque pixels: 500 slots";

    // Grow the hit points in steps and look at the picture after each.
    std::vector<std::string> frames;
    const std::string blank = rowsOf(*effect);
    for (int hp : {10, 30, 60, 99})
    {
        piece->setHitPoints(hp);
        // Seed the bottom row as the effect does at its start.
        if (effect->particles.empty())
            for (int x = 0; x < 20; ++x)
            {
                BuildParticleProcess::Particle p;
                p.life = 2.0f;
                p.pixel = 11 * 20 + x;
                p.colour = 7;
                effect->source[size_t(p.pixel)] = 255;
                effect->particles.push_back(p);
                ++effect->added;
            }
        for (int i = 0; i < 40; ++i)
            advance(0.1);
        frames.push_back(rowsOf(*effect));
    }
    // Revealed pixels only ever grow from the bottom: the top rows stay empty longest.
    auto revealedRows = [](const std::string& f) {
        int top = 12;
        for (int row = 0; row < 12; ++row)
            if (f.substr(size_t(row * 21), 20).find_first_not_of('.') != std::string::npos)
            {
                top = row;
                break;
            }
        return top;
    };
    EXPECT_EQ(revealedRows(blank), 12);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_LE(revealedRows(frames[i]), revealedRows(frames[i - 1])) << frames[i];
    EXPECT_EQ(frames.front().substr(0, 21 * 3), std::string(21 * 3, '.').replace(20, 1, "\n").substr(0, 21) +
                                                   std::string(20, '.') + "\n" + std::string(20, '.') + "\n")
        << "the transparent top rows never show anything";
    EXPECT_NE(frames.back().find('#'), std::string::npos) << frames.back();
    EXPECT_LE(int(effect->particles.size()), effect->capacity);
}

/// A small piece of our own in the game's view: a roof of colour 9 over walls of
/// colour 7 narrowing to the tip of the piece's lowest corner.
const char* const kHouse[] = {
    "......bbbb......", //
    "....bbbbbbbb....", //
    "..bbbbbbbbbbbb..", //
    "bbbbbbbbbbbbbbbb", //
    "aaaaaaaaaaaaaaaa", //
    "aaaaaaaaaaaaaaaa", //
    ".aaaaaaaaaaaaaa.", //
    "...aaaaaaaaaa...", //
    ".....aaaaaa.....", //
    ".......aa.......", //
};
constexpr int kHouseWidth = 16, kHouseHeight = 10;

std::vector<uint8_t> housePicture()
{
    std::vector<uint8_t> out;
    for (const char* row : kHouse)
        for (const char* c = row; *c; ++c)
            out.push_back(*c == 'a' ? 7 : *c == 'b' ? 9 : 255);
    return out;
}

/// What the effect shows, cell by cell: '.' nothing, 'a' and 'b' a pixel in its own
/// colour, ':' a seed twinkling on the outline, '+' a pixel revealing itself.
std::string stageOf(const BuildParticleProcess& e)
{
    std::string cells(size_t(e.width * e.height), '.');
    for (size_t i = 0; i < cells.size(); ++i)
        if (e.shown[i] != 255)
            cells[i] = e.shown[i] == 7 ? 'a' : 'b';
    for (int i = 0; i < int(e.particles.size()); ++i)
        cells[size_t(e.particles[size_t(i)].pixel)] = i < e.activated ? '+' : ':';
    std::string out;
    for (int y = 0; y < e.height; ++y)
        out += cells.substr(size_t(y * e.width), size_t(e.width)) + "\n";
    return out;
}

/// The stages side by side, eight pixels a cell, to look at: sky, walls, roof, seeds
/// in light blue, revealing pixels in white.
void writeStages(const char* path, const std::vector<std::string>& stages)
{
    constexpr int scale = 8, gap = 2;
    const int cell = kHouseWidth + gap;
    const int w = cell * int(stages.size()) * scale, h = kHouseHeight * scale;
    std::vector<uint8_t> rgb(size_t(w * h * 3), 40);
    for (size_t s = 0; s < stages.size(); ++s)
        for (int y = 0; y < kHouseHeight; ++y)
            for (int x = 0; x < kHouseWidth; ++x)
            {
                const char c = stages[s][size_t(y * (kHouseWidth + 1) + x)];
                const uint8_t colour[3][3] = {{150, 110, 60}, {180, 40, 40}, {90, 140, 220}};
                const uint8_t* px = c == 'a' ? colour[0] : c == 'b' ? colour[1] : colour[2];
                const uint8_t seed[3] = {170, 210, 255}, lit[3] = {255, 255, 255};
                px = c == ':' ? seed : c == '+' ? lit : px;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                    {
                        const size_t at = size_t(((y * scale + dy) * w + (int(s) * cell + x) * scale + dx) * 3);
                        std::memcpy(&rgb[at], px, 3);
                    }
            }
    if (FILE* f = std::fopen(path, "wb"))
    {
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    }
}

TEST_F(ConstructionTest, TheBuildEffectsStagesOnAPictureOfOurOwn)
{
    randomState = 55;
    auto* effect = startBuildEffect(piece->getSid());
    ASSERT_NE(effect, nullptr);
    effect->takePicture(housePicture(), kHouseWidth, kHouseHeight, 8, 9);
    EXPECT_EQ(effect->opaque, 104);
    std::vector<std::string> stages{stageOf(*effect)};
    for (int hp : {25, 50, 75, 99})
    {
        piece->setHitPoints(hp);
        for (int i = 0; i < 5; ++i)
            advance(0.2);
        stages.push_back(stageOf(*effect));
    }
    // Seeds on the lowest pixels of each column below the upper third; as the hit
    // points grow the picture fills from there upward, twinkling where it spreads; at
    // the last hit point but one the whole picture has come.
    const char* const golden[] = {
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        ":..............:\n"
        ".::..........::.\n"
        "...::......::...\n"
        ".....::..::.....\n"
        ".......::.......\n",
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        ".............:.:\n"
        ":.:.........:a:+\n"
        ".:+::.......:a:.\n"
        "...:a:.....::...\n"
        ".....::..::.....\n"
        ".......::.......\n",
        "................\n"
        "................\n"
        "...........:....\n"
        ":..:......:b:..:\n"
        "a::a:.....:aa::a\n"
        "a:aa::.....:aaaa\n"
        ".aa:aa:.....:aa.\n"
        "...:aaa:...::...\n"
        ".....:a:.::.....\n"
        ".......a:.......\n",
        "................\n"
        "..........:.....\n"
        "...:.....:b:b:..\n"
        ":::b::..:bbbbb::\n"
        "aa:aaa::aaaaa::a\n"
        "a:aaa:.....:aaaa\n"
        ".aaaaa::..:::aa.\n"
        "...:aaaa::aa:...\n"
        ".....aa::aa.....\n"
        ".......aa.......\n",
        "......:bbb......\n"
        "....bbbbbbbb....\n"
        "..bbbbbbb:bbbb..\n"
        "bbbbbbbbbbbbbbbb\n"
        "aaaaaaaaaaaaaaaa\n"
        "aaaaaaaaaaaaaaaa\n"
        ".aaaaaaaaaaaaaa.\n"
        "...aaaaaaaaaa...\n"
        ".....aaaaaa.....\n"
        ".......aa.......\n",
    };
    ASSERT_EQ(stages.size(), std::size(golden));
    for (size_t i = 0; i < stages.size(); ++i)
        EXPECT_EQ(stages[i], golden[i]) << "stage " << i << ":\n" << stages[i];

    // Kept beside the other test pictures, to look at.
    writeStages((std::string(CIRROVEX_BINARY_DIR) + "/testrun/pieces/build_effect.ppm").c_str(), stages);

    // Every pixel of the picture has come or twinkles; the finished piece draws itself
    // and the effect ends.
    const std::vector<uint8_t> house = housePicture();
    for (size_t i = 0; i < house.size(); ++i)
        EXPECT_EQ(stages.back()[i + i / kHouseWidth] != '.', house[i] != 255) << "pixel " << i;
    const int form = effect->formSid;
    piece->stateFlags &= uint8_t(~sfABSTRACT);
    advance(0.2);
    EXPECT_TRUE(getSquid(form)->isFree() || getSquid(form)->isDead());
}

} // namespace
