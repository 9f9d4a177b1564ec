/// @file Packet registry, fixed lengths and packet validation.
#include "net/muxletRegistry.h"

#include "core/mxassert.h"
#include "core/trace.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>

namespace
{

PacketHandler handlers[MX_NUM_PACKET_TYPES] = {};
PacketFixup fixups[MX_NUM_PACKET_TYPES] = {};
PacketVersion versions[MX_NUM_PACKET_TYPES] = {};

struct FixedLength
{
    int length;
    std::initializer_list<int> types;
};

constexpr int kTraceLevel = 19;

/// The fixed total lengths; every other type is of variable length or not assigned.
std::array<uint16_t, MX_NUM_PACKET_TYPES> buildLengthTable()
{
    std::array<uint16_t, MX_NUM_PACKET_TYPES> table{};
    table.fill(MX_VARIABLE_LENGTH);
    const FixedLength fixed[] = {
        {4, {MX_CONNECTED, MX_TERMINATED, MX_KEEP_ALIVE}},
        {5, {36, 82, 90, 100, 104}},
        {6, {75, 83, 91, 92, 109, 111, 118, 119, 120, 121}},
        {7, {74}},
        {8, {16, 37, 46, 80, 81, 84, 96, 99, 110}},
        {9, {61, 79}},
        {10, {77, 107}},
        {11, {97, 108}},
        {12, {17, 18, 31, 52, 66, 102}},
        {13, {29, 101}},
        {14, {23, 30}},
        {15, {47}},
        {16, {88}},
        {17, {34}},
        {18, {40, 45, 51, 64}},
        {20, {35, 53}},
        {24, {44}},
        {25, {62}},
        {28, {124, 126}},
        {32, {MX_LAG_PROBE, 50}},
        {34, {41}},
        {38, {27}},
    };
    for (const FixedLength& f : fixed)
        for (int t : f.types)
            table[static_cast<size_t>(t)] = static_cast<uint16_t>(f.length);
    return table;
}

const std::array<uint16_t, MX_NUM_PACKET_TYPES> lengthTable = buildLengthTable();

bool validType(int type)
{
    return type >= 0 && type < MX_NUM_PACKET_TYPES;
}

} // namespace

void initPacketTables()
{
    std::memset(handlers, 0, sizeof handlers);
    std::memset(fixups, 0, sizeof fixups);
    std::fill(std::begin(versions), std::end(versions), PacketVersion{});
}

void registerPacketHandler(int type, PacketHandler handler)
{
    if (MX_ASSERT(validType(type)))
        handlers[type] = handler;
}

void registerPacketFixup(int type, PacketFixup fixup)
{
    if (MX_ASSERT(validType(type)))
        fixups[type] = fixup;
}

void registerPacketVersion(int type, int version, int flags)
{
    if (MX_ASSERT(validType(type)))
        versions[type] = {static_cast<uint8_t>(version), static_cast<uint8_t>(flags)};
}

PacketHandler packetHandler(int type)
{
    return validType(type) ? handlers[type] : nullptr;
}

PacketFixup packetFixup(int type)
{
    return validType(type) ? fixups[type] : nullptr;
}

PacketVersion packetVersion(int type)
{
    return validType(type) ? versions[type] : PacketVersion{};
}

int expectedPacketLength(int type)
{
    return validType(type) ? lengthTable[static_cast<size_t>(type)] : MX_VARIABLE_LENGTH;
}

MxPacket* initPacket(int type, int length, int version, int bufferSize, void* buffer)
{
    if (!MX_ASSERT(buffer && bufferSize >= MX_HEADER_SIZE))
        return nullptr;
    std::memset(buffer, 0xFF, static_cast<size_t>(bufferSize));
    MxPacket* p = MxPacket::at(buffer);
    p->setVersion(version);
    p->setType(type);
    p->setLength(length < MX_HEADER_SIZE ? MX_HEADER_SIZE : length);
    return p;
}

MxPacket* finalizePacket(MxPacket* packet, int capacity, void* destination)
{
    if (!packet)
        return nullptr;
    if (PacketFixup fix = packetFixup(packet->type()))
        fix(packet, 1);
    int len = packet->length();
    if (!destination && capacity == 0)
        destination = new uint8_t[static_cast<size_t>(len < MX_HEADER_SIZE ? MX_HEADER_SIZE : len)];
    else if (!destination || capacity < len)
        return nullptr;
    std::memmove(destination, packet, static_cast<size_t>(len));
    return MxPacket::at(destination);
}

void freePacket(MxPacket* packet)
{
    delete[] reinterpret_cast<uint8_t*>(packet);
}

int validatePacket(MxPacket* packet)
{
    int type = packet->type();
    // Types 1 and 2 are events that a stream raises itself; no peer may send them.
    if (type == 0 || type > MX_MAX_PACKET_TYPE || type == MX_CONNECTED || type == MX_TERMINATED)
    {
        trace(kTraceLevel, "Packet of type %d failed type validation\n", type);
        return 0;
    }
    if (type > MX_LAST_STREAM_TYPE && !handlers[type])
    {
        trace(kTraceLevel, "Packet of type %d failed handler validation\n", type);
        return 0;
    }
    int expected = lengthTable[static_cast<size_t>(type)];
    int length = packet->length();
    if (length < MX_HEADER_SIZE || (expected != MX_VARIABLE_LENGTH && expected != length))
    {
        trace(kTraceLevel, "Packet of type %d failed length validation\n", type);
        return 0;
    }
    // The sender's counts must describe exactly the bytes that arrived; the length is
    // never rewritten from them.
    if (type != MX_CONTAINER && fixups[type])
    {
        int fromFields = fixups[type](packet, 0);
        if (fromFields != length)
        {
            trace(kTraceLevel, "Packet of type %d failed count validation (length %d, fields %d)\n", type, length,
                  fromFields);
            return 0;
        }
    }
    return 1;
}
