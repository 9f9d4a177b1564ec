/// @file The catalogue's length rules and senders as tables, and the checks that read
/// them: the sender check the streams run inline for every packet received, and the
/// length fix-up of catalogueFixup.
#pragma once

#include "net/MxPacket.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

/// What a type's length follows from, one entry a type, built from the catalogue at
/// compile time.
struct PacketLengthRule
{
    enum Kind : uint8_t
    {
        NONE,    ///< not assigned
        FIXED,   ///< no variable part
        REST,    ///< a part of any length: the fixed part must be whole
        COUNTED, ///< counted parts only, at most MAX_COUNTS
        WALK,    ///< anything else: the layouts' walk
    };
    static constexpr int MAX_COUNTS = 3;
    struct Count
    {
        uint16_t offset = 0;
        uint16_t elementSize = 0;
        uint32_t mask = 0; ///< the field's bits in a word read at its offset; all set is "unset"
        uint8_t width = 0; ///< 1, 2 or 4 bytes
        uint8_t shift = 0; ///< 32 - 8 x width: a signed count is the word shifted up and back
        bool isSigned = false;
    };
    Kind kind = NONE;
    uint8_t counts = 0;
    uint16_t fixedSize = 0;
    Count count[MAX_COUNTS] = {};
};

namespace packetRules
{
extern const std::array<PacketLengthRule, MX_NUM_PACKET_TYPES> lengths;
/// The FROM_* kinds that may send each type; none for types not assigned.
extern const std::array<uint8_t, MX_NUM_PACKET_TYPES> senders;
/// The FROM_* kind of each id from MIN_TRANSCEIVER_ID on, KIND_IDS of them.
constexpr int FIRST_KIND_ID = -32;
constexpr int KIND_IDS = 54;
extern const std::array<uint8_t, KIND_IDS> kindOfId;
/// What the quick fix-up answers for a packet it leaves to the layouts' walk.
constexpr int ASK_THE_WALK = -2;
} // namespace packetRules

/// The length fix-up of every variable type: the total length its count fields call
/// for (-1 when a count field lies outside the packet, is negative, or the total would
/// pass 65535 bytes; a part "of any length" needs the fixed part whole). Direction 1
/// (a packet of our own, before it is sent) also refuses counts still unset (all
/// ones), reporting the field as a failed assertion, and stores the length.
int catalogueFixup(MxPacket* packet, int direction);
/// Whether a packet of the type that arrived on that connection may reach its handler.
bool mayReceivePacket(int type, int transceiverId);

/// The catalogue's fix-up for a packet that passes: the length its counts call for
/// (stored in the header with direction 1), -1 for a count field outside the packet,
/// or ASK_THE_WALK for anything the walk must answer and report (no rule, a negative
/// or unset count, a total past 65535).
[[gnu::always_inline]] inline int quickCatalogueFixup(MxPacket* packet, int direction)
{
    if (packet->type() >= MX_NUM_PACKET_TYPES)
        return -1;
    const PacketLengthRule& rule = packetRules::lengths[static_cast<size_t>(packet->type())];
    if (rule.kind == PacketLengthRule::FIXED)
    {
        if (direction == 1)
            packet->setLength(rule.fixedSize);
        return rule.fixedSize;
    }
    if (rule.kind == PacketLengthRule::REST)
        return packet->length() >= rule.fixedSize ? packet->length() : -1;
    if (rule.kind != PacketLengthRule::COUNTED)
        return packetRules::ASK_THE_WALK;
    const int length = packet->length();
    const uint8_t* bytes = packet->bytes();
    int64_t total = rule.fixedSize;
    for (int i = 0; i < rule.counts; ++i)
    {
        const PacketLengthRule::Count& c = rule.count[i];
        if (c.offset + c.width > length)
            return -1;
        // The field lies inside the packet, little-endian on the wire; a word read
        // whole when the packet holds four bytes from its offset, else byte by byte.
        uint32_t raw = 0;
        if (c.offset + 4 <= length)
        {
            std::memcpy(&raw, bytes + c.offset, sizeof raw);
            if constexpr (std::endian::native == std::endian::big)
                raw = byteSwapped(raw);
            raw &= c.mask;
        }
        else
            for (int b = c.width - 1; b >= 0; --b)
                raw = raw << 8 | bytes[c.offset + b];
        const int64_t n = c.isSigned ? int64_t{static_cast<int32_t>(raw << c.shift) >> c.shift} : int64_t{raw};
        if (n < 0 || (direction == 1 && raw == c.mask))
            return packetRules::ASK_THE_WALK;
        total += n * c.elementSize;
    }
    if (total > MX_MAX_PACKET_LENGTH)
        return packetRules::ASK_THE_WALK;
    if (direction == 1)
        packet->setLength(static_cast<int>(total));
    return static_cast<int>(total);
}

