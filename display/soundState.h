/// @file State shared by the sound-effect sources: device flag, playing count, the
/// master volume and the walk over the sound list. Not for other callers.
#pragma once

#include "display/sound.h"

class AudioMixer;

#include <functional>

namespace soundstate
{

/// The device is open.
extern bool soundOn;
/// Voices started and not yet stopped or recounted.
extern int playingCount;
/// The master effects volume in hundredths of a decibel (-10000 while muted).
extern int masterVolume;

/// Calls visit for every record of the list (owners and voices) in creation order.
void forEachSound(const std::function<void(Sound&)>& visit);
/// A new voice record of owner's name at the end of the list (null when it does not
/// fit), linked at the end of owner's chain.
Sound* appendVoice(Sound* owner);

/// The device is open and the option "sound" enables effects.
bool effectsEnabled();
/// master + volume - volumeOffset of a record, clamped to the mixer's range.
int effectiveVolume(const Sound& sound, int volume);
/// Records volume as the voice's last one and sets its buffer to effectiveVolume.
void setVoiceVolume(AudioMixer* mixer, Sound* voice, int volume);

/// The music volume as applied to the stream (-10000 while muted).
void applyMusicVolume(int volume);

} // namespace soundstate
