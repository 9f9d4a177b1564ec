/// @file Memory streams.
#include "core/MemStream.h"

#include "core/trace.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// Keeps a byte buffer with one position that reads and writes share. The typed writers lay out
// little-endian bytes and pass them to write, which grows the buffer through ensure; the typed
// readers go through read, which supplies zeros past the end and records the overrun. end bounds
// the valid bytes, while size is the capacity behind them. The buffer must come from the malloc
// family, because the stream frees and reallocates it that way. A section with a length field is
// written between openMark and closeMark.
MemStream::MemStream(int n)
{
    if (n > 0)
    {
        buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(n), 1));
        // Only the capacity is set. end stays 0, so reading before anything is written counts as
        // an overrun.
        size = buffer ? n : 0;
    }
}

MemStream::~MemStream()
{
    std::free(buffer);
}

MemStream::MemStream(MemStream&& other) noexcept
{
    *this = std::move(other);
}

MemStream& MemStream::operator=(MemStream&& other) noexcept
{
    // Without this test a self-move would free the buffer and then keep nothing of it.
    if (this != &other)
    {
        std::free(buffer);
        buffer = std::exchange(other.buffer, nullptr);
        pos = std::exchange(other.pos, 0);
        end = std::exchange(other.end, 0);
        size = std::exchange(other.size, 0);
        mark = std::exchange(other.mark, -1);
        overran = std::exchange(other.overran, false);
    }
    return *this;
}

void MemStream::adopt(unsigned char* block, int validBytes, int blockSize)
{
    // The old buffer goes first, along with position, mark and overrun flag, so block must not be
    // the stream's current buffer.
    release();
    buffer = block;
    size = block ? blockSize : 0;
    end = block ? validBytes : 0;
    if (end > size)
        end = size;
}

unsigned char* MemStream::detach()
{
    unsigned char* block = buffer;
    buffer = nullptr;
    pos = end = size = 0;
    mark = -1;
    return block;
}

void MemStream::release()
{
    std::free(buffer);
    buffer = nullptr;
    pos = end = size = 0;
    mark = -1;
    overran = false;
}

void MemStream::resize(int newSize)
{
    if (newSize <= 0)
    {
        release();
        return;
    }
    auto* block = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(newSize), 1));
    // When the allocation fails the stream keeps its old buffer and contents.
    if (!block)
        return;
    // What is kept is measured by end, not by size. With 40 valid bytes, a resize to 64 keeps 40
    // and leaves 24 zeros; a resize to 16 keeps 16 and pulls a position of 30 back to 16.
    int keep = end < newSize ? end : newSize;
    if (buffer && keep > 0)
        std::memcpy(block, buffer, static_cast<size_t>(keep));
    std::free(buffer);
    buffer = block;
    size = newSize;
    end = keep;
    if (pos > end)
        pos = end;
}

void MemStream::ensure(int needed)
{
    if (needed <= size)
        return;
    // Capacity doubles from its present value, or from 64 when empty: a need of 200 goes 64, 128,
    // 256. Many small writes thus cause few reallocations.
    int grown = size > 0 ? size : 64;
    while (grown < needed)
        grown *= 2;
    auto* block = static_cast<unsigned char*>(std::realloc(buffer, static_cast<size_t>(grown)));
    // A failed realloc leaves the old block valid, so buffer and size stay as they are and write
    // notices the missing room.
    if (!block)
        return;
    // realloc leaves the added bytes undefined, so they are cleared here.
    std::memset(block + size, 0, static_cast<size_t>(grown - size));
    buffer = block;
    size = grown;
}

void MemStream::write(const void* bytes, int n)
{
    if (n <= 0 || pos < 0)
        return;
    ensure(pos + n);
    // When growing failed, the whole write is dropped and the position does not move.
    if (pos + n > size)
        return;
    std::memcpy(buffer + pos, bytes, static_cast<size_t>(n));
    pos += n;
    // Overwriting earlier bytes does not shorten the stream: 2 bytes written at 0 in a stream of
    // 10 leave end at 10.
    if (pos > end)
        end = pos;
}

