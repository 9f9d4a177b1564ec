/// @file The address record: parsing and writing its text form.
#include "net/SocketAddress.h"

#include "core/trace.h"
#include "platform/socket.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

// Turns address text of the form protocol,host:port,letters into a compact record and back.
// Parsing cuts a private copy of the text at its separators, lets the protocol word suggest the
// family, and then settles on a wildcard, an IPX host or an IPv4 host, asking the host lookup only
// when the text is not numeric. The record's data bytes are laid out by family, so the family has
// to be set before the port. Formatting answers pointers into a small ring of per-thread buffers,
// and the lookup function is shared and replaceable.
int (*hostLookup)(const char*, uint32_t*) = platformLookupHost;

// Five results can be in use at once on a thread; the sixth call overwrites the first.
constexpr int TEXT_BUFFERS = 5;
/// The longest text (loopback word, an IPX host, a five-digit port, all letters) is
/// 41 characters.
constexpr int TEXT_SIZE = 48;

// Links a protocol word to its flag bit and to the address family that it implies.
struct ProtocolWord
{
    const char* word;
    uint32_t bit;
    uint16_t family;
};

/// In the order formatting looks for the first protocol bit.
constexpr ProtocolWord PROTOCOLS[] = {
    {"tcp", SA_TCP, SA_FAMILY_IPV4},       {"udp", SA_UDP, SA_FAMILY_IPV4},
    {"spx", SA_SPX, SA_FAMILY_IPX},        {"ipx", SA_IPX, SA_FAMILY_IPX},
    {"mxlocal", SA_MXLOCAL, SA_FAMILY_MXLOCAL},
};

// Parsing and formatting use separate masks because 's' sets two bits but is written back on the
// strength of SA_SERVER alone.
struct FlagLetter
{
    char letter;
    uint32_t bits;  ///< set by parsing
    uint32_t shown; ///< tested by formatting
};

/// In the order formatting writes them.
constexpr FlagLetter LETTERS[] = {
    {'c', SA_CLIENT, SA_CLIENT},
    {'s', SA_SERVER | SA_ACCEPTS, SA_SERVER},
    {'n', SA_NO_DELAY, SA_NO_DELAY},
    {'b', SA_NON_BLOCKING, SA_NON_BLOCKING},
    {'r', SA_NO_REUSE_RETRY, SA_NO_REUSE_RETRY},
};

