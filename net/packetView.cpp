/// @file Bounded access to a packet's fields and its variable parts.
#include "net/packetView.h"

#include "core/mxassert.h"
#include "net/packetCatalogue.h"

#include <algorithm>
#include <cstring>

namespace
{

/// The count field's word, unsigned; fits() must have been checked.
uint32_t rawCount(const MxPacket* p, const TailLayout& t)
{
    switch (t.countWidth)
    {
    case 1: return packetGet<uint8_t>(p, t.countOffset);
    case 2: return packetGet<uint16_t>(p, t.countOffset);
    default: return packetGet<uint32_t>(p, t.countOffset);
    }
}

// Narrowing to the field's own width brings its sign bit back: a two-byte 0xFFFF is -1 when the
// field is signed and 65535 when it is not.
int64_t countValue(uint32_t raw, const TailLayout& t)
{
    if (!t.countSigned)
        return raw;
    switch (t.countWidth)
    {
    case 1: return static_cast<int8_t>(raw);
    case 2: return static_cast<int16_t>(raw);
    default: return static_cast<int32_t>(raw);
    }
}

uint32_t unsetCount(const TailLayout& t)
{
    // Four bytes are handled apart because shifting a 32-bit one by 32 is undefined; two bytes
    // give (1 << 16) - 1 = 0xFFFF.
    return t.countWidth == 4 ? 0xFFFFFFFFu : (1u << (8 * t.countWidth)) - 1;
}

void storeCount(MxPacket* p, const TailLayout& t, uint32_t v)
{
    if (t.countWidth == 1)
        packetPut<uint8_t>(p, t.countOffset, static_cast<uint8_t>(v));
    else if (t.countWidth == 2)
        packetPut<uint16_t>(p, t.countOffset, static_cast<uint16_t>(v));
    else
        packetPut<uint32_t>(p, t.countOffset, v);
}

/// The largest count its field can hold.
int64_t countLimit(const TailLayout& t)
{
    // A signed field loses one bit to its sign: one byte holds up to 127 signed and 255 unsigned.
    int bits = 8 * t.countWidth - (t.countSigned ? 1 : 0);
    return (int64_t{1} << bits) - 1;
}

} // namespace

int64_t tailCountOf(const MxPacket* p, const TailLayout& tail)
{
    if (tail.kind == TailLayout::REST)
        return p->length() - MX_HEADER_SIZE; // only offsets use it; see tailCount
    if (!packetFits(p, tail.countOffset, tail.countWidth))
        return -1;
    int64_t n = countValue(rawCount(p, tail), tail);
    return n < 0 ? -1 : n;
}

const uint8_t* PacketView::bytesAt(int offset, int size) const
{
    return packet_ && packetFits(packet_, offset, size) ? packet_->bytes() + offset : nullptr;
}

uint8_t* PacketView::bytesAt(int offset, int size)
{
    return packet_ && packetFits(packet_, offset, size) ? packet_->bytes() + offset : nullptr;
}

bool PacketView::putBytes(int offset, const void* data, int size)
{
    uint8_t* to = bytesAt(offset, size);
    if (!to || (!data && size > 0))
        return false;
    // The source may overlap the packet, hence memmove; a size of zero succeeds even with null
    // data.
    if (size > 0)
        std::memmove(to, data, static_cast<size_t>(size));
    return true;
}

int PacketView::copyText(int offset, int size, char* out, int outSize) const
{
    if (!out || outSize <= 0)
        return -1;
    // Emptied before the bounds check, so the caller holds a terminated string even when the
    // answer is -1.
    out[0] = 0;
    const uint8_t* from = bytesAt(offset, size);
    if (!from || size < 0)
        return -1;
    int n = 0;
    // A field need not hold a terminator: its size ends the copy too. "abcd" in a field of 4 with
    // outSize 3 gives "ab" and returns 2.
    while (n < size && n < outSize - 1 && from[n] != 0)
    {
        out[n] = static_cast<char>(from[n]);
        ++n;
    }
    out[n] = 0;
    return n;
}

bool PacketView::putText(int offset, int size, const char* text)
{
    uint8_t* to = bytesAt(offset, size);
    if (!to || size <= 0 || !text)
        return false;
    // Longer text is cut to leave room for the terminator; bytes after the terminator keep their
    // old values.
    size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(to, text, n);
    to[n] = 0;
    return true;
}

