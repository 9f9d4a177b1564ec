/// @file The software mixer: buffers of 16-bit frames resampled to the output rate by
/// linear interpolation, attenuated by volume and pan in hundredths of a decibel.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns PCM of several formats into one output block. createBuffer() converts the caller's bytes
// into a Sample and wraps it in a Voice, whose id the other methods resolve through find(). The
// setters only record state on the Voice; sound is made in mix(), which clears accumulator_, lets
// mixVoice() add each playing voice to it in floating point, then clamps and packs the sums into 8
// or 16 bits. Nothing here locks, so a caller that mixes on another thread has to serialise every
// call.
bool AudioFormat::isValid() const
{
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1000 && rate <= 200000;
}

// Gives exactly 0 at the minimum, where the formula would still leave 0.00001. For example -2000
// gives 10^-1 = 0.1.
float audioGainOf(int hundredthsDb)
{
    if (hundredthsDb <= AUDIO_VOLUME_MIN)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

/// PCM shared by a buffer and its duplicates, kept as interleaved 16-bit samples.
namespace
{

int16_t readSample(const unsigned char* p, int bits)
{
    // Unsigned 8-bit silence is 128, so it is centred before scaling: 128 becomes 0, 0 becomes
    // -32768 and 255 becomes 32512.
    if (bits == 8)
        return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

} // namespace

// The PCM data that duplicates share. createBuffer() guarantees at least one frame and frames *
// channels values in data; the modulo in store() and the wrap in mixVoice() both divide by a
// length that must not be zero.
struct AudioMixer::Sample
{
    AudioFormat format;
    int frames = 0;
    std::vector<int16_t> data;

    /// Copies count frames of PCM in from frame first on, wrapping at the end.
    void store(int first, const unsigned char* pcm, int count)
    {
        const int bytesPerSample = format.bits / 8;
        for (int k = 0; k < count; ++k)
        {
            // In a sample of 100 frames, a write starting at frame 98 puts its fourth frame (k =
            // 3) at 101 % 100 = 1.
            const int frame = (first + k) % frames;
            for (int c = 0; c < format.channels; ++c)
                data[size_t(frame) * format.channels + c] =
                    readSample(pcm + (size_t(k) * format.channels + c) * bytesPerSample, format.bits);
        }
    }
};

struct AudioMixer::Voice
{
    std::shared_ptr<Sample> sample;
    // The high 32 bits are the frame index and the low 32 the fraction, so frame 1.5 is
    // 0x180000000.
    uint64_t position = 0; ///< frames in 32.32 fixed point
    bool playing = false;
    bool loop = false;
    int volume = 0;
    int pan = 0;
    int frequency = 0; ///< 0: the sample's own rate
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    float gainMono = 1.0f;

    // Has to run after each change of volume or pan, since mixVoice() reads only the cached gains.
    // With volume -2000 and pan 2000 the left gain is 0.1 * 0.1 = 0.01 and the right stays 0.1.
    void updateGains()
    {
        gainMono = audioGainOf(volume);
        // A positive pan attenuates the left channel by pan hundredths of a decibel,
        // a negative one the right channel.
        gainLeft = pan > 0 ? gainMono * audioGainOf(-pan) : gainMono;
        gainRight = pan < 0 ? gainMono * audioGainOf(pan) : gainMono;
    }
};

AudioMixer::AudioMixer(const AudioFormat& output) : output_(output) {}

AudioMixer::~AudioMixer() = default;

// Ids start at 1, so id 1 is slot 0. Null means out of range or released, and callers must test
// for it.
AudioMixer::Voice* AudioMixer::find(int id)
{
    if (id <= 0 || id > static_cast<int>(voices_.size()))
        return nullptr;
    return voices_[size_t(id) - 1].get();
}

const AudioMixer::Voice* AudioMixer::find(int id) const
{
    return const_cast<AudioMixer*>(this)->find(id);
}

int AudioMixer::createBuffer(const AudioFormat& format, const void* pcm, int bytes)
{
    // The format is checked first because blockAlign() divides below; requiring one whole frame
    // keeps the sample from being empty.
    if (!format.isValid() || bytes < format.blockAlign())
        return 0;
    auto sample = std::make_shared<Sample>();
    sample->format = format;
    sample->frames = bytes / format.blockAlign();
    sample->data.assign(size_t(sample->frames) * format.channels, 0);
    if (pcm)
        sample->store(0, static_cast<const unsigned char*>(pcm), sample->frames);

    auto voice = std::make_unique<Voice>();
    voice->sample = std::move(sample);
    return adopt(std::move(voice));
}

// Copies the settings but not the position or the playing state, so the duplicate starts stopped
// at frame 0. The shared PCM lives until the last voice using it is released.
int AudioMixer::duplicateBuffer(int id)
{
    const Voice* original = find(id);
    if (!original)
        return 0;
    auto voice = std::make_unique<Voice>();
    voice->sample = original->sample;
    voice->volume = original->volume;
    voice->pan = original->pan;
    voice->frequency = original->frequency;
    voice->updateGains();
    return adopt(std::move(voice));
}

// Fills the lowest free slot before growing the list, so the id of a released buffer can come to
// name a new one.
int AudioMixer::adopt(std::unique_ptr<Voice> voice)
{
    auto freeSlot = std::find(voices_.begin(), voices_.end(), nullptr);
    if (freeSlot == voices_.end())
    {
        voices_.push_back(std::move(voice));
        return static_cast<int>(voices_.size());
    }
    *freeSlot = std::move(voice);
    return static_cast<int>(freeSlot - voices_.begin()) + 1;
}

void AudioMixer::releaseBuffer(int id)
{
    // The slot is emptied, not erased; erasing would shift the voices behind it and change their
    // ids.
    if (find(id))
        voices_[size_t(id) - 1].reset();
}

bool AudioMixer::isBuffer(int id) const
{
    return find(id) != nullptr;
}

int AudioMixer::bufferBytes(int id) const
{
    const Voice* v = find(id);
    return v ? v->sample->frames * v->sample->format.blockAlign() : 0;
}

// The pointer leads into the shared sample and dangles once the last buffer using that sample is
// released.
const AudioFormat* AudioMixer::bufferFormat(int id) const
{
    const Voice* v = find(id);
    return v ? &v->sample->format : nullptr;
}

bool AudioMixer::write(int id, int offset, const void* pcm, int bytes)
{
    Voice* v = find(id);
    if (!v || !pcm || offset < 0 || bytes < 0)
        return false;
    Sample* s = v->sample.get();
    const int align = s->format.blockAlign();
    // Input longer than the buffer is cut to one full turn of the ring; the rest is dropped.
    const int count = std::min(bytes / align, s->frames);
    s->store((offset / align) % s->frames, static_cast<const unsigned char*>(pcm), count);
    return true;
}

bool AudioMixer::play(int id, bool loop)
{
    Voice* v = find(id);
    if (!v)
        return false;
    // The position is left alone, so a stopped buffer resumes where it was and a playing one only
    // changes its loop flag.
    v->playing = true;
    v->loop = loop;
    return true;
}

void AudioMixer::stop(int id)
{
    if (Voice* v = find(id))
        v->playing = false;
}

bool AudioMixer::isPlaying(int id) const
{
    const Voice* v = find(id);
    return v && v->playing;
}

bool AudioMixer::isLooping(int id) const
{
    const Voice* v = find(id);
    return v && v->playing && v->loop;
}

int AudioMixer::position(int id) const
{
    const Voice* v = find(id);
    if (!v)
        return -1;
    return static_cast<int>(v->position >> 32) * v->sample->format.blockAlign();
}

bool AudioMixer::setPosition(int id, int offset)
{
    Voice* v = find(id);
    if (!v || offset < 0)
        return false;
    // The end itself is allowed: at the next mix a looped voice wraps from there to 0, and any
    // other stops and rewinds.
    const int frame = std::min(offset / v->sample->format.blockAlign(), v->sample->frames);
    v->position = static_cast<uint64_t>(frame) << 32;
    return true;
}

bool AudioMixer::setVolume(int id, int hundredthsDb)
{
    Voice* v = find(id);
    if (!v || hundredthsDb < AUDIO_VOLUME_MIN || hundredthsDb > AUDIO_VOLUME_MAX)
        return false;
    v->volume = hundredthsDb;
    v->updateGains();
    return true;
}

bool AudioMixer::setPan(int id, int pan)
{
    Voice* v = find(id);
    if (!v || pan < AUDIO_PAN_LEFT || pan > AUDIO_PAN_RIGHT)
        return false;
    v->pan = pan;
    v->updateGains();
    return true;
}

bool AudioMixer::setFrequency(int id, int framesPerSecond)
{
    Voice* v = find(id);
    if (!v || (framesPerSecond != 0 && (framesPerSecond < 100 || framesPerSecond > 200000)))
        return false;
    v->frequency = framesPerSecond;
    return true;
}

int AudioMixer::volume(int id) const
{
    const Voice* v = find(id);
    return v ? v->volume : AUDIO_VOLUME_MIN;
}

int AudioMixer::pan(int id) const
{
    const Voice* v = find(id);
    return v ? v->pan : 0;
}

int AudioMixer::countPlaying() const
{
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return v && v->playing; }));
}

