/// @file The packed list of sound records, the search for a sound's file, and the start
/// and shut-down of the device.
#include "display/sound.h"

#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/FileSpec.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/path.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "display/music.h"
#include "display/soundState.h"
#include "display/soundWave.h"
#include "platform/audio.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace soundstate
{
bool soundOn = false;
int playingCount = 0;
int masterVolume = 0;
} // namespace soundstate

using namespace soundstate;

namespace
{

/// Bytes a record of the name counts against SOUND_LIST_SIZE: the list holds as many
/// records as one of 28 bytes plus the name and its NUL each allows, whatever size the
/// record has in memory (its pointers are wider here).
constexpr size_t COUNTED_RECORD_BYTES = 28;
/// The fewest bytes a record can count (a one-letter name), and what its stored form
/// may take beyond its counted bytes; the storage is sized for a full list of them.
constexpr size_t SMALLEST_COUNTED_RECORD = COUNTED_RECORD_BYTES + 2;
constexpr size_t STORED_EXTRA_AT_MOST = sizeof(Sound) + alignof(Sound) - COUNTED_RECORD_BYTES;
constexpr size_t SOUND_STORAGE_SIZE =
    SOUND_LIST_SIZE + STORED_EXTRA_AT_MOST * (SOUND_LIST_SIZE / SMALLEST_COUNTED_RECORD + 1);

alignas(Sound) unsigned char soundList[SOUND_STORAGE_SIZE];
bool listMade = false;
unsigned char* firstFreeSound = soundList;
size_t countedBytes = 0;
Sound* placeholder = nullptr;

size_t recordSize(int nameLength)
{
    return (sizeof(Sound) + size_t(nameLength) + 1 + alignof(Sound) - 1) & ~(alignof(Sound) - 1);
}

size_t countedSize(int nameLength)
{
    return COUNTED_RECORD_BYTES + size_t(nameLength) + 1;
}

/// A new record at the end of the list, or null when it does not fit entirely.
Sound* makeRecord(const char* name)
{
    const int length = static_cast<int>(std::strlen(name));
    const size_t size = recordSize(length);
    if (countedBytes + countedSize(length) > size_t(SOUND_LIST_SIZE) ||
        size > size_t(soundList + SOUND_STORAGE_SIZE - firstFreeSound))
        return nullptr;
    Sound* s = new (firstFreeSound) Sound();
    s->nameLength = length;
    s->owner = s;
    std::memcpy(firstFreeSound + sizeof(Sound), name, size_t(length) + 1);
    firstFreeSound += size;
    countedBytes += countedSize(length);
    return s;
}

void makeList()
{
    std::memset(soundList, 0, sizeof soundList);
    firstFreeSound = soundList;
    countedBytes = 0;
    listMade = true;
    placeholder = makeRecord(PLACEHOLDER_SOUND_NAME);
}

/// A sound name is a bare ".wav" file name: never a path, a drive or a step upward.
bool isAcceptableName(const char* name)
{
    const size_t length = std::strlen(name);
    if (length == 0)
        return false;
    if (std::strpbrk(name, "/\\:") || std::strstr(name, ".."))
        return false;
    return lowerAscii(name[length - 1]) == 'v';
}

std::string joinDirs(std::initializer_list<const char*> parts)
{
    std::string dir;
    for (const char* part : parts)
    {
        if (!part || !*part)
            continue;
        if (!dir.empty() && !isPathSeparator(dir.back()))
            dir += PATH_SEPARATOR;
        dir += part;
    }
    return dir;
}

/// The first match of pattern in dir (a file, not "." or ".."), or "".
std::string firstMatch(const std::string& dir, const std::string& pattern)
{
    const char* search = dir.empty() ? buildPath(FS_NAME, pattern.c_str(), 0)
                                     : buildPath(FS_DIR, dir.c_str(), FS_NAME, pattern.c_str(), 0);
    for (FileSpec files(search); files.more; files.next())
    {
        const char* leaf = files.getFileName();
        if (std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0)
            return files.getPath();
    }
    return {};
}

/// The "-NNN" after base in the found file's own name (never in its directories).
int32_t volumeOffsetOf(const std::string& path, size_t baseLength)
{
    const size_t cut = path.find_last_of("\\/");
    const std::string leaf = cut == std::string::npos ? path : path.substr(cut + 1);
    if (leaf.size() <= baseLength + 1 || leaf[baseLength] != '-')
        return 0;
    char* end = nullptr;
    const long value = std::strtol(leaf.c_str() + baseLength + 1, &end, 10);
    return end == leaf.c_str() + baseLength + 1 ? 0 : static_cast<int32_t>(value);
}

} // namespace

