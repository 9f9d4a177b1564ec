/// @file The software mixer: levels by volume and pan, voices adding and clipping,
/// looping, one-shot ends, resampling, shared data of duplicates, ring writes, and the
/// 8-bit and mono output formats.
#include "platform/audio_mixer.h"
#include "sound_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using soundtest::channelRms;
using soundtest::ramp;
using soundtest::square;

namespace
{

// Feeds small hand-made sample buffers to the software mixer and compares the mixed output with
// values worked out beforehand, without an audio device. A format is written as channels, rate and
// bits. Each test creates its own mixer, adds buffers, starts them by id and pulls output with
// mix, which is also what moves the play positions, so nothing advances between two pulls. Sizes
// and positions are in bytes, while the tests reason in frames.
const AudioFormat STEREO16{2, 22050, 16};
const AudioFormat MONO16{1, 22050, 16};

// Four bytes make one stereo frame of 16-bit samples, so frame i lies at out[2 * i] for the left
// channel and out[2 * i + 1] for the right.
std::vector<int16_t> mixStereo(AudioMixer& mixer, int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer.mix(out.data(), frames * 4);
    return out;
}

// Answers the new buffer's id, or 0 when the mixer refuses it. The length passed is in bytes, two
// for each sample.
int addBuffer(AudioMixer& mixer, const std::vector<int16_t>& samples, const AudioFormat& format = MONO16)
{
    return mixer.createBuffer(format, samples.data(), int(samples.size() * 2));
}

// Pan only attenuates the far side: a positive one lowers the left channel, a negative one the
// right. It adds to the volume in decibels, so volume -1000 with pan 1000 gives -20 dB on the
// left, 0.1, and -10 dB on the right, about 0.316. At -10000 a channel is fully silent.
TEST(SoundMixer, ChannelLevelsFollowVolumeAndPanInHundredthsOfADecibel)
{
    struct Case
    {
        int volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {0, 2000, 0.1, 1.0},
        {0, -2000, 1.0, 0.1},
        {-1000, 1000, std::pow(10.0, -1.0), std::pow(10.0, -0.5)},
        {0, 10000, 0.0, 1.0},
        {-10000, 0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        AudioMixer mixer(STEREO16);
        // The RMS of a square wave equals its amplitude, so the measured level can be compared
        // with 10000 times the factor directly.
        const int id = addBuffer(mixer, square(2000, 1, 10000));
        ASSERT_TRUE(mixer.setVolume(id, c.volume));
        ASSERT_TRUE(mixer.setPan(id, c.pan));
        ASSERT_TRUE(mixer.play(id, false));
        const auto out = mixStereo(mixer, 2000);
        EXPECT_NEAR(channelRms(out, 0), 10000 * c.left, 1.0) << "volume " << c.volume << " pan " << c.pan;
        EXPECT_NEAR(channelRms(out, 1), 10000 * c.right, 1.0) << "volume " << c.volume << " pan " << c.pan;
    }
}

TEST(SoundMixer, LevelsOutsideTheirRangesAreRefusedAndChangeNothing)
{
    AudioMixer mixer(STEREO16);
    const int id = addBuffer(mixer, square(100, 1, 1000));
    ASSERT_TRUE(mixer.setVolume(id, -300));
    ASSERT_TRUE(mixer.setPan(id, 500));
    EXPECT_FALSE(mixer.setVolume(id, 1));
    EXPECT_FALSE(mixer.setVolume(id, -10001));
    EXPECT_FALSE(mixer.setPan(id, 10001));
    EXPECT_FALSE(mixer.setPan(id, -10001));
    EXPECT_FALSE(mixer.setFrequency(id, 99));
    EXPECT_EQ(mixer.volume(id), -300);
    EXPECT_EQ(mixer.pan(id), 500);
    EXPECT_FALSE(mixer.setVolume(id + 1, 0)) << "unknown id";
    // No buffer has id 0, the value createBuffer answers on refusal, so a failed creation cannot
    // be played by mistake.
    EXPECT_FALSE(mixer.play(0, false));
}

TEST(SoundMixer, VoicesAddAndClipAtTheSampleRange)
{
    AudioMixer mixer(STEREO16);
    const int a = addBuffer(mixer, std::vector<int16_t>(100, 10000));
    const int b = addBuffer(mixer, std::vector<int16_t>(100, 12000));
    const int c = addBuffer(mixer, std::vector<int16_t>(100, 20000));
    mixer.play(a, false);
    mixer.play(b, false);
    EXPECT_EQ(mixer.countPlaying(), 2);
    auto out = mixStereo(mixer, 50);
    EXPECT_EQ(out[0], 22000);
    EXPECT_EQ(out[99], 22000);
    mixer.play(c, false);
    // Both earlier buffers have 50 of their 100 frames left, so all three sound here: 10000 +
    // 12000 + 20000 is 42000, above the largest 16-bit sample.
    out = mixStereo(mixer, 50);
    EXPECT_EQ(out[0], 32767) << "clipped, not wrapped";
}

TEST(SoundMixer, LoopingWrapsWithoutAGapAndOneShotsStopAndRewind)
{
    const auto data = ramp(100, 1);
    AudioMixer mixer(STEREO16);
    const int looped = addBuffer(mixer, data);
    mixer.play(looped, true);
    auto out = mixStereo(mixer, 250);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(out[2 * i], data[i % 100]) << "frame " << i;
    EXPECT_TRUE(mixer.isLooping(looped));
    // 250 frames are two full passes and 50 frames of a third; at two bytes for each mono frame
    // the position is 100.
    EXPECT_EQ(mixer.position(looped), 50 * 2);

    mixer.stop(looped);
    const int once = addBuffer(mixer, data);
    mixer.play(once, false);
    out = mixStereo(mixer, 150);
    EXPECT_EQ(out[2 * 99], data[99]);
    EXPECT_EQ(out[2 * 100], 0) << "silence after the end";
    EXPECT_FALSE(mixer.isPlaying(once));
    EXPECT_EQ(mixer.position(once), 0) << "rewound, so the next play starts at the beginning";
    EXPECT_EQ(mixer.countPlaying(), 0);
}

// A buffer's frames last longer or shorter by the ratio of output rate to play rate: 100 frames at
// 11025 Hz fill 200 at 22050 Hz. A frequency of 0 plays at the buffer's own rate, and any other
// accepted value replaces that rate.
TEST(SoundMixer, BuffersAreResampledToTheOutputRate)
{
    struct Case
    {
        int rate, frequency, heardFrames;
    } cases[] = {{11025, 0, 200}, {22050, 0, 100}, {44100, 0, 50}, {11025, 22050, 100}, {22050, 11025, 200}};
    for (const Case& c : cases)
    {
        AudioMixer mixer(STEREO16);
        const int id = addBuffer(mixer, std::vector<int16_t>(100, 5000), {1, c.rate, 16});
        ASSERT_TRUE(mixer.setFrequency(id, c.frequency));
        mixer.play(id, false);
        const auto out = mixStereo(mixer, 400);
        int heard = 0;
        for (int i = 0; i < 400; ++i)
            heard += out[2 * i] != 0;
        EXPECT_EQ(heard, c.heardFrames) << "rate " << c.rate << " frequency " << c.frequency;
    }
    // Halfway between two frames lies their mean.
    AudioMixer mixer(STEREO16);
    // At half the output rate each output frame advances by half a source frame. Frame 1, at
    // out[2], lies between 0 and 1000, and frame 3, at out[6], between 1000 and 2000.
    const std::vector<int16_t> steps = {0, 1000, 2000, 3000};
    const int id = addBuffer(mixer, steps, {1, 11025, 16});
    mixer.play(id, false);
    const auto out = mixStereo(mixer, 6);
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[6], 1500);
}

// A duplicate starts with the levels of its original but can change them alone. The samples are
// held in common, so a write through one id is heard through the other, and they last until the
// last buffer using them is released.
TEST(SoundMixer, DuplicatesShareTheDataAndKeepTheirOwnPositionAndLevels)
{
    AudioMixer mixer(STEREO16);
    const int original = addBuffer(mixer, std::vector<int16_t>(100, 1000));
    mixer.setVolume(original, -2000);
    const int copy = mixer.duplicateBuffer(original);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(mixer.volume(copy), -2000);
    ASSERT_TRUE(mixer.setVolume(copy, 0));
    const std::vector<int16_t> louder(100, 3000);
    ASSERT_TRUE(mixer.write(original, 0, louder.data(), 200));
    mixer.play(copy, false);
    auto out = mixStereo(mixer, 10);
    EXPECT_EQ(out[0], 3000) << "the write shows in the duplicate";
    // Ten mono frames of two bytes were played, and only the duplicate moved.
    EXPECT_EQ(mixer.position(copy), 20);
    EXPECT_EQ(mixer.position(original), 0);
    mixer.releaseBuffer(original);
    out = mixStereo(mixer, 10);
    EXPECT_EQ(out[0], 3000) << "the duplicate keeps the data alive";
    EXPECT_EQ(mixer.countBuffers(), 1);
}

TEST(SoundMixer, WritesWrapAroundTheEndOfTheBuffer)
{
    AudioMixer mixer(STEREO16);
    const int id = mixer.createBuffer(STEREO16, nullptr, 40); // 10 frames of silence
    ASSERT_GT(id, 0);
    EXPECT_EQ(mixer.bufferBytes(id), 40);
    const auto data = ramp(4, 2);
    // Frames of four bytes put offset 32 at frame 8. The first two of the four frames written fill
    // the end of the buffer and the other two continue at its start, so data[4] is heard first and
    // data[0] at out[16].
    ASSERT_TRUE(mixer.write(id, 32, data.data(), 16)); // frames 8, 9, 0, 1
    mixer.play(id, false);
    const auto out = mixStereo(mixer, 10);
    EXPECT_EQ(out[0], data[4]);
    EXPECT_EQ(out[3], data[7]);
    EXPECT_EQ(out[16], data[0]);
    EXPECT_EQ(out[19], data[3]);
    // Frame 4 was not written and still holds the silence that a null data pointer creates.
    EXPECT_EQ(out[8], 0);
}

TEST(SoundMixer, EightBitAndMonoOutputs)
{
    AudioMixer mono8({1, 22050, 8});
    const std::vector<int16_t> stereo = {8192, -8192, 16384, 0};
    const int id = addBuffer(mono8, stereo, STEREO16);
    mono8.setPan(id, 10000); // no pan on a mono output
    mono8.play(id, false);
    unsigned char out[4];
    mono8.mix(out, 4);
    EXPECT_EQ(out[0], 128) << "the channels are averaged";
    // The mean of 16384 and 0 is 8192, which is 32 in 8-bit steps of 256, counted from the middle
    // value 128.
    EXPECT_EQ(out[1], 128 + 32);
    EXPECT_EQ(out[2], 128) << "silence is the middle value";

    AudioMixer stereo8({2, 22050, 8});
    const std::vector<unsigned char> bytes = {0x00, 0xFF, 0x80};
    const int eight = stereo8.createBuffer({1, 22050, 8}, bytes.data(), 3);
    stereo8.play(eight, false);
    unsigned char out2[6];
    stereo8.mix(out2, 6);
    // The mono source goes to both channels, so the even indexes are the left samples of its three
    // frames, and the extremes 0x00 and 0xFF come through unchanged.
    EXPECT_EQ(out2[0], 0x00);
    EXPECT_EQ(out2[2], 0xFF);
    EXPECT_EQ(out2[4], 0x80);
}

TEST(SoundMixer, BadFormatsAndEmptyBuffersAreRefused)
{
    AudioMixer mixer(STEREO16);
    const std::vector<int16_t> some(10, 1);
    EXPECT_EQ(mixer.createBuffer({0, 22050, 16}, some.data(), 20), 0);
    EXPECT_EQ(mixer.createBuffer({3, 22050, 16}, some.data(), 20), 0);
    EXPECT_EQ(mixer.createBuffer({1, 0, 16}, some.data(), 20), 0);
    EXPECT_EQ(mixer.createBuffer({1, 22050, 24}, some.data(), 20), 0);
    // A 16-bit stereo frame needs four bytes, so three hold no complete frame.
    EXPECT_EQ(mixer.createBuffer(STEREO16, some.data(), 3), 0) << "less than one frame";
    EXPECT_EQ(mixer.countBuffers(), 0);
}

} // namespace
