/// @file Packet streams: writing, the write queue of containers and the flush.
#include "core/mxassert.h"
#include "core/trace.h"
#include "net/muxletLog.h"
#include "net/MuxletStream.h"
#include "net/muxletCapture.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int TRACE_LEVEL = 19;
constexpr int OVERFLOW_CODE = 983;
constexpr int UNDERFLOW_CODE = 1012;

/// The bytes of a packet into the write buffer: most packets are a few dozen bytes,
/// copied by two overlapping moves of fixed size instead of a library call.
inline void copyPacketBytes(uint8_t* to, const uint8_t* from, int length)
{
    if (length >= 16 && length <= 32)
    {
        std::memcpy(to, from, 16);
        std::memcpy(to + length - 16, from + length - 16, 16);
    }
    else if (length > 32 && length <= 64)
    {
        std::memcpy(to, from, 32);
        std::memcpy(to + length - 32, from + length - 32, 32);
    }
    else
        std::memcpy(to, from, static_cast<size_t>(length));
}

} // namespace

// Every packet written passes here: inline in writePacket.
[[gnu::always_inline]] inline int MuxletStream::writeOne(MxPacket* packet)
{
    if (!packet || (flags & MX_CLOSED) || (socket.flags & SA_FAILED))
        return 0;
    // A packet whose counts are unset or do not fit is refused; the stream goes on.
    // The fix-up answers the length it has just stored: read back from the header, the
    // two byte stores would have to land before the load of both.
    int length;
    if (PacketFixup fixup = packetTables::entryOf(packet).fixup)
    {
        const int answer = fixup(packet, 1);
        if (answer < 0)
            return 0;
        length = answer <= MX_MAX_PACKET_LENGTH ? answer : packet->length();
    }
    else
        length = packet->length();
    if (!MX_ASSERT(length >= MX_HEADER_SIZE))
        return 0;
    // Room below writeRoomEnd (0 unless the stream is buffered over a stream socket)
    // means the packet joins the open container with no other check.
    if (writeEnd + static_cast<size_t>(length) > writeRoomEnd)
        return writeMeasured(packet, length);
    appendPacket(packet, length);
    return 1;
}

[[gnu::always_inline]] inline void MuxletStream::appendPacket(const MxPacket* packet, int length)
{
    appendBytes(packet, length);
    muxletLog("[%p] %02d: writing type=%d len=%d", this, transceiverId, packet->type(), length);
    capturePacket(1, peerAddress, transceiverId, packet);
}

[[gnu::always_inline]] inline void MuxletStream::appendBytes(const MxPacket* packet, int length)
{
    // The header apart from the body: the fix-up has just stored the length, and a wide
    // load across those bytes would wait for the stores to complete. The length sent is
    // the one counted here.
    uint8_t* to = writeBuffer.data() + writeEnd;
    to[0] = packet->header[0];
    to[1] = packet->header[1];
    to[2] = static_cast<uint8_t>(length);
    to[3] = static_cast<uint8_t>(length >> 8);
    copyPacketBytes(to + MX_HEADER_SIZE, packet->bytes() + MX_HEADER_SIZE, length - MX_HEADER_SIZE);
    writeEnd += static_cast<size_t>(length);
}

int MuxletStream::writeMeasured(MxPacket* packet, int length)
{
    if (!(flags & MX_BUFFERED) || !isStreamSocket())
    {
        if (socket.write(packet->bytes(), length, 1) < length)
            return endOnWrite("[%p] %d: write buffer underflow from %s (%d)", UNDERFLOW_CODE);
        capturePacket(1, peerAddress, transceiverId, packet);
        return 1;
    }
    if (!makeWriteRoom(length))
        return 0;
    appendPacket(packet, length);
    return 1;
}

bool MuxletStream::makeWriteRoom(int length)
{
    if (length + MX_HEADER_SIZE > MX_MAX_CONTAINER)
        return endOnWrite("[%p] %d: write buffer overflow from %s (%d)", OVERFLOW_CODE);
    // A full container is closed and sent as far as the socket takes it; what it does
    // not take waits in the queue behind it, so a slow peer does not end the stream.
    if (static_cast<int>(writeEnd - containerStart) + length > MX_MAX_CONTAINER && !flushQueued())
        return false;
    if (static_cast<int>(writeEnd - writeStart) + length > MX_WRITE_QUEUE_LIMIT)
        return endOnWrite("[%p] %d: write buffer overflow from %s (%d)", OVERFLOW_CODE);

    if (writeEnd + static_cast<size_t>(length) > writeBuffer.size())
        growWriteBuffer(writeEnd + static_cast<size_t>(length));
    // The open container holds at least its header, so a packet that ends before the
    // container's limit also fits a container on its own.
    writeRoomEnd = std::min({containerStart + MX_MAX_CONTAINER, writeStart + MX_WRITE_QUEUE_LIMIT, writeBuffer.size()});
    return true;
}

int MuxletStream::writePacket(MxPacket* packet)
{
    // The common write makes no call: a packet of a type without a fix-up or of one
    // counted part, whose length countedPartLength answers as the fix-up would (and is
    // stored as the fix-up stores it), joins the open container while it has room and
    // nothing is logged or captured. Any other goes the whole way.
    if (packet && !(flags & MX_CLOSED) && !(socket.flags & SA_FAILED) && !isPacketCaptureOn() &&
        traceLevel < MUXLET_LOG_LEVEL)
    {
        const PacketEntry& entry = packetTables::entryOf(packet);
        int length = -1;
        if (entry.countedInline)
            length = countedPartLength(entry.counted, packet->bytes(), packet->length());
        else if (!entry.fixup)
            length = packet->length();
        if (length >= MX_HEADER_SIZE && writeEnd + static_cast<size_t>(length) <= writeRoomEnd)
        {
            if (entry.countedInline)
                packet->setLength(length);
            appendBytes(packet, length);
            return 1;
        }
    }
    return writeWhole(packet);
}

