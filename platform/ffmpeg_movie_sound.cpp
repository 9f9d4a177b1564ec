/// @file A movie's sound through libswresample into a ring buffer of the program's mixer.
#include "platform/ffmpeg_movie_sound.h"

#include "platform/audio.h"

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace
{

/// Seconds of sound the ring holds: room for sound that a movie stores ahead of its
/// pictures, and for a stall of the main loop.
constexpr int RING_SECONDS = 4;
/// How far ahead of the play position the first write (and one after a stall) lands:
/// 50 ms, a few device callbacks.
constexpr int LEAD_DIVISOR = 20;

} // namespace

bool MovieSoundOut::start(int quality)
{
    if (active_)
        return true;
    if (!audioIsOpen())
    {
        if (!audioOpen(quality))
            return false;
        openedDevice_ = true;
    }
    active_ = true;
    return true;
}

void MovieSoundOut::stop()
{
    freeRing();
    swr_free(&converter_);
    inputRate_ = inputChannels_ = 0;
    inputFormat_ = -1;
    active_ = false;
    if (openedDevice_)
    {
        openedDevice_ = false;
        audioClose();
    }
}

void MovieSoundOut::freeRing()
{
    if (ring_)
    {
        AudioAccess access;
        if (AudioMixer* mixer = access.mixer())
        {
            mixer->stop(ring_);
            mixer->releaseBuffer(ring_);
        }
    }
    ring_ = ringBytes_ = writePos_ = 0;
    primed_ = false;
}

bool MovieSoundOut::makeRing(const AVFrame& frame)
{
    if (converter_ && frame.sample_rate == inputRate_ &&
        frame.ch_layout.nb_channels == inputChannels_ && frame.format == inputFormat_)
        return ring_ != 0;
    freeRing();
    swr_free(&converter_);
    inputRate_ = frame.sample_rate;
    inputChannels_ = frame.ch_layout.nb_channels;
    inputFormat_ = frame.format;

    format_ = AudioFormat{std::min(2, inputChannels_), inputRate_, 16};
    if (!format_.isValid())
        return false;
    AVChannelLayout out{}, in{};
    av_channel_layout_default(&out, format_.channels);
    int made = av_channel_layout_copy(&in, &frame.ch_layout);
    if (made >= 0)
        made = swr_alloc_set_opts2(&converter_, &out, AV_SAMPLE_FMT_S16, format_.rate, &in,
                                   AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(converter_) < 0)
    {
        swr_free(&converter_);
        return false;
    }
    AudioAccess access;
    AudioMixer* mixer = access.mixer();
    if (!mixer)
        return false;
    ringBytes_ = format_.rate * RING_SECONDS * format_.blockAlign();
    ring_ = mixer->createBuffer(format_, nullptr, ringBytes_);
    if (!ring_ || !mixer->play(ring_, true))
    {
        ring_ = 0;
        return false;
    }
    return true;
}

void MovieSoundOut::play(const AVFrame& frame)
{
    if (!active_ || frame.nb_samples <= 0 || !makeRing(frame))
        return;
    const int block = format_.blockAlign();
    const int most = swr_get_out_samples(converter_, frame.nb_samples);
    if (most <= 0)
        return;
    converted_.resize(size_t(most) * size_t(block));
    uint8_t* out[1] = {converted_.data()};
    const int samples = swr_convert(
        converter_, out, most, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (samples <= 0)
        return;
    int bytes = samples * block;

    AudioAccess access;
    AudioMixer* mixer = access.mixer();
    if (!mixer || !mixer->isBuffer(ring_))
        return;
    const int playing = mixer->position(ring_);
    int ahead = (writePos_ - playing + ringBytes_) % ringBytes_;
    // Written sound lies less than half the ring ahead; farther "ahead" means the play
    // position went past it.
    if (!primed_ || ahead > ringBytes_ / 2)
    {
        const int lead = format_.rate / LEAD_DIVISOR * block;
        writePos_ = (playing + lead) % ringBytes_;
        ahead = lead;
        primed_ = true;
    }
    bytes = std::min(bytes, (ringBytes_ - ahead - block) / block * block);
    if (bytes <= 0)
        return;
    mixer->write(ring_, writePos_, converted_.data(), bytes);
    writePos_ = (writePos_ + bytes) % ringBytes_;
    // Silence after it: if no more comes in time, the ring's older sound is not heard.
    const int room = (ringBytes_ - ahead - bytes - block) / block * block;
    const int quiet = std::min(room, ringBytes_ / 4 / block * block);
    if (quiet > 0)
    {
        converted_.assign(size_t(quiet), 0);
        mixer->write(ring_, writePos_, converted_.data(), quiet);
    }
}
