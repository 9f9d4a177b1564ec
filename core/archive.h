/// @file Data archives ("*.oarc"): the on-disk format, the checked reading of an
/// archive's directory, and the two archive lists that the file layer searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

/// Format, all little-endian: a 44-byte header; an index of count 32-bit offsets into
/// the entry block; the entry block of entries (32-bit data offset from the data base,
/// 32-bit length, the NUL-terminated name with a leading '\'); the entries' data.
constexpr int ARCHIVE_HEADER_SIZE = 44;
constexpr int ARCHIVE_MAGIC_LENGTH = 11; ///< "ORKA v0.2", 0x1A and a NUL
constexpr uint32_t ARCHIVE_SCRAMBLED = 2; ///< flag: every entry's data is scrambled
constexpr int ARCHIVE_ENTRY_FIXED = 8;    ///< the two 32-bit fields in front of a name

/// The magic text ("ORKA v%d.%d\x1a" with 0 and 2) and its NUL.
extern const char ARCHIVE_MAGIC[ARCHIVE_MAGIC_LENGTH + 1];

struct ArchiveHeader
{
    char magic[20] = {};
    uint32_t count = 0;
    uint32_t flags = 0;
    uint32_t indexOffset = 0;
    uint32_t entryBlockOffset = 0;
    uint32_t entryBlockSize = 0;
    uint32_t dataBase = 0;
};

/// Decodes the 44 header bytes field by field.
ArchiveHeader decodeArchiveHeader(const unsigned char* bytes);
/// Encodes a header into 44 bytes (for the archive writer).
void encodeArchiveHeader(const ArchiveHeader& header, unsigned char* bytes);

inline uint32_t readLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void writeLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

/// One opened archive: its directory held in memory. The archive file itself is
/// opened anew for each file read from it.
struct Archive
{
    Archive* next = nullptr;
    std::string path;
    ArchiveHeader header;
    std::vector<uint32_t> index;
    std::vector<char> entries;
    /// Lower-cased, slash-normalised name -> first entry position of that name.
    std::unordered_map<std::string, uint32_t> byName;

    uint32_t entryCount() const { return static_cast<uint32_t>(index.size()); }
    const char* entryName(uint32_t i) const { return entries.data() + index[i] + ARCHIVE_ENTRY_FIXED; }
    uint32_t entryOffset(uint32_t i) const;
    uint32_t entryLength(uint32_t i) const;
    bool scrambled() const { return (header.flags & ARCHIVE_SCRAMBLED) != 0; }
};

/// Reads bytes [offset, offset + n) of an archive; answers false on a short read.
using ArchiveReadAt = std::function<bool(uint64_t offset, void* buffer, size_t n)>;

/// A reader over an archive image held in memory (which must outlive it).
ArchiveReadAt archiveImageReader(const unsigned char* data, size_t size);

/// Reads and checks an archive's directory: the magic, the index and entry block
/// inside the file, every index offset inside the block, every name terminated inside
/// the block, every entry's data inside the file. Answers "" on success, else why the
/// archive was refused (and leaves archive's directory empty).
std::string loadArchiveDirectory(Archive& archive, const ArchiveReadAt& readAt, uint64_t fileSize);

/// Opens the archive at path and appends it to archive list 1 (install directory) or
/// 2 (second data directory). A path already in the list (compared without case) or
/// an archive that cannot be read changes nothing; a refused archive is traced.
void addArchive(const char* path);
void addSecondArchive(const char* path);

/// The first archive of list 1 or 2 (null when empty).
Archive* archiveList(int which);
/// Frees both lists.
void freeArchiveLists();

/// Where an archived file lives.
struct ArchiveEntryRef
{
    const Archive* archive = nullptr;
    uint32_t entry = 0;
    uint64_t start = 0;  ///< absolute offset of its first byte in the archive file
    uint32_t length = 0;
    bool scrambled = false;
};

/// Finds a relative name in list 1 or 2: archives in list order, entries in index
/// order, whole names compared without case; a leading ".\" counts as "\" and a name
/// without a leading separator gets one.
bool findInArchives(int which, const char* name, ArchiveEntryRef& out);

/// The lookup key of a name: slashes normalised, ".\" -> "\", a leading '\', lower case.
std::string archiveLookupKey(const char* name);
