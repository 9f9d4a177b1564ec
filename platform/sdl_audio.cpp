/// @file The SDL2 audio device and the offline stand-in: both own one mixer, which the
/// SDL callback runs under the device lock.
#include "platform/audio.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{

/// Guards the open state; the device lock guards the mixer against the callback.
std::recursive_mutex stateMutex;
SDL_AudioDeviceID device = 0;
std::unique_ptr<AudioMixer> theMixer;
// Atomic because the audio thread reads it without taking stateMutex.
std::atomic<AudioMixer*> callbackMixer{nullptr};
bool offlineMode = false;
bool offlineOpen = false;
std::string lastError;
bool lastOpenHadNoDriver = false;

constexpr int SAMPLE_RATE = 22050;
constexpr int CALLBACK_FRAMES = 512;

void SDLCALL mixCallback(void*, Uint8* stream, int length)
{
    if (AudioMixer* m = callbackMixer.load())
        m->mix(stream, length);
    else
        std::memset(stream, 0, size_t(length));
}

// Quality 0 and 3 share the default, 16-bit stereo; they differ in whether openWithQuality accepts
// another rate.
AudioFormat qualityFormat(int quality)
{
    switch (quality)
    {
    case 1:
        return {1, SAMPLE_RATE, 8};
    case 2:
        return {2, SAMPLE_RATE, 8};
    default:
        return {2, SAMPLE_RATE, 16};
    }
}

/// One attempt at the format of quality; answers the device or 0.
SDL_AudioDeviceID openWithQuality(int quality, AudioFormat& obtainedFormat)
{
    const AudioFormat wanted = qualityFormat(quality);
    SDL_AudioSpec desired{};
    desired.freq = wanted.rate;
    desired.format = wanted.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    desired.channels = static_cast<Uint8>(wanted.channels);
    desired.samples = CALLBACK_FRAMES;
    desired.callback = mixCallback;
    SDL_AudioSpec obtained{};
    // Only the rate may differ from the request, and only at quality 0; SDL converts the rest.
    // That is why wanted.bits can describe the obtained format.
    const int changes = quality == 0 ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0;
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, changes);
    if (id == 0)
    {
        lastError = SDL_GetError();
        return 0;
    }
    obtainedFormat = {obtained.channels, obtained.freq, wanted.bits};
    return id;
}

} // namespace

// An open device or offline mixer is kept as it is, whatever quality is asked. A value outside 0
// to 3 counts as 3.
bool audioOpen(int quality)
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    if (device || offlineOpen)
        return true;
    if (quality < 0 || quality > 3)
        quality = 3;
    if (offlineMode)
    {
        theMixer = std::make_unique<AudioMixer>(qualityFormat(quality));
        offlineOpen = true;
        return true;
    }
    lastOpenHadNoDriver = false;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        lastError = SDL_GetError();
        lastOpenHadNoDriver = true;
        return false;
    }
    AudioFormat format;
    // Quality 3 falls back through 2 and 1, while 0 is tried alone. A failed step leaves its text
    // in lastError even if a lower one succeeds.
    const int lowest = quality == 0 ? 0 : 1;
    for (int q = quality; q >= lowest && !device; --q)
        device = openWithQuality(q, format);
    if (!device)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    theMixer = std::make_unique<AudioMixer>(format);
    // SDL opens devices paused, so the mixer is built and published before playback starts.
    callbackMixer.store(theMixer.get());
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// The device must be closed before the mixer is destroyed, since the callback may still be using
// it. The callback does not take stateMutex, so waiting for it while holding the mutex cannot
// deadlock.
void audioClose()
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    if (device)
    {
        // Closing waits for the callback to return; it then never runs again.
        SDL_CloseAudioDevice(device);
        device = 0;
        callbackMixer.store(nullptr);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    offlineOpen = false;
    theMixer.reset();
}

bool audioIsOpen()
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    return theMixer != nullptr;
}

AudioFormat audioOutputFormat()
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    return theMixer ? theMixer->outputFormat() : AudioFormat{};
}

std::string audioDriverName()
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    const char* name = device ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

bool audioLastOpenHadNoDriver()
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    return lastOpenHadNoDriver;
}

std::string audioLastError()
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    return lastError;
}

// Takes effect at the next audioOpen that really opens; a mixer already open is not changed.
void audioSetOffline(bool offline)
{
    std::lock_guard<std::recursive_mutex> guard(stateMutex);
    offlineMode = offline;
}

// Mixes only for an offline open. With a real device open it writes zero bytes and leaves the
// mixer to the callback.
void audioRenderOffline(void* out, int bytes)
{
    AudioAccess access;
    if (offlineOpen && access.mixer())
        access.mixer()->mix(out, bytes);
    else
        std::memset(out, 0, size_t(bytes));
}

// Takes stateMutex first and the device lock second, holding both for the object's lifetime. The
// mixer may be null when audio is closed. The mutex is recursive, so the holder can still call
// queries such as audioIsOpen.
AudioAccess::AudioAccess()
{
    stateMutex.lock();
    mixer_ = theMixer.get();
    device_ = device;
    if (device_)
        SDL_LockAudioDevice(device_);
}

// Releases in reverse order, using the remembered device so that the unlock matches the lock.
AudioAccess::~AudioAccess()
{
    if (device_)
        SDL_UnlockAudioDevice(device_);
    stateMutex.unlock();
}
