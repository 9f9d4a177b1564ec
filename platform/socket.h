/// @file IPv4 TCP and UDP sockets of the operating system behind plain calls: nothing
/// here blocks unless asked to, no call raises SIGPIPE, and addresses are host-order
/// 32-bit numbers with host-order ports.
#pragma once

#include <cstdint>

/// Results of platformRecv and platformRecvFrom besides a byte count.
constexpr int PLATFORM_WOULD_BLOCK = -1;
constexpr int PLATFORM_SOCKET_ERROR = -2;

/// Bits answered by platformPollSocket.
constexpr int PLATFORM_READABLE = 1;
constexpr int PLATFORM_WRITABLE = 2;
constexpr int PLATFORM_BROKEN = 4; ///< error, hang-up or an invalid handle

/// Opens an AF_INET socket, a TCP stream or a UDP datagram socket; -1 on failure.
int platformOpenSocket(bool stream);

/// Opens an IPX or SPX socket. This system has no such family: always -1 with the
/// error EAFNOSUPPORT.
int platformOpenIpxSocket(bool stream);

void platformCloseSocket(int handle);

/// Socket options and modes; each answers 1 on success, 0 on failure.
int platformSetNonBlocking(int handle, bool on);
int platformSetBroadcast(int handle, bool on);
int platformSetNoDelay(int handle, bool on);
int platformSetReuseAddress(int handle, bool on);
int platformGetBroadcast(int handle); ///< 1 on, 0 off, -1 failure

int platformBind(int handle, uint32_t ip, int port);
int platformListen(int handle, int backlog);

/// 1 connected, 0 in progress (non-blocking socket), -1 failed.
int platformConnect(int handle, uint32_t ip, int port);

/// Zero-time-out test (or a wait of timeoutMs, -1 for ever) of one socket; answers
/// PLATFORM_READABLE / PLATFORM_WRITABLE / PLATFORM_BROKEN bits, -1 when poll fails.
int platformPollSocket(int handle, bool read, bool write, int timeoutMs = 0);

/// The pending error of the socket (SO_ERROR): 0 none, -1 when it cannot be read.
int platformSocketPendingError(int handle);

/// The new handle of an accepted connection (never 0), or -1.
int platformAccept(int handle);

/// Bytes received (> 0), 0 when the peer closed in order, PLATFORM_WOULD_BLOCK or
/// PLATFORM_SOCKET_ERROR. dontWait makes this one call non-blocking.
int platformRecv(int handle, void* buffer, int size, bool dontWait);

/// Bytes sent (0 when the call would block), or PLATFORM_SOCKET_ERROR.
int platformSend(int handle, const void* data, int length, bool dontWait);

/// One datagram: answers its full size, which is above size when it was cut to fit,
/// PLATFORM_WOULD_BLOCK or PLATFORM_SOCKET_ERROR; the source goes to ip and port.
int platformRecvFrom(int handle, void* buffer, int size, bool dontWait, uint32_t* ip, int* port);

/// Bytes sent (0 when the call would block), or PLATFORM_SOCKET_ERROR.
int platformSendTo(int handle, const void* data, int length, bool dontWait, uint32_t ip, int port);

/// The peer's and the local address of a socket; 1 on success.
int platformPeerName(int handle, uint32_t* ip, int* port);
int platformSocketName(int handle, uint32_t* ip, int* port);

/// The error number of the last failed call of this thread.
int platformSocketError();

/// Whether an error number means "try again later".
bool platformIsWouldBlock(int error);

/// Looks an IPv4 address up by host name; 1 found, 0 not. Blocks while it asks.
int platformLookupHost(const char* name, uint32_t* ip);

/// The host name of an address into name (size bytes); 1 found, 0 not.
int platformHostNameOf(uint32_t ip, char* name, int size);

/// This machine's host name; 1 on success.
int platformLocalHostName(char* name, int size);

/// The IPv4 address of the first interface that is up and not a loopback one; 0 when
/// there is none.
int platformLanAddress(uint32_t* ip);

/// A dotted IPv4 text ("127.0.0.1") to its number; 1 when the text is one.
int platformParseIpv4(const char* text, uint32_t* ip);

/// The dotted text of an address into out (at least 16 bytes).
void platformFormatIpv4(uint32_t ip, char* out, int size);
