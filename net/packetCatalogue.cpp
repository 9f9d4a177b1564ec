/// @file The catalogue's table of types, the length fix-up and fixed lengths that
/// follow from it, and who may send each type.
#include "net/packetCatalogue.h"

#include "core/mxassert.h"
#include "core/trace.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetRules.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{

// The field macros expand to nothing, so including the catalogue here leaves one table row per
// PACKET entry. From these rows the compiler builds the lookup by type, the length rules and the
// sender table. At run time a packet's length comes from those rules where possible, and the
// layouts' walk handles and reports the rest.
#define FIELD(T, name)
#define BYTES(name, n)
#define TEXT(name, n)
#define TAIL(T, name, count)
#define TEXT_TAIL(name, count)
#define RECORDS(name, count, size)
#define REST(name)
#define END_PACKET()
// The size of the layout struct is the fixed part of the packet; Name##Tails::list describes what
// follows it. Both must be declared before the catalogue is included.
#define PACKET(type_, Name, senders_) {type_, #Name, static_cast<uint8_t>(senders_), sizeof(Name##Layout), Name##Tails::list},
constexpr PacketLayout catalogue[] = {
#include "net/packetCatalogue.def"
};
#include "net/packetCatalogueEnd.h"

constexpr int CATALOGUE_SIZE = static_cast<int>(sizeof catalogue / sizeof catalogue[0]);

// byType finds a layout directly and holds null for a type not described. ordered packs the same
// pointers in ascending type order; its one extra element keeps a closing null even if every type
// is described.
struct Index
{
    std::array<const PacketLayout*, MX_NUM_PACKET_TYPES> byType{};
    std::array<const PacketLayout*, MX_NUM_PACKET_TYPES + 1> ordered{};
};

constexpr Index buildIndex()
{
    Index index;
    for (const PacketLayout& s : catalogue)
        index.byType[static_cast<size_t>(s.type)] = &s;
    size_t n = 0;
    for (const PacketLayout* s : index.byType)
        if (s)
            index.ordered[n++] = s;
    return index;
}

constexpr Index TYPE_INDEX = buildIndex();

// Two rows of the same type share one cell of byType, the later overwriting the earlier. Three
// rows with two distinct types fill two cells, and 2 != 3 stops the build.
constexpr bool typesAreDistinct()
{
    int seen = 0;
    for (const PacketLayout* s : TYPE_INDEX.byType)
        seen += s ? 1 : 0;
    return seen == CATALOGUE_SIZE;
}
static_assert(typesAreDistinct(), "a packet type is described twice");

const char* countTypeName(const TailLayout& t)
{
    switch (t.countWidth)
    {
    case 1: return t.countSigned ? "signed char" : "unsigned char";
    case 2: return t.countSigned ? "short" : "unsigned short";
    default: return t.countSigned ? "int" : "unsigned int";
    }
}

// Unset means that all bits of the count are ones, which is -1 cast to its type: 0xFF for one
// byte, 0xFFFF for two.
bool countIsUnset(const MxPacket* p, const TailLayout& t)
{
    // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined.
    uint32_t all = t.countWidth == 4 ? 0xFFFFFFFFu : (1u << (8 * t.countWidth)) - 1;
    uint32_t raw = t.countWidth == 1   ? packetGet<uint8_t>(p, t.countOffset)
                   : t.countWidth == 2 ? packetGet<uint16_t>(p, t.countOffset)
                                       : packetGet<uint32_t>(p, t.countOffset);
    return raw == all;
}

constexpr int TRACE_LEVEL = 9;