// High byte first: 8080 is 0x1F90 and is stored as 0x1F, 0x90. Bits above the low 16 are dropped.
void put16be(uint8_t* p, int v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

int get16be(const uint8_t* p)
{
    return p[0] << 8 | p[1];
}

void put32be(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t get32be(const uint8_t* p)
{
    // The bytes are widened to unsigned before shifting, so a first byte of 0x80 or more does not
    // reach a sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Answers -1 for a character that is no hexadecimal digit, the end of the text included, which is
// what stops the parsing loops.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// An IPX host: up to eight hexadecimal digits, a dot, twelve hexadecimal digits.
bool isIpxHost(const char* host)
{
    const char* dot = std::strchr(host, '.');
    if (!dot || dot == host || dot - host > 8)
        return false;
    for (const char* p = host; p < dot; ++p)
        if (hexValue(*p) < 0)
            return false;
    int digits = 0;
    for (const char* p = dot + 1; *p; ++p, ++digits)
        if (hexValue(*p) < 0)
            return false;
    return digits == 12;
}

// Needs a dot in the host. "1A.00112233AABB" gives network 0x1A in bytes 0 to 3 and the node 00 11
// 22 33 AA BB in bytes 4 to 9.
void parseIpxHost(SocketAddress& a, const char* host)
{
    const char* dot = std::strchr(host, '.');
    uint32_t network = 0;
    for (const char* p = host; p < dot && hexValue(*p) >= 0; ++p)
        network = network << 4 | static_cast<uint32_t>(hexValue(*p));
    a.setIpxNetwork(network);
    const char* p = dot + 1;
    for (int i = 0; i < 6; ++i)
    {
        int hi = hexValue(p[0]);
        // The second digit is read only after a valid first one, so the scan does not step past
        // the terminator. A short node leaves its remaining bytes unchanged.
        int lo = hi < 0 ? -1 : hexValue(p[1]);
        if (lo < 0)
            break;
        a.data[4 + i] = static_cast<uint8_t>(hi << 4 | lo);
        p += 2;
    }
}

// Stops at the first non-digit, and text without digits gives 0. Masking in the loop prevents
// overflow and leaves the low 16 bits exact, so 70000 becomes 4464.
int parsePort(const char* text)
{
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = (value * 10 + (*text - '0')) & 0xFFFFF; // kept small; the port is 16 bits
    return static_cast<int>(value & 0xFFFF);
}

} // namespace

SocketAddress::SocketAddress(const char* text, int port)
{
    parseSocketAddress(*this, text, port);
}

void SocketAddress::setIp(uint32_t address, int p)
{
    *this = SocketAddress();
    // Set before setPort, which picks the port's position from the family. The reset above has
    // also cleared the flags.
    family = SA_FAMILY_IPV4;
    setPort(p);
    setIpv4(address);
}

// An IPX port sits behind network and node at bytes 10 and 11; for other families it takes bytes 0
// and 1, ahead of the IPv4 address. Changing the family afterwards would make port() read other
// bytes.
void SocketAddress::setPort(int p)
{
    put16be(family == SA_FAMILY_IPX ? data + 10 : data, p & 0xFFFF);
}

int SocketAddress::port() const
{
    return get16be(family == SA_FAMILY_IPX ? data + 10 : data);
}

uint32_t SocketAddress::ip() const
{
    return get32be(data + 2);
}

void SocketAddress::setIpv4(uint32_t address)
{
    put32be(data + 2, address);
}

uint32_t SocketAddress::ipxNetwork() const
{
    return get32be(data);
}

void SocketAddress::setIpxNetwork(uint32_t network)
{
    put32be(data, network);
}

// Adds bits and clears none; unknown letters are ignored and their order does not matter.
void SocketAddress::addFlagLetters(const char* letters)
{
    if (!letters)
        return;
    for (const FlagLetter& l : LETTERS)
        if (std::strchr(letters, l.letter))
            flags |= l.bits;
}

// Replaces whichever protocol bit is set by the stream protocol of the family, SPX or TCP, so one
// protocol bit remains. Other families keep their flags.
void SocketAddress::forceStreamProtocol()
{
    if (family == SA_FAMILY_IPX)
        flags = (flags & ~(SA_TCP | SA_UDP | SA_IPX | SA_SPX)) | SA_SPX;
    else if (family == SA_FAMILY_IPV4)
        flags = (flags & ~(SA_TCP | SA_UDP | SA_IPX | SA_SPX)) | SA_TCP;
}

// The datagram counterpart of forceStreamProtocol, choosing IPX or UDP by family.
void SocketAddress::forceDatagramProtocol()
{
    if (family == SA_FAMILY_IPX)
        flags = (flags & ~(SA_TCP | SA_UDP | SA_IPX | SA_SPX)) | SA_IPX;
    else if (family == SA_FAMILY_IPV4)
        flags = (flags & ~(SA_TCP | SA_UDP | SA_IPX | SA_SPX)) | SA_UDP;
}

// Family and flags go out low byte first, while data is copied as it stands, with its ports and
// addresses already high byte first.
void SocketAddress::toBytes(uint8_t out[SOCKET_ADDRESS_SIZE]) const
{
    out[0] = static_cast<uint8_t>(family);
    out[1] = static_cast<uint8_t>(family >> 8);
    std::memcpy(out + 2, data, sizeof data);
    for (int i = 0; i < 4; ++i)
        out[16 + i] = static_cast<uint8_t>(flags >> (8 * i));
}

SocketAddress SocketAddress::fromBytes(const uint8_t in[SOCKET_ADDRESS_SIZE])
{
    SocketAddress a;
    a.family = static_cast<uint16_t>(in[0] | in[1] << 8);
    std::memcpy(a.data, in + 2, sizeof a.data);
    a.flags = uint32_t(in[16]) | uint32_t(in[17]) << 8 | uint32_t(in[18]) << 16 | uint32_t(in[19]) << 24;
    return a;
}

// Flags take part, so the same host and port with different letters or another protocol compare
// unequal.
bool SocketAddress::operator==(const SocketAddress& other) const
{
    return family == other.family && flags == other.flags && std::memcmp(data, other.data, sizeof data) == 0;
}

// Resets the record first, so nothing of an earlier address survives a failure.
// "tcp,example:80,cn" splits into the word "tcp", the host "example", port 80 and the letters
// "cn".
int parseSocketAddress(SocketAddress& a, const char* text, int port)
{
    a = SocketAddress();
    if (!text)
        return mxeBAD_ADDRESS;

    char copy[80];
    // The text is cut in a copy because the separators are overwritten with terminators; beyond 79
    // characters it is ignored.
    std::strncpy(copy, text, sizeof copy - 1);
    copy[sizeof copy - 1] = '\0';

    // Without any comma the whole text is both the protocol word and the host.
    char* host = copy;
    if (char* comma = std::strchr(copy, ','))
    {
        *comma = '\0';
        host = comma + 1;
    }
    const char* word = copy;
    char* letters = nullptr;
    // The search starts one character into the host, which an empty host does not have.
    if (host[0])
        if (char* comma = std::strchr(host + 1, ','))
        {
            *comma = '\0';
            letters = comma + 1;
        }

    bool ipWord = false;
    bool ipxWord = false;
    for (const ProtocolWord& p : PROTOCOLS)
        if (std::strcmp(word, p.word) == 0)
        {
            a.flags |= p.bit;
            a.family = p.family;
            ipWord = p.family == SA_FAMILY_IPV4;
            ipxWord = p.family == SA_FAMILY_IPX;
        }
    a.addFlagLetters(letters);

    int textPort = 0;
    if (char* colon = std::strchr(host, ':'))
    {
        *colon = '\0';
        textPort = parsePort(colon + 1);
    }
    // A nonzero port argument wins over the one in the text, so "udp,*:7000" with port 8000 gives
    // 8000.
    if (port != 0)
        textPort = port;

    // A wildcard leaves the IP at 0, which formatting writes as "*" again. Without a known
    // protocol word it means the mxlocal family.
    if (host[0] == '*')
    {
        if (a.family == SA_FAMILY_NONE)
        {
            a.family = SA_FAMILY_MXLOCAL;
            a.flags |= SA_MXLOCAL;
        }
        a.setPort(textPort);
        return mxeNO_ERROR;
    }

    // One dot marks an IPX host, but a host name such as "server.lan" of a TCP or UDP
    // text stays a host name.
    const char* dot = std::strchr(host, '.');
    bool oneDot = dot && !std::strchr(dot + 1, '.');
    // After an IPX word one dot is enough; without a known IP or IPX word the host must match the
    // full digit pattern. A dotted IPv4 number has three dots and falls through.
    if (oneDot && (ipxWord || (!ipWord && isIpxHost(host))))
    {
        a.family = SA_FAMILY_IPX;
        parseIpxHost(a, host);
        a.setPort(textPort);
        return mxeNO_ERROR;
    }

    a.family = SA_FAMILY_IPV4;
    a.setPort(textPort);
    uint32_t ip = 0;
    // The numeric form is tried first, so a plain address costs no name lookup.
    if (platformParseIpv4(host, &ip) || lookupHostName(host, &ip))
    {
        a.setIpv4(ip);
        return mxeNO_ERROR;
    }
    // On failure the family and port stay set and the IP stays 0, so callers must go by the
    // returned code.
    trace(19, "Unable to look up host \"%s\"\n", host);
    return mxeUNABLE_TO_LOOKUP_NAME;
}

// The text is built in a thread's own buffer, so callers copy it if it has to outlive the next few
// calls.
const char* formatSocketAddress(const SocketAddress& a, int withPort, int withProtocol, int withLetters)
{
    // Per thread: the file server's thread writes addresses too.
    thread_local char buffers[TEXT_BUFFERS][TEXT_SIZE];
    thread_local int next = 0;
    char* out = buffers[next];
    next = (next + 1) % TEXT_BUFFERS;

    int len = 0;
    auto append = [&](const char* text) {
        int n = std::snprintf(out + len, static_cast<size_t>(TEXT_SIZE - len), "%s", text);
        // snprintf answers the length it wanted to write, not what fitted. Limiting len to the
        // last position keeps later appends inside the buffer.
        if (n > 0)
            len = len + n < TEXT_SIZE ? len + n : TEXT_SIZE - 1;
    };
    char part[32];

    out[0] = '\0';
    if (withProtocol)
        for (const ProtocolWord& p : PROTOCOLS)
            if (a.flags & p.bit)
            {
                append(p.word);
                append(",");
                // Stops at the first match, so a record with several protocol bits shows just one
                // word.
                break;
            }

    if (a.family == SA_FAMILY_IPX)
    {
        const uint8_t* n = a.ipxNode();
        std::snprintf(part, sizeof part, "%X.%02X%02X%02X%02X%02X%02X", a.ipxNetwork(), n[0], n[1], n[2], n[3], n[4],
                      n[5]);
        append(part);
    }
    else if (a.ip() == 0)
        append("*");
    else
    {
        platformFormatIpv4(a.ip(), part, sizeof part);
        append(part);
    }

    if (withPort)
    {
        std::snprintf(part, sizeof part, ":%d", a.port());
        append(part);
    }

    // The comma depends on flags as a whole, so a record with nothing but a protocol bit ends in a
    // bare comma, which parsing accepts as no letters.
    if (withLetters && a.flags)
    {
        append(",");
        for (const FlagLetter& l : LETTERS)
            if (a.flags & l.shown)
            {
                const char letter[2] = {l.letter, '\0'};
                append(letter);
            }
    }
    return out;
}

// May run a host lookup. The result has neither port nor protocol; an IPX or mxlocal address gives
// an empty text, and a name that cannot be resolved gives "*".
const char* ipv4HostText(const char* addressText)
{
    SocketAddress a;
    parseSocketAddress(a, addressText ? addressText : "", 0);
    return a.family == SA_FAMILY_IPV4 ? formatSocketAddress(a, 0, 0, 0) : "";
}

// Null restores the platform's lookup, so hostLookup can be called without a test.
void setHostLookup(int (*lookup)(const char* name, uint32_t* ip))
{
    hostLookup = lookup ? lookup : platformLookupHost;
}

int lookupHostName(const char* name, uint32_t* ip)
{
    return hostLookup(name, ip);
}
