/// @file Reading and checking archive directories; the archive lists.
#include "core/archive.h"

#include "core/path.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "platform/filesys.h"

#include <climits>
#include <cstdio>
#include <cstring>

// Loads archive directories into memory, keeps the archives in two linked lists and finds files in
// them by name. Adding an archive opens its file, has loadArchiveDirectory check it through a
// reader callback, and links it in only if nothing was wrong. Lookups then use the directory in
// memory and answer with a position in the archive file, leaving the reading to the caller. Stored
// and requested names pass through the same key function, which is what makes them comparable. The
// lists own their archives until freeArchiveLists.
const char ARCHIVE_MAGIC[ARCHIVE_MAGIC_LENGTH + 1] = "ORKA v0.2\x1a";

namespace
{

Archive* lists[2] = {nullptr, nullptr};

Archive** listHead(int which)
{
    // Any value other than 2 selects the first list.
    return &lists[which == 2 ? 1 : 0];
}

void addTo(int which, const char* path)
{
    if (!path || !*path)
        return;
    // Walks the links rather than the nodes, so tail ends at the null link to fill, be it the list
    // head or the last archive's next. New archives therefore come last and are searched last.
    Archive** tail = listHead(which);
    for (; *tail; tail = &(*tail)->next)
        if (strEqualNoCase((*tail)->path.c_str(), path))
            return;

    FILE* f = platformOpenFile(path, "rb");
    if (!f)
        return;
    uint64_t fileSize = 0;
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        long end = std::ftell(f);
        // A failed seek or ftell leaves the size at 0, which the loader refuses as a short header.
        fileSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    auto readAt = [f](uint64_t offset, void* buffer, size_t n) {
        if (n == 0)
            return true;
        // fseek takes a long, so an offset beyond its range is refused instead of being cut to a
        // wrong position.
        if (offset > static_cast<uint64_t>(LONG_MAX) || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0)
            return false;
        return std::fread(buffer, 1, n, f) == n;
    };
    auto* archive = new Archive;
    archive->path = path;
    std::string problem = loadArchiveDirectory(*archive, readAt, fileSize);
    std::fclose(f);
    if (!problem.empty())
    {
        trace(19, "archive %s refused: %s\n", path, problem);
        delete archive;
        return;
    }
    *tail = archive;
}

} // namespace

ArchiveHeader decodeArchiveHeader(const unsigned char* bytes)
{
    ArchiveHeader h;
    std::memcpy(h.magic, bytes, sizeof h.magic);
    // The magic field fills bytes 0 to 19, so the numbers start at 20 and the last one ends at 44.
    h.count = readLE32(bytes + 20);
    h.flags = readLE32(bytes + 24);
    h.indexOffset = readLE32(bytes + 28);
    h.entryBlockOffset = readLE32(bytes + 32);
    h.entryBlockSize = readLE32(bytes + 36);
    h.dataBase = readLE32(bytes + 40);
    return h;
}

void encodeArchiveHeader(const ArchiveHeader& h, unsigned char* bytes)
{
    std::memcpy(bytes, h.magic, sizeof h.magic);
    writeLE32(bytes + 20, h.count);
    writeLE32(bytes + 24, h.flags);
    writeLE32(bytes + 28, h.indexOffset);
    writeLE32(bytes + 32, h.entryBlockOffset);
    writeLE32(bytes + 36, h.entryBlockSize);
    writeLE32(bytes + 40, h.dataBase);
}

uint32_t Archive::entryOffset(uint32_t i) const
{
    // Reads byte by byte, since an entry may start at any alignment in the block. The index i must
    // be below entryCount; it is not checked here.
    return readLE32(reinterpret_cast<const unsigned char*>(entries.data() + index[i]));
}

uint32_t Archive::entryLength(uint32_t i) const
{
    return readLE32(reinterpret_cast<const unsigned char*>(entries.data() + index[i] + 4));
}

ArchiveReadAt archiveImageReader(const unsigned char* data, size_t size)
{
    return [data, size](uint64_t offset, void* buffer, size_t n) {
        // Comparing n with the remaining size avoids the sum offset + n, which could wrap.
        if (offset > size || n > size - offset)
            return false;
        if (n)
            std::memcpy(buffer, data + offset, n);
        return true;
    };
}

std::string archiveLookupKey(const char* name)
{
    std::string key = name ? name : "";
    for (char& c : key)
        c = isPathSeparator(c) ? PATH_SEPARATOR : lowerAscii(c);
    // Drops just the dot, so ".\Data" becomes "\data", the same key as for "Data". A null or empty
    // name becomes a lone separator.
    if (key.size() >= 2 && key[0] == '.' && key[1] == PATH_SEPARATOR)
        key.erase(0, 1);
    if (key.empty() || key[0] != PATH_SEPARATOR)
        key.insert(key.begin(), PATH_SEPARATOR);
    return key;
}