namespace soundstate
{

void forEachSound(const std::function<void(Sound&)>& visit)
{
    for (unsigned char* p = soundList; p < firstFreeSound;)
    {
        Sound* s = reinterpret_cast<Sound*>(p);
        if (!MX_ASSERT_TEXT(s->isRobust(), "s->isRobust()"))
            return;
        p += recordSize(s->nameLength);
        visit(*s);
    }
}

Sound* appendVoice(Sound* owner)
{
    Sound* voice = makeRecord(owner->name());
    if (!voice)
        return nullptr;
    voice->owner = owner;
    voice->volumeOffset = owner->volumeOffset;
    Sound* last = owner;
    while (last->nextVoice)
        last = last->nextVoice;
    last->nextVoice = voice;
    return voice;
}

} // namespace soundstate

bool Sound::isRobust() const
{
    return nameLength > 0 && lowerAscii(name()[nameLength - 1]) == 'v';
}

void Sound::load()
{
    const char* dot = std::strrchr(name(), '.');
    const std::string base(name(), dot ? size_t(dot - name()) : size_t(nameLength));
    const std::string ext = dot ? dot : "";
    const std::string patterns[2] = {base + "-*" + ext, base + "*" + ext};
    const char* language = languageName(getCurrentLanguage());
    const char* bases[2] = {getBasePath(), getSecondBasePath()};
    const int baseCount = std::strcmp(bases[0], bases[1]) == 0 ? 1 : 2;

    const int dirCount = *language ? 2 : 1;
    for (int b = 0; b < baseCount; ++b)
        for (int d = 2 - dirCount; d < 2; ++d)
            for (const std::string& pattern : patterns)
            {
                const std::string dir = joinDirs({bases[b], soundDir.c_str(), d == 0 ? language : nullptr});
                const std::string path = firstMatch(dir, pattern);
                if (path.empty())
                    continue;
                buffer = loadWaveBuffer(path.c_str());
                volumeOffset = buffer == SOUND_MISSING ? 0 : volumeOffsetOf(path, base.size());
                return;
            }
    trace(19, "Missing sound: \"%s\"\n", name());
    buffer = SOUND_MISSING;
    volumeOffset = 0;
}

bool initSound(int quality)
{
    if (quality < 0 || quality > 3)
        quality = 3;
    if (!listMade)
    {
        makeList();
        // The callback and the music thread must end before the program's objects go.
        std::atexit(shutdownSound);
    }
    if (soundOn)
        return false;
    if (!audioOpen(quality))
    {
        trace(19, "No sound device: %s\n", audioLastError());
        // Without any audio driver sound just stays off; a driver whose device cannot
        // be had switches the option "sound" off, so that it is not tried again.
        if (!audioLastOpenHadNoDriver())
        {
            audioClose();
            soundOption = 0;
            setConfigInt("sound", 0);
        }
        return false;
    }
    soundOn = true;
    const AudioFormat f = audioOutputFormat();
    trace(29, "Sound on: %d Hz, %d-bit, %d channel(s)\n", f.rate, f.bits, f.channels);
    startMusicThread();
    return true;
}

void shutdownSound()
{
    stopMusicThread();
    audioClose();
    forEachSound([](Sound& s) { s.buffer = 0; });
    playingCount = 0;
    soundOn = false;
}

bool isSoundOn()
{
    return soundOn;
}

Sound* findSound(const char* name)
{
    if (!name || !*name || !listMade)
        return nullptr;
    if (!isAcceptableName(name))
    {
        trace(19, "Refused sound name: \"%s\"\n", name);
        return nullptr;
    }
    Sound* found = nullptr;
    forEachSound([&](Sound& s) {
        if (!found && strEqualNoCase(s.name(), name))
            found = &s;
    });
    if (found)
        return found;
    Sound* made = makeRecord(name);
    return made ? made : placeholder;
}

Sound* getSound(const char* name)
{
    return findSound(name);
}

Sound* preloadSound(const char* name)
{
    Sound* s = findSound(name);
    if (s && !s->buffer && soundOn)
        s->load();
    return s;
}

Sound* placeholderSound()
{
    return placeholder;
}

int soundListUsed()
{
    return static_cast<int>(countedBytes);
}

void resetSoundList()
{
    if (MX_ASSERT_TEXT(!soundOn, "!soundOn"))
        makeList();
}