// Condenses a layout into a rule that can be applied without following the tails. A type without a
// layout keeps the default rule.
constexpr PacketLengthRule ruleOf(const PacketLayout* layout)
{
    PacketLengthRule rule;
    if (!layout)
        return rule;
    rule.fixedSize = layout->fixedSize;
    rule.kind = PacketLengthRule::FIXED;
    // Looked for first, since an open-ended part anywhere makes the length impossible to compute
    // from counts.
    for (const TailLayout* t = layout->tails; t->kind != TailLayout::END; ++t)
        if (t->kind == TailLayout::REST)
        {
            rule.kind = PacketLengthRule::REST;
            return rule;
        }
    // The walk stops at the first part that is not counted.
    for (const TailLayout* t = layout->tails; t->kind == TailLayout::COUNTED; ++t)
    {
        // The rule has no room for a further count. Those stored so far would give too short a
        // length, so the whole type is left to the walk.
        if (rule.counts == PacketLengthRule::MAX_COUNTS)
        {
            rule.kind = PacketLengthRule::WALK;
            return rule;
        }
        const uint32_t mask = t->countWidth >= 4 ? 0xFFFFFFFFu : (1u << (8 * t->countWidth)) - 1;
        // The shift moves the count's top bit to bit 31 for sign extension: one byte gives mask
        // 0xFF and shift 24, two bytes 0xFFFF and 16.
        rule.count[rule.counts++] = {t->countOffset, t->elementSize, mask, t->countWidth,
                                     static_cast<uint8_t>(32 - 8 * t->countWidth), t->countSigned};
        rule.kind = PacketLengthRule::COUNTED;
    }
    return rule;
}

// Ids with no assigned peer, such as 0, 14..21 and the limit -32, end up as FROM_NOBODY.
constexpr int kindOf(int id)
{
    if (id >= FIRST_REAL_PLAYER && id <= LAST_REAL_PLAYER)
        return FROM_CLIENT;
    if (id < 0 && id > MIN_TRANSCEIVER_ID)
        return FROM_PENDING;
    switch (id)
    {
    case GAME_SERVER_ID: return FROM_GAME_SERVER;
    case ROOT_SERVER_ID: return FROM_ROOT_SERVER;
    case CHALLENGE_SERVER_ID: return FROM_CHALLENGE_SERVER;
    case UDP_BROADCAST_ID:
    case IPX_BROADCAST_ID: return FROM_LAN;
    default: return FROM_NOBODY;
    }
}

static_assert(packetRules::FIRST_KIND_ID == MIN_TRANSCEIVER_ID &&
                  packetRules::KIND_IDS == MAX_TRANSCEIVER_ID - MIN_TRANSCEIVER_ID + 1,
              "the table of kinds covers every id");

/// The fix-up by the layouts' walk; it also reports what it refuses.
int walkLayoutFixup(MxPacket* packet, int direction)
{
    const PacketLayout* layout = packetLayout(packet->type());
    if (!layout)
        return -1;
    if (!layout->isVariable())
    {
        // Direction 1 is the sending side and the only one that writes the length into the packet;
        // otherwise the length is just computed.
        if (direction == 1)
            packet->setLength(layout->fixedSize);
        return layout->fixedSize;
    }
    // The length of an open-ended part is known only from the packet itself, which must at least
    // cover the fixed part.
    if (layout->hasRest())
        return packet->length() >= layout->fixedSize ? packet->length() : -1;

    // Summed in 64 bits, because a 32-bit count times an element size can exceed an int and slip
    // past the limit below.
    int64_t total = layout->fixedSize;
    for (const TailLayout* t = layout->tails; t->kind == TailLayout::COUNTED; ++t)
    {
        // A received packet may be too short to contain its own count, so this comes before any
        // read of it.
        if (!packetFits(packet, t->countOffset, t->countWidth))
            return -1;
        if (direction == 1 && countIsUnset(packet, *t))
        {
            char text[96];
            std::snprintf(text, sizeof text, "%s != (%s)-1", t->countName, countTypeName(*t));
            MX_ASSERT_TEXT(false, text);
            return -1;
        }
        int64_t n = tailCountOf(packet, *t);
        if (n < 0)
        {
            if (direction == 1)
                MX_ASSERT_TEXT(false, t->countName);
            return -1;
        }
        // With a fixed part of 8 bytes and a count of 3 elements of 12 bytes, the total is 8 + 36
        // = 44.
        total += n * t->elementSize;
    }
    if (total > MX_MAX_PACKET_LENGTH)
    {
        // A 16-bit length would wrap and tear the stream apart at the receiver.
        if (direction == 1)
            trace(TRACE_LEVEL, "%s of %lld bytes does not fit a packet: not sent\n", layout->name,
                  static_cast<long long>(total));
        return -1;
    }
    if (direction == 1)
        packet->setLength(static_cast<int>(total));
    return static_cast<int>(total);
}

} // namespace

