/// @file RIFF WAVE parsing and the loading of a whole sound into a mixer buffer.
#include "display/soundWave.h"

#include "core/trace.h"
#include "platform/audio.h"

#include <cstring>
#include <vector>

namespace
{

// Sound data passes through two stages. openWaveFile walks the chunks, has readFormat check the
// format and leaves the file positioned at the samples; loadWaveBuffer then reads them whole and
// hands them to the mixer. Failures travel as a text in why, and a set why makes the remaining
// steps fall through to one common exit.
uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char* p)
{
    // The top byte is widened before the shift, since 128 or more shifted by 24 does not fit a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

bool refuse(const char*& why, const char* text)
{
    why = text;
    return false;
}

struct Chunk
{
    int64_t offset = -1; ///< of the chunk's data; -1 when absent
    uint32_t size = 0;
};

/// The format chunk's fields; false when they do not describe PCM we can play.
bool readFormat(BaseFile& file, const Chunk& fmt, WaveFormat& f, const char*& why)
{
    unsigned char bytes[18] = {};
    if (fmt.size < 14)
        return refuse(why, "format chunk too short");
    // Bytes past the 18th are ignored; a longer format chunk is still accepted.
    const int64_t n = fmt.size < 18 ? fmt.size : 18;
    if (file.read(bytes, n, fmt.offset) != n)
        return refuse(why, "format chunk unreadable");
    f.formatTag = le16(bytes);
    f.channels = le16(bytes + 2);
    f.samplesPerSec = le32(bytes + 4);
    f.avgBytesPerSec = le32(bytes + 8);
    f.blockAlign = le16(bytes + 12);
    // Without a stored sample size it is derived from the byte rate: 88200 bytes per second, 2
    // channels at 22050 give 88200 * 8 / 44100 = 16 bits.
    if (n >= 16)
        f.bitsPerSample = le16(bytes + 14);
    else if (f.channels && f.samplesPerSec)
        f.bitsPerSample = static_cast<uint16_t>(uint64_t(f.avgBytesPerSec) * 8 / (uint64_t(f.channels) * f.samplesPerSec));
    f.cbSize = n >= 18 ? le16(bytes + 16) : 0;
    if (f.formatTag != WAVE_FORMAT_PCM)
        return refuse(why, "not PCM");
    if (!f.audioFormat().isValid())
        return refuse(why, "unsupported channels, rate or sample size");
    // openWaveFile later divides by blockAlign to cut the data to whole frames, so the stored
    // value must agree with the other fields.
    if (f.blockAlign != f.audioFormat().blockAlign())
        return refuse(why, "block size does not match the format");
    return true;
}

} // namespace

double WaveFormat::secondsOf(int64_t bytes) const
{
    // Computed from the sample layout, not from avgBytesPerSec: 88200 bytes of 16-bit stereo at
    // 22050 last 1 second.
    const double bytesPerSecond = bitsPerSample / 8.0 * channels * samplesPerSec;
    return bytesPerSecond > 0 ? bytes / bytesPerSecond : 0.0;
}

bool openWaveFile(const char* path, WaveFile& wave, const char** whyOut)
{
    const char* why = nullptr;
    wave = WaveFile{};
    auto file = std::make_unique<BaseFile>();
    try
    {
        file->open(path, BF_READ);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        why = "cannot open";
    }

    Chunk fmt, data;
    if (!why)
    {
        const int64_t fileSize = file->size();
        unsigned char header[12];
        if (file->read(header, 12, 0) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
            why = "not a RIFF WAVE file";
        // Walk the chunks of the form; every chunk must end inside the file.
        for (int64_t at = 12; !why && at + 8 <= fileSize && (fmt.offset < 0 || data.offset < 0);)
        {
            unsigned char head[8];
            if (file->read(head, 8, at) != 8)
                break;
            const Chunk chunk{at + 8, le32(head + 4)};
            // The offset is 64 bits wide, so a huge chunk size cannot wrap the sum around and pass
            // the test.
            if (chunk.offset + chunk.size > fileSize)
            {
                why = "chunk runs past the end of the file";
                break;
            }
            // The first chunk of each kind counts; later duplicates are stepped over like unknown
            // chunks.
            if (std::memcmp(head, "fmt ", 4) == 0 && fmt.offset < 0)
                fmt = chunk;
            else if (std::memcmp(head, "data", 4) == 0 && data.offset < 0)
                data = chunk;
            // Chunks start on even offsets, so an odd size is followed by a pad byte: data at 20
            // of size 5 puts the next chunk at 26.
            at = chunk.offset + chunk.size + (chunk.size & 1);
        }
        if (!why && fmt.offset < 0)
            why = "no format chunk";
        // The result can be ignored because readFormat sets why whenever it returns false.
        if (!why)
            readFormat(*file, fmt, wave.format, why);
        if (!why && data.offset < 0)
            why = "no data chunk";
    }
    if (!why)
    {
        // A trailing partial frame is dropped: 1003 bytes at 4 per frame become 1000. The length
        // must also fit the int32_t field.
        const uint32_t whole = data.size - data.size % wave.format.blockAlign;
        if (whole == 0 || whole > 0x7FFFFFFFu)
            why = "empty or oversized data chunk";
        else if (file->seek(data.offset, 0) != 0)
            why = "cannot seek to the data";
        else
        {
            wave.dataLength = static_cast<int32_t>(whole);
            wave.dataOffset = static_cast<int32_t>(data.offset);
        }
    }
    if (why)
    {
        // Clears a format that may already be filled in, so the caller never sees half a result.
        wave = WaveFile{};
        if (whyOut)
            *whyOut = why;
        return false;
    }
    wave.file = std::move(file);
    return true;
}

int loadWaveBuffer(const char* path)
{
    WaveFile wave;
    const char* why = "";
    if (!openWaveFile(path, wave, &why))
    {
        trace(19, "Missing sound: \"%s\"\n", path);
        trace(29, "  (%s)\n", why);
        return SOUND_MISSING;
    }
    std::vector<unsigned char> pcm(size_t(wave.dataLength));
    // No offset is passed: the read continues from where openWaveFile left the file.
    if (wave.file->read(pcm.data(), wave.dataLength) != wave.dataLength)
    {
        trace(19, "Missing sound: \"%s\"\n", path);
        return SOUND_MISSING;
    }
    AudioAccess access;
    // Without a mixer the id stays 0, which the next line turns into SOUND_MISSING, with no trace.
    int id = access.mixer() ? access.mixer()->createBuffer(wave.format.audioFormat(), pcm.data(), wave.dataLength) : 0;
    return id > 0 ? id : SOUND_MISSING;
}
