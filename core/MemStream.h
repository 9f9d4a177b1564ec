/// @file Growable memory streams with little-endian reads and writes, and the marks
/// that sectioned files use for their length fields (the `memstream` of the game's
/// records: integers and strings at a position, bounds checked).
#pragma once

#include <cstddef>
#include <cstdint>

class MemStream
{
public:
    MemStream() = default;
    /// A stream over a new zeroed buffer of size bytes.
    explicit MemStream(int size);
    ~MemStream();
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;
    MemStream(MemStream&& other) noexcept;
    MemStream& operator=(MemStream&& other) noexcept;

    /// Takes ownership of a std::malloc block holding end valid bytes of size.
    void adopt(unsigned char* block, int end, int size);
    /// Gives up the buffer (the caller frees it with std::free); the stream is emptied.
    unsigned char* detach();
    /// Frees the buffer and zeroes position, end and size.
    void release();
    /// Replaces the buffer by one of exactly newSize bytes, keeping what fits.
    void resize(int newSize);

    /// Writes n bytes at the position, growing the buffer when needed.
    void write(const void* bytes, int n);
    void writeByte(int v);
    void writeInt16(int v);
    void writeInt32(int32_t v);
    void writeFloat(float v);
    /// A 16-bit length, then the text's bytes without a terminator (null: length 0).
    void writeString(const char* text);

    /// Reads n bytes; bytes past the end read as 0, and the stream remembers the
    /// overrun. Answers the count of real bytes read.
    int read(void* bytes, int n);
    int readByte();
    int readInt16();
    int readUInt16();
    int32_t readInt32();
    float readFloat();
    /// A 16-bit length and that many bytes; at most size - 1 are stored, then a NUL.
    char* readString(char* buffer, int size);

    /// The 16-bit value at offset (0 when it lies outside the valid bytes).
    int peekUInt16(int offset) const;

    /// Marks: the position of a 16-bit length filled in later.
    void openMark();
    /// Stores (position - mark) at the mark; nothing when no mark is open.
    void closeMark();
    int getMark() const { return mark; }

    bool isEmpty() const { return end == 0; }
    bool overrun() const { return overran; }
    int remaining() const { return pos < end ? end - pos : 0; }

    unsigned char* buffer = nullptr;
    int pos = 0;
    int end = 0;
    int size = 0;
    int mark = -1;

private:
    void ensure(int needed);
    bool overran = false;
};
