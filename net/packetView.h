/// @file The base of every packet class: a packet in a buffer of known capacity, read
/// and written only inside the packet's own length, with its variable parts found from
/// the count fields that the catalogue names.
#pragma once

#include "net/MxPacket.h"

#include <cstdint>

/// A variable part of a packet type, as the catalogue describes it.
struct TailLayout
{
    enum Kind : uint8_t
    {
        END = 0,     ///< closes a type's list
        COUNTED = 1, ///< count x elementSize bytes, the count in a field of the fixed part
        REST = 2,    ///< everything after the fixed part
    };
    Kind kind;
    uint16_t countOffset;
    uint8_t countWidth; ///< 1, 2 or 4 bytes
    bool countSigned;
    uint16_t elementSize;
    const char* countName;
    const char* name;
};

/// The count of a variable part as the packet states it: -1 when its field does not
/// lie inside the packet or holds a negative number.
int64_t tailCountOf(const MxPacket* p, const TailLayout& tail);

class PacketView
{
public:
    PacketView(MxPacket* packet, int capacity, const TailLayout* tails)
        : packet_(packet), capacity_(packet ? capacity : 0), tails_(tails)
    {
    }

    MxPacket* packet() const { return packet_; }
    int length() const { return packet_ ? packet_->length() : 0; }
    int capacity() const { return capacity_; }

    /// Fields inside the packet's length; outside it a read answers 0 and a write is
    /// refused (false).
    template <class T>
    T get(int offset) const
    {
        return packet_ ? packetGet<T>(packet_, offset) : T();
    }
    template <class T>
    bool put(int offset, T value)
    {
        return packet_ && packetPut<T>(packet_, offset, value);
    }
    /// size bytes at offset when they lie inside the packet, else null.
    const uint8_t* bytesAt(int offset, int size) const;
    uint8_t* bytesAt(int offset, int size);
    bool putBytes(int offset, const void* data, int size);
    /// A text of at most size bytes at offset into out (outSize > 0): it stops at its
    /// first zero or at the end of its field, whichever comes first, and out always
    /// ends in a zero. Answers the characters copied (-1 when the field is not inside
    /// the packet; out is then empty).
    int copyText(int offset, int size, char* out, int outSize) const;
    /// Writes text and its zero into a field of size bytes, cut to size - 1 characters.
    bool putText(int offset, int size, const char* text);

    /// The offset of variable part k, -1 when the counts before it are not valid.
    int tailOffset(int k) const;
    /// The element count of variable part k, -1 when not valid.
    int tailCount(int k) const;
    /// The offset of element i of part k, -1 unless it lies inside the packet.
    int elementOffset(int k, int i) const;
    /// Sets the count of part k (counts of the parts after it are kept) and recomputes
    /// the packet's length; false, with the count unchanged, when the count does not
    /// fit its field or the packet would not fit its buffer.
    bool resizeTail(int k, int count);
    /// resizeTail, then copies count elements from data.
    bool putTail(int k, const void* data, int count);

    /// Recomputes the length from the count fields (the fix-up before sending); -1,
    /// and the length unchanged, when a count is unset or negative, or the packet would
    /// not fit its buffer or 65535 bytes. A failure is reported.
    int fixLength();

protected:
    /// Fills the buffer with 0xFF and writes a header of the type and fixed size;
    /// null when the buffer cannot hold the fixed part.
    static MxPacket* startPacket(int type, int fixedSize, void* buffer, int capacity);

private:
    MxPacket* packet_;
    int capacity_;
    const TailLayout* tails_;
};
