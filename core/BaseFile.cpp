/// @file BaseFile and the file layer's search over data directories and archives.
#include "core/BaseFile.h"

#include "core/archive.h"
#include "core/mxassert.h"
#include "core/path.h"
#include "core/scrambleKey.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "platform/filesys.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Finds, reads and writes files whose names may lead to a loose file in one of two base
// directories or to an entry in an archive. The order is first directory, archives 1, second
// directory, archives 2; BaseFile::open and locate both spell it out, so a change must be made in
// both. An archived entry is read through a window on the archive's stream, and a key scrambles
// bytes by their position in the file. BaseFile::open throws when nothing is found, while read and
// write report trouble through their counts.
constexpr int64_t CHUNK = 4096;

std::string basePath1;
std::string basePath2;
// Tells a second base that was never set from one set to an empty path; only the former falls back
// to the first base.
bool haveSecondBase = false;

/// The part of name below dir ("\d\x" for dir "\game" and name "\game\d\x"), or "".
std::string partBelow(const std::string& dir, const std::string& name)
{
    std::string base = dir;
    while (base.size() > 1 && base.back() == PATH_SEPARATOR)
        base.pop_back();
    if (base.empty() || name.size() <= base.size() || !strEqualNoCaseN(name.c_str(), base.c_str(), base.size()))
        return {};
    // Only a bare root still ends in a separator here, and the result must keep its leading one.
    if (base.back() == PATH_SEPARATOR)
        return name.substr(base.size() - 1);
    // Without this check \game2\x would count as lying below \game.
    if (name[base.size()] != PATH_SEPARATOR)
        return {};
    return name.substr(base.size());
}

const char* modeText(int mode)
{
    switch (mode)
    {
    case BF_UPDATE:
        // Needs an existing file and keeps its contents, whereas w+b below creates or empties it.
        return "r+b";
    case BF_WRITE:
        return "w+b";
    default:
        return "rb";
    }
}

[[noreturn]] void unableToOpen(const char* name)
{
    trace(19, "unable to open: %s\n", name ? name : "(null)");
    throw EX_UNABLE_TO_OPEN_FILE(name);
}

bool storeBase(std::string& target, const char* path)
{
    if (!path)
        path = "";
    // A path that is too long is refused and the target keeps its former value.
    if (!MX_ASSERT_TEXT(std::strlen(path) < BF_MAX_PATH, "strlen (basePath) < BF_MAX_PATH"))
        return false;
    target = normalizedPath(path);
    return true;
}

} // namespace

void setBasePath(const char* path)
{
    storeBase(basePath1, path);
}

void setSecondBasePath(const char* path)
{
    // Null removes the second base, after which getSecondBasePath answers with the first.
    if (!path)
    {
        basePath2.clear();
        haveSecondBase = false;
        return;
    }
    if (storeBase(basePath2, path))
        haveSecondBase = true;
}

// The pointer stays good only until the base path is set again.
const char* getBasePath()
{
    return basePath1.c_str();
}

const char* getSecondBasePath()
{
    return haveSecondBase ? basePath2.c_str() : basePath1.c_str();
}

bool isAbsoluteName(const char* name)
{
    if (!name || !*name)
        return false;
    if (name[0] && name[1] == ':')
        return true; // a drive
    if (!isPathSeparator(name[0]))
        return false;
    if (isPathSeparator(name[1]))
        return true; // a server part
    // A single leading separator is ambiguous, as data names may start with one too. The name
    // counts as absolute only if it lies below a base directory or its top directory exists on
    // disk.
    const std::string n = normalizedPath(name);
    if (!partBelow(basePath1, n).empty() || !partBelow(getSecondBasePath(), n).empty())
        return true;
    // For \d\x the search from index 1 stops at 2 and top is \d; without a second separator top is
    // the whole name.
    size_t end = n.find(PATH_SEPARATOR, 1);
    std::string top = n.substr(0, end);
    PlatformFileInfo info;
    return top.size() > 1 && platformFileInfo(top.c_str(), info) && info.isDirectory;
}

