/// @file Fuzz target: an archive directory read from arbitrary bytes. Whatever the
/// reader accepts must describe entries whose names and data lie inside the input.
#include "core/archive.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Archive archive;
    if (!loadArchiveDirectory(archive, archiveImageReader(data, size), size).empty())
        return 0;
    std::vector<uint8_t> window;
    for (uint32_t i = 0; i < archive.entryCount(); ++i)
    {
        const char* name = archive.entryName(i);
        uint64_t start = static_cast<uint64_t>(archive.header.dataBase) + archive.entryOffset(i);
        uint32_t length = archive.entryLength(i);
        if (start + length > size)
            __builtin_trap();
        // Copying the window touches every byte the file layer would read.
        window.assign(data + start, data + start + length);
        if (archive.byName.find(archiveLookupKey(name)) == archive.byName.end())
            __builtin_trap();
    }
    return 0;
}