// A part starts where the fixed fields and all earlier parts end, so its place depends on their
// counts. With a fixed size of 20 and a first part of 3 elements of 4 bytes, the second starts at
// 32.
int PacketView::tailOffset(int k) const
{
    if (!packet_ || !tails_)
        return -1;
    const PacketLayout* layout = packetLayout(packet_->type());
    if (!layout)
        return -1;
    int64_t offset = layout->fixedSize;
    for (int i = 0; i < k; ++i)
    {
        if (tails_[i].kind != TailLayout::COUNTED)
            return -1;
        int64_t n = tailCountOf(packet_, tails_[i]);
        if (n < 0)
            return -1;
        offset += n * tails_[i].elementSize;
    }
    return offset <= MX_MAX_PACKET_LENGTH ? static_cast<int>(offset) : -1;
}

int PacketView::tailCount(int k) const
{
    if (!packet_ || !tails_)
        return -1;
    if (tails_[k].kind == TailLayout::REST)
    {
        int at = tailOffset(k);
        return at < 0 || at > length() ? -1 : length() - at;
    }
    // This is what the field claims, not what the packet holds; elementOffset checks each element
    // against the length.
    int64_t n = tailCountOf(packet_, tails_[k]);
    return n < 0 || n > MX_MAX_PACKET_LENGTH ? -1 : static_cast<int>(n);
}

int PacketView::elementOffset(int k, int i) const
{
    int at = tailOffset(k);
    int n = tailCount(k);
    // A failed count is -1, so this comparison refuses every index then as well.
    if (at < 0 || i < 0 || i >= n)
        return -1;
    int64_t offset = at + static_cast<int64_t>(i) * tails_[k].elementSize;
    return offset + tails_[k].elementSize <= length() ? static_cast<int>(offset) : -1;
}

// Stores the new count first, then sums the parts from the stored counts to get the length. No
// bytes are moved: resizing a part shifts the offsets of later parts but not their contents, so
// size earlier parts before filling later ones.
bool PacketView::resizeTail(int k, int count)
{
    if (!packet_ || !tails_ || tails_[k].kind != TailLayout::COUNTED)
        return false;
    const TailLayout& t = tails_[k];
    if (count < 0 || count > countLimit(t) || !packetFits(packet_, t.countOffset, t.countWidth))
        return false;
    uint32_t old = rawCount(packet_, t);
    storeCount(packet_, t, static_cast<uint32_t>(count));
    // The parts are sized in their order: a later part whose count is still unset
    // counts as empty here, and the fix-up before sending still refuses it.
    const PacketLayout* layout = packetLayout(packet_->type());
    int64_t total = layout ? layout->fixedSize : -1;
    for (int j = 0; total >= 0 && tails_[j].kind == TailLayout::COUNTED; ++j)
    {
        if (j > k && rawCount(packet_, tails_[j]) == unsetCount(tails_[j]))
            continue;
        int64_t n = tailCountOf(packet_, tails_[j]);
        total = n < 0 ? -1 : total + n * tails_[j].elementSize;
    }
    // For a view of a received packet the capacity is the length it arrived with, so its parts
    // cannot grow past that.
    if (total < 0 || total > capacity_ || total > MX_MAX_PACKET_LENGTH)
    {
        // The length has not been touched yet, so putting the old count back leaves the packet as
        // it was.
        storeCount(packet_, t, old);
        return false;
    }
    packet_->setLength(static_cast<int>(total));
    return true;
}

bool PacketView::putTail(int k, const void* data, int count)
{
    // Resizing comes first because it sets the count and length that the write relies on. The
    // count is in elements; a text part counts its terminator, so "Hello" arrives here as 6.
    if (!resizeTail(k, count))
        return false;
    int at = tailOffset(k);
    return putBytes(at, data, count * tails_[k].elementSize);
}

int PacketView::fixLength()
{
    if (!packet_)
        return -1;
    int old = packet_->length();
    int total = catalogueFixup(packet_, 1);
    if (total < 0)
        return -1;
    if (total > capacity_)
    {
        // Direction 1 has already stored the new length in the header, so it must be put back when
        // the buffer is too small for it.
        packet_->setLength(old);
        MX_ASSERT_TEXT(false, "packet fits its buffer");
        return -1;
    }
    return total;
}

MxPacket* PacketView::startPacket(int type, int fixedSize, void* buffer, int capacity)
{
    if (!buffer || capacity < fixedSize)
        return nullptr;
    // All ones is the unset value of a count field, which lets resizeTail skip later parts and the
    // fix-up refuse counts never filled in. The fill must precede the header setters, or it would
    // overwrite them.
    std::memset(buffer, 0xFF, static_cast<size_t>(capacity));
    MxPacket* p = MxPacket::at(buffer);
    p->setVersion(1);
    p->setType(type);
    p->setLength(fixedSize);
    return p;
}
