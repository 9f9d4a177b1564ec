/// @file The music slot and its refill thread: a track's data chunk streamed into the
/// mixer's ring buffer, looping seamlessly or played out to its end.
#include "core/BaseFile.h"
#include "core/options.h"
#include "core/path.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "display/music.h"
#include "display/sound.h"
#include "display/soundState.h"
#include "display/soundWave.h"
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

constexpr int SLOT_PLAYING = 1;
constexpr int SLOT_LOOPING = 2;

/// One stream. Two exist; only the first is used.
struct MusicSlot
{
    int buffer = 0;
    int bufferSize = 0;
    int flags = 0;
    WaveFile wave; ///< the open track: file, format, dataLength, dataOffset
    int writePos = 0;
    double lengthSeconds = 0.0;
    int dataRead = 0;
    int pauseCount = 0;
    /// After the end of a track that does not loop: bytes of it still to be heard,
    /// and the play position when that was counted.
    bool draining = false;
    int64_t drainLeft = 0;
    int drainFrom = 0;
    std::recursive_mutex lock;

    void reset()
    {
        buffer = bufferSize = flags = writePos = dataRead = pauseCount = 0;
        wave = WaveFile{};
        lengthSeconds = 0.0;
        draining = false;
        drainLeft = drainFrom = 0;
    }
};

MusicSlot slots[2];
std::vector<unsigned char> readBuffer;

std::thread musicThread;
std::mutex wakeMutex;
std::condition_variable wake;
bool stopRequested = false;
bool fillRequested = false;
/// Read by the thread too.
std::atomic<bool> musicStarted{false};

void musicThreadMain()
{
    std::unique_lock<std::mutex> guard(wakeMutex);
    while (!stopRequested)
    {
        guard.unlock();
        fillBuffer();
        guard.lock();
        wake.wait_for(guard, std::chrono::milliseconds(500), [] { return stopRequested || fillRequested; });
        fillRequested = false;
    }
}

void requestFill()
{
    {
        std::lock_guard<std::mutex> guard(wakeMutex);
        fillRequested = true;
    }
    wake.notify_all();
}

std::string joinName(const std::string& dir, const char* name)
{
    if (dir.empty())
        return name;
    return isPathSeparator(dir.back()) ? dir + name : dir + '\\' + name;
}

/// The track's path in the music directory, else the sound directory; "" when absent.
std::string findTrack(const char* name)
{
    if (!name || !*name || std::strpbrk(name, "/\\:") || std::strstr(name, ".."))
        return {};
    for (const std::string* dir : {&musicDir, &soundDir})
    {
        const std::string path = joinName(*dir, name);
        if (findFileLocation(path.c_str()) != FL_NOT_FOUND)
            return path;
    }
    return {};
}

/// Ends the track with a message (every streaming failure does).
void failStream(const char* message)
{
    trace(9, message);
    stopMusic();
}

/// Reads up to n bytes of the track into out for the ring: data, then (looping) the
/// data again from its start, else silence. Answers the bytes of track data given;
/// -1 when the file failed.
int readTrack(MusicSlot& slot, unsigned char* out, int n)
{
    int given = 0;
    while (given < n)
    {
        if (slot.dataRead >= slot.wave.dataLength)
        {
            if (!(slot.flags & SLOT_LOOPING))
            {
                std::memset(out + given, slot.wave.format.bitsPerSample == 8 ? 0x80 : 0, size_t(n - given));
                break;
            }
            if (slot.wave.file->seek(slot.wave.dataOffset, 0) != 0)
                return -1;
            slot.dataRead = 0;
        }
        const int want = std::min(n - given, slot.wave.dataLength - slot.dataRead);
        const int64_t got = slot.wave.file->read(out + given, want);
        if (got <= 0)
            return -1;
        slot.dataRead += static_cast<int>(got);
        given += static_cast<int>(got);
    }
    return given;
}

/// While a finished track plays out: counts what was heard since the last refill and
/// ends the music once its last byte was.
void drain(MusicSlot& slot, int playPos, bool playing)
{
    const int heard = (playPos - slot.drainFrom + slot.bufferSize) % slot.bufferSize;
    slot.drainLeft -= heard;
    slot.drainFrom = playPos;
    if (!playing || slot.drainLeft <= 0)
        stopMusic();
}

} // namespace

void startMusicThread()
{
    if (musicStarted)
        return;
    for (MusicSlot& slot : slots)
    {
        std::lock_guard<std::recursive_mutex> guard(slot.lock);
        slot.reset();
    }
    if (!isSoundOn())
    {
        trace(9, "Attempting to initialize music with no sound.\n");
        return;
    }
    stopRequested = false;
    fillRequested = false;
    musicStarted = true;
    try
    {
        musicThread = std::thread(musicThreadMain);
    }
    catch (const std::system_error&)
    {
        trace(9, "Failed to create music update thread.\n");
        musicStarted = false;
    }
}

void stopMusicThread()
{
    if (!musicStarted)
        return;
    stopMusic();
    {
        std::lock_guard<std::mutex> guard(wakeMutex);
        stopRequested = true;
    }
    wake.notify_all();
    // The thread never blocks for long: it ends within one refill.
    if (musicThread.joinable())
        musicThread.join();
    musicStarted = false;
}

