/// @file Sounds at board points on the offline mixer: silent outside the view, panned
/// and attenuated inside it, and looping sounds that follow their point.
#include "display/sound.h"
#include "world/BoardCoord.h"
#include "sound_support.h"

#include <gtest/gtest.h>

using namespace soundtest;

namespace
{

// Full level for the test sounds; the second engine sound takes half of it.
constexpr int AMPLITUDE = 10000;

using SoundPositional = SoundTest;

TEST_F(SoundPositional, PositionalSoundsAreSilentOutsideTheViewAndPannedInside)
{
    wav("one/snd/boom.wav", AMPLITUDE, 22050);
    // Board points by screen point: the view is 640 x 480, a tile 16 x 11 pixels.
    auto board = [](int sx, int sy) { return std::pair<float, float>{sx / 16.0f, sy / 11.0f}; };
    // The values follow squared distances from the centre, over the half width of 320. At x 480,
    // dx is 160 and (160 / 320)² = 0.25, giving volume -250 and pan 2500. At y 0, dy is 240,
    // 0.5625, giving -562. Past the edge the volume goes on falling, but pan stops at 10000.
    // Sounds are still heard 40 pixels beyond the right edge and 30 below the bottom.
    struct Case
    {
        int sx, sy;
        bool heard;
        int volume, pan;
    } cases[] = {
        {320, 240, true, 0, 0},
        {0, 240, true, -1000, -10000},
        {640, 240, true, -1000, 10000},
        {480, 240, true, -250, 2500},
        {320, 0, true, -562, 0},
        {680, 240, true, -1265, 10000},
        {681, 240, false, 0, 0},
        {320, 510, true, -711, 0},
        {320, 520, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        const auto [x, y] = board(c.sx, c.sy);
        Sound* s = playSoundAt(x, y, "boom.wav");
        EXPECT_EQ(s != nullptr, c.heard) << c.sx << "," << c.sy;
        if (!s)
            continue;
        AudioAccess access;
        EXPECT_EQ(access.mixer()->volume(s->buffer), c.volume) << c.sx << "," << c.sy;
        EXPECT_EQ(access.mixer()->pan(s->buffer), c.pan) << c.sx << "," << c.sy;
        // Frees the voice, so that no case depends on those before it.
        stopSound(s);
    }
    EXPECT_NE(playSoundAt(BoardCoord(20.0f, 21.0f), "boom.wav"), nullptr) << "a board point in the view";
    EXPECT_EQ(playSoundAt(BoardCoord(200.0f, 21.0f), "boom.wav"), nullptr) << "a board point far outside";
    stopSound(findSound("boom.wav"));
    swapLeftRightSpeakers = 1;
    // Board x 5 is screen x 80, so dx is -240, which unmirrored would pan by -5625 to the left.
    Sound* s = playSoundAt(5.0f, 240 / 11.0f, "boom.wav");
    ASSERT_NE(s, nullptr);
    const auto [left, right] = levels();
    EXPECT_LT(left, right * 0.1) << "mirrored: a point on the left is heard on the right";
}

TEST_F(SoundPositional, APositionalLoopFollowsItsPointAndStopsOutsideTheView)
{
    // 200 frames are ten whole periods of the wave and last about 9 ms.
    wav("one/snd/engine.wav", AMPLITUDE, 200);
    wav("one/snd/engine2.wav", AMPLITUDE / 2, 200);
    Sound* engine = findSound("engine.wav");
    // A null current sound means nothing plays yet, so the wanted one is started. The caller keeps
    // the result and passes it in next time.
    Sound* current = updateSoundAt(20.0f, 240 / 11.0f, nullptr, engine);
    ASSERT_EQ(current, engine);
    EXPECT_TRUE(isSoundPlaying(current));
    {
        AudioAccess access;
        EXPECT_EQ(access.mixer()->pan(current->buffer), 0);
    }

    current = updateSoundAt(35.0f, 240 / 11.0f, current, engine);
    ASSERT_EQ(current, engine) << "the same sound keeps its voice";
    {
        AudioAccess a;
        EXPECT_EQ(a.mixer()->pan(current->buffer), 5625); // dx 240 of a half width of 320
        // (240 / 320)² is 0.5625, so the volume is -562.5 cut to -562; the height is the centre's
        // and adds nothing.
        EXPECT_EQ(current->lastVolume, -562);
    }
    // Board x 60 is screen x 960. The null result replaces the caller's pointer, as the voice has
    // been stopped.
    EXPECT_EQ(updateSoundAt(60.0f, 240 / 11.0f, current, engine), nullptr) << "outside the view";
    EXPECT_FALSE(isSoundPlaying(engine));

    current = updateSoundAt(20.0f, 240 / 11.0f, nullptr, engine);
    ASSERT_EQ(current, engine) << "back in the view: started anew";
    // Asking for another sound than the current one stops the old voice and returns one of the new
    // sound.
    Sound* other = updateSoundAt(20.0f, 240 / 11.0f, current, findSound("engine2.wav"));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->name(), "engine2.wav");
    EXPECT_FALSE(isSoundPlaying(engine)) << "the old sound is stopped";
    // Five times the sound's length, so without looping it would have ended.
    render(1000);
    EXPECT_TRUE(isSoundPlaying(other)) << "it loops";
}

} // namespace
