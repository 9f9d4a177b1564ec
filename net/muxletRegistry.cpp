/// @file Packet registry, packet validation and the sender check at dispatch.
#include "net/muxletRegistry.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "net/packetCatalogue.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>

namespace packetTables
{

// Holds one record per packet type and answers from it whether a received packet may go on to its
// handler. Lengths and senders come from the catalogue before main; handlers, fix-ups and version
// policies are registered later. Each change of a handler or policy also refreshes the flags
// derived from them, which the inline checks in the header and the container dispatch read instead
// of testing the parts.
PacketEntry entries[ENTRIES];
PacketSenderCheck senderCheck = nullptr;
bool ownSenderCheck = false;

namespace
{

bool arrives(int type)
{
    return type >= 3 && type <= MX_MAX_PACKET_TYPE && (type <= MX_LAST_STREAM_TYPE || entries[type].handler);
}

/// What follows from a type's handler and version policy.
void noteEntry(int type)
{
    // Has to run after every change of handler or version: a stale handled flag would let the
    // container dispatch call a null handler or skip a version policy.
    PacketEntry& e = entries[type];
    e.mayArrive = arrives(type);
    e.handled = type > MX_LAST_STREAM_TYPE && e.handler && !e.version.flags;
}

/// The catalogue is constant: its lengths and senders are copied once, before main.
[[maybe_unused]] const bool catalogueCopied = [] {
    // The table is defined earlier in this same file, so it is initialised before this loop fills
    // it.
    for (int type = 0; type < MX_NUM_PACKET_TYPES; ++type)
    {
        entries[type].fixedLength = catalogueExpectedLength(type);
        entries[type].senders = packetRules::senders[static_cast<size_t>(type)];
        noteEntry(type);
    }
    return true;
}();

} // namespace

} // namespace packetTables

using namespace packetTables;

namespace
{

constexpr int TRACE_LEVEL = 19;

} // namespace

void initPacketTables()
{
    // Fixed lengths and senders stay, because the catalogue copy is not repeated; the derived
    // flags are worked out again below.
    for (PacketEntry& e : entries)
    {
        e.handler = nullptr;
        e.fixup = nullptr;
        e.countedInline = false;
        e.version = PacketVersion{};
    }
    for (int type = 0; type < MX_NUM_PACKET_TYPES; ++type)
        noteEntry(type);
}

void registerPacketHandler(int type, PacketHandler handler)
{
    if (MX_ASSERT(validType(type)))
    {
        entries[type].handler = handler;
        noteEntry(type);
    }
}

void registerPacketFixup(int type, PacketFixup fixup)
{
    if (MX_ASSERT(validType(type)))
    {
        PacketEntry& e = entries[type];
        e.fixup = fixup;
        // A null or foreign fix-up ends the test early and leaves the flag false, so a custom
        // function is always called and never replaced by the inline count.
        e.countedInline = fixup && (fixup == catalogueFixupOf(type) || fixup == catalogueFixup) &&
                          oneCountedPart(packetRules::lengths[static_cast<size_t>(type)], e.counted);
    }
}

void registerPacketVersion(int type, int version, int flags)
{
    if (MX_ASSERT(validType(type)))
    {
        entries[type].version = {static_cast<uint8_t>(version), static_cast<uint8_t>(flags)};
        noteEntry(type);
    }
}

int expectedPacketLength(int type)
{
    return validType(type) ? entries[type].fixedLength : catalogueExpectedLength(type);
}

void setPacketSenderCheck(PacketSenderCheck check)
{
    senderCheck = check;
    // False for no check and for the catalogue's, the two cases the container dispatch handles
    // itself; any other function sends its packets the longer way.
    ownSenderCheck = check && check != mayReceivePacket;
}

bool refusePacketSender(int type, int transceiverId)
{
    trace(TRACE_LEVEL, "Packet of type %d from connection %d (%s) refused: that peer may not send it\n", type,
          transceiverId, senderKindName(senderKindOf(transceiverId)));
    return false;
}

MxPacket* initPacket(int type, int length, int version, int bufferSize, void* buffer)
{
    if (!MX_ASSERT(buffer && bufferSize >= MX_HEADER_SIZE))
        return nullptr;
    // The fill comes before the header is written, or it would wipe it; body bytes the caller
    // leaves unset stay 0xFF.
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
    // Runs before the length is read, since the fix-up stores the final length in the header.
    if (PacketFixup fix = packetFixup(packet->type()); fix && fix(packet, 1) < 0)
        return nullptr;
    int len = packet->length();
    // The caller owns this block and releases it with freePacket.
    if (!destination && capacity == 0)
        destination = new uint8_t[static_cast<size_t>(len < MX_HEADER_SIZE ? MX_HEADER_SIZE : len)];
    else if (!destination || capacity < len)
        return nullptr;
    // A move rather than a copy, so the destination may overlap the packet.
    std::memmove(destination, packet, static_cast<size_t>(len));
    return MxPacket::at(destination);
}

void freePacket(MxPacket* packet)
{
    // Deleted as the byte array it was allocated as; null does nothing.
    delete[] reinterpret_cast<uint8_t*>(packet);
}

int validatePacket(MxPacket* packet)
{
    int type = packet->type();
    // Types 1 and 2 are events that a stream raises itself; no peer may send them.
    if (type == 0 || type > MX_MAX_PACKET_TYPE || type == MX_CONNECTED || type == MX_TERMINATED)
    {
        trace(TRACE_LEVEL, "Packet of type %d failed type validation\n", type);
        return 0;
    }
    if (type > MX_LAST_STREAM_TYPE && !entries[type].handler)
    {
        trace(TRACE_LEVEL, "Packet of type %d failed handler validation\n", type);
        return 0;
    }
    int expected = expectedPacketLength(type);
    int length = packet->length();
    if (length < MX_HEADER_SIZE || (expected != MX_VARIABLE_LENGTH && expected != length))
    {
        trace(TRACE_LEVEL, "Packet of type %d failed length validation\n", type);
        return 0;
    }
    // The sender's counts must describe exactly the bytes that arrived; the length is
    // never rewritten from them.
    if (type != MX_CONTAINER && entries[type].fixup)
    {
        // A fix-up that finds the packet too short answers -1, which no length equals, so the same
        // comparison refuses it.
        int fromFields = entries[type].fixup(packet, 0);
        if (fromFields != length)
        {
            trace(TRACE_LEVEL, "Packet of type %d failed count validation (length %d, fields %d)\n", type, length,
                  fromFields);
            return 0;
        }
    }
    return 1;
}
