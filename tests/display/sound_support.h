/// @file Test helpers for sound and music: WAV files built byte by byte or by sox, two
/// data directories with sound and music folders, and sound started on the offline
/// mixer so that tests take its output sample by sample.
#pragma once

#include "core/BaseFile.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "display/Renderer.h"
#include "display/music.h"
#include "display/sound.h"
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace soundtest
{

/// How a test WAV file is laid out; the defaults make a plain 16-bit mono file.
struct WaveSpec
{
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int fmtSize = 16;            ///< 14, 16 or 18 bytes of format
    bool listChunkFirst = false; ///< a LIST chunk (odd size, padded) before "fmt "
    int64_t dataSizeExtra = 0;   ///< added to the data size written in the header
    int blockAlign = -1;         ///< -1: channels * bits / 8
    bool withData = true;
};

inline void put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

inline void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

/// A WAV file of interleaved 16-bit samples (8-bit files get their high bytes).
inline std::string waveBytes(const std::vector<int16_t>& samples, const WaveSpec& format = {})
{
    std::string data;
    for (int16_t v : samples)
    {
        if (format.bits == 8)
            data += char((v >> 8) + 128);
        else
            put16(data, uint16_t(v));
    }
    const int align = format.blockAlign >= 0 ? format.blockAlign : format.channels * format.bits / 8;
    std::string body = "WAVE";
    if (format.listChunkFirst)
    {
        body += "LIST";
        put32(body, 5);
        body += std::string("INFOx", 5) + '\0';
    }
    body += "fmt ";
    put32(body, uint32_t(format.fmtSize));
    put16(body, format.tag);
    put16(body, format.channels);
    put32(body, format.rate);
    put32(body, format.rate * uint32_t(format.channels * format.bits / 8));
    put16(body, uint16_t(align));
    if (format.fmtSize >= 16)
        put16(body, format.bits);
    if (format.fmtSize >= 18)
        put16(body, 0);
    if (format.withData)
    {
        body += "data";
        put32(body, uint32_t(int64_t(data.size()) + format.dataSizeExtra));
        body += data;
    }
    std::string file = "RIFF";
    put32(file, uint32_t(body.size()));
    return file + body;
}

/// A square wave of amplitude a (period frames), the same in every channel.
inline std::vector<int16_t> square(int frames, int channels, int amplitude, int period = 20)
{
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(int16_t((i / (period / 2)) % 2 ? -amplitude : amplitude));
    return out;
}

/// Samples scrambled from their frame and channel numbers, so that a frame heard out
/// of place (a gap, a replay, a swapped channel) shows.
inline std::vector<int16_t> ramp(int frames, int channels)
{
    std::vector<int16_t> out;
    for (uint32_t i = 0; i < uint32_t(frames); ++i)
        for (uint32_t c = 0; c < uint32_t(channels); ++c)
            out.push_back(int16_t(((i + 1) * 2654435761u + c * 0x9E37u) >> 16));
    return out;
}

/// Root-mean-square of one channel of interleaved stereo samples in [from, to).
inline double channelRms(const std::vector<int16_t>& stereo, int channel, size_t from = 0, size_t to = SIZE_MAX)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < stereo.size() / 2 && i < to; ++i, ++n)
        sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

inline bool haveSox()
{
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

/// Two data directories, "snd" and "mus" folders named by the options, and sound
/// started on the offline mixer (22050 Hz, 16-bit stereo). Fixtures call setUp and
/// tearDown from theirs.
class SoundRig
{
protected:
    void setUp()
    {
        // Positions are heard against the whole screen's view, whatever view an earlier
        // test left.
        viewRect = ViewArea{};
        viewBox = ViewBox{};
        std::string pattern = (std::filesystem::current_path() / "sound.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        one = root + "/one";
        two = root + "/two";
        std::filesystem::create_directories(one + "/snd");
        std::filesystem::create_directories(two + "/snd");
        setBasePath(one.c_str());
        setSecondBasePath(two.c_str());
        soundDir = "snd";
        musicDir = "mus";
        soundOption = 1;
        maxSimulSounds = 8;
        swapLeftRightSpeakers = 0;
        soundReportsAtStart = assertReportCount;
        if (startSound)
            start();
    }

    void tearDown()
    {
        shutdownSound();
        audioSetOffline(false);
        for (int i = 0; i < 8; ++i)
            unmuteAudio();
        setSoundVolume(0);
        setMusicVolume(0);
        soundOption = 0;
        soundDir.clear();
        musicDir.clear();
        setBasePath("");
        setSecondBasePath(nullptr);
    }

    void start()
    {
        audioSetOffline(true);
        ASSERT_TRUE(initSound(3));
    }

    /// Writes bytes to a native path below root, making its folders.
    void put(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::path p = root + "/" + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    /// A mono 22050 Hz square wave of frames at amplitude below root.
    void wav(const std::string& relative, int amplitude = 10000, int frames = 2205)
    {
        put(relative, waveBytes(square(frames, 1, amplitude)));
    }

    /// Runs sox: input and output options, the output path below root, then effects;
    /// false when it failed.
    bool sox(const std::string& options, const std::string& relative, const std::string& effects)
    {
        std::filesystem::path p = root + "/" + relative;
        std::filesystem::create_directories(p.parent_path());
        const std::string command = "sox -q " + options + " '" + p.string() + "' " + effects + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }

    /// The next frames of the offline mixer's 16-bit stereo output.
    static std::vector<int16_t> render(int frames)
    {
        std::vector<unsigned char> bytes(size_t(frames) * 4);
        audioRenderOffline(bytes.data(), int(bytes.size()));
        std::vector<int16_t> out(size_t(frames) * 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return out;
    }

    /// Left and right levels (RMS) of the next frames of output.
    static std::pair<double, double> levels(int frames = 1000)
    {
        const auto out = render(frames);
        return {channelRms(out, 0), channelRms(out, 1)};
    }

    int soundReports() const { return assertReportCount - soundReportsAtStart; }

    bool startSound = true;
    std::string root, one, two;
    int soundReportsAtStart = 0;
};

class SoundTest : public ::testing::Test, public SoundRig
{
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
    int reports() const { return soundReports(); }
};

} // namespace soundtest