std::string joinBasePath(const char* base, const char* name)
{
    std::string n = normalizedPath(name);
    std::string b = normalizedPath(base);
    // Turns .\x into \x, whose separator is stripped next; a name starting with two dots is left
    // alone.
    if (n.size() >= 2 && n[0] == '.' && n[1] == PATH_SEPARATOR)
        n.erase(0, 1);
    size_t lead = 0;
    while (lead < n.size() && n[lead] == PATH_SEPARATOR)
        ++lead;
    // Leading separators go, so that \d\x lands below the base directory.
    n.erase(0, lead);
    if (b.empty())
        return n; // relative to the current directory
    if (b.back() != PATH_SEPARATOR)
        b += PATH_SEPARATOR;
    return b + n;
}

// --- BaseFile ------------------------------------------------------------------------

BaseFile::~BaseFile()
{
    close();
    setKey(nullptr);
}

bool BaseFile::openLoose(const char* path, int mode, bool allowCreate)
{
    stream = platformOpenFile(path, modeText(mode));
    // Tried only after r+b has failed, because w+b would empty an existing file.
    if (!stream && mode == BF_UPDATE && allowCreate)
        stream = platformOpenFile(path, "w+b");
    return stream != nullptr;
}

bool BaseFile::openArchived(int which, const char* name)
{
    ArchiveEntryRef ref;
    // False lets the caller search on, but an entry that is listed and whose archive cannot be
    // opened or positioned throws instead.
    if (!findInArchives(which, name, ref))
        return false;
    stream = platformOpenFile(ref.archive->path.c_str(), "rb");
    if (!stream || std::fseek(stream, static_cast<long>(ref.start), SEEK_SET) != 0)
    {
        // Closes the stream before the exception leaves, so the object is back in its closed
        // state.
        close();
        unableToOpen(ref.archive->path.c_str());
    }
    flags |= 1;
    windowStart = static_cast<int64_t>(ref.start);
    windowLength = ref.length;
    if (ref.scrambled)
        setKey(SCRAMBLE_KEY);
    return true;
}

void BaseFile::open(const char* name, int mode, bool allowCreate)
{
    close();
    if (!name || !*name)
        unableToOpen(name);
    const std::string n = normalizedPath(name);
    std::string relative = n;
    if (isAbsoluteName(n.c_str()))
    {
        if (openLoose(n.c_str(), mode, allowCreate))
            return;
        // Only reading may go on to the archives and the second base; an absolute name to be
        // written must open exactly where it points.
        if (mode != BF_READ)
            unableToOpen(name);
        // Archives are searched by relative name, so \game\d\x with base \game is looked up as
        // \d\x.
        relative = partBelow(basePath1, n);
        if (relative.empty())
            relative = partBelow(getSecondBasePath(), n);
        if (relative.empty())
            unableToOpen(name);
    }
    else if (openLoose(joinBasePath(basePath1.c_str(), n.c_str()).c_str(), mode, allowCreate))
        return;

    if (openArchived(1, relative.c_str()))
        return;
    if (openLoose(joinBasePath(getSecondBasePath(), relative.c_str()).c_str(), mode, allowCreate))
        return;
    if (openArchived(2, relative.c_str()))
        return;
    unableToOpen(name);
}

// Returns the result of fclose, which also covers the last buffered writes, or 0 if nothing was
// open. The window is reset so that the object can be opened again.
int BaseFile::close()
{
    int result = 0;
    if (stream)
        result = std::fclose(stream);
    stream = nullptr;
    flags = 0;
    windowStart = 0;
    windowLength = 0;
    lastDirection = 0;
    return result;
}

void BaseFile::setKey(const char* newKey)
{
    std::free(key);
    key = nullptr;
    keyLength = 0;
    // The object owns its copy of the key. Null and empty both mean no key, which keeps keyLength
    // above 0 whenever read and write apply one.
    if (newKey && *newKey)
    {
        key = strdup(newKey);
        keyLength = static_cast<int>(std::strlen(newKey));
    }
}

int64_t BaseFile::tell()
{
    if (!stream)
        return -1;
    // For a loose file windowStart is 0, so the same subtraction serves both cases.
    return static_cast<int64_t>(std::ftell(stream)) - windowStart;
}