std::string loadArchiveDirectory(Archive& archive, const ArchiveReadAt& readAt, uint64_t fileSize)
{
    archive.index.clear();
    archive.entries.clear();
    archive.byName.clear();
    unsigned char head[ARCHIVE_HEADER_SIZE];
    if (fileSize < ARCHIVE_HEADER_SIZE || !readAt(0, head, sizeof head))
        return "short header";
    if (std::memcmp(head, ARCHIVE_MAGIC, ARCHIVE_MAGIC_LENGTH) != 0)
        return "not an archive";
    const ArchiveHeader h = decodeArchiveHeader(head);

    // Widened before multiplying: a count of 0x40000000 would give 0 bytes in 32 bits and pass the
    // check below.
    const uint64_t indexBytes = static_cast<uint64_t>(h.count) * 4;
    if (static_cast<uint64_t>(h.indexOffset) + indexBytes > fileSize)
        return "index outside the file";
    if (static_cast<uint64_t>(h.entryBlockOffset) + h.entryBlockSize > fileSize)
        return "entry block outside the file";

    // Allocated after the range checks, so a damaged header cannot ask for more than the file's
    // size for either buffer.
    std::vector<unsigned char> rawIndex(static_cast<size_t>(indexBytes));
    std::vector<char> block(h.entryBlockSize);
    if (!readAt(h.indexOffset, rawIndex.data(), rawIndex.size()) ||
        !readAt(h.entryBlockOffset, block.data(), block.size()))
        return "short read";

    std::vector<uint32_t> index(h.count);
    for (uint32_t i = 0; i < h.count; ++i)
    {
        const uint32_t at = readLE32(rawIndex.data() + 4 * static_cast<size_t>(i));
        // At least one byte must remain for the name: in a 20-byte block, offset 11 passes and 12
        // is refused. This also keeps the length given to memchr above zero.
        if (static_cast<uint64_t>(at) + ARCHIVE_ENTRY_FIXED >= h.entryBlockSize)
            return formatString("entry %u outside the entry block", i);
        const char* name = block.data() + at + ARCHIVE_ENTRY_FIXED;
        if (!std::memchr(name, '\0', h.entryBlockSize - at - ARCHIVE_ENTRY_FIXED))
            return formatString("name of entry %u has no terminator", i);
        const auto* fixed = reinterpret_cast<const unsigned char*>(block.data() + at);
        const uint64_t end = static_cast<uint64_t>(h.dataBase) + readLE32(fixed) + readLE32(fixed + 4);
        if (end > fileSize)
            return formatString("data of entry %u outside the file", i);
        index[i] = at;
    }

    // The archive is filled in only after every entry has passed, so a refusal leaves the
    // directory empty as cleared at the start.
    archive.header = h;
    archive.index = std::move(index);
    archive.entries = std::move(block);
    // emplace keeps an existing key, so of entries with equal names the one with the lowest index
    // is found.
    for (uint32_t i = 0; i < archive.entryCount(); ++i)
        archive.byName.emplace(archiveLookupKey(archive.entryName(i)), i);
    return {};
}

void addArchive(const char* path)
{
    addTo(1, path);
}

void addSecondArchive(const char* path)
{
    addTo(2, path);
}

Archive* archiveList(int which)
{
    return *listHead(which);
}

void freeArchiveLists()
{
    // Iterates by reference so that the list heads themselves end up null and the lists can be
    // filled again.
    for (Archive*& head : lists)
    {
        while (head)
        {
            Archive* next = head->next;
            delete head;
            head = next;
        }
    }
}

bool findInArchives(int which, const char* name, ArchiveEntryRef& out)
{
    const std::string key = archiveLookupKey(name);
    for (const Archive* a = archiveList(which); a; a = a->next)
    {
        auto found = a->byName.find(key);
        if (found == a->byName.end())
            continue;
        // The result borrows the archive, so it must not be used after freeArchiveLists. When
        // nothing is found, out is left as it was.
        out.archive = a;
        out.entry = found->second;
        // Entry offsets count from the data base: base 1000 and offset 24 give 1024 in the file.
        out.start = static_cast<uint64_t>(a->header.dataBase) + a->entryOffset(found->second);
        out.length = a->entryLength(found->second);
        out.scrambled = a->scrambled();
        return true;
    }
    return false;
}
