/// @file Playing, stopping and recounting sound voices.
#include "core/mxassert.h"
#include "core/options.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "display/sound.h"
#include "display/soundState.h"
#include "display/soundWave.h"
#include "platform/audio.h"

#include <algorithm>

using namespace soundstate;

namespace
{

bool bufferPlays(AudioMixer* mixer, const Sound* s)
{
    return mixer && s && s->hasRealBuffer() && mixer->isPlaying(s->buffer);
}

/// A duplicate of source's buffer for voice; false (traced) when it cannot be made.
bool duplicateInto(AudioMixer* mixer, Sound* voice, const Sound* source)
{
    const int copy = mixer && source->hasRealBuffer() ? mixer->duplicateBuffer(source->buffer) : 0;
    if (copy > 0)
    {
        voice->buffer = copy;
        return true;
    }
    trace(9, "Failed to duplicate sound buffer [%s line %d]\n", __FILE__, __LINE__);
    return false;
}

} // namespace

namespace soundstate
{

bool effectsEnabled()
{
    return soundOn && soundOption;
}

void setVoiceVolume(AudioMixer* mixer, Sound* voice, int volume)
{
    voice->lastVolume = volume;
    if (!mixer->setVolume(voice->buffer, effectiveVolume(*voice, volume)))
        trace(9, "Failed to set sound buffer volume [file %s, line %d]\n", __FILE__, __LINE__);
}

// All terms are hundredths of a decibel: master -500, volume -200 and a file offset of 300 give
// -1000, which is then held to the mixer's limits.
int effectiveVolume(const Sound& sound, int volume)
{
    return std::clamp(masterVolume + volume - sound.volumeOffset, AUDIO_VOLUME_MIN, AUDIO_VOLUME_MAX);
}

} // namespace soundstate

// A record without a buffer is filled first, then a busy one is swapped for an idle or new voice,
// and only then are volume, pan and the start applied to the voice chosen. The answer may
// therefore differ from the record passed in.
Sound* Sound::play(Sound* sound, int loop, int volume, int pan, int force, int maxVoices)
{
    if (!effectsEnabled() || !sound)
        return nullptr;
    // force lifts only this program-wide limit; maxVoices below still applies to a forced sound.
    if (!force && maxSimulSounds != 0 && playingCount >= maxSimulSounds)
        return nullptr;

    AudioAccess access;
    AudioMixer* mixer = access.mixer();
    if (!sound->buffer)
    {
        Sound* owner = sound->owner;
        // Only the owner reads the file; a further voice duplicates its buffer. Both can be empty
        // after shutdownSound, which zeroes the buffers but keeps the records.
        if (!owner->buffer)
            owner->load();
        if (sound != owner)
        {
            if (owner->buffer == SOUND_MISSING)
                sound->buffer = SOUND_MISSING;
            else if (!duplicateInto(mixer, sound, owner))
                return sound;
            else
                trace(29, "Restored sound %s\n", sound->name());
        }
    }
    // A missing sound or an absent mixer still answers the record, but nothing starts and
    // playingCount stays as it was.
    if (sound->buffer == SOUND_MISSING || !mixer)
        return sound;

    if (mixer->isPlaying(sound->buffer))
    {
        Sound* use = nullptr;
        int playing = 0;
        // The search stops at the first idle voice, so playing counts the busy ones before it.
        // With maxVoices 2, a busy owner and an idle second voice give 1 and the idle voice is
        // used; both busy give 2 and the play is refused.
        for (Sound* v = sound->owner; v && !use; v = v->nextVoice)
        {
            if (bufferPlays(mixer, v))
                ++playing;
            else
                use = v;
        }
        if (maxVoices != 0 && playing >= maxVoices)
            return nullptr;
        if (!use)
        {
            use = appendVoice(sound->owner);
            if (!use)
                return nullptr;
        }
        // A newly appended voice has no buffer yet, so it gets a duplicate of the one now playing.
        if (!use->hasRealBuffer() && !duplicateInto(mixer, use, sound))
            return nullptr;
        sound = use;
    }

    setVoiceVolume(mixer, sound, volume);
    mixer->setPan(sound->buffer, pan);
    mixer->play(sound->buffer, loop != 0);
    // Raised at once so that several starts between two recounts still meet the limit.
    ++playingCount;
    return sound;
}

Sound* playSound(const char* name, int loop, int volume, int pan, int force, int maxVoices)
{
    Sound* s = findSound(name);
    // stopSoundByName reaches only the first record of a name, so a loop on a further voice would
    // escape it; hence the check for a single voice.
    if (loop && s)
        MX_ASSERT_TEXT(s->owner->nextVoice == nullptr, "qq");
    return Sound::play(s, loop, volume, pan, force, maxVoices);
}

void stopSound(Sound* sound)
{
    AudioAccess access;
    if (!bufferPlays(access.mixer(), sound))
        return;
    MX_ASSERT_TEXT(!sound->isLost(), "!isLost()");
    access.mixer()->stop(sound->buffer);
    access.mixer()->setPosition(sound->buffer, 0);
    playingCount = std::max(0, playingCount - 1);
}

void stopSoundByName(const char* name)
{
    Sound* s = findSound(name);
    if (!s)
        return;
    MX_ASSERT_TEXT(s->isUnique(), "sound->isUnique()");
    stopSound(s);
}

bool isSoundPlaying(const Sound* sound)
{
    if (!effectsEnabled())
        return false;
    AudioAccess access;
    return bufferPlays(access.mixer(), sound);
}

bool isSoundPlayingByName(const char* name)
{
    return isSoundPlaying(findSound(name));
}

void switchSoundLoop(int on, const char* name, int loop, int volume)
{
    if (on)
    {
        if (!isSoundPlayingByName(name))
            playSound(name, loop, volume);
    }
    else
        stopSoundByName(name);
}

void stopLoopingSounds()
{
    AudioAccess access;
    AudioMixer* mixer = access.mixer();
    if (!mixer)
        return;
    forEachSound([&](Sound& s) {
        if (s.hasRealBuffer() && mixer->isLooping(s.buffer))
        {
            mixer->stop(s.buffer);
            mixer->setPosition(s.buffer, 0);
            playingCount = std::max(0, playingCount - 1);
        }
    });
}

int countPlayingSounds()
{
    AudioAccess access;
    int count = 0;
    if (AudioMixer* mixer = access.mixer())
        forEachSound([&](Sound& s) { count += bufferPlays(mixer, &s) ? 1 : 0; });
    // Starts and stops adjust the count as they happen, but a voice that ends by itself is dropped
    // by this recount. Without a mixer the count becomes 0.
    playingCount = count;
    return count;
}

void soundFrameUpdate() {}
