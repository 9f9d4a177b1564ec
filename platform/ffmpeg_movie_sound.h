/// @file A movie's sound: decoded frames converted to 16-bit PCM of their own rate and
/// written into a looping ring buffer of the program's mixer, just ahead of where it
/// plays. Used by the FFmpeg movie decoder only.
#pragma once

#include "platform/audio_mixer.h"

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwrContext;

class MovieSoundOut
{
public:
    MovieSoundOut() = default;
    ~MovieSoundOut() { stop(); }
    MovieSoundOut(const MovieSoundOut&) = delete;
    MovieSoundOut& operator=(const MovieSoundOut&) = delete;

    /// Opens the audio device in the format of quality unless it is open already;
    /// false when there is no device.
    bool start(int quality);
    /// Stops and frees the ring, and closes the device when start opened it.
    void stop();
    bool active() const { return active_; }
    /// Converts one decoded frame and writes it after what was written before; when the
    /// mixer has played past that (the movie stalled), a little ahead of where it plays.
    void play(const AVFrame& frame);

private:
    bool makeRing(const AVFrame& frame);
    void freeRing();

    bool active_ = false;
    bool openedDevice_ = false;
    SwrContext* converter_ = nullptr;
    AudioFormat format_; ///< of the ring: 16-bit, the frames' rate, one or two channels
    int inputRate_ = 0;  ///< what the converter was made for
    int inputChannels_ = 0;
    int inputFormat_ = -1;
    int ring_ = 0; ///< mixer buffer id; 0 none
    int ringBytes_ = 0;
    int writePos_ = 0;    ///< byte offset of the end of what was written
    bool primed_ = false; ///< writePos_ follows the last write
    std::vector<uint8_t> converted_;
};