namespace packetRules
{

constexpr std::array<PacketLengthRule, MX_NUM_PACKET_TYPES> lengths = [] {
    std::array<PacketLengthRule, MX_NUM_PACKET_TYPES> rules{};
    for (size_t type = 0; type < rules.size(); ++type)
        rules[type] = ruleOf(TYPE_INDEX.byType[type]);
    return rules;
}();

// A type not in the catalogue gets FROM_NOBODY as its sender.
constexpr std::array<uint8_t, MX_NUM_PACKET_TYPES> senders = [] {
    std::array<uint8_t, MX_NUM_PACKET_TYPES> table{};
    for (size_t type = 0; type < table.size(); ++type)
        table[type] = TYPE_INDEX.byType[type] ? TYPE_INDEX.byType[type]->senders : uint8_t{FROM_NOBODY};
    return table;
}();

// Ids start at -32, so each is shifted up by 32: -1 is entry 31 and the game server, 9, is entry
// 41.
constexpr std::array<uint8_t, KIND_IDS> kindOfId = [] {
    std::array<uint8_t, KIND_IDS> table{};
    for (int id = FIRST_KIND_ID; id < FIRST_KIND_ID + KIND_IDS; ++id)
        table[static_cast<size_t>(id - FIRST_KIND_ID)] = static_cast<uint8_t>(kindOf(id));
    return table;
}();

} // namespace packetRules

namespace
{

/// Adds the count I of a type of counted parts to total: false when its field lies
/// outside the packet, is negative, or (direction 1) unset.
template <int Type, int I>
[[gnu::always_inline]] inline bool addCount(const uint8_t* bytes, int length, int direction, int64_t& total)
{
    constexpr PacketLengthRule::Count c = packetRules::lengths[Type].count[I];
    if (c.offset + c.width > length)
        return false;
    uint32_t raw;
    // Counts are little-endian in the packet: the bytes 0x34 0x12 give 0x1234 on any machine.
    if constexpr (c.width == 1)
        raw = bytes[c.offset];
    else if constexpr (c.width == 2)
        raw = static_cast<uint32_t>(bytes[c.offset] | bytes[c.offset + 1] << 8);
    else
    {
        // Copied rather than read through a pointer, since the field need not be aligned for a
        // 32-bit access.
        std::memcpy(&raw, bytes + c.offset, sizeof raw);
        if constexpr (std::endian::native == std::endian::big)
            raw = byteSwapped(raw);
    }
    int64_t n = raw;
    // Shifting up and back down copies the sign bit: for a signed byte, 0xFE becomes 0xFE000000
    // and then -2.
    if constexpr (c.isSigned)
        n = static_cast<int32_t>(raw << c.shift) >> c.shift;
    // An unsigned 0xFF is refused as unset only when sending; on receipt it is a count of 255. A
    // signed 0xFF is -1 and refused both ways.
    if (n < 0 || (direction == 1 && raw == c.mask))
        return false;
    total += n * c.elementSize;
    return true;
}

/// The catalogue's fix-up of one type of counted parts, its offsets and sizes
/// constants; whatever it would refuse the layouts' walk answers and reports.
template <int Type>
int fixupOfType(MxPacket* packet, int direction)
{
    constexpr PacketLengthRule rule = packetRules::lengths[Type];
    // This function is fetched by type and may then be handed another packet or null; the general
    // fix-up takes those, as the constants here would be wrong for them.
    if (!packet || packet->type() != Type)
        return catalogueFixup(packet, direction);
    const int length = packet->length();
    int64_t total = rule.fixedSize;
    // Adds the counts in layout order and stops at the first one refused.
    const bool counted = [&]<int... I>(std::integer_sequence<int, I...>) {
        return (addCount<Type, I>(packet->bytes(), length, direction, total) && ...);
    }(std::make_integer_sequence<int, rule.counts>{});
    // The packet has not been changed yet, so the walk can start afresh; it repeats the checks and
    // can name the count or packet at fault.
    if (!counted || total > MX_MAX_PACKET_LENGTH)
        return walkLayoutFixup(packet, direction);
    if (direction == 1)
        packet->setLength(static_cast<int>(total));
    return static_cast<int>(total);
}

// Entry T serves type T. Only types whose lengths follow from stored counts get their own
// function; fixed, open-ended and walked ones share catalogueFixup.
constexpr std::array<PacketFixup, MX_NUM_PACKET_TYPES> TYPE_FIXUPS = []<int... T>(std::integer_sequence<int, T...>) {
    return std::array<PacketFixup, MX_NUM_PACKET_TYPES>{
        (packetRules::lengths[T].kind == PacketLengthRule::COUNTED ? &fixupOfType<T> : &catalogueFixup)...};
}(std::make_integer_sequence<int, MX_NUM_PACKET_TYPES>{});

} // namespace