bool isMusicThreadRunning()
{
    return musicStarted;
}

bool musicFileExists(const char* name)
{
    return !findTrack(name).empty();
}

bool startMusic(const char* name, int loop)
{
    if (!musicStarted || !isSoundOn() || !name)
        return false;
    MusicSlot& slot = slots[0];
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    if (slot.flags & SLOT_PLAYING)
        return false;

    const std::string path = findTrack(name);
    bool opened = false;
    if (path.empty())
        trace(19, "Missing music: \"%s\"\n", name);
    else if (!(opened = openWaveFile(path.c_str(), slot.wave)))
        trace(9, "Failed to open music file: \"%s\"\n", name);
    if (!opened)
    {
        if (strEqualNoCase(name, "demo.mus"))
            return false;
        playMusic("demo.mus");
        return isMusicPlaying();
    }
    slot.lengthSeconds = slot.wave.format.secondsOf(slot.wave.dataLength);

    {
        AudioAccess access;
        if (access.mixer())
            slot.buffer = access.mixer()->createBuffer(slot.wave.format.audioFormat(), nullptr, MUSIC_BUFFER_SIZE);
    }
    if (slot.buffer <= 0)
    {
        trace(9, "Failed to create a music buffer.\n");
        slot.reset();
        return false;
    }
    slot.bufferSize = MUSIC_BUFFER_SIZE;
    slot.dataRead = 0;
    slot.writePos = 0;
    slot.flags = SLOT_PLAYING | (loop ? SLOT_LOOPING : 0);
    requestFill();
    return true;
}

void stopMusic()
{
    MusicSlot& slot = slots[0];
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    if (slot.pauseCount > 0)
        return;
    ++slot.pauseCount;
    if (slot.buffer > 0)
    {
        AudioAccess access;
        if (AudioMixer* mixer = access.mixer())
        {
            mixer->stop(slot.buffer);
            mixer->releaseBuffer(slot.buffer);
        }
    }
    slot.reset();
}

bool isMusicPlaying()
{
    MusicSlot& slot = slots[0];
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    return (slot.flags & SLOT_PLAYING) != 0;
}

double getMusicLength()
{
    MusicSlot& slot = slots[0];
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    return slot.lengthSeconds;
}

void soundstate::applyMusicVolume(int volume)
{
    MusicSlot& slot = slots[0];
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    if (slot.buffer <= 0)
        return;
    AudioAccess access;
    if (!access.mixer() || !access.mixer()->setVolume(slot.buffer, std::clamp(volume, AUDIO_VOLUME_MIN, AUDIO_VOLUME_MAX)))
        trace(9, "Failed to set music buffer volume.\n");
}

void fillBuffer()
{
    MusicSlot& slot = slots[0];
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    if (!musicStarted || !(slot.flags & SLOT_PLAYING) || slot.buffer <= 0)
        return;

    bool playing = false;
    int playPos = 0;
    {
        AudioAccess access;
        AudioMixer* mixer = access.mixer();
        if (!mixer || !mixer->isBuffer(slot.buffer))
            return failStream("Failed to get music buffer status.\n");
        if (!mixer->setVolume(slot.buffer, std::clamp(getMusicVolume(), AUDIO_VOLUME_MIN, AUDIO_VOLUME_MAX)))
            trace(9, "Failed to set music buffer volume in fillBuffer().\n");
        playing = mixer->isPlaying(slot.buffer);
        playPos = playing ? mixer->position(slot.buffer) : 0;
    }
    if (slot.draining)
        drain(slot, playPos, playing);
    if (!(slot.flags & SLOT_PLAYING))
        return;

    int freeBytes = slot.bufferSize;
    if (playing)
    {
        freeBytes = playPos - slot.writePos;
        if (freeBytes < 0)
            freeBytes += slot.bufferSize;
    }
    else
        slot.writePos = 0;
    if (freeBytes == 0)
        return;

    // The data is read before the device is locked, so the callback never waits for
    // the file; the span stays free meanwhile, since playing only widens it.
    readBuffer.resize(size_t(slot.bufferSize));
    const int given = slot.draining ? 0 : readTrack(slot, readBuffer.data(), freeBytes);
    if (given < 0)
        return failStream("Failed to rewind music file.\n");
    if (slot.draining)
        std::memset(readBuffer.data(), slot.wave.format.bitsPerSample == 8 ? 0x80 : 0, size_t(freeBytes));
    {
        AudioAccess access;
        AudioMixer* mixer = access.mixer();
        if (!mixer || !mixer->write(slot.buffer, slot.writePos, readBuffer.data(), freeBytes))
            return failStream("Failed to lock music buffer.\n");
        if (!playing && (!mixer->setPosition(slot.buffer, 0) || !mixer->play(slot.buffer, true)))
            return failStream("Failed to play music buffer.\n");
    }
    if (!slot.draining && given < freeBytes)
    {
        // The end of a track that does not loop: what is buffered plays out first.
        slot.draining = true;
        slot.drainLeft = (playing ? slot.bufferSize - freeBytes : 0) + given;
        slot.drainFrom = playing ? playPos : 0;
    }
    slot.writePos = (slot.writePos + freeBytes) % slot.bufferSize;
}