int MuxletStream::writeWhole(MxPacket* packet)
{
    int result = writeOne(packet);
    if (reapIfClosed())
        return 0;
    return result;
}

int MuxletStream::writeDatagram(MxPacket* packet, const SocketAddress& to)
{
    if (!packet || (flags & MX_CLOSED))
        return 0;
    if (PacketFixup fixup = packetFixup(packet->type()); fixup && fixup(packet, 1) < 0)
        return 0;
    int length = packet->length();
    int sent = socket.writeTo(packet->bytes(), length, 1, to);
    capturePacket(1, to, transceiverId, packet);
    int result = 1;
    if (sent < length)
    {
        trace(TRACE_LEVEL, "[%p] %d: datagram of %d bytes to %s not sent (%d)\n", this, transceiverId, length,
              formatSocketAddress(to, 1, 0, 0), socket.systemError);
        dispatchTermination();
        result = 0;
    }
    if (reapIfClosed())
        return 0;
    return result;
}

int MuxletStream::sendKeepAlive()
{
    uint8_t packet[MX_HEADER_SIZE];
    return writePacket(initPacket(MX_KEEP_ALIVE, MX_HEADER_SIZE, 1, sizeof packet, packet));
}

int MuxletStream::endOnWrite(const char* format, int code)
{
    trace(TRACE_LEVEL, format, this, transceiverId, peerText(), code);
    endStream();
    return 0;
}

void MuxletStream::setBuffered(int on)
{
    if (!isStreamSocket())
        return;
    if (on)
    {
        if (!(flags & MX_BUFFERED))
        {
            containerStart = writeStart;
            writeEnd = writeStart + MX_HEADER_SIZE;
            writeRoomEnd = 0;
            flags |= MX_BUFFERED;
        }
        return;
    }
    flushQueued();
    flags &= ~MX_BUFFERED;
    writeRoomEnd = 0; // every write asks again, and an unbuffered one is sent at once
    reapIfClosed();
}

void MuxletStream::growWriteBuffer(size_t needed)
{
    if (needed <= writeBuffer.size())
        return;
    size_t size = std::max(needed, writeBuffer.size() * 2);
    muxletLog("[%p] %d: reallocing %d", this, transceiverId, size);
    writeBuffer.resize(size, 0xFF);
}

void MuxletStream::closeContainer()
{
    int length = static_cast<int>(writeEnd - containerStart);
    if (length <= MX_HEADER_SIZE)
        return;
    const MxPacket* first = MxPacket::at(writeBuffer.data() + containerStart + MX_HEADER_SIZE);
    muxletLog("[%p] %02d: flush buffered packet len=%d, firstType=%d firstLen=%d ", this, transceiverId, length,
             first->type(), first->length());
    MxPacket* container = MxPacket::at(writeBuffer.data() + containerStart);
    container->setVersion(1);
    container->setType(MX_CONTAINER);
    container->setLength(length);
    containerStart = writeEnd;
    writeRoomEnd = 0;
    growWriteBuffer(writeEnd + MX_HEADER_SIZE);
    writeEnd += MX_HEADER_SIZE;
}

int MuxletStream::flush()
{
    int result = flushQueued();
    if (reapIfClosed())
        return 0;
    return result;
}

int MuxletStream::flushQueued()
{
    if (!(flags & MX_BUFFERED) || !isStreamSocket())
        return 1;
    if (socket.flags & SA_FAILED)
        return 0;
    closeContainer();
    return sendQueued();
}

int MuxletStream::sendQueued()
{
    int ready = static_cast<int>(containerStart - writeStart);
    if (ready > flushLimit)
    {
        trace(TRACE_LEVEL, "[%p] %d: flush overflow from %s\n", this, transceiverId, peerText());
        endStream();
        return 0;
    }
    if (ready == 0)
        return 1;

    writeRoomEnd = 0; // the queue moves
    int sent = socket.write(writeBuffer.data() + writeStart, ready, 1);
    if (sent < 0)
    {
        trace(TRACE_LEVEL, "%s %d err=%d wri=%d len=%d id=%d\n", "muxlet", __LINE__, socket.systemError, sent, ready,
              transceiverId);
        muxletLog("%s %d err=%d wri=%d len=%d id=%d", "muxlet", __LINE__, socket.systemError, sent, ready,
                 transceiverId);
        trace(TRACE_LEVEL, "[%p] %d: flush overflow from %s\n", this, transceiverId, peerText());
        dispatchTermination();
        return 0;
    }
    writeStart += static_cast<size_t>(sent);
    if (writeStart == containerStart)
    {
        // Everything closed has gone: the container being filled moves to the front.
        size_t open = writeEnd - containerStart;
        std::memmove(writeBuffer.data(), writeBuffer.data() + containerStart, open);
        writeStart = containerStart = 0;
        writeEnd = open;
    }
    else if (sent > 0)
    {
        muxletLog("[%p] %02d: underflow shift kWrite=%d, lenDIB=%d ", this, transceiverId, sent, ready);
        if (writeStart * 2 > writeBuffer.size())
        {
            std::memmove(writeBuffer.data(), writeBuffer.data() + writeStart, writeEnd - writeStart);
            containerStart -= writeStart;
            writeEnd -= writeStart;
            writeStart = 0;
        }
    }
    return 1;
}
