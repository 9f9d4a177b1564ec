/// @file Every packet type of the protocol, built from the one description in
/// packetCatalogue.def: a packed layout per type (only for offsets and sizes; packets
/// are never cast onto it), a packet class per type with accessors bounded by the
/// packet's length, the variable parts found from the count fields, the length fix-up,
/// the fixed lengths and the kinds of peer that may send each type.
///
/// Building a packet: `MxTell t(buffer, sizeof buffer); t.tellText("Hello");` (a text
/// part sets its own count and the length); `MxLayPiece p(buf, n); p.sidsResize(3);
/// p.sids(0, sid);`. Reading: `MxTell t(packet); t.tellText(out, sizeof out);`.
#pragma once

#include "net/MxPacket.h"
#include "net/muxletRegistry.h"
#include "net/packetRules.h"
#include "net/packetView.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

/// The kinds of peer a packet can come from, by the connection it arrives on.
enum : uint8_t
{
    FROM_NOBODY = 0,
    FROM_SELF = 0x01,             ///< raised by a stream itself (connected, terminated)
    FROM_GAME_SERVER = 0x02,      ///< connection 9
    FROM_ROOT_SERVER = 0x04,      ///< connection 10
    FROM_CHALLENGE_SERVER = 0x08, ///< connection 11, the root server's lobby
    FROM_CLIENT = 0x10,           ///< connections 1..8: logged-in players, on the game server
    FROM_PENDING = 0x20,          ///< accepted connections that have not logged in
    FROM_LAN = 0x40,              ///< the LAN broadcast sockets 12 and 13
    FROM_ROOT_SERVERS = FROM_ROOT_SERVER | FROM_CHALLENGE_SERVER,
    FROM_ANY_PEER = FROM_GAME_SERVER | FROM_ROOT_SERVERS | FROM_CLIENT | FROM_PENDING | FROM_LAN,
};

// Pass 1: the layouts.
#define PACKET(type_, Name, senders_)                                                                                \
    struct __attribute__((packed)) Name##Layout                                                                      \
    {                                                                                                                \
        uint8_t mxHeader[MX_HEADER_SIZE];
#define FIELD(T, name) T name;
#define BYTES(name, n) uint8_t name[n];
#define TEXT(name, n) char name[n];
#define TAIL(T, name, count)
#define TEXT_TAIL(name, count)
#define RECORDS(name, count, size)
#define REST(name)
#define END_PACKET()                                                                                                 \
    }                                                                                                                \
    ;
#include "net/packetCatalogue.def"
#include "net/packetCatalogueEnd.h"

