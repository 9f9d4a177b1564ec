/// @file POSIX implementation of the IPv4 socket calls.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

sockaddr_in makeAddress(uint32_t ip, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(ip);
    return a;
}

// Either pointer may be null when the caller wants only the other value.
void readAddress(const sockaddr_in& a, uint32_t* ip, int* port)
{
    if (ip)
        *ip = ntohl(a.sin_addr.s_addr);
    if (port)
        *port = ntohs(a.sin_port);
}

int setIntOption(int handle, int level, int name, bool on)
{
    int value = on ? 1 : 0;
    return setsockopt(handle, level, name, &value, sizeof value) == 0 ? 1 : 0;
}

} // namespace

int platformOpenSocket(bool stream)
{
    int h = stream ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)
                   : socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return h < 0 ? -1 : h;
}

int platformOpenIpxSocket(bool)
{
    // No system call is made here, so errno is set by hand to give platformSocketError a reason.
    errno = EAFNOSUPPORT;
    return -1;
}

void platformCloseSocket(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

int platformSetNonBlocking(int handle, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes and the others survive.
    int fl = fcntl(handle, F_GETFL, 0);
    if (fl < 0)
        return 0;
    fl = on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
    return fcntl(handle, F_SETFL, fl) == 0 ? 1 : 0;
}

int platformSetBroadcast(int handle, bool on)
{
    return setIntOption(handle, SOL_SOCKET, SO_BROADCAST, on);
}

int platformSetNoDelay(int handle, bool on)
{
    return setIntOption(handle, IPPROTO_TCP, TCP_NODELAY, on);
}

int platformSetReuseAddress(int handle, bool on)
{
    return setIntOption(handle, SOL_SOCKET, SO_REUSEADDR, on);
}

// Answers 1 or 0 for the option's state, and -1 when it cannot be read.
int platformGetBroadcast(int handle)
{
    int value = 0;
    socklen_t len = sizeof value;
    if (getsockopt(handle, SOL_SOCKET, SO_BROADCAST, &value, &len) != 0)
        return -1;
    return value ? 1 : 0;
}

int platformBind(int handle, uint32_t ip, int port)
{
    sockaddr_in a = makeAddress(ip, port);
    return bind(handle, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 1 : 0;
}

int platformListen(int handle, int backlog)
{
    return listen(handle, backlog) == 0 ? 1 : 0;
}

// Answers 1 when connected, 0 while the attempt is still under way and -1 on failure. Repeating
// the call during a pending non-blocking attempt gives EALREADY, which also counts as 0.
int platformConnect(int handle, uint32_t ip, int port)
{
    sockaddr_in a = makeAddress(ip, port);
    int r;
    do
        r = connect(handle, reinterpret_cast<sockaddr*>(&a), sizeof a);
    while (r != 0 && errno == EINTR);
    if (r == 0)
        return 1;
    // A non-blocking connect answers EINPROGRESS; the writable test completes it.
    return errno == EINPROGRESS || errno == EALREADY ? 0 : -1;
}

int platformPollSocket(int handle, bool read, bool write, int timeoutMs)
{
    pollfd p{};
    p.fd = handle;
    p.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    int r;
    do
        r = poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    // Stays 0 when the time ran out, since revents is then empty.
    int result = 0;
    if (p.revents & POLLIN)
        result |= PLATFORM_READABLE;
    if (p.revents & POLLOUT)
        result |= PLATFORM_WRITABLE;
    // poll reports these conditions without being asked, so they show up even when both read and
    // write are false.
    if (p.revents & (POLLERR | POLLNVAL))
        result |= PLATFORM_BROKEN;
    // A hang-up with data still waiting is read first; the read then sees the end.
    if ((p.revents & POLLHUP) && !(p.revents & POLLIN))
        result |= PLATFORM_BROKEN;
    return result;
}

// Reading SO_ERROR also clears it, so a second call would answer 0; the value is therefore copied
// into errno as well. -1 means the query itself failed.
int platformSocketPendingError(int handle)
{
    int value = 0;
    socklen_t len = sizeof value;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &value, &len) != 0)
        return -1;
    if (value)
        errno = value;
    return value;
}

int platformAccept(int handle)
{
    int h;
    do
        h = accept4(handle, nullptr, nullptr, SOCK_CLOEXEC);
    while (h < 0 && errno == EINTR);
    if (h == 0)
    {
        // Handle 0 (a closed standard input) would read as "none waiting": move it.
        const int moved = fcntl(h, F_DUPFD_CLOEXEC, 1);
        // The copy has the lowest free number from 1 up. If none can be made, the connection is
        // closed and the answer is -1.
        close(h);
        h = moved;
    }
    return h < 0 ? -1 : h;
}

int platformRecv(int handle, void* buffer, int size, bool dontWait)
{
    ssize_t n;
    do
        n = recv(handle, buffer, static_cast<size_t>(size), dontWait ? MSG_DONTWAIT : 0);
    while (n < 0 && errno == EINTR);
    if (n >= 0)
        return static_cast<int>(n);
    // Having nothing to read needs a code of its own, because 0 already means the end of a stream
    // or an empty datagram.
    return platformIsWouldBlock(errno) ? PLATFORM_WOULD_BLOCK : PLATFORM_SOCKET_ERROR;
}