/// A type of one counted part, as a stream checks or sets a packet's length without a
/// call: its count is the word that ends at wordEnd, masked.
struct CountedPart
{
    uint16_t wordEnd = 0; ///< the count's offset + 4
    uint16_t fixedSize = 0;
    uint16_t elementSize = 0;
    /// Counts from here on (negative, unset, or too many for a packet) are left to the
    /// fix-up: the smallest of 65535, the field's all-ones value and a signed field's
    /// first negative one.
    uint32_t below = 0;
    uint32_t mask = 0;
};

/// The counted part of a rule of exactly one, in part; false for any other rule.
constexpr bool oneCountedPart(const PacketLengthRule& rule, CountedPart& part)
{
    if (rule.kind != PacketLengthRule::COUNTED || rule.counts != 1)
        return false;
    const PacketLengthRule::Count& c = rule.count[0];
    const uint32_t firstNegative = c.isSigned ? uint32_t{1} << (8 * c.width - 1) : c.mask;
    part = {static_cast<uint16_t>(c.offset + 4), rule.fixedSize, c.elementSize,
            std::min({uint32_t{MX_MAX_PACKET_LENGTH}, c.mask, firstNegative}), c.mask};
    return true;
}

/// The length the catalogue's fix-up answers for a packet of that counted part, or
/// ASK_THE_WALK where the fix-up itself must answer (and report): the count's word does
/// not lie inside the packet, the count is not below part.below, or the total passes
/// 65535. Either direction; stores nothing.
[[gnu::always_inline]] inline int countedPartLength(const CountedPart& part, const uint8_t* bytes, int length)
{
    if (length < part.wordEnd)
        return packetRules::ASK_THE_WALK;
    uint32_t word;
    std::memcpy(&word, bytes + part.wordEnd - 4, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = byteSwapped(word);
    const uint32_t count = word & part.mask;
    if (count >= part.below)
        return packetRules::ASK_THE_WALK;
    // At most 65534 x 65535 + 65535: no overflow.
    const uint32_t total = part.fixedSize + count * part.elementSize;
    return total <= MX_MAX_PACKET_LENGTH ? static_cast<int>(total) : packetRules::ASK_THE_WALK;
}

/// The catalogue's sender check: whether a packet of the type that arrived on that
/// connection may reach its handler; sendersInclude for the type's FROM_* kinds.
[[gnu::always_inline]] inline bool sendersInclude(uint8_t senders, int transceiverId)
{
    const auto kind = static_cast<unsigned>(transceiverId - packetRules::FIRST_KIND_ID);
    return kind < packetRules::KIND_IDS && (senders & packetRules::kindOfId[kind]) != 0;
}
[[gnu::always_inline]] inline bool quickMayReceive(int type, int transceiverId)
{
    return static_cast<unsigned>(type) < MX_NUM_PACKET_TYPES &&
           sendersInclude(packetRules::senders[static_cast<unsigned>(type)], transceiverId);
}
