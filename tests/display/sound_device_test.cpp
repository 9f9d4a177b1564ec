/// @file The real audio device through SDL's disk driver, which records the mixed
/// output: levels of a sox tone by volume and pan in each channel, two voices adding,
/// a loop that keeps sounding, music streamed without gaps, and no device at all.
#include "core/ConfigInterface.h"
#include "core/config.h"
#include "display/soundWave.h"
#include "sound_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace soundtest;

namespace
{

class SoundDevice : public SoundTest
{
protected:
    void SetUp() override
    {
        startSound = false;
        SoundTest::SetUp();
        if (!haveSox())
            GTEST_SKIP() << "sox is not installed (tools/setup.sh installs it)";
        recording = root + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        ASSERT_TRUE(initSound(3)) << audioLastError();
        ASSERT_EQ(audioDriverName(), "disk");
    }

    void TearDown() override
    {
        SoundTest::TearDown();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    /// Closes the device and answers what it played (16-bit stereo at 22050 Hz).
    std::vector<int16_t> recorded()
    {
        shutdownSound();
        const std::string bytes = readBytes(recording);
        std::vector<int16_t> out(bytes.size() / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
        return out;
    }

    /// Waits until the device has played seconds more of output, at most half a minute.
    /// The disk driver writes what it plays as it goes, a buffer each buffer's time while
    /// the machine has time for it: on a loaded machine it plays less than the wall clock
    /// says, so the written length is the device's clock. What stdio still holds of it
    /// (a few kilobytes) the margin of each wait covers.
    void playFor(double seconds)
    {
        const auto written = [this] {
            std::error_code ec;
            const std::uintmax_t n = std::filesystem::file_size(recording, ec);
            return ec ? std::uintmax_t(0) : n;
        };
        const std::uintmax_t until = written() + std::uintmax_t(seconds * 22050) * 4;
        for (int waited = 0; written() < until && waited < 30000; waited += 10)
            sleepMs(10);
    }

    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    /// Frames [first, last] that are not silent in either channel; -1, -1 when none.
    static std::pair<long, long> soundingSpan(const std::vector<int16_t>& s)
    {
        long first = -1, last = -1;
        for (size_t i = 0; i < s.size() / 2; ++i)
            if (s[2 * i] != 0 || s[2 * i + 1] != 0)
            {
                if (first < 0)
                    first = long(i);
                last = long(i);
            }
        return {first, last};
    }

    /// The RMS of the first channel of a 16-bit WAV file's data.
    double fileRms(const std::string& path)
    {
        WaveFile wave;
        EXPECT_TRUE(openWaveFile(path.c_str(), wave));
        std::vector<int16_t> samples(size_t(wave.dataLength) / 2);
        wave.file->read(samples.data(), wave.dataLength);
        double sum = 0;
        for (size_t i = 0; i < samples.size(); i += wave.format.channels)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(samples.size() / wave.format.channels));
    }

    std::string recording;
};

TEST_F(SoundDevice, AToneHasTheLevelOfItsVolumeAndPanInEachChannel)
{
    ASSERT_TRUE(sox("-n -r 22050 -b 16 -c 1", "one/snd/tone.wav", "synth 0.4 sine 441 vol 0.5"));
    const double reference = fileRms(one + "/snd/tone.wav");
    ASSERT_GT(reference, 1000.0);
    ASSERT_NE(playSound("tone.wav", 0, -600, 2000), nullptr);
    playFor(0.7);
    const auto out = recorded();
    const auto [first, last] = soundingSpan(out);
    ASSERT_GE(first, 0) << "nothing was heard";
    EXPECT_NEAR(last - first + 1, 8820, 30) << "0.4 s at 22050 Hz";
    const double left = channelRms(out, 0, size_t(first), size_t(last) + 1);
    const double right = channelRms(out, 1, size_t(first), size_t(last) + 1);
    EXPECT_NEAR(right / reference, std::pow(10.0, -0.3), 0.01) << "-6 dB";
    EXPECT_NEAR(left / reference, std::pow(10.0, -1.3), 0.005) << "-6 dB and the pan's -20 dB";
}

TEST_F(SoundDevice, TwoVoicesOfOneSoundAdd)
{
    ASSERT_TRUE(sox("-n -r 22050 -b 16 -c 1", "one/snd/tone.wav", "synth 0.3 sine 441 vol 0.25"));
    const double reference = fileRms(one + "/snd/tone.wav");
    {
        AudioAccess together; // both voices start in the same callback period
        ASSERT_NE(playSound("tone.wav"), nullptr);
        ASSERT_NE(playSound("tone.wav"), nullptr);
    }
    playFor(0.6);
    const auto out = recorded();
    const auto [first, last] = soundingSpan(out);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(channelRms(out, 0, size_t(first), size_t(last) + 1) / reference, 2.0, 0.02);
    EXPECT_NEAR(channelRms(out, 1, size_t(first), size_t(last) + 1) / reference, 2.0, 0.02);
}

TEST_F(SoundDevice, ALoopingSoundKeepsSoundingUntilStopped)
{
    ASSERT_TRUE(sox("-n -r 11025 -b 8 -c 1 -e unsigned", "one/snd/buzz.wav", "synth 0.05 square 441"));
    Sound* s = playSound("buzz.wav", 1);
    ASSERT_NE(s, nullptr);
    playFor(0.6);
    stopSound(s);
    playFor(0.2);
    const auto out = recorded();
    const auto [first, last] = soundingSpan(out);
    ASSERT_GE(first, 0);
    EXPECT_GT(last - first, 22050 / 3) << "far longer than the 0.05 s sound";
    EXPECT_LT(last + 1, long(out.size() / 2)) << "and silent after the stop";
}

TEST_F(SoundDevice, MusicStreamsWithoutGaps)
{
    ASSERT_TRUE(sox("-n -r 22050 -b 16 -c 2 -t wav", "one/mus/theme.mus", "synth 3 sine 441 vol 0.5"));
    ASSERT_TRUE(startMusic("theme.mus", 0));
    playFor(2.7);
    const auto out = recorded();
    const auto [first, last] = soundingSpan(out);
    ASSERT_GE(first, 0) << "the music was not heard";
    EXPECT_GT(last - first, 22050 * 2) << "more than two seconds streamed";
    // A sine at 441 Hz crosses zero every 25 frames: a longer run of silence is a gap.
    long run = 0, longest = 0;
    for (long i = first; i <= last; ++i)
    {
        run = out[size_t(2 * i)] == 0 && out[size_t(2 * i + 1)] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2) << "a gap in the stream";
}

TEST(SoundWithoutDevice, NoDeviceLeavesTheGameSilent)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    soundOption = 1;
    EXPECT_FALSE(initSound(3));
    EXPECT_FALSE(isSoundOn());
    EXPECT_FALSE(audioIsOpen());
    EXPECT_NE(audioLastError(), "");
    EXPECT_EQ(playSound("anything.wav"), nullptr);
    EXPECT_FALSE(startMusic("anything.mus", 1));
    EXPECT_FALSE(isMusicThreadRunning());
    EXPECT_EQ(countPlayingSounds(), 0);
    shutdownSound();
    soundOption = 0;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SoundWithoutDevice, ADeviceThatCannotBeHadSwitchesTheSoundOptionOff)
{
    // The disk driver exists, but its output file cannot be made: the device fails.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-directory/out.raw", 1);
    theConfiguration.clear();
    theConfiguration.append("sound = 1");
    soundOption = 1;
    EXPECT_FALSE(initSound(3));
    EXPECT_FALSE(isSoundOn());
    EXPECT_EQ(soundOption, 0);
    EXPECT_EQ(getConfigInt("sound"), 0) << "the option itself is off";
    EXPECT_EQ(playSound("anything.wav"), nullptr);

    // Without any driver sound stays off and the option is left as it was.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    theConfiguration.clear();
    theConfiguration.append("sound = 1");
    soundOption = 1;
    EXPECT_FALSE(initSound(3));
    EXPECT_EQ(soundOption, 1);
    EXPECT_EQ(getConfigInt("sound"), 1);
    shutdownSound();
    soundOption = 0;
    theConfiguration.clear();
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
