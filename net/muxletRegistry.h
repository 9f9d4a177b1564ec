/// @file The per-type packet registry (handler, length fix-up, version policy), the
/// table of fixed packet lengths, and building, copying and validating packets.
#pragma once

#include "net/MxPacket.h"
#include "net/packetRules.h"

class MuxletStream;

/// Receives one packet with the id of the connection it came from. The packet lives
/// only during the call.
using PacketHandler = void (*)(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Answers the total length that the packet's count and length fields call for, or
/// -1 when the packet is too short to hold those fields. direction 1 (before sending
/// or copying a packet of our own) also stores that length in the header. direction
/// 0 (a received packet) changes nothing, reads no byte at or beyond the header length
/// and reports nothing: the caller drops the packet when the answer differs from it.
using PacketFixup = int (*)(MxPacket* packet, int direction);

/// Version policy flags.
constexpr int MX_DROP_NEWER = 0x01;
constexpr int MX_DROP_OLDER = 0x02;
constexpr int MX_CLOSE_NEWER = 0x04;
constexpr int MX_CLOSE_OLDER = 0x08;

/// Marks a type of variable length, or one that is not assigned, in the length table.
constexpr int MX_VARIABLE_LENGTH = 0xFFFF;

struct PacketVersion
{
    uint8_t version = 0;
    uint8_t flags = 0;
};

/// Clears the handler, fix-up and version tables; before any registration.
void initPacketTables();
void registerPacketHandler(int type, PacketHandler handler);
void registerPacketFixup(int type, PacketFixup fixup);
void registerPacketVersion(int type, int version, int flags);

/// What the registry holds for one type: every packet sent and received reads it, so
/// the look-ups below are inline, and a packet's entries share one record.
struct alignas(64) PacketEntry
{
    PacketHandler handler = nullptr;
    PacketFixup fixup = nullptr;
    /// The fixed length of the type, or MX_VARIABLE_LENGTH; from the catalogue.
    uint16_t fixedLength = MX_VARIABLE_LENGTH;
    PacketVersion version;
    /// The FROM_* kinds that may send the type; from the catalogue.
    uint8_t senders = 0;
    /// Whether a peer may send the type at all: a stream type from 3 to 9, or a type
    /// with a handler. Kept with the handler.
    bool mayArrive = false;
    /// A type above the stream's own with a handler and no version policy: its packets
    /// arrive (no type or handler refusal), are neither containers nor keep-alives, and
    /// go on whatever their version. Kept with the handler and the version.
    bool handled = false;
    /// The fix-up is the catalogue's for a type of one counted part: countedPartLength
    /// with counted answers as it does wherever it answers. Kept with the fix-up.
    bool countedInline = false;
    CountedPart counted;
};
static_assert(sizeof(PacketEntry) == 64, "one entry, one cache line");

/// The registry's tables. Written only through the functions above.
namespace packetTables
{
/// One record for each value of a header's type byte: those past MX_MAX_PACKET_TYPE
/// stay empty (no handler, no fix-up, may not arrive), so a look-up by the byte of a
/// received packet needs no range check.
constexpr int ENTRIES = 256;
extern PacketEntry entries[ENTRIES];
inline bool validType(int type)
{
    return type >= 0 && type < MX_NUM_PACKET_TYPES;
}
inline const PacketEntry& entryOf(const MxPacket* packet)
{
    return entries[packet->type()];
}
} // namespace packetTables

/// The registered entries; null / zero for types outside 0..126.
inline PacketHandler packetHandler(int type)
{
    return packetTables::validType(type) ? packetTables::entries[type].handler : nullptr;
}
inline PacketFixup packetFixup(int type)
{
    return packetTables::validType(type) ? packetTables::entries[type].fixup : nullptr;
}
inline PacketVersion packetVersion(int type)
{
    return packetTables::validType(type) ? packetTables::entries[type].version : PacketVersion{};
}
/// The fixed total length of a type, or MX_VARIABLE_LENGTH.
int expectedPacketLength(int type);

/// Answers whether a packet of that type that arrived on that connection may reach
/// its handler; the stream asks it for every packet of a peer, right before the
/// handler would run (the connection's id may have changed since the packet came).
using PacketSenderCheck = bool (*)(int type, int transceiverId);
/// Without a check (null, the start) every sender passes.
void setPacketSenderCheck(PacketSenderCheck check);
namespace packetTables
{
extern PacketSenderCheck senderCheck;
/// Whether senderCheck is one of the game's own, neither none nor the catalogue's.
extern bool ownSenderCheck;
} // namespace packetTables
/// Writes the trace line of a refused sender; answers false.
bool refusePacketSender(int type, int transceiverId);
/// The check; a refusal writes one trace line with the type and the sender. The
/// catalogue's check, the game's, runs inline.
[[gnu::always_inline]] inline bool packetSenderAllowed(int type, int transceiverId)
{
    const PacketSenderCheck check = packetTables::senderCheck;
    if (!check)
        return true;
    const bool allowed = check == mayReceivePacket ? quickMayReceive(type, transceiverId) : check(type, transceiverId);
    return allowed || refusePacketSender(type, transceiverId);
}

/// Fills bufferSize bytes with 0xFF and writes the header (a length of at least 4).
MxPacket* initPacket(int type, int length, int version, int bufferSize, void* buffer);

/// Runs the type's fix-up with 1, then copies the packet (its header length) into
/// destination; with no destination and capacity 0 into a new block for freePacket.
/// Null when the packet is null, its fix-up refuses it or it does not fit.
MxPacket* finalizePacket(MxPacket* packet, int capacity, void* destination);
void freePacket(MxPacket* packet);

/// 1 when a received packet may be dispatched: a known type that a peer may send, a
/// handler for types above 9, its fixed length, and a length that agrees with its own
/// count fields. Each refusal writes one trace line.
int validatePacket(MxPacket* packet);
/// The checks of a packet that passes, given its type's entry: true when the packet
/// passes them all, false when validatePacket must answer (and write its trace line).
/// A fix-up that countedPartLength stands for is not called: where that does not
/// answer, the packet is left to validatePacket and so to the fix-up itself.
[[gnu::always_inline]] inline bool packetPassesQuietly(const PacketEntry& entry, MxPacket* packet)
{
    // Type 0 and the events 1 and 2 never arrive: stream types that may be sent are
    // 3..9, and no type past MX_MAX_PACKET_TYPE may arrive.
    static_assert(MX_CONNECTED < 3 && MX_TERMINATED < 3, "the events are below the first type a peer sends");
    const int length = packet->length();
    if (!entry.mayArrive || length < MX_HEADER_SIZE ||
        (entry.fixedLength != MX_VARIABLE_LENGTH && entry.fixedLength != length))
        return false;
    if (!entry.fixup || packet->type() == MX_CONTAINER)
        return true;
    return (entry.countedInline ? countedPartLength(entry.counted, packet->bytes(), length)
                                : entry.fixup(packet, 0)) == length;
}

/// validatePacket with the checks of a packet that passes inline, for the streams'
/// dispatch of every packet; a packet that fails one goes through validatePacket for
/// its trace line.
[[gnu::always_inline]] inline int packetPasses(MxPacket* packet)
{
    return packetPassesQuietly(packetTables::entryOf(packet), packet) ? 1 : validatePacket(packet);
}
