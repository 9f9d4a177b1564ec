/// @file The WAV reader: layouts that must load (sox files of every size, rate and
/// channel count, LIST chunks, 14-, 16- and 18-byte formats) and broken headers that
/// must be refused without reading outside the file.
#include "display/soundWave.h"
#include "sound_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace soundtest;

namespace
{

// Each test writes a WAV file as raw bytes, reads it back through openWaveFile or loadWaveBuffer
// and compares the result with the values it was built from. The bytes come from waveBytes, driven
// by a WaveSpec whose fields select one departure from a plain file, or from the sox program.
// file() stores them under the shared root directory and returns the full path the reader needs.
// The table-driven tests use one file name for all their cases, so a case must write its file
// before it opens it.
class SoundWave : public SoundTest
{
protected:
    std::string file(const std::string& name, const std::string& bytes)
    {
        put(name, bytes);
        return root + "/" + name;
    }
};

TEST_F(SoundWave, LayoutsThatLoad)
{
    struct Case
    {
        const char* what;
        WaveSpec format;
        int frames;
    } cases[] = {
        {"16-bit mono", {}, 100},
        {"8-bit stereo at 11025 Hz", {.channels = 2, .rate = 11025, .bits = 8}, 50},
        {"18-byte format", {.fmtSize = 18}, 10},
        {"14-byte format takes the sample size from the byte rate", {.channels = 2, .fmtSize = 14}, 10},
        {"a LIST chunk of odd size before the format", {.listChunkFirst = true}, 10},
        {"odd data size with its pad byte", {.bits = 8}, 3},
    };
    for (const Case& c : cases)
    {
        const auto samples = ramp(c.frames, c.format.channels);
        const std::string path = file("ok.wav", waveBytes(samples, c.format));
        WaveFile wave;
        // Starts as an empty string so that the failure message below can print it even if no
        // reason was set.
        const char* why = "";
        ASSERT_TRUE(openWaveFile(path.c_str(), wave, &why)) << c.what << ": " << why;
        EXPECT_EQ(wave.format.channels, c.format.channels) << c.what;
        EXPECT_EQ(wave.format.samplesPerSec, c.format.rate) << c.what;
        EXPECT_EQ(wave.format.bitsPerSample, c.format.bits) << c.what;
        // The length counts sample bytes only: three 8-bit mono frames give 3, although a pad byte
        // follows them in the file.
        EXPECT_EQ(wave.dataLength, c.frames * c.format.channels * c.format.bits / 8) << c.what;
        unsigned char first[2] = {};
        ASSERT_EQ(wave.file->read(first, c.format.bits / 8), c.format.bits / 8) << "the file stands at the data";
        // 8-bit samples are unsigned with silence at 128, so byte 130 becomes 2 << 8 = 512. 16-bit
        // samples are little-endian, and the cast restores the sign: FF FF is 65535 before it and
        // -1 after.
        const int value = c.format.bits == 8 ? (first[0] - 128) << 8 : int16_t(first[0] | first[1] << 8);
        // An 8-bit file keeps only the high byte of a sample, so the expected value loses its low
        // byte too: 0x1234 is compared as 0x1200.
        EXPECT_EQ(value, c.format.bits == 8 ? (samples[0] >> 8) << 8 : samples[0]) << c.what;
    }
}

TEST_F(SoundWave, BrokenHeadersAreRefusedWithAReason)
{
    const auto samples = ramp(10, 1);
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no channels in a 14-byte format", waveBytes(samples, {.channels = 0, .fmtSize = 14})},
        {"no rate in a 14-byte format", waveBytes(samples, {.rate = 0, .fmtSize = 14})},
        {"no channels", waveBytes(samples, {.channels = 0})},
        {"floating point samples", waveBytes(samples, {.tag = 3})},
        {"24-bit samples", waveBytes(samples, {.bits = 24})},
        {"three channels", waveBytes(samples, {.channels = 3})},
        {"block size that does not match", waveBytes(samples, {.blockAlign = 7})},
        {"data longer than the file", waveBytes(samples, {.dataSizeExtra = 1})},
        {"data size near 4 GB", waveBytes(samples, {.dataSizeExtra = 0xFFFFFF00})},
        {"no data chunk", waveBytes(samples, {.withData = false})},
        {"empty data", waveBytes({}, {})},
        {"format chunk of 10 bytes", waveBytes(samples, {.fmtSize = 10})},
        {"not RIFF", "RIFX" + waveBytes(samples).substr(4)},
        {"not WAVE", waveBytes(samples).substr(0, 8) + "AVI " + waveBytes(samples).substr(12)},
        {"cut inside the header", waveBytes(samples).substr(0, 30)},
        {"empty file", ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = file("bad.wav", c.bytes);
        WaveFile wave;
        // Null here, so the check below proves that the refusal itself supplied a reason.
        const char* why = nullptr;
        EXPECT_FALSE(openWaveFile(path.c_str(), wave, &why)) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        // A refused file must not leave an open handle in the caller's WaveFile.
        EXPECT_FALSE(wave.file) << c.what;
        EXPECT_EQ(loadWaveBuffer(path.c_str()), SOUND_MISSING) << c.what;
    }
    WaveFile wave;
    EXPECT_FALSE(openWaveFile((root + "/none.wav").c_str(), wave));
    EXPECT_EQ(reports(), 0) << "bad files are traced, not asserted";
}

TEST_F(SoundWave, SoxFilesOfEverySizeRateAndChannelCountLoad)
{
    if (!haveSox())
        GTEST_SKIP() << "sox is not installed (tools/setup.sh installs it)";
    for (int bits : {8, 16})
        for (int channels : {1, 2})
            for (int rate : {11025, 22050, 44100})
            {
                const std::string name = "sox" + std::to_string(bits) + "_" + std::to_string(channels) + "_" +
                                         std::to_string(rate) + ".wav";
                ASSERT_TRUE(sox("-n -r " + std::to_string(rate) + " -b " + std::to_string(bits) + " -c " +
                                    std::to_string(channels) + " -e " + (bits == 8 ? "unsigned" : "signed"),
                                name, "synth 0.1 sine 440"));
                const std::string path = root + "/" + name;
                const int id = loadWaveBuffer(path.c_str());
                ASSERT_GT(id, 0) << name;
                AudioAccess access;
                const AudioFormat* f = access.mixer()->bufferFormat(id);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->bits, bits) << name;
                EXPECT_EQ(f->channels, channels) << name;
                EXPECT_EQ(f->rate, rate) << name;
                // A tenth of a second, rounded to the nearest frame: at 11025 Hz, 11030 / 10 =
                // 1103 frames, which is 4412 bytes in 16-bit stereo.
                EXPECT_EQ(access.mixer()->bufferBytes(id), (rate + 5) / 10 * channels * bits / 8) << name;
            }
}

TEST_F(SoundWave, TrackLengthInSeconds)
{
    const std::string path = file("long.mus", waveBytes(ramp(22050 * 3, 2), {.channels = 2}));
    WaveFile wave;
    ASSERT_TRUE(openWaveFile(path.c_str(), wave));
    EXPECT_DOUBLE_EQ(wave.format.secondsOf(wave.dataLength), 3.0);
    // A default format describes no playable data, and its length must come out as 0 rather than
    // as a division by zero.
    EXPECT_DOUBLE_EQ(WaveFormat{}.secondsOf(100), 0.0);
}

} // namespace
