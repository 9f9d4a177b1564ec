/// @file Music: tracks streamed from PCM WAV files (".mus") through one ring buffer
/// that a thread of its own refills every 500 ms, and the choice of track by the mood
/// of the battle and the game's situation.
#pragma once

#include <cstdint>

class BaseFile;

/// Bytes of the streaming ring.
constexpr int MUSIC_BUFFER_SIZE = 176000;

/// Starts the refill thread once (nothing while sound is off).
void startMusicThread();
/// Stops the track, wakes the thread and waits for it to end, three times up to
/// musicStopWaitMs each; a thread that is still busy then (a read that hangs) is left
/// to end by itself, and whatever it read is dropped.
void stopMusicThread();
/// Milliseconds of each of the three waits of stopMusicThread (5000).
extern int musicStopWaitMs;
bool isMusicThreadRunning();

/// The name is found under "MusicDir", else under "SoundDir".
bool musicFileExists(const char* name);
/// Opens a track; playback starts with the thread's next refill. False while a track
/// plays, without the thread or the device, or when the track cannot be opened (then
/// "demo.mus" is played in its place, unless it was the one asked for).
bool startMusic(const char* name, int loop);
/// Stops the track and forgets it.
void stopMusic();
/// Whether a track is open (a finished non-looping track is no longer).
bool isMusicPlaying();
/// Seconds of the open track (0 when none).
double getMusicLength();
/// One refill of the ring up to the play position (the thread's work). The track's
/// file is read without the music's lock.
void fillBuffer();
/// Tests only: reads track data in place of the track file's own read (null: the
/// file's), as a read that hangs or fails would.
using MusicReadHook = int64_t (*)(BaseFile& file, void* out, int64_t bytes);
void setMusicReadHook(MusicReadHook hook);

/// Asks for a track by the game's situation, honouring the victory and defeat holds.
void requestMusic(const char* name);
bool isVictoryMusicHolding();
/// The next of the four battle moods (wind, rain, thunder, sun) with its track,
/// palette and sound; the sacrifice track while the local priest is at work.
void nextMusicMood();
void applyMusicMood();
/// Every game frame: the next mood, or the lobby tracks outside battles, once due.
void updateMusic();
/// On every mode change and at start-up.
void resetMusicMood();
/// The current mood, 0..3.
int getMusicMood();
/// The mood the game server plays (0..3; other values are ignored).
void setMusicMood(int mood);
/// When the next change is due (seconds of now()).
double nextMusicChangeTime();
