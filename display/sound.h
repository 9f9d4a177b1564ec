/// @file Sound effects played by file name: the packed list of sound records with their
/// voices, the device start and shut-down, positional sounds, volumes and the mute.
#pragma once

#include <cstdint>

struct BoardCoord;

/// One record of the sound list, created on the first mention of a name and never
/// removed; further voices of a playing sound are records of the same name chained
/// from the first one (the owner). The name is stored right after the record.
class Sound
{
public:
    int32_t buffer = 0;       ///< mixer buffer; 0 not loaded; SOUND_MISSING not found
    int32_t volumeOffset = 0; ///< hundredths of a decibel taken off every play
    int32_t lastVolume = 0;   ///< the volume asked for by the last play
    int32_t nameLength = 0;
    Sound* owner = nullptr;     ///< the first record of this name (itself for that one)
    Sound* nextVoice = nullptr; ///< the next voice of the owner

    const char* name() const { return reinterpret_cast<const char*>(this + 1); }
    /// A stored name ends in "v" (every sound is a ".wav").
    bool isRobust() const;
    /// The owner, without further voices.
    bool isUnique() const { return owner == this && nextVoice == nullptr; }
    /// Buffers of this mixer are never lost.
    bool isLost() const { return false; }
    bool hasRealBuffer() const { return buffer > 0; }

    /// Finds the file (base-NNN.ext, then base*.ext, in the sound directory's language
    /// folder and then in the sound directory itself, under each data directory) and
    /// loads it; "-NNN" in the file name becomes volumeOffset. Not found: the record
    /// gets the missing marker and plays silently.
    void load();

    /// Plays a record, using a free voice of its name or making a new one; answers the
    /// voice that plays, or null when refused (sound off, effects disabled, the limits
    /// of maxSimulSounds unless forced, or of maxVoices when not 0).
    static Sound* play(Sound* sound, int loop, int volume, int pan, int force, int maxVoices);
};

/// Bytes of the packed sound list, counted as 28 bytes per record plus its name and NUL.
constexpr int SOUND_LIST_SIZE = 32768;
/// The silent record answered when the list is full.
constexpr const char* PLACEHOLDER_SOUND_NAME = "nonexistant.wav";

/// Opens the device (quality 0..3, other values count as 3) and starts the music
/// thread; makes the sound list on the first call. False when sound stays off or
/// already was on.
bool initSound(int quality);
/// Stops the music, closes the device and forgets every record's buffer (the records
/// stay, and load again on their next play).
void shutdownSound();
/// Whether the device is open.
bool isSoundOn();

/// The record of a name, added when new (the placeholder when the list is full).
/// Null for a null or empty name, for a name holding a path separator, ':' or "..",
/// and before sound was first started.
Sound* findSound(const char* name);
Sound* getSound(const char* name);
/// findSound, then loaded when it has no buffer.
Sound* preloadSound(const char* name);

Sound* playSound(const char* name, int loop = 0, int volume = 0, int pan = 0, int force = 0, int maxVoices = 0);
/// A sound at a board point (tiles): null unless the point is audible in the view;
/// attenuated and panned by its place there.
Sound* playSoundAt(float x, float y, const char* name, int loop = 0);
Sound* playSoundAt(const BoardCoord& where, const char* name, int loop = 0);
Sound* playSoundRecordAt(float x, float y, Sound* sound, int loop, int force);
/// Keeps a looping positional sound going while its point is audible, following the
/// point with volume and pan; changes to wanted when it names another sound. Answers
/// the voice that plays, or null (also when the point is not audible).
Sound* updateSoundAt(float x, float y, Sound* current, Sound* wanted);

/// Stops and rewinds a playing voice.
void stopSound(Sound* sound);
void stopSoundByName(const char* name);
bool isSoundPlaying(const Sound* sound);
bool isSoundPlayingByName(const char* name);
/// on: starts the named sound unless it plays; off: stops it.
void switchSoundLoop(int on, const char* name, int loop, int volume);
/// Stops and rewinds every voice that plays looping.
void stopLoopingSounds();
/// Recounts the voices that play (once per frame) and answers the count.
int countPlayingSounds();
/// Per-frame hook; there is nothing to do.
void soundFrameUpdate();

/// The master effects volume, and the music volume; both in hundredths of a decibel.
/// While muted both are -10000, and a set changes only the value that the last unmute
/// restores.
void setSoundVolume(int volume);
int getSoundVolume();
void setMusicVolume(int volume);
int getMusicVolume();
/// Nested mute of effects and music.
void muteAudio();
void unmuteAudio();

/// Volume and pan of a screen point of the view.
void positionToVolumePan(int screenX, int screenY, int& volume, int& pan);

/// The record that plays silently when the list is full (null before the first start).
Sound* placeholderSound();
/// Bytes of the sound list in use, as the list counts them.
int soundListUsed();
/// Tests only, with sound shut down and no record held anywhere: empties the list.
void resetSoundList();
