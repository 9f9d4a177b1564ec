/// @file RIFF WAVE writer of the data generator.
#include "tools/datagen/wavWriter.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

// Builds the whole file in one byte vector, with every number written low byte first through put16
// and put32, whatever the machine's own byte order.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples, int channels)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    const uint32_t blockAlign = uint32_t(channels * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the data.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, uint32_t(channels));
    put32(out, SAMPLE_RATE);
    // Bytes per second: for two channels 22050 * 4 = 88200.
    put32(out, SAMPLE_RATE * blockAlign);
    put16(out, blockAlign);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, uint16_t(s));
    return out;
}

std::vector<int16_t> toPcm16(const std::vector<double>& samples)
{
    std::vector<int16_t> out(samples.size());
    // Clamping first keeps the cast in range: 1.0 gives 32767 and -1.0 gives -32767. Halves round
    // away from zero, so 0.5 gives 16383.5 and then 16384.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
    return out;
}

} // namespace datagen
