/// @file The 4-byte header every packet starts with, and little-endian field access
/// bounded by the packet's own length.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

/// Packet types of the stream layer.
constexpr int MX_CONNECTED = 1;  ///< synthesised: the outgoing connection completed
constexpr int MX_TERMINATED = 2; ///< synthesised: the stream failed
constexpr int MX_CONTAINER = 4;  ///< the packets of one flush laid end to end
constexpr int MX_LAG_PROBE = 5;
constexpr int MX_KEEP_ALIVE = 6;
constexpr int MX_FIRST_STREAM_TYPE = 1;
constexpr int MX_LAST_STREAM_TYPE = 9; ///< types up to here need no handler
constexpr int MX_MAX_PACKET_TYPE = 126;
constexpr int MX_NUM_PACKET_TYPES = 127;

constexpr int MX_HEADER_SIZE = 4;
constexpr int MX_MAX_PACKET_LENGTH = 0xFFFF;

/// A packet seen through its header: a pointer to the first byte of a buffer that
/// holds the whole packet. Byte 0 is the version (low 7 bits), byte 1 the type,
/// bytes 2..3 the total length, header included.
struct MxPacket
{
    uint8_t header[MX_HEADER_SIZE];

    int version() const { return header[0] & 0x7F; }
    int type() const { return header[1]; }
    int length() const { return header[2] | header[3] << 8; }
    void setVersion(int v) { header[0] = static_cast<uint8_t>(v & 0x7F); }
    void setType(int t) { header[1] = static_cast<uint8_t>(t); }
    void setLength(int len)
    {
        header[2] = static_cast<uint8_t>(len);
        header[3] = static_cast<uint8_t>(len >> 8);
    }

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }

    static MxPacket* at(void* buffer) { return static_cast<MxPacket*>(buffer); }
    static const MxPacket* at(const void* buffer) { return static_cast<const MxPacket*>(buffer); }
};
static_assert(sizeof(MxPacket) == MX_HEADER_SIZE && alignof(MxPacket) == 1);

/// Whether size bytes at offset lie inside the packet's header length.
inline bool packetFits(const MxPacket* p, int offset, int size)
{
    return offset >= 0 && size >= 0 && offset + size <= p->length();
}

/// The unsigned word of the same size as a field type.
template <class T>
    requires std::is_arithmetic_v<T>
using PacketWord =
    std::conditional_t<sizeof(T) == 8, uint64_t,
                       std::conditional_t<sizeof(T) == 4, uint32_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;

/// The word with its bytes in the other order.
template <class U>
constexpr U byteSwapped(U u)
{
    U r = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        r = static_cast<U>(r << 8 | ((u >> (8 * i)) & 0xFF));
    return r;
}

/// Reads a little-endian integer or IEEE float field; fields that do not lie inside
/// the packet's length read as fallback.
template <class T>
T packetGet(const MxPacket* p, int offset, T fallback = T())
{
    if (!packetFits(p, offset, static_cast<int>(sizeof(T))))
        return fallback;
    // One load of the word; the wire is little-endian.
    using U = PacketWord<T>;
    U u;
    std::memcpy(&u, p->bytes() + offset, sizeof u);
    if constexpr (std::endian::native == std::endian::big && sizeof(U) > 1)
        u = byteSwapped(u);
    return std::bit_cast<T>(u);
}

/// Writes a little-endian field inside the packet's length; answers whether it fit.
template <class T>
bool packetPut(MxPacket* p, int offset, T value)
{
    if (!packetFits(p, offset, static_cast<int>(sizeof(T))))
        return false;
    using U = PacketWord<T>;
    U u = std::bit_cast<U>(value);
    if constexpr (std::endian::native == std::endian::big && sizeof(U) > 1)
        u = byteSwapped(u);
    std::memcpy(p->bytes() + offset, &u, sizeof u);
    return true;
}

/// The shared packet of length 0 that a read answers when no whole packet is there.
MxPacket* emptyPacket();
