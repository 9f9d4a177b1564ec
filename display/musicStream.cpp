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
#include <memory>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

int musicStopWaitMs = 5000;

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
    WaveFile wave; ///< the open track's format, dataLength and dataOffset
    /// The open track's file. A refill reads it without the slot's lock and keeps it
    /// alive meanwhile, so that a read that hangs never holds up the main thread.
    std::shared_ptr<BaseFile> file;
    int writePos = 0;
    double lengthSeconds = 0.0;
    int dataRead = 0;
    int pauseCount = 0;
    /// After the end of a track that does not loop: bytes of it still to be heard,
    /// and the play position when that was counted.
    bool draining = false;
    int64_t drainLeft = 0;
    int drainFrom = 0;
    /// Lets one refill of the open track run at a time. Each reset makes a new one, so
    /// that a refill still reading an earlier track holds up none of this one, and
    /// finds, when its read ends, that the slot moved on.
    std::shared_ptr<std::mutex> fillGate = std::make_shared<std::mutex>();
    std::recursive_mutex lock;

    void reset()
    {
        buffer = bufferSize = flags = writePos = dataRead = pauseCount = 0;
        wave = WaveFile{};
        file.reset();
        lengthSeconds = 0.0;
        draining = false;
        drainLeft = drainFrom = 0;
        fillGate = std::make_shared<std::mutex>();
    }
};

MusicSlot slots[2];
/// Each thread's own buffer for the data of one refill.
thread_local std::vector<unsigned char> readBuffer;

/// What one refill thread waits on; shared with the thread, so that a thread left to
/// end by itself keeps its own.
struct ThreadControl
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;
    bool fillRequested = false;
    bool ended = false;
};

std::thread musicThread;
std::shared_ptr<ThreadControl> control;
std::atomic<MusicReadHook> readHook{nullptr};
/// Read by the thread too.
std::atomic<bool> musicStarted{false};

void musicThreadMain(std::shared_ptr<ThreadControl> c)
{
    std::unique_lock<std::mutex> guard(c->mutex);
    while (!c->stopRequested)
    {
        guard.unlock();
        fillBuffer();
        guard.lock();
        c->wake.wait_for(guard, std::chrono::milliseconds(500), [&] { return c->stopRequested || c->fillRequested; });
        c->fillRequested = false;
    }
    c->ended = true;
    c->wake.notify_all();
}

void requestFill()
{
    const std::shared_ptr<ThreadControl> c = control;
    if (!c)
        return;
    {
        std::lock_guard<std::mutex> guard(c->mutex);
        c->fillRequested = true;
    }
    c->wake.notify_all();
}

