/// @file Address text helpers and the local machine's addresses.
#include "net/socket.h"

#include "platform/socket.h"

#include <cstring>

uint32_t ipv4FromText(const char* text)
{
    uint32_t ip = 0;
    return platformParseIpv4(text, &ip) ? ip : 0xFFFFFFFFu;
}

const char* ipv4ToText(uint32_t ip)
{
    thread_local char buffers[4][16];
    thread_local int next = 0;
    char* out = buffers[next];
    next = (next + 1) % 4;
    platformFormatIpv4(ip, out, 16);
    return out;
}

int hostNameOfAddress(uint32_t ip, char* name, int size)
{
    char found[1025];
    if (!platformHostNameOf(ip, found, sizeof found))
        return 0;
    int needed = static_cast<int>(std::strlen(found)) + 1;
    // The size query comes before the null check, so name may be null when size is 0.
    if (size == 0)
        return needed;
    if (!name || size < needed)
        return 0;
    std::memcpy(name, found, static_cast<size_t>(needed));
    return needed;
}

int localIpv4Address(SocketAddress& out)
{
    uint32_t ip = 0;
    // Reset first, so a failed look-up leaves an empty address, not the caller's old one.
    out = SocketAddress();
    if (!platformLanAddress(&ip))
        return 0;
    out.setIp(ip, 0);
    return 1;
}

int localSpxAddress(SocketAddress& out)
{
    out = SocketAddress();
    Socket s;
    if (!s.openSocket(SocketAddress("spx,*:0,s")))
        return 0;
    out = s.localAddress();
    return 1;
}