// Pass 2: the variable parts of each type.
#define FIELD(T, name)
#define BYTES(name, n)
#define TEXT(name, n)
#define MX_COUNTED_TAIL(count, name, size)                                                                           \
    {TailLayout::COUNTED, offsetof(L, count), sizeof(L::count), std::is_signed_v<decltype(L::count)>, size, #count, #name},
#define PACKET(type_, Name, senders_)                                                                                \
    struct Name##Tails                                                                                               \
    {                                                                                                                \
        using L = Name##Layout;                                                                                      \
        static constexpr TailLayout list[] = {
#define TAIL(T, name, count) MX_COUNTED_TAIL(count, name, sizeof(T))
#define TEXT_TAIL(name, count) MX_COUNTED_TAIL(count, name, 1)
#define RECORDS(name, count, size) MX_COUNTED_TAIL(count, name, size)
#define REST(name) {TailLayout::REST, 0, 0, false, 1, nullptr, #name},
#define END_PACKET()                                                                                                 \
    {TailLayout::END, 0, 0, false, 0, nullptr, nullptr}                                                                \
    }                                                                                                                \
    ;                                                                                                                \
    }                                                                                                                \
    ;
#include "net/packetCatalogue.def"
#include "net/packetCatalogueEnd.h"
#undef MX_COUNTED_TAIL

// Pass 3: the packet classes. A part's index in its type's list is counted with
// __COUNTER__ from the class's start, since the parts are expanded in their order.
#define MX_TAIL_INDEX(name) static constexpr int name##Tail = __COUNTER__ - TAIL_BASE - 1;
#define PACKET(type_, Name, senders_)                                                                                \
    class Name : public PacketView                                                                                   \
    {                                                                                                                \
    private:                                                                                                         \
        static constexpr int TAIL_BASE = __COUNTER__;                                                                \
                                                                                                                     \
    public:                                                                                                          \
        using Layout = Name##Layout;                                                                                 \
        static constexpr int TYPE = type_;                                                                           \
        static constexpr int FIXED_SIZE = static_cast<int>(sizeof(Name##Layout));                                    \
        static constexpr const TailLayout* TAILS = Name##Tails::list;                                                  \
        /** A received packet; its accessors stay inside its length. */                                              \
        explicit Name(MxPacket* p) : PacketView(p, p ? p->length() : 0, TAILS) {}                                    \
        /** A new packet in a buffer of capacity bytes, all but the header 0xFF. */                                  \
        Name(void* buffer, int capacity)                                                                             \
            : PacketView(startPacket(TYPE, FIXED_SIZE, buffer, capacity), capacity, TAILS)                           \
        {                                                                                                            \
        }
#define FIELD(T, name)                                                                                               \
    static constexpr int name##Offset = static_cast<int>(offsetof(Layout, name));                                    \
    T name() const { return get<T>(name##Offset); }                                                                  \
    bool name(T v) { return put<T>(name##Offset, v); }
#define BYTES(name, n)                                                                                               \
    static constexpr int name##Offset = static_cast<int>(offsetof(Layout, name));                                    \
    static constexpr int name##Size = n;                                                                             \
    const uint8_t* name() const { return bytesAt(name##Offset, n); }                                                 \
    bool name(const void* data) { return putBytes(name##Offset, data, n); }
#define TEXT(name, n)                                                                                                \
    static constexpr int name##Offset = static_cast<int>(offsetof(Layout, name));                                    \
    int name##Text(char* out, int outSize) const { return copyText(name##Offset, n, out, outSize); }                 \
    bool name##Text(const char* t) { return putText(name##Offset, n, t); }
#define TAIL(T, name, count)                                                                                         \
    MX_TAIL_INDEX(name)                                                                                              \
    int name##Count() const { return tailCount(name##Tail); }                                                        \
    T name(int i) const                                                                                              \
    {                                                                                                                \
        int o = elementOffset(name##Tail, i);                                                                        \
        return o < 0 ? T() : get<T>(o);                                                                              \
    }                                                                                                                \
    bool name(int i, T v)                                                                                            \
    {                                                                                                                \
        int o = elementOffset(name##Tail, i);                                                                        \
        return o >= 0 && put<T>(o, v);                                                                               \
    }                                                                                                                \
    const uint8_t* name##Data() const { return bytesAt(tailOffset(name##Tail), tailCount(name##Tail) * int(sizeof(T))); } \
    bool name##Resize(int n) { return resizeTail(name##Tail, n); }                                                   \
    bool name##Put(const void* data, int n) { return putTail(name##Tail, data, n); }
#define TEXT_TAIL(name, count)                                                                                       \
    MX_TAIL_INDEX(name)                                                                                              \
    int name##Count() const { return tailCount(name##Tail); }                                                        \
    int name##Text(char* out, int outSize) const                                                                     \
    {                                                                                                                \
        return copyText(tailOffset(name##Tail), tailCount(name##Tail), out, outSize);                               \
    }                                                                                                                \
    bool name##Text(const char* t) { return putTail(name##Tail, t, static_cast<int>(std::strlen(t)) + 1); }       \
    bool name##Resize(int n) { return resizeTail(name##Tail, n); }
#define RECORDS(name, count, size)                                                                                   \
    MX_TAIL_INDEX(name)                                                                                              \
    static constexpr int name##EntrySize = size;                                                                     \
    int name##Count() const { return tailCount(name##Tail); }                                                        \
    int name##Offset(int i) const { return elementOffset(name##Tail, i); }                                           \
    bool name##Resize(int n) { return resizeTail(name##Tail, n); }
#define REST(name)                                                                                                   \
    MX_TAIL_INDEX(name)                                                                                              \
    int name##Offset() const { return FIXED_SIZE; }                                                                  \
    int name##Size() const { return length() - FIXED_SIZE; }
#define END_PACKET()                                                                                                 \
    }                                                                                                                \
    ;
#include "net/packetCatalogue.def"
#include "net/packetCatalogueEnd.h"
#undef MX_TAIL_INDEX

/// One type of the catalogue.
struct PacketLayout
{
    int type;
    const char* name;
    uint8_t senders;    ///< FROM_* bits
    uint16_t fixedSize; ///< the header and every field before the variable parts
    const TailLayout* tails;

    bool hasRest() const;
    int countedTails() const;
    bool isVariable() const { return tails[0].kind != TailLayout::END; }
};

/// The catalogue's entry of a type; null for a type that is not assigned.
const PacketLayout* packetLayout(int type);
/// Every assigned type in ascending order, ending with a null.
const PacketLayout* const* allPacketLayouts();

/// The fixed total length of a type, or MX_VARIABLE_LENGTH (0xFFFF) for variable and
/// unassigned types.
int catalogueExpectedLength(int type);


/// catalogueFixup as the registry should hold it for the type: for a type of counted
/// parts one made for its offsets and sizes, with the same answers and reports.
PacketFixup catalogueFixupOf(int type);

/// The FROM_* kind of the connection with that transceiver id (FROM_NOBODY for ids
/// that hold no peer).
int senderKindOf(int transceiverId);
const char* senderKindName(int kind);
