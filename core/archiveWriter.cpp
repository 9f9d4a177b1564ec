/// @file The archive writer.
#include "core/archiveWriter.h"

#include "core/BaseFile.h"
#include "core/archive.h"
#include "core/path.h"
#include "core/scrambleKey.h"
#include "core/trace.h"

#include <cstring>

namespace
{

// Gives a member's name the form that searches expect, with a leading separator: "a.txt" and
// ".\a.txt" both end up as "\a.txt". An empty name becomes the separator alone.
std::string storedName(const std::string& name)
{
    std::string s = normalizedPath(name.c_str());
    if (s.size() >= 2 && s[0] == '.' && s[1] == PATH_SEPARATOR)
        s.erase(0, 1);
    if (s.empty() || s[0] != PATH_SEPARATOR)
        s.insert(s.begin(), PATH_SEPARATOR);
    return s;
}

} // namespace

std::vector<unsigned char> buildArchiveImage(const std::vector<ArchiveMember>& members, bool scrambled)
{
    std::vector<unsigned char> block;
    std::vector<uint32_t> index;
    uint64_t dataOffset = 0;
    for (const ArchiveMember& m : members)
    {
        // Index values count from the start of the entry block, not of the file.
        index.push_back(static_cast<uint32_t>(block.size()));
        unsigned char fixed[ARCHIVE_ENTRY_FIXED];
        // Data offsets count from dataBase, which is unknown until the entry block is complete.
        // Members of 10 and 5 bytes get the offsets 0 and 10.
        writeLE32(fixed, static_cast<uint32_t>(dataOffset));
        writeLE32(fixed + 4, static_cast<uint32_t>(m.data.size()));
        block.insert(block.end(), fixed, fixed + sizeof fixed);
        std::string name = storedName(m.name);
        block.insert(block.end(), name.begin(), name.end());
        block.push_back(0);
        dataOffset += m.data.size();
    }

    ArchiveHeader h;
    std::memcpy(h.magic, ARCHIVE_MAGIC, ARCHIVE_MAGIC_LENGTH);
    h.count = static_cast<uint32_t>(members.size());
    h.flags = scrambled ? ARCHIVE_SCRAMBLED : 0;
    h.indexOffset = ARCHIVE_HEADER_SIZE;
    // The index takes four bytes for each member, so with two members the entry block starts 8
    // bytes after the header.
    h.entryBlockOffset = h.indexOffset + 4 * h.count;
    h.entryBlockSize = static_cast<uint32_t>(block.size());
    h.dataBase = h.entryBlockOffset + h.entryBlockSize;

    // The image is first sized up to dataBase; the members' data is appended behind it in the same
    // order in which the offsets were given out.
    std::vector<unsigned char> image(h.dataBase);
    encodeArchiveHeader(h, image.data());
    for (uint32_t i = 0; i < h.count; ++i)
        writeLE32(image.data() + h.indexOffset + 4 * i, index[i]);
    std::memcpy(image.data() + h.entryBlockOffset, block.data(), block.size());
    for (const ArchiveMember& m : members)
    {
        // The start is kept as an offset because insert may move the image's storage; data() is
        // asked again afterwards.
        size_t at = image.size();
        image.insert(image.end(), m.data.begin(), m.data.end());
        if (scrambled)
            scrambleBytes(image.data() + at, static_cast<long long>(m.data.size()), 0);
    }
    return image;
}

bool writeArchiveFile(const char* path, const std::vector<ArchiveMember>& members, bool scrambled)
{
    std::vector<unsigned char> image = buildArchiveImage(members, scrambled);
    try
    {
        // A failed open arrives as an exception and is turned into false, so callers have one kind
        // of failure to check.
        return saveWholeFile(path, image.data(), static_cast<int64_t>(image.size())) == 1;
    }
    catch (const EX_UNABLE_TO_OPEN_FILE& e)
    {
        trace(9, "cannot write archive %s\n", e.fileName);
        return false;
    }
}
