/// @file The in-process loopback transport: a connecting socket waits in a registry
/// until a listener of its port takes it; then each side appends what it writes to
/// its own buffer, from which the other side reads.
#include "net/socket.h"

#include <algorithm>
#include <cstring>

namespace
{

/// Connecting loopback sockets that no listener has taken yet.
Socket* registry[MXLOCAL_REGISTRY_SLOTS] = {};

/// Bytes read from the front of a buffer are dropped only once they outweigh the
/// rest, so a read costs no move of the whole buffer.
size_t takeFrom(std::vector<uint8_t>& buffer, size_t& readPos, void* out, size_t size)
{
    size_t n = std::min(size, buffer.size() - readPos);
    if (n)
        std::memcpy(out, buffer.data() + readPos, n);
    readPos += n;
    if (readPos == buffer.size())
    {
        buffer.clear();
        readPos = 0;
    }
    else if (readPos >= 65536 && readPos * 2 >= buffer.size())
    {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(readPos));
        readPos = 0;
    }
    return n;
}

} // namespace

int Socket::openMxLocal(const SocketAddress&)
{
    if (!(flags & SA_CLIENT))
        return 1;
    for (Socket*& slot : registry)
        if (!slot)
        {
            slot = this;
            return 1;
        }
    error = mxeUNABLE_TO_CONNECT;
    return 0;
}

int Socket::acceptMxLocal()
{
    for (Socket*& slot : registry)
        if (slot && slot->address.port() == address.port())
        {
            if (acceptedLocal)
            {
                // An earlier connection that nobody adopted: it has no peer now.
                acceptedLocal->offeredTo = nullptr;
                acceptedLocal->everLinked = true;
                acceptedLocal->flags |= SA_PEER_CLOSED;
            }
            acceptedLocal = slot;
            slot->offeredTo = this;
            slot = nullptr;
            return 1;
        }
    return 0;
}

int Socket::adoptMxLocal(Socket& listener)
{
    Socket* s = listener.acceptedLocal;
    listener.acceptedLocal = nullptr;
    if (!s)
        return 0;
    s->offeredTo = nullptr;
    s->peer = this;
    s->everLinked = true;
    peer = s;
    everLinked = true;
    return 1;
}

void Socket::closeMxLocal()
{
    for (Socket*& slot : registry)
        if (slot == this)
            slot = nullptr;
    if (offeredTo)
    {
        offeredTo->acceptedLocal = nullptr;
        offeredTo = nullptr;
    }
    if (acceptedLocal)
    {
        acceptedLocal->offeredTo = nullptr;
        acceptedLocal->everLinked = true;
        acceptedLocal->flags |= SA_PEER_CLOSED;
        acceptedLocal = nullptr;
    }
    if (peer)
    {
        // What the peer has not read yet is still delivered, as a closed TCP
        // connection delivers what was sent before the close.
        peer->inherited.assign(outgoing.begin() + static_cast<std::ptrdiff_t>(outgoingRead), outgoing.end());
        peer->inheritedRead = 0;
        peer->peer = nullptr;
        peer->flags |= SA_PEER_CLOSED;
        peer = nullptr;
    }
    outgoing.clear();
    outgoing.shrink_to_fit();
    outgoingRead = 0;
    inherited.clear();
    inheritedRead = 0;
}

int Socket::readMxLocal(void* buffer, int size)
{
    if (peer)
        return static_cast<int>(takeFrom(peer->outgoing, peer->outgoingRead, buffer, static_cast<size_t>(size)));
    if (flags & SA_PEER_CLOSED)
    {
        if (inheritedRead < inherited.size())
            return static_cast<int>(takeFrom(inherited, inheritedRead, buffer, static_cast<size_t>(size)));
        flags |= SA_FAILED;
        return -1;
    }
    return 0; // still waiting to be accepted
}

int Socket::writeMxLocal(const void* data, int length)
{
    if (flags & SA_PEER_CLOSED)
    {
        flags |= SA_FAILED;
        return -1;
    }
    auto* bytes = static_cast<const uint8_t*>(data);
    outgoing.insert(outgoing.end(), bytes, bytes + length);
    return length;
}