PacketFixup catalogueFixupOf(int type)
{
    return type >= 0 && type < MX_NUM_PACKET_TYPES ? TYPE_FIXUPS[static_cast<size_t>(type)] : catalogueFixup;
}

// Goes through all parts up to END, whereas the length walk stops at the first part that is not
// counted.
bool PacketLayout::hasRest() const
{
    for (const TailLayout* t = tails; t->kind != TailLayout::END; ++t)
        if (t->kind == TailLayout::REST)
            return true;
    return false;
}

int PacketLayout::countedTails() const
{
    int n = 0;
    for (const TailLayout* t = tails; t->kind != TailLayout::END; ++t)
        n += t->kind == TailLayout::COUNTED ? 1 : 0;
    return n;
}

const PacketLayout* packetLayout(int type)
{
    return type >= 0 && type < MX_NUM_PACKET_TYPES ? TYPE_INDEX.byType[static_cast<size_t>(type)] : nullptr;
}

// The list has no separate length: callers go on until the null pointer.
const PacketLayout* const* allPacketLayouts()
{
    return TYPE_INDEX.ordered.data();
}

int catalogueExpectedLength(int type)
{
    const PacketLayout* s = packetLayout(type);
    return s && !s->isVariable() ? s->fixedSize : MX_VARIABLE_LENGTH;
}

int catalogueFixup(MxPacket* packet, int direction)
{
    if (!packet)
        return -1;
    const int length = quickCatalogueFixup(packet, direction);
    // ASK_THE_WALK is no length but a sign that the quick path leaves the decision to the walk, so
    // it must not reach the caller.
    return length == packetRules::ASK_THE_WALK ? walkLayoutFixup(packet, direction) : length;
}

// Computed instead of looked up, so an id outside -32..21 gives FROM_NOBODY and not an index
// beyond the table.
int senderKindOf(int id)
{
    return kindOf(id);
}

const char* senderKindName(int kind)
{
    switch (kind)
    {
    case FROM_SELF: return "the stream itself";
    case FROM_GAME_SERVER: return "the game server";
    case FROM_ROOT_SERVER: return "the root server";
    case FROM_CHALLENGE_SERVER: return "the challenge server";
    case FROM_CLIENT: return "a player";
    case FROM_PENDING: return "a connection not logged in";
    case FROM_LAN: return "the local network";
    default: return "no peer";
    }
}

bool mayReceivePacket(int type, int transceiverId)
{
    return quickMayReceive(type, transceiverId);
}
