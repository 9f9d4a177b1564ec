/// @file The master effects volume, the music volume and their nested mute.
#include "display/sound.h"
#include "display/soundState.h"
#include "platform/audio.h"

#include <atomic>

using namespace soundstate;

namespace
{

/// Read by the music thread at every refill.
std::atomic<int> streamVolume{0};
int muteDepth = 0;
int savedSoundVolume = 0;
int savedMusicVolume = 0;

/// Makes v the master volume and re-applies every record's last volume with it, held
/// within the mixer's range: a sum below -10000 is silence (so that the mute silences
/// quiet sounds too), not a refused change that would leave the sound as loud as it was.
void applySoundVolume(int v)
{
    masterVolume = v;
    AudioAccess access;
    if (AudioMixer* mixer = access.mixer())
        forEachSound([&](Sound& s) {
            if (s.hasRealBuffer())
                mixer->setVolume(s.buffer, effectiveVolume(s, s.lastVolume));
        });
}

} // namespace

void setSoundVolume(int volume)
{
    if (muteDepth > 0)
        savedSoundVolume = volume;
    else
        applySoundVolume(volume);
}

int getSoundVolume()
{
    return masterVolume;
}

void setMusicVolume(int volume)
{
    if (muteDepth > 0)
        savedMusicVolume = volume;
    else
    {
        streamVolume = volume;
        applyMusicVolume(volume);
    }
}

int getMusicVolume()
{
    return streamVolume;
}

void muteAudio()
{
    if (muteDepth++ > 0)
        return;
    savedSoundVolume = masterVolume;
    savedMusicVolume = streamVolume;
    applySoundVolume(AUDIO_VOLUME_MIN);
    streamVolume = AUDIO_VOLUME_MIN;
    applyMusicVolume(AUDIO_VOLUME_MIN);
}

void unmuteAudio()
{
    if (muteDepth == 0 || --muteDepth > 0)
        return;
    applySoundVolume(savedSoundVolume);
    streamVolume = savedMusicVolume;
    applyMusicVolume(savedMusicVolume);
}