int BaseFile::seek(int64_t offset, int origin)
{
    if (!stream)
        return -1;
    int64_t target;
    if (isSubfile())
    {
        // Origins count within the window. With windowStart 1000 and windowLength 200, seek(-50,
        // 2) gives target 150 and archive offset 1150.
        int64_t from = origin == 0 ? 0 : origin == 1 ? tell() : windowLength;
        target = from + offset;
        // Keeps the position from slipping into archive data before the entry. A target past the
        // end is allowed, and read then returns 0.
        if (target < 0)
            return -1;
        lastDirection = 0;
        return std::fseek(stream, static_cast<long>(windowStart + target), SEEK_SET);
    }
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    lastDirection = 0;
    return std::fseek(stream, static_cast<long>(offset), whence);
}

int64_t BaseFile::size()
{
    if (!stream)
        return 0;
    if (isSubfile())
        return windowLength;
    // Measures by going to the end and back, so the caller's position is unchanged.
    long here = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long end = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    lastDirection = 0;
    return end;
}

void BaseFile::prepareDirection(bool writing)
{
    int direction = writing ? 2 : 1;
    // C requires a positioning call between reading and writing on one stream; a seek by 0
    // satisfies that without moving.
    if (lastDirection != 0 && lastDirection != direction)
        std::fseek(stream, 0, SEEK_CUR);
    lastDirection = direction;
}

void BaseFile::applyKey(unsigned char* bytes, int64_t n, int64_t position) const
{
    scrambleBytes(bytes, n, position, key, keyLength);
}

int64_t BaseFile::read(void* buffer, int64_t n, int64_t position)
{
    if (!stream || !buffer || n <= 0)
        return 0;
    // A position of -1 means go on from the current place.
    if (position != -1 && seek(position, 0) != 0)
        return 0;
    int64_t at = tell();
    if (isSubfile())
    {
        if (at < 0 || at >= windowLength)
            return 0;
        // Stops at the entry's end, where the archive's next data may begin: at 150 of 200, a
        // request for 100 bytes gives 50.
        n = std::min(n, windowLength - at);
    }
    prepareDirection(false);
    auto* bytes = static_cast<unsigned char*>(buffer);
    int64_t done = 0;
    while (done < n)
    {
        size_t want = static_cast<size_t>(std::min(CHUNK, n - done));
        size_t got = std::fread(bytes + done, 1, want, stream);
        // Only the bytes that arrived are unscrambled, each by its position in the file, so reads
        // may start anywhere.
        if (key && MX_ASSERT_TEXT(keyLength != 0, "cryptKeyLen != 0"))
            applyKey(bytes + done, static_cast<int64_t>(got), at + done);
        done += static_cast<int64_t>(got);
        if (got < want)
            break;
    }
    return done;
}

int64_t BaseFile::write(const void* buffer, int64_t n, int64_t position)
{
    if (!MX_ASSERT_TEXT(!isSubfile(), "!subfile") || !stream || !buffer || n <= 0)
        return 0;
    if (position != -1 && seek(position, 0) != 0)
        return 0;
    prepareDirection(true);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    int64_t at = tell();
    int64_t done = 0;
    unsigned char chunk[CHUNK];
    while (done < n)
    {
        size_t want = static_cast<size_t>(std::min(CHUNK, n - done));
        const unsigned char* out = bytes + done;
        if (key && MX_ASSERT_TEXT(keyLength != 0, "cryptKeyLen != 0"))
        {
            // Scrambles a copy, because the caller's data is const and must stay as it is.
            std::memcpy(chunk, out, want);
            applyKey(chunk, static_cast<int64_t>(want), at + done);
            out = chunk;
        }
        size_t put = std::fwrite(out, 1, want, stream);
        done += static_cast<int64_t>(put);
        if (put < want)
            break;
    }
    return done;
}

