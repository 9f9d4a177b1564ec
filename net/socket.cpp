/// @file Socket operations over the system's TCP and UDP sockets; the loopback
/// transport lives in socketMxLocal.cpp.
#include "net/socket.h"

#include "core/trace.h"
#include "platform/socket.h"

namespace
{

constexpr int LISTEN_BACKLOG = 4;

} // namespace

Socket::~Socket()
{
    close();
}

// For failures while opening. The system error is read before the handle is closed, as closing may
// overwrite it. The result is always 0, so a caller can return it directly.
int Socket::fail(int code)
{
    error = code;
    systemError = platformSocketError();
    if (handle >= 0)
        platformCloseSocket(handle);
    handle = -1;
    flags &= ~SA_OPEN;
    return 0;
}

// For failures on a connection in use. It marks the socket failed but leaves the handle open, so
// the owner still has to call close(). On a socket that is not open there is no system error to
// report, hence 0.
int Socket::failIo()
{
    systemError = isOpen() ? platformSocketError() : 0;
    flags |= SA_FAILED;
    return -1;
}

int Socket::openSocket(const SocketAddress& a)
{
    // The old connection has to be closed before flags and address are overwritten, as close()
    // relies on them to tell which transport it is ending.
    close();
    flags = a.flags & ~(SA_OPEN | SA_PEER_CLOSED | SA_FAILED);
    address = a;
    address.flags = 0;
    error = mxeNO_ERROR;
    systemError = 0;

    if (!isMxLocal() && !startNetwork())
        return fail(mxeUNABLE_TO_START_WINDOWS);
    // Exactly one of client and server must be asked for; both together or neither is refused.
    if (((flags & SA_CLIENT) != 0) == ((flags & SA_SERVER) != 0))
    {
        error = mxeBAD_CLIENT_SERVER_OPTION;
        return 0;
    }

    int ok;
    if (isMxLocal())
        ok = openMxLocal(a);
    else if (flags & (SA_TCP | SA_UDP))
        ok = openInet(a);
    else if (flags & (SA_SPX | SA_IPX))
    {
        handle = platformOpenIpxSocket((flags & SA_SPX) != 0);
        ok = handle >= 0 ? 1 : fail(mxeUNABLE_TO_OPEN_SOCKET);
    }
    else
    {
        error = mxeUNSUPPORED_OR_BAD_PROTOCOL;
        ok = 0;
    }
    // SA_OPEN is set in this one place for every transport, so the opening methods only have to
    // answer 1 or 0.
    if (ok)
        flags |= SA_OPEN;
    return ok;
}

// The options are set between creating the socket and binding or connecting it. Once a handle
// exists, each failure goes through fail(), which closes it, so no half-prepared socket is left
// behind.
int Socket::openInet(const SocketAddress& a)
{
    bool stream = (flags & SA_TCP) != 0;
    bool client = (flags & SA_CLIENT) != 0;
    if (a.family != SA_FAMILY_IPV4)
    {
        error = mxeBAD_IP_ADDRESS;
        return 0;
    }
    // Address 0 is where a failed host look-up leaves a record; on this system a
    // connect to it would reach a service of the local machine instead of failing.
    if (client && stream && a.ip() == 0)
    {
        error = mxeBAD_IP_ADDRESS;
        return 0;
    }

    handle = platformOpenSocket(stream);
    if (handle < 0)
        return fail(mxeUNABLE_TO_OPEN_SOCKET);
    if (!stream && !platformSetBroadcast(handle, true))
        return fail(mxeUNABLE_TO_SET_OPTION);
    if (stream && (flags & SA_NO_DELAY) && !platformSetNoDelay(handle, true))
        return fail(mxeUNABLE_TO_SET_OPTION);
    if ((flags & SA_NON_BLOCKING) && !platformSetNonBlocking(handle, true))
        return fail(mxeUNABLE_TO_SET_OPTION);

    if (!client)
    {
        // A server on every local address asks for reuse at once. One bound to a particular
        // address first tries without it and turns it on only after a failed bind, unless
        // SA_NO_REUSE_RETRY forbids the second try.
        if (a.ip() == 0 && !platformSetReuseAddress(handle, true))
            return fail(mxeUNABLE_TO_SET_OPTION);
        if (!platformBind(handle, a.ip(), a.port()))
        {
            if (flags & SA_NO_REUSE_RETRY)
                return fail(mxeUNABLE_TO_BIND);
            trace(19, "WARNING: Bind failed (port %d), retying with reuseaddr option.\n", a.port());
            if (!platformSetReuseAddress(handle, true))
                return fail(mxeUNABLE_TO_SET_OPTION);
            if (!platformBind(handle, a.ip(), a.port()))
                return fail(mxeUNABLE_TO_BIND);
        }
        if (stream && !platformListen(handle, LISTEN_BACKLOG))
            return fail(mxeUNABLE_TO_LISTEN);
        return 1;
    }
    // Only TCP clients connect here; a UDP client names its receiver with each writeTo().
    if (stream && platformConnect(handle, a.ip(), a.port()) < 0)
        return fail(mxeUNABLE_TO_CONNECT);
    return 1;
}

