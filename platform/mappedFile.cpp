/// @file Read-only memory mapping of a whole file through mmap.
#include "platform/mappedFile.h"

#include "platform/filesys.h"
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Holds at most one mapping, released by close, by the next open or with the object. A non-null
// data_ marks it as live, and size_ must keep the mapped length because munmap needs it.
MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const char* path)
{
    close();
    if (!path)
        return false;
    std::string native = platformNativePath(path);
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // mmap refuses a length of 0, so an empty file fails here.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    if (ok)
    {
        // The mapping outlasts the descriptor, which is closed below either way.
        void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ok = mapped != MAP_FAILED;
        if (ok)
        {
            data_ = static_cast<const uint8_t*>(mapped);
            size_ = static_cast<size_t>(info.st_size);
        }
    }
    ::close(fd);
    return ok;
}

void MappedFile::close()
{
    if (data_)
        munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}