int AudioMixer::countBuffers() const
{
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return v != nullptr; }));
}

// Adds to accumulator_, which mix() must already have sized and cleared for this many frames.
void AudioMixer::mixVoice(Voice& voice, int frames)
{
    const Sample& s = *voice.sample;
    const int16_t* data = s.data.data();
    const int channels = s.format.channels;
    const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
    const int rate = voice.frequency ? voice.frequency : s.format.rate;
    // Source frames per output frame in 32.32 fixed point: 11025 into 22050 gives 0x80000000, half
    // a frame each time.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(output_.rate);
    const bool stereoOut = output_.channels == 2;
    float* acc = accumulator_.data();

    for (int i = 0; i < frames; ++i)
    {
        if (voice.position >= end)
        {
            if (!voice.loop)
                break;
            // The remainder keeps the overshoot, so a loop of 100 frames goes on from 100.5 at 0.5
            // without a jump in pitch, even when one step exceeds the whole loop.
            voice.position %= end;
        }
        const int index = static_cast<int>(voice.position >> 32);
        const float frac = static_cast<float>(voice.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The frame after the last is the first of a loop, else the last one held.
        const int next = index + 1 < s.frames ? index + 1 : (voice.loop ? 0 : index);
        const int16_t* a = data + size_t(index) * channels;
        const int16_t* b = data + size_t(next) * channels;
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float right = channels == 2 ? a[1] + (b[1] - a[1]) * frac : left;
        if (stereoOut)
        {
            acc[2 * i] += left * voice.gainLeft;
            acc[2 * i + 1] += right * voice.gainRight;
        }
        else
            acc[i] += (left + right) * 0.5f * voice.gainMono;
        voice.position += step;
    }
    // Also catches a voice whose last step of this block reached the end, so isPlaying() turns
    // false now and not one block later.
    if (voice.position >= end && !voice.loop)
    {
        voice.playing = false;
        voice.position = 0;
    }
}

void AudioMixer::mix(void* out, int bytes)
{
    const int frames = bytes / output_.blockAlign();
    const size_t samples = size_t(frames) * output_.channels;
    accumulator_.assign(samples, 0.0f);
    for (auto& voice : voices_)
        if (voice && voice->playing)
            mixVoice(*voice, frames);

    auto* bytesOut = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < samples; ++i)
    {
        // Voices may add up beyond 16 bits: 30000 + 10000 is held at 32767 and does not wrap to a
        // negative value.
        const float v = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
        // The cast truncates toward zero, so half a unit is added away from zero first: -2.6
        // becomes -3.1 and then -3.
        const int s = static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f);
        if (output_.bits == 8)
            bytesOut[i] = static_cast<unsigned char>((std::clamp(s, -32768, 32767) >> 8) + 128);
        else
        {
            const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -32768, 32767)));
            bytesOut[2 * i] = static_cast<unsigned char>(u & 0xFF);
            bytesOut[2 * i + 1] = static_cast<unsigned char>(u >> 8);
        }
    }
    // Bytes that make no whole frame are filled with silence: 10 bytes of 16-bit stereo hold two
    // frames and two zero bytes.
    std::memset(bytesOut + samples * (output_.bits / 8), output_.bits == 8 ? 128 : 0,
                size_t(bytes) - samples * (output_.bits / 8));
}