void MemStream::writeByte(int v)
{
    unsigned char b = static_cast<unsigned char>(v);
    write(&b, 1);
}

void MemStream::writeInt16(int v)
{
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    write(b, 2);
}

void MemStream::writeInt32(int32_t v)
{
    // The shifts work on the unsigned value, so negative numbers keep their bit pattern: -2 is
    // stored as FE FF FF FF.
    uint32_t u = static_cast<uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    write(b, 4);
}

void MemStream::writeFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    writeInt32(static_cast<int32_t>(bits));
}

void MemStream::writeString(const char* text)
{
    size_t n = text ? std::strlen(text) : 0;
    // The length field has 16 bits, so the cut comes before it is written; length and byte count
    // then agree.
    if (n > 0xFFFF)
    {
        trace(19, "MemStream::writeString: text of %u characters cut to 65535\n", static_cast<unsigned>(n));
        n = 0xFFFF;
    }
    writeInt16(static_cast<int>(n));
    write(text, static_cast<int>(n));
}

int MemStream::read(void* bytes, int n)
{
    if (n <= 0)
        return 0;
    int available = remaining();
    // With 4 bytes left, a read of 10 copies 4, clears the other 6, moves the position by 4 and
    // answers 4.
    int real = n < available ? n : available;
    if (real > 0)
        std::memcpy(bytes, buffer + pos, static_cast<size_t>(real));
    if (real < n)
    {
        std::memset(static_cast<unsigned char*>(bytes) + real, 0, static_cast<size_t>(n - real));
        if (!overran)
            trace(19, "MemStream: read of %d bytes at %d passes the end %d\n", n, pos, end);
        overran = true;
    }
    pos += real;
    return real;
}

int MemStream::readByte()
{
    unsigned char b = 0;
    read(&b, 1);
    return b;
}

int MemStream::readUInt16()
{
    unsigned char b[2];
    read(b, 2);
    return b[0] | b[1] << 8;
}

int MemStream::readInt16()
{
    // The cast restores the sign: the bytes FE FF read as 65534 and become -2.
    return static_cast<int16_t>(readUInt16());
}

int32_t MemStream::readInt32()
{
    unsigned char b[4];
    read(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

float MemStream::readFloat()
{
    uint32_t bits = static_cast<uint32_t>(readInt32());
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

char* MemStream::readString(char* out, int outSize)
{
    int n = readUInt16();
    // One byte is reserved for the terminator. A text of 20 bytes read into 8 keeps 7 and skips
    // 13, so the position still reaches the field after the text.
    int keep = outSize > 0 ? (n < outSize - 1 ? n : outSize - 1) : 0;
    if (out && keep > 0)
        read(out, keep);
    else
        keep = 0;
    // The part that does not fit is passed over.
    int skip = n - keep;
    int avail = remaining();
    if (skip > avail)
    {
        if (!overran)
            trace(19, "MemStream::readString: %d bytes at %d pass the end %d\n", n, pos, end);
        overran = true;
        skip = avail;
    }
    pos += skip;
    if (out && outSize > 0)
        out[keep] = '\0';
    return out;
}

int MemStream::peekUInt16(int offset) const
{
    if (offset < 0 || offset + 2 > end || !buffer)
        return 0;
    return buffer[offset] | buffer[offset + 1] << 8;
}

void MemStream::openMark()
{
    // There is one mark, so opening a second section before closing the first loses the first
    // one's place.
    mark = pos;
    writeInt16(0);
}

void MemStream::closeMark()
{
    if (mark < 0 || mark + 2 > size)
        return;
    // The length counts its own two bytes: a mark at 10 followed by 6 bytes of content puts the
    // position at 18 and stores 8.
    int length = pos - mark;
    buffer[mark] = static_cast<unsigned char>(length);
    buffer[mark + 1] = static_cast<unsigned char>(length >> 8);
    // Clearing the mark makes a repeated closeMark do nothing.
    mark = -1;
}