int BaseFile::readLine(char* buffer, int n)
{
    int stored = 0;
    unsigned char c = 0;
    while (read(&c, 1) == 1)
    {
        // Bytes that do not fit are still consumed, so the next call starts on the next line: with
        // n = 4, abcdef leaves abcd. The newline is stored if there is room, and no terminating
        // zero is added.
        if (buffer && stored < n)
            buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return stored;
}

bool BaseFile::atEnd()
{
    if (!stream)
        return true;
    // An entry is at its end once the position reaches windowLength, but a loose file only after a
    // read has run into the end.
    if (isSubfile())
        return tell() >= windowLength;
    return std::feof(stream) != 0;
}

// --- Whole files and locations ---------------------------------------------------------

char* loadWholeFile(const char* name, bool checkExists, int64_t* sizeOut, int spare)
{
    if (sizeOut)
        *sizeOut = 0;
    // With checkExists a missing file gives null; without it, open throws.
    if (checkExists && findFileLocation(name) == FL_NOT_FOUND)
        return nullptr;
    BaseFile file;
    file.open(name, BF_READ);
    int64_t size = file.size();
    if (size < 0)
        size = 0;
    size_t bytes = static_cast<size_t>(size) + static_cast<size_t>(spare > 0 ? spare : 0);
    if (bytes < 4)
        bytes = 4;
    // Zeroed memory makes the spare bytes a terminator: 10 bytes of text with spare 1 give an
    // 11-byte block ending in 0. The caller releases it with free.
    char* block = static_cast<char*>(std::calloc(bytes, 1));
    if (!MX_ASSERT_TEXT(block != nullptr, "block"))
        return nullptr;
    int64_t got = file.read(block, size, 0);
    if (got != size)
        trace(19, "loadWholeFile: %s: read %lld of %lld bytes\n", name, got, size);
    // After a short read the block is still returned, and this count tells how much of it is real.
    if (sizeOut)
        *sizeOut = got;
    return block;
}

char* loadWholeFile(const char* name, bool checkExists, int* sizeOut, int spare)
{
    int64_t size = 0;
    char* block = loadWholeFile(name, checkExists, &size, spare);
    if (sizeOut)
        *sizeOut = static_cast<int>(size);
    return block;
}

int saveWholeFile(const char* name, const void* data, int64_t length, const char* key)
{
    if (!name || !*name)
        unableToOpen(name);
    const std::string n = normalizedPath(name);
    const std::string target = isAbsoluteName(n.c_str()) ? n : joinBasePath(basePath1.c_str(), n.c_str());
    PlatformFileInfo info;
    // Checked up front, since a rename can replace a file that is itself marked read-only.
    if (platformFileInfo(target.c_str(), info) && (!info.writable || info.isDirectory))
        unableToOpen(name);
    // A neighbour of the target, so the rename stays within one directory.
    const std::string fresh = target + ".new";
    FILE* out = platformOpenFile(fresh.c_str(), "wb");
    if (!out)
        unableToOpen(name);

    // The new file is on disk before it replaces the old one, and the directory after,
    // so that a power cut leaves either the old file or the new one whole.
    const char* failed = nullptr;
    int error = 0;
    // Keeps the first failure and its errno. Later steps still run, so the stream is closed even
    // after a failed write.
    const auto note = [&](bool ok, const char* step) {
        if (!ok && !failed)
        {
            failed = step;
            error = errno;
        }
        return ok;
    };
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned char chunk[CHUNK];
    const int keyLength = key ? static_cast<int>(std::strlen(key)) : 0;
    for (int64_t done = 0; !failed && done < length;)
    {
        size_t want = static_cast<size_t>(std::min(CHUNK, length - done));
        std::memcpy(chunk, bytes + done, want);
        // Uses the same function and positions as BaseFile::read, which therefore gets the data
        // back with the same key.
        if (keyLength)
            scrambleBytes(chunk, static_cast<int64_t>(want), done, key, keyLength);
        note(std::fwrite(chunk, 1, want, out) == want, "write");
        done += static_cast<int64_t>(want);
    }
    note(platformFlushToDisk(out), "flush to disk");
    note(std::fclose(out) == 0, "close");
    if (!failed)
        note(platformRenameFile(fresh.c_str(), target.c_str()), "rename");
    if (failed)
    {
        trace(9, "saveWholeFile: could not %s %s (%s); the old file is kept\n", failed, target.c_str(),
              error ? std::strerror(error) : "unknown error");
        platformRemoveFile(fresh.c_str());
        return 0;
    }
    // The new file is already in place, so a failure here is only traced and the result stays 1.
    if (!platformSyncDirectoryOf(target.c_str()))
        trace(9, "saveWholeFile: %s is saved, but its directory could not be flushed to disk\n", target.c_str());
    return 1;
}

bool canOpenForRead(const char* name)
{
    FILE* f = platformOpenFile(name, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

namespace
{

/// Where name is found and, for a loose file, its full path.
int locate(const char* name, std::string* fullPath)
{
    if (!name || !*name)
        return FL_NOT_FOUND;
    const std::string n = normalizedPath(name);
    ArchiveEntryRef ref;
    // Reported without looking at the disk; findFileLocation adds that check, resolveFileName does
    // not.
    if (isAbsoluteName(n.c_str()))
        return FL_ABSOLUTE;
    std::string loose = joinBasePath(basePath1.c_str(), n.c_str());
    if (canOpenForRead(loose.c_str()))
    {
        if (fullPath)
            *fullPath = loose;
        return FL_LOOSE_1;
    }
    if (findInArchives(1, n.c_str(), ref))
        return FL_ARCHIVE_1;
    loose = joinBasePath(getSecondBasePath(), n.c_str());
    if (canOpenForRead(loose.c_str()))
    {
        if (fullPath)
            *fullPath = loose;
        return FL_LOOSE_2;
    }
    if (findInArchives(2, n.c_str(), ref))
        return FL_ARCHIVE_2;
    return FL_NOT_FOUND;
}

} // namespace

int findFileLocation(const char* name)
{
    int code = locate(name, nullptr);
    if (code == FL_ABSOLUTE && !canOpenForRead(normalizedPath(name).c_str()))
        return FL_NOT_FOUND;
    return code;
}

const char* resolveFileName(const char* name, int* code)
{
    // Four answers take turns, so a returned pointer holds until the fourth call after it. Calls
    // that find nothing use up a turn as well.
    static std::string answers[4];
    static int next = 0;
    std::string& answer = answers[next];
    next = (next + 1) % 4;
    std::string full;
    int where = locate(name, &full);
    if (code)
        *code = where;
    switch (where)
    {
    case FL_NOT_FOUND:
        return nullptr;
    case FL_LOOSE_1:
    case FL_LOOSE_2:
        answer = full;
        break;
    default:
        // Absolute and archived names come back as given, so the caller needs the code to tell
        // whether the name is a path on disk.
        answer = name;
        break;
    }
    return answer.c_str();
}

bool removeFile(const char* name)
{
    if (!name || !*name)
        return false;
    const std::string n = normalizedPath(name);
    if (isAbsoluteName(n.c_str()))
        return platformRemoveFile(n.c_str());
    // A relative name is removed from the first base directory only, even if a search would find
    // it elsewhere.
    return platformRemoveFile(joinBasePath(basePath1.c_str(), n.c_str()).c_str());
}

int isFileReadOnly(const char* name)
{
    if (!MX_ASSERT_TEXT(name && *name, "fileName && *fileName"))
        return 1;
    int code = 0;
    const char* trueFileName = resolveFileName(name, &code);
    if (!MX_ASSERT(trueFileName))
        return 0;
    // An archive entry has no file of its own to write to, so it counts as read-only whatever the
    // archive's permissions.
    if (code == FL_ARCHIVE_1 || code == FL_ARCHIVE_2)
        return 1;
    PlatformFileInfo info;
    bool result = platformFileInfo(trueFileName, info);
    if (!MX_ASSERT_TEXT(result, "!result"))
        return 1;
    return info.writable ? 0 : 1;
}

void makeFileWritable(const char* name)
{
    int code = 0;
    const char* path = resolveFileName(name, &code);
    // Skips names that were not found and archive entries, for which path is no file on disk.
    if (path && code != FL_ARCHIVE_1 && code != FL_ARCHIVE_2)
        platformMakeWritable(path);
}