// Also closes a connection that was accepted but not yet adopted, as this socket still owns it.
// The error fields are left alone, so the reason for a failure can be read after closing.
void Socket::close()
{
    if (isMxLocal())
        closeMxLocal();
    if (handle >= 0)
        platformCloseSocket(handle);
    if (accepted >= 0)
        platformCloseSocket(accepted);
    handle = -1;
    accepted = -1;
    flags &= ~SA_OPEN;
}

// A nonzero argument turns waiting off, zero turns it on. The flag changes only once the system
// has taken the setting.
int Socket::setBlocking(int nonBlocking)
{
    if (!isMxLocal() && (handle < 0 || !platformSetNonBlocking(handle, nonBlocking != 0)))
    {
        error = mxeUNABLE_TO_SET_OPTION;
        systemError = platformSocketError();
        return 0;
    }
    flags = nonBlocking ? (flags | SA_NON_BLOCKING) : (flags & ~SA_NON_BLOCKING);
    return 1;
}

// Answers 1 when data can be sent, 0 when not yet, and -1 when the connection is broken. In that
// last case the socket has been closed here, with the cause kept in systemError.
int Socket::isWritable()
{
    if (!isOpen() || !(flags & SA_STREAM_PROTOCOLS))
        return 0;
    if (isMxLocal())
        return everLinked ? 1 : 0;
    // A failed connect makes the socket writable with its error in SO_ERROR.
    int r = platformPollSocket(handle, false, true);
    int pending = r < 0 ? -1 : platformSocketPendingError(handle);
    if (r < 0 || (r & PLATFORM_BROKEN) || pending != 0)
    {
        systemError = pending > 0 ? pending : platformSocketError();
        close();
        return -1;
    }
    if (r & PLATFORM_WRITABLE)
        return 1;
    // Connected but with a full send buffer.
    return platformPeerName(handle, nullptr, nullptr) ? 1 : 0;
}

// Answers a handle, 0 when nobody is waiting or the socket does not accept, and -1 on failure. The
// handle stays owned by this socket until adopt() takes it, so the caller must not close it.
int Socket::accept(int poll)
{
    if (!isOpen())
        return -1;
    if ((flags & (SA_SERVER | SA_ACCEPTS)) != (SA_SERVER | SA_ACCEPTS))
        return 0;
    if (isMxLocal())
        return acceptMxLocal();
    if (poll)
    {
        int r = platformPollSocket(handle, true, false);
        if (r < 0 || (r & PLATFORM_BROKEN))
        {
            flags |= SA_FAILED;
            systemError = platformSocketError();
            return -1;
        }
        if (!(r & PLATFORM_READABLE))
            return 0;
    }
    int h = platformAccept(handle);
    if (h < 0)
    {
        systemError = platformSocketError();
        return platformIsWouldBlock(systemError) ? 0 : -1;
    }
    // There is room for one accepted connection. If the previous one was not adopted before this
    // call, it is closed here.
    if (accepted >= 0)
        platformCloseSocket(accepted);
    accepted = h;
    return h;
}

