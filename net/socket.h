/// @file One socket over TCP, UDP or the in-process `mxlocal` loopback (IPX and SPX
/// are named but not available here). No operation blocks except host-name look-up
/// and the reads and writes that ask to wait.
#pragma once

#include "net/SocketAddress.h"
#include "net/socketError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Mode bits of Socket::read.
constexpr int SOCKET_READ_POLL = 1; ///< answer 0 at once when nothing is waiting
constexpr int SOCKET_READ_ALL = 2;  ///< wait until size bytes have arrived

/// Slots of connecting loopback sockets not yet accepted.
constexpr int MXLOCAL_REGISTRY_SLOTS = 10;

class Socket
{
public:
    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    /// Opens per the address's protocol and letters; 1 on success, else 0 with the
    /// error code set.
    int openSocket(const SocketAddress& address);
    void close();
    bool isOpen() const { return (flags & SA_OPEN) != 0; }

    /// Switches the non-blocking mode; 0 with mxeUNABLE_TO_SET_OPTION on failure.
    int setBlocking(int nonBlocking);

    /// For an open stream socket: 1 when its connect has completed, 0 not yet, -1 when
    /// it failed (the socket is then closed). Datagram and closed sockets answer 0.
    int isWritable();

    /// Takes one waiting connection into `accepted` and answers its system handle
    /// (above 0); a loopback listener, whose sockets have no system handle, answers 1.
    /// 0 when none is waiting, -1 on failure.
    int accept(int poll);

    /// Reads up to size bytes: the count, 0 when nothing is waiting (polled), -1 with
    /// SA_FAILED when the peer closed or the read failed.
    int read(void* buffer, int size, int mode);

    /// Writes: the bytes taken (possibly fewer than length), 0 when the socket would
    /// block, -1 with SA_FAILED on failure. poll makes this one call non-blocking.
    int write(const void* data, int length, int poll);

    /// Datagram sockets only (others answer 0). readFrom answers the datagram's full
    /// size, which is above size when it was cut to fit; 0 when nothing is waiting.
    int readFrom(void* buffer, int size, int poll, SocketAddress* from);
    int writeTo(const void* data, int length, int poll, const SocketAddress& to);

    /// The connected peer; a loopback socket answers "mxlocal,*" with its port.
    SocketAddress peerAddress();
    /// The bound local address (its port is what the system chose for port 0).
    SocketAddress localAddress();

    /// Takes over the listener's flags, address and last accepted connection.
    void adopt(Socket& listener);
    /// Wraps an accepted system handle; marked open.
    void attach(int handle);

    uint32_t flags = 0;
    int handle = -1;           ///< system handle, -1 when none
    SocketAddress address;     ///< the address it was opened with (flags cleared)
    int accepted = -1;         ///< handle of the last accepted connection
    int error = mxeNO_ERROR;
    int systemError = 0;

private:
    int fail(int code);
    SocketAddress namedAddress(int (*query)(int, uint32_t*, int*));
    /// A read or write that failed: SA_FAILED, the system error kept; answers -1.
    int failIo();
    int openInet(const SocketAddress& a);
    int openMxLocal(const SocketAddress& a);
    void closeMxLocal();
    int acceptMxLocal();
    int adoptMxLocal(Socket& listener);
    int readMxLocal(void* buffer, int size);
    int writeMxLocal(const void* data, int length);

    bool isMxLocal() const { return (flags & SA_MXLOCAL) != 0; }

    /// Loopback link: the peer while connected; while waiting in the registry null.
    Socket* peer = nullptr;
    Socket* acceptedLocal = nullptr; ///< loopback listener: the socket just taken
    Socket* offeredTo = nullptr;     ///< loopback connecting socket taken by this listener
    bool everLinked = false;
    /// What this loopback socket wrote and its peer has not read yet.
    std::vector<uint8_t> outgoing;
    size_t outgoingRead = 0;
    /// What the peer had written but this socket had not read when the peer closed.
    std::vector<uint8_t> inherited;
    size_t inheritedRead = 0;
};

/// Counts start-ups of the network layer (nothing to start on this system); 1.
int startNetwork();
/// Whether a UDP socket, or an IPX one, can be opened here.
int canOpenUdp();
int canOpenIpx();

/// Dotted text to a host-order address (0xFFFFFFFF when the text is none); the
/// dotted text of an address (a rotating buffer).
uint32_t ipv4FromText(const char* text);
const char* ipv4ToText(uint32_t ip);

/// Host name of an address: with size 0 the size needed, too small 0, else the name
/// copied and its size with the terminator.
int hostNameOfAddress(uint32_t ip, char* name, int size);

/// This machine's LAN address (an interface that is up and not loopback), port 0;
/// family 0 and 0 when there is none.
int localIpv4Address(SocketAddress& out);
/// The local SPX address; family 0 and 0 here, where SPX is missing.
int localSpxAddress(SocketAddress& out);
