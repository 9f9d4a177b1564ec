/// @file The compressed squid update (packet 122): a full update (packet 44) with the
/// fields that hold their usual values left out. Both ends run the same field list; a
/// batch (the board sent to one player) may also leave out an owner equal to the one
/// before.
#pragma once

#include <cstdint>

#include "net/packetCatalogue.h"

/// The previous owner that means none.
inline constexpr int CRAZY_PLAYER_ID = -99;
/// The coded packet's size range: header, sid, mask and length, then 3 to 18 bytes.
inline constexpr int MIN_COMPRESSED_UPDATE = 12;
inline constexpr int MAX_COMPRESSED_UPDATE = 27;

/// The fields of a full update, as the squid record holds them.
struct SquidUpdate
{
    uint16_t sid = 0;
    float x = -10000.0f;
    float y = -10000.0f;
    int16_t q = 0;
    uint8_t typeNum = 0;
    uint8_t listFlags = 0;
    uint8_t owner = 0;
    int16_t hitPoints = 0;
    int8_t depth = 0;
    uint8_t frame = 0;
    uint8_t stateFlags = 0;

    /// From a full update packet, and into one (a buffer of MxSquidUpdate::FIXED_SIZE).
    static SquidUpdate from(const MxSquidUpdate& u);
    void writeTo(MxSquidUpdate& u) const;
};

/// Codes a full update into out (at least MAX_COMPRESSED_UPDATE bytes) as packet 122;
/// answers its length, 0 when the update's type is not in the type table.
int compressSquidUpdate(uint8_t* out, const SquidUpdate& update);
/// Decodes packet 122; false, with a trace line, when its data are not a coded update
/// of a known type (bits of one pair both set, unused bits, a field past the data, data
/// left over, a type outside the table, an owner left out with none before).
bool decompressSquidUpdate(const MxCompressedUpdate& packet, SquidUpdate& out);
/// Starts (on) or ends a batch: the encoder's previous owner is forgotten either way.
void beginCompressionBatch(bool on);
/// The decoder's previous owner back to none (a new game server).
void resetCompressionDecoder();