// Without SOCKET_READ_ALL it answers what the first receive brings. With it, it goes on until size
// bytes are in. The peer's close answers -1 even when some bytes had already arrived.
int Socket::read(void* buffer, int size, int mode)
{
    if (!isOpen())
        return failIo();
    if (size <= 0)
        return 0;
    if (isMxLocal())
        return readMxLocal(buffer, size);

    auto* bytes = static_cast<uint8_t*>(buffer);
    int got = 0;
    bool dontWait = (mode & SOCKET_READ_POLL) != 0;
    while (got < size)
    {
        int n = platformRecv(handle, bytes + got, size - got, dontWait);
        if (n == PLATFORM_WOULD_BLOCK)
        {
            // With both modes set and nothing received yet, the answer is 0 at once. If 3 of 10
            // bytes are in, the loop waits for the other 7, so a message is not left cut in two.
            if (!(mode & SOCKET_READ_ALL) || ((mode & SOCKET_READ_POLL) && got == 0))
                return got;
            platformPollSocket(handle, true, false, -1);
            continue;
        }
        if (n == 0)
        {
            // The peer's orderly close ends the connection like an error.
            systemError = 0;
            flags |= SA_FAILED;
            return -1;
        }
        if (n < 0)
            return failIo();
        got += n;
        if (!(mode & SOCKET_READ_ALL))
            break;
        // The first bytes have arrived, so the remaining receives may wait even in poll mode.
        dontWait = false;
    }
    return got;
}

int Socket::write(const void* data, int length, int poll)
{
    if (!isOpen())
        return failIo();
    if (length <= 0)
        return 0;
    if (isMxLocal())
        return writeMxLocal(data, length);
    // The result may be smaller than length; the caller has to send the rest itself.
    int n = platformSend(handle, data, length, poll != 0);
    return n < 0 ? failIo() : n;
}

int Socket::readFrom(void* buffer, int size, int poll, SocketAddress* from)
{
    if (!(flags & SA_DATAGRAM_PROTOCOLS))
        return 0;
    if (!isOpen())
        return failIo();
    // Cleared first, so that when nothing arrives or the receive fails the caller does not see an
    // older sender.
    if (from)
        from->setIp(0, 0);
    uint32_t ip = 0;
    int port = 0;
    int n = platformRecvFrom(handle, buffer, size, poll != 0, &ip, &port);
    if (n == PLATFORM_WOULD_BLOCK)
        return 0;
    if (n < 0)
        return failIo();
    if (from)
        from->setIp(ip, port);
    return n;
}

int Socket::writeTo(const void* data, int length, int poll, const SocketAddress& to)
{
    if (!(flags & SA_DATAGRAM_PROTOCOLS))
        return 0;
    if (!isOpen())
        return failIo();
    int n = platformSendTo(handle, data, length, poll != 0, to.ip(), to.port());
    return n < 0 ? failIo() : n;
}

// The query is platformPeerName or platformSocketName, which share one signature; the two callers
// differ only in that.
SocketAddress Socket::namedAddress(int (*query)(int, uint32_t*, int*))
{
    if (isMxLocal())
        return SocketAddress("mxlocal,*", address.port());
    SocketAddress a;
    uint32_t ip = 0;
    int port = 0;
    if (handle < 0 || !query(handle, &ip, &port))
        systemError = platformSocketError(); // only noted; the address stays 0.0.0.0
    a.setIp(ip, port);
    return a;
}

SocketAddress Socket::peerAddress()
{
    return namedAddress(platformPeerName);
}

SocketAddress Socket::localAddress()
{
    return namedAddress(platformSocketName);
}

// Takes over the connection that the listener's last accept() left waiting. If there is none, this
// socket simply stays closed.
void Socket::adopt(Socket& listener)
{
    close();
    flags = listener.flags & ~(SA_OPEN | SA_PEER_CLOSED | SA_FAILED);
    address = listener.address;
    error = mxeNO_ERROR;
    systemError = 0;
    if (listener.isMxLocal())
    {
        if (adoptMxLocal(listener))
            flags |= SA_OPEN;
        return;
    }
    handle = listener.accepted;
    // Ownership moves here; without this line the listener's close() would close the new
    // connection too.
    listener.accepted = -1;
    if (handle >= 0)
        flags |= SA_OPEN;
}

// Takes ownership of a handle made elsewhere: close() and the destructor will close it. A negative
// handle leaves the socket closed.
void Socket::attach(int systemHandle)
{
    close();
    handle = systemHandle;
    if (handle >= 0)
        flags |= SA_OPEN;
}

int startNetwork()
{
    static int starts = 0;
    ++starts;
    return 1;
}

int canOpenUdp()
{
    // Finds out by really opening a socket; the destructor closes it again on return.
    Socket s;
    return s.openSocket(SocketAddress("udp,*:0,s"));
}

int canOpenIpx()
{
    Socket s;
    return s.openSocket(SocketAddress("ipx,*:0,s"));
}
