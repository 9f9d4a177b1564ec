/// @file POSIX implementation of the files served to peers.
#include "platform/served_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

int platformOpenRegularFile(const char* nativePath, int64_t* size)
{
    // Non-blocking, so that a FIFO put where a file was expected cannot hold the caller.
    int fd;
    do
        fd = open(nativePath, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return -1;
    }
    if (size)
        *size = static_cast<int64_t>(st.st_size);
    return fd;
}

void platformCloseFile(int handle)
{
    if (handle >= 0)
        close(handle);
}

int64_t platformSendFile(int socketHandle, int fileHandle, int64_t offset, int64_t count)
{
    off_t at = static_cast<off_t>(offset);
    ssize_t n;
    do
        n = sendfile(socketHandle, fileHandle, &at, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n >= 0)
        return static_cast<int64_t>(n);
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

void platformShutdownSend(int socketHandle)
{
    shutdown(socketHandle, SHUT_WR);
}
