/// @file The reader of RIFF WAVE files over the file layer: format and data chunk of
/// PCM sounds and music tracks, checked against the file before anything is read.
#pragma once

#include "core/BaseFile.h"
#include "platform/audio_mixer.h"

#include <cstdint>
#include <memory>

constexpr uint16_t WAVE_FORMAT_PCM = 1;

/// The 18-byte wave format of a file's "fmt " chunk.
struct WaveFormat
{
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t cbSize = 0;

    AudioFormat audioFormat() const { return {channels, static_cast<int>(samplesPerSec), bitsPerSample}; }
    /// Seconds that bytes of data in this format last (0 for an empty format).
    double secondsOf(int64_t bytes) const;
};

/// An open wave file: its format and where its data lie.
struct WaveFile
{
    std::unique_ptr<BaseFile> file;
    WaveFormat format;
    int32_t dataLength = 0; ///< bytes of the "data" chunk, whole frames
    int32_t dataOffset = 0; ///< file offset of the first data byte
};

/// Opens the file and reads its layout: a RIFF "WAVE" file whose chunks all lie
/// inside the file, PCM with one or two channels of 8 or 16 bits at a sane rate
/// (a format chunk of 14 bytes takes its sample size from the byte rate), and a
/// non-empty "data" chunk. On success the file stands at the first data byte;
/// otherwise nothing is kept and why (when given) names the fault.
bool openWaveFile(const char* path, WaveFile& wave, const char** why = nullptr);

/// The mixer buffer of the file's data (a static buffer with volume, pan and
/// frequency control), or SOUND_MISSING when the file cannot be opened, parsed or
/// read ("Missing sound" traced) or there is no audio device.
int loadWaveBuffer(const char* path);

/// The buffer id that marks a sound looked for and not found; it plays silently.
constexpr int SOUND_MISSING = -1;
