/// @file Squid transmission: the bounded writer of the records that the game server
/// sends about its squids, the destroy reason of the fatal hit, and the login send.
#pragma once

#include <cstdint>

#include "net/MxPacket.h"

#include "net/packetCatalogue.h"

/// Packet types of the squid records (their layouts are the catalogue's).
inline constexpr int MX_SQUID_STATE = MxSquidUpdate::TYPE;
inline constexpr int MX_SQUID_CONTENT = MxContentFormUpdate::TYPE;
inline constexpr int MX_SQUID_DESTROY = MxSquidDestroy::TYPE;
inline constexpr int MX_SQUID_DEPEND = MxDependFormUpdate::TYPE;

/// Kinds of Squid::transmit.
inline constexpr int xmitDESTROY = -2;
inline constexpr int xmitBOARD = -3; ///< the login send of the whole board

/// Writes one record into a buffer of known capacity: a record that does not fit is
/// refused before anything is written, and no field lands outside the record.
class RecordWriter
{
public:
    RecordWriter(uint8_t* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}

    /// The header of a record of that type and total length (the rest filled with
    /// 0xFF); false when it would not fit the buffer or the transmit buffer.
    bool begin(int type, int length);
    /// A little-endian field inside the record.
    template <class T>
    void put(int offset, T value)
    {
        if (packet_ && !packetPut<T>(packet_, offset, value))
            reportOutside(offset);
    }
    /// The record's length, 0 when none was begun.
    int length() const { return packet_ ? packet_->length() : 0; }

private:
    static void reportOutside(int offset);
    uint8_t* buffer_;
    int capacity_;
    MxPacket* packet_ = nullptr;
};

/// The fatal hit's one-entry store: the attacking player of the squid destroyed by
/// damage. The destroy record of that sid takes it once; any other sid reads 0.
void setDestroyReason(int sid, int player);
int takeDestroyReason(int sid);

/// The login send to one player: every live world squid of the server range (surface
/// types first) with its contents, each sent once, a container before what it holds.
void transmitBoardSquids(int player);
/// One squid and its contents to a player (the level code: 4 astral, 2 abstract, 1).
void transmitWithContents(int player, int sid);
/// The game server's verification step for one sid: packet 75 to every player, then
/// packet 74 for a free slot that keeps a type, or the squid's state for a world squid;
/// nothing for a form or an unused slot.
void sendVerify(int sid);
