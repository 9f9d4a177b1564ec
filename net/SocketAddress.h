/// @file The 20-byte network address record and its text form
/// ("tcp,*:6799,sn", "mxlocal,*:6799,c", "ipx,0.ffffffffffff:9000,s").
#pragma once

#include "net/socketError.h"

#include <cstdint>

/// Address families of the record.
constexpr uint16_t SA_FAMILY_NONE = 0;
constexpr uint16_t SA_FAMILY_IPV4 = 2;
constexpr uint16_t SA_FAMILY_IPX = 6;
constexpr uint16_t SA_FAMILY_MXLOCAL = 20;

/// The flags word: protocol, the letters of the text and socket state bits.
constexpr uint32_t SA_NON_BLOCKING = 0x0001;    ///< "b"
constexpr uint32_t SA_SERVER = 0x0002;          ///< "s": bind, and listen for streams
constexpr uint32_t SA_CLIENT = 0x0004;          ///< "c": connect
constexpr uint32_t SA_MXLOCAL = 0x0008;         ///< in-process loopback
constexpr uint32_t SA_TCP = 0x0010;
constexpr uint32_t SA_UDP = 0x0020;
constexpr uint32_t SA_OPEN = 0x0040;            ///< state: the socket is open
constexpr uint32_t SA_ACCEPTS = 0x0080;         ///< set with "s": may accept connections
constexpr uint32_t SA_NO_DELAY = 0x0100;        ///< "n"
constexpr uint32_t SA_IPX = 0x0200;
constexpr uint32_t SA_SPX = 0x0400;
constexpr uint32_t SA_NO_REUSE_RETRY = 0x0800;  ///< "r": never retry a failed bind
constexpr uint32_t SA_PEER_CLOSED = 0x1000;     ///< state: the loopback peer has gone
constexpr uint32_t SA_FAILED = 0x2000;          ///< state: a read or write failed

constexpr uint32_t SA_STREAM_PROTOCOLS = SA_TCP | SA_SPX | SA_MXLOCAL;
constexpr uint32_t SA_DATAGRAM_PROTOCOLS = SA_UDP | SA_IPX;
constexpr uint32_t SA_PROTOCOLS = SA_STREAM_PROTOCOLS | SA_DATAGRAM_PROTOCOLS;

constexpr int SOCKET_ADDRESS_SIZE = 20;

/// The address record. Bytes 2..15 depend on the family: IPv4 and loopback keep the
/// port (network order) at 2 and the IPv4 address (network order) at 4; IPX keeps the
/// network number at 2..5, the node at 6..11 and the socket number at 12. The flags
/// word is at offset 16. Wire copies go through toBytes/fromBytes.
struct SocketAddress
{
    uint16_t family = SA_FAMILY_NONE;
    uint8_t data[14] = {}; ///< bytes 2..15 of the record
    uint32_t flags = 0;

    SocketAddress() = default;
    /// Parses an address text; see parseSocketAddress.
    explicit SocketAddress(const char* text, int port = 0);

    /// Family 2 with a host-order IPv4 address and port, flags 0.
    void setIp(uint32_t ip, int port);
    /// Stores the port at the IPX socket number for family 6, else at offset 2.
    void setPort(int port);
    int port() const;
    /// The IPv4 address in host order (127.0.0.1 is 0x7F000001).
    uint32_t ip() const;
    void setIpv4(uint32_t ip);
    /// IPX parts.
    uint32_t ipxNetwork() const;
    void setIpxNetwork(uint32_t network);
    const uint8_t* ipxNode() const { return data + 4; }

    /// ORs in the bits of the letters "c", "s", "n", "b", "r" found anywhere in text.
    void addFlagLetters(const char* letters);
    /// Family 6 becomes SPX, family 2 TCP; other families stay.
    void forceStreamProtocol();
    /// Family 6 becomes IPX, family 2 UDP; other families stay.
    void forceDatagramProtocol();

    bool isStream() const { return (flags & SA_STREAM_PROTOCOLS) != 0; }
    bool isDatagram() const { return (flags & SA_DATAGRAM_PROTOCOLS) != 0; }

    /// The 20 bytes as they travel, flags little-endian.
    void toBytes(uint8_t out[SOCKET_ADDRESS_SIZE]) const;
    static SocketAddress fromBytes(const uint8_t in[SOCKET_ADDRESS_SIZE]);

    bool operator==(const SocketAddress& other) const;
};

/// Fills address from text: protocol word, comma, host, colon, port, comma, letters.
/// A non-zero port replaces the port of the text. Answers mxeNO_ERROR, or
/// mxeUNABLE_TO_LOOKUP_NAME when the host name was not found (the address then stays
/// 0, which no client socket connects to).
int parseSocketAddress(SocketAddress& address, const char* text, int port = 0);

/// The text of an address in one of five rotating buffers of the calling thread: a
/// returned text stays valid until five further calls.
const char* formatSocketAddress(const SocketAddress& address, int withPort, int withProtocol, int withLetters);
/// The dotted IPv4 host of an address text (in the same buffers), empty for an address
/// of another family.
const char* ipv4HostText(const char* addressText);

/// Replaces the host-name look-up (tests); null restores the system's.
void setHostLookup(int (*lookup)(const char* name, uint32_t* ip));
/// Looks a host name up through the current look-up; 1 when found.
int lookupHostName(const char* name, uint32_t* ip);
