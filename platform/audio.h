/// @file The audio device: opened in the format a sound quality asks for, it runs the
/// program's mixer in its callback. No device is a normal state: the program is silent.
#pragma once

#include "platform/audio_mixer.h"

#include <string>

/// Opens the default output device, 22050 frames per second, quality 1: 8-bit mono,
/// 2: 8-bit stereo, 3: 16-bit stereo, tried from the asked quality downward; quality 0
/// takes the device's own rate at 16-bit stereo. Answers true when open (also when it
/// already was); false leaves no device (audioLastError tells why).
bool audioOpen(int quality);
/// Stops the callback, closes the device and forgets every buffer.
void audioClose();
bool audioIsOpen();
/// The format the mixer produces (all zero while closed).
AudioFormat audioOutputFormat();
/// The name of the audio driver in use ("" while closed or offline).
std::string audioDriverName();
std::string audioLastError();
/// Whether the last failed audioOpen found no audio driver to start at all (as against
/// a driver whose device would not open).
bool audioLastOpenHadNoDriver();

/// While set, audioOpen makes the mixer without any device; its output is then taken
/// only by audioRenderOffline (tests and tools measure it there).
void audioSetOffline(bool offline);
/// Mixes bytes of output of the offline mixer into out (silence when none is open).
void audioRenderOffline(void* out, int bytes);

/// Exclusive access to the mixer, shared with the device callback and with other
/// threads; it may be taken again by the same thread. mixer() is null while closed.
/// Never close the device while holding one.
class AudioAccess
{
public:
    AudioAccess();
    ~AudioAccess();
    AudioAccess(const AudioAccess&) = delete;
    AudioAccess& operator=(const AudioAccess&) = delete;
    AudioMixer* mixer() const { return mixer_; }

private:
    AudioMixer* mixer_ = nullptr;
    unsigned device_ = 0;
};