/// Waits up to ms for the thread to end; answers whether it did.
bool waitForThreadEnd(ThreadControl& c, int ms)
{
    std::unique_lock<std::mutex> guard(c.mutex);
    return c.wake.wait_for(guard, std::chrono::milliseconds(ms), [&] { return c.ended; });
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

/// Where a refill reads its track: taken from the slot under its lock, read without it.
struct TrackCursor
{
    std::shared_ptr<BaseFile> file;
    int dataRead = 0;
    int dataLength = 0;
    int dataOffset = 0;
    bool looping = false;
    unsigned char silence = 0;
};

int64_t readTrackFile(BaseFile& file, void* out, int64_t n)
{
    const MusicReadHook hook = readHook.load();
    return hook ? hook(file, out, n) : file.read(out, n);
}

/// Reads up to n bytes of the track into out for the ring: data, then (looping) the
/// data again from its start, else silence. Answers the bytes of track data given;
/// -1 when the file failed.
int readTrack(TrackCursor& t, unsigned char* out, int n)
{
    int given = 0;
    while (given < n)
    {
        if (t.dataRead >= t.dataLength)
        {
            if (!t.looping)
            {
                std::memset(out + given, t.silence, size_t(n - given));
                break;
            }
            if (t.file->seek(t.dataOffset, 0) != 0)
                return -1;
            t.dataRead = 0;
        }
        const int want = std::min(n - given, t.dataLength - t.dataRead);
        const int64_t got = readTrackFile(*t.file, out + given, want);
        if (got <= 0)
            return -1;
        t.dataRead += static_cast<int>(got);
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
    control = std::make_shared<ThreadControl>();
    musicStarted = true;
    try
    {
        musicThread = std::thread(musicThreadMain, control);
    }
    catch (const std::system_error&)
    {
        trace(9, "Failed to create music update thread.\n");
        musicStarted = false;
        control.reset();
    }
}

void stopMusicThread()
{
    if (!musicStarted)
        return;
    // The refill reads its file without the slot's lock, so this never waits for a read.
    stopMusic();
    const std::shared_ptr<ThreadControl> c = control;
    {
        std::lock_guard<std::mutex> guard(c->mutex);
        c->stopRequested = true;
    }
    c->wake.notify_all();
    bool ended = waitForThreadEnd(*c, musicStopWaitMs);
    for (int attempt = 0; attempt < 2 && !ended; ++attempt)
    {
        trace(9, "The music update has not died. Attempting to terminate it.\n");
        ended = waitForThreadEnd(*c, musicStopWaitMs);
    }
    if (ended)
        musicThread.join();
    else
    {
        // A thread cannot be ended safely from outside while it may hold the file or
        // the mixer: it is left to end by itself. Its late refill finds the slot reset
        // and drops what it read; it then sees its own stop request.
        trace(9, "The music update thread will not die!!\n");
        musicThread.detach();
    }
    control.reset();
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
    slot.file = std::shared_ptr<BaseFile>(std::move(slot.wave.file));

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
    std::shared_ptr<std::mutex> gate;
    {
        std::lock_guard<std::recursive_mutex> guard(slot.lock);
        if (!musicStarted || !(slot.flags & SLOT_PLAYING) || slot.buffer <= 0)
            return;
        gate = slot.fillGate;
    }
    std::lock_guard<std::mutex> oneAtATime(*gate);

    TrackCursor cursor;
    int freeBytes = 0, playPos = 0;
    bool playing = false;
    {
        std::lock_guard<std::recursive_mutex> guard(slot.lock);
        if (slot.fillGate != gate || !(slot.flags & SLOT_PLAYING) || slot.buffer <= 0)
            return;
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

        freeBytes = slot.bufferSize;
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
        const unsigned char silence = slot.wave.format.bitsPerSample == 8 ? 0x80 : 0;
        if (slot.draining)
        {
            // What is left of a finished track plays out over silence.
            readBuffer.assign(size_t(freeBytes), silence);
            AudioAccess access;
            AudioMixer* mixer = access.mixer();
            if (!mixer || !mixer->write(slot.buffer, slot.writePos, readBuffer.data(), freeBytes))
                return failStream("Failed to lock music buffer.\n");
            slot.writePos = (slot.writePos + freeBytes) % slot.bufferSize;
            return;
        }
        cursor = TrackCursor{slot.file, slot.dataRead, slot.wave.dataLength, slot.wave.dataOffset,
                             (slot.flags & SLOT_LOOPING) != 0, silence};
    }

    // The read runs without the slot's lock: the span stays free meanwhile, since
    // playing only widens it, and a stop or a new track gives the slot a new gate.
    readBuffer.resize(size_t(freeBytes));
    const int given = readTrack(cursor, readBuffer.data(), freeBytes);

    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    if (slot.fillGate != gate)
        return;
    if (given < 0)
        return failStream("Failed to rewind music file.\n");
    slot.dataRead = cursor.dataRead;
    {
        AudioAccess access;
        AudioMixer* mixer = access.mixer();
        if (!mixer || !mixer->write(slot.buffer, slot.writePos, readBuffer.data(), freeBytes))
            return failStream("Failed to lock music buffer.\n");
        if (!playing && (!mixer->setPosition(slot.buffer, 0) || !mixer->play(slot.buffer, true)))
            return failStream("Failed to play music buffer.\n");
    }
    if (given < freeBytes)
    {
        // The end of a track that does not loop: what is buffered plays out first.
        slot.draining = true;
        slot.drainLeft = (playing ? slot.bufferSize - freeBytes : 0) + given;
        slot.drainFrom = playing ? playPos : 0;
    }
    slot.writePos = (slot.writePos + freeBytes) % slot.bufferSize;
}

void setMusicReadHook(MusicReadHook hook)
{
    readHook = hook;
}