// Answers the bytes taken, which on a stream can be fewer than length, and 0 when the socket has
// no room now. MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
// SIGPIPE that would end the process.
int platformSend(int handle, const void* data, int length, bool dontWait)
{
    ssize_t n;
    do
        n = send(handle, data, static_cast<size_t>(length), MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0));
    while (n < 0 && errno == EINTR);
    if (n >= 0)
        return static_cast<int>(n);
    return platformIsWouldBlock(errno) ? 0 : PLATFORM_SOCKET_ERROR;
}

// MSG_TRUNC makes the answer the datagram's full length, so it can exceed size: 1500 bytes
// arriving for a 512-byte buffer answer 1500 with 512 stored. Compare the result with size before
// using it as a count of valid bytes.
int platformRecvFrom(int handle, void* buffer, int size, bool dontWait, uint32_t* ip, int* port)
{
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n;
    do
        n = recvfrom(handle, buffer, static_cast<size_t>(size), MSG_TRUNC | (dontWait ? MSG_DONTWAIT : 0),
                     reinterpret_cast<sockaddr*>(&from), &len);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return platformIsWouldBlock(errno) ? PLATFORM_WOULD_BLOCK : PLATFORM_SOCKET_ERROR;
    readAddress(from, ip, port);
    return static_cast<int>(n);
}

int platformSendTo(int handle, const void* data, int length, bool dontWait, uint32_t ip, int port)
{
    sockaddr_in to = makeAddress(ip, port);
    ssize_t n;
    do
        n = sendto(handle, data, static_cast<size_t>(length), MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0),
                   reinterpret_cast<sockaddr*>(&to), sizeof to);
    while (n < 0 && errno == EINTR);
    if (n >= 0)
        return static_cast<int>(n);
    return platformIsWouldBlock(errno) ? 0 : PLATFORM_SOCKET_ERROR;
}

namespace
{

// Shared by the two name queries, which have the same signature. ip and port are left untouched on
// failure or when the name is not an IPv4 one.
int nameOf(int (*query)(int, sockaddr*, socklen_t*), int handle, uint32_t* ip, int* port)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (query(handle, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET)
        return 0;
    readAddress(a, ip, port);
    return 1;
}

} // namespace

int platformPeerName(int handle, uint32_t* ip, int* port)
{
    return nameOf(getpeername, handle, ip, port);
}

int platformSocketName(int handle, uint32_t* ip, int* port)
{
    return nameOf(getsockname, handle, ip, port);
}

// Call it straight after the failure, as later library calls may overwrite errno.
int platformSocketError()
{
    return errno;
}

bool platformIsWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

int platformLookupHost(const char* name, uint32_t* ip)
{
    if (!name || !*name)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
        return 0;
    int found = 0;
    // The first IPv4 entry wins; the list is freed whether or not one is found.
    for (addrinfo* a = list; a && !found; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addr)
        {
            readAddress(*reinterpret_cast<sockaddr_in*>(a->ai_addr), ip, nullptr);
            found = 1;
        }
    freeaddrinfo(list);
    return found;
}

int platformHostNameOf(uint32_t ip, char* name, int size)
{
    if (!name || size <= 0)
        return 0;
    sockaddr_in a = makeAddress(ip, 0);
    // NI_NAMEREQD makes an address without a name fail rather than come back as digits.
    return getnameinfo(reinterpret_cast<sockaddr*>(&a), sizeof a, name, static_cast<socklen_t>(size), nullptr, 0,
                       NI_NAMEREQD) == 0
               ? 1
               : 0;
}

int platformLocalHostName(char* name, int size)
{
    if (!name || size <= 0 || gethostname(name, static_cast<size_t>(size)) != 0)
        return 0;
    // A name cut to fit may arrive without its terminator.
    name[size - 1] = '\0';
    return 1;
}

// Gives the first IPv4 address of an interface that is up and not loopback, in the system's order;
// *ip is unchanged when there is none.
int platformLanAddress(uint32_t* ip)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    int found = 0;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next)
    {
        // An interface without an address has a null ifa_addr, so this test comes before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        uint32_t a = 0;
        readAddress(*reinterpret_cast<sockaddr_in*>(i->ifa_addr), &a, nullptr);
        if ((a >> 24) == 127)
            continue;
        *ip = a;
        found = 1;
    }
    freeifaddrs(list);
    return found;
}

int platformParseIpv4(const char* text, uint32_t* ip)
{
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1)
        return 0;
    *ip = ntohl(a.s_addr);
    return 1;
}

void platformFormatIpv4(uint32_t ip, char* out, int size)
{
    if (!out || size <= 0)
        return;
    in_addr a{};
    a.s_addr = htonl(ip);
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::strncpy(out, text, static_cast<size_t>(size) - 1);
    out[size - 1] = '\0';
}
