/// @file The program's own software mixer: sound buffers of PCM frames that share their
/// data between duplicates, each played with volume, pan, frequency and looping, mixed
/// into one output block. It knows nothing of the device; callers serialise access.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// The layout of PCM data: 8-bit unsigned or 16-bit signed little-endian samples,
/// one or two interleaved channels.
struct AudioFormat
{
    int channels = 0;
    int rate = 0;
    int bits = 0;

    int blockAlign() const { return channels * bits / 8; }
    /// One or two channels of 8 or 16 bits at 1000..200000 frames per second.
    bool isValid() const;
};

/// Volumes are hundredths of a decibel (0 loudest, -10000 silent); pan runs from
/// -10000 (left only) to 10000 (right only).
constexpr int AUDIO_VOLUME_MIN = -10000;
constexpr int AUDIO_VOLUME_MAX = 0;
constexpr int AUDIO_PAN_LEFT = -10000;
constexpr int AUDIO_PAN_RIGHT = 10000;

/// The linear gain of a level in hundredths of a decibel: 10^(v/2000), 0 at -10000
/// and below.
float audioGainOf(int hundredthsDb);

class AudioMixer
{
public:
    /// Output of mix(): rate in frames per second, 1 or 2 channels, 8 or 16 bits.
    explicit AudioMixer(const AudioFormat& output);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const AudioFormat& outputFormat() const { return output_; }

    /// A new stopped buffer of bytes of PCM in format (whole frames; a trailing
    /// partial frame is dropped), filled from pcm or with silence when pcm is null.
    /// Answers its id (> 0), or 0 for a bad format or an empty buffer.
    int createBuffer(const AudioFormat& format, const void* pcm, int bytes);
    /// A new stopped buffer that plays the same data (writes show in both) with its
    /// own position, volume, pan, frequency and loop flag; 0 for an unknown id.
    int duplicateBuffer(int id);
    void releaseBuffer(int id);
    bool isBuffer(int id) const;
    /// Bytes of the buffer in its own format; 0 for an unknown id.
    int bufferBytes(int id) const;
    const AudioFormat* bufferFormat(int id) const;

    /// Writes bytes of PCM in the buffer's format at byte offset (wrapping past the
    /// end to the start, as a ring). Partial frames are ignored. Answers success.
    bool write(int id, int offset, const void* pcm, int bytes);

    /// Plays from the current position; a buffer that is not looped stops at its end
    /// and rewinds to 0.
    bool play(int id, bool loop);
    void stop(int id);
    bool isPlaying(int id) const;
    bool isLooping(int id) const;
    /// The play position in bytes of the buffer's format (-1 for an unknown id).
    int position(int id) const;
    /// Moves the play position to byte offset (rounded down to a frame; at most the
    /// end). Answers success.
    bool setPosition(int id, int offset);

    /// Refused (false, nothing changes) outside -10000..0.
    bool setVolume(int id, int hundredthsDb);
    /// Refused (false, nothing changes) outside -10000..10000.
    bool setPan(int id, int pan);
    /// Frames per second the buffer plays at; 0 restores its own rate. Refused
    /// outside 100..200000.
    bool setFrequency(int id, int framesPerSecond);
    int volume(int id) const;
    int pan(int id) const;

    /// Number of buffers that are playing.
    int countPlaying() const;
    /// Number of live buffers.
    int countBuffers() const;

    /// Mixes every playing buffer into bytes of output (whole output frames),
    /// advancing their positions; silence when nothing plays.
    void mix(void* out, int bytes);

private:
    struct Sample;
    struct Voice;
    Voice* find(int id);
    const Voice* find(int id) const;
    int adopt(std::unique_ptr<Voice> voice);
    void mixVoice(Voice& voice, int frames);

    AudioFormat output_;
    std::vector<std::unique_ptr<Voice>> voices_; ///< id = index + 1; null = free
    std::vector<float> accumulator_;
};
