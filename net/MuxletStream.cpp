/// @file Packet streams: construction, destruction and reading.
#include "net/MuxletStream.h"

#include "core/clock.h"
#include "core/trace.h"
#include "net/muxletLog.h"
#include "net/MuxletListener.h"
#include "net/muxletLatency.h"

#include <cstring>

namespace
{

/// Bytes of all ones behind every read buffer and queued copy, so that a field read
/// a little past a short packet meets "unset" instead of foreign memory.
constexpr size_t READ_SLACK = 256;
constexpr int MIN_BUFFER_SIZE = 8;
constexpr int TRACE_LEVEL = 19;

} // namespace

MxPacket* emptyPacket()
{
    static uint8_t bytes[MX_HEADER_SIZE] = {};
    bytes[2] = bytes[3] = 0; // a handler may have written to it
    return MxPacket::at(bytes);
}

MuxletStream::MuxletStream(const SocketAddress& address, int id, int size)
{
    socket.openSocket(address);
    initBuffer(id, size);
}

MuxletStream::MuxletStream(const char* addressText, int id, int size)
{
    SocketAddress address;
    int error = parseSocketAddress(address, addressText);
    if (error == mxeNO_ERROR)
        socket.openSocket(address);
    else
    {
        socket.flags = address.flags & ~SA_OPEN;
        socket.error = error;
    }
    initBuffer(id, size);
}

MuxletStream::MuxletStream(MuxletListener& listener, int id, int size)
{
    socket.adopt(listener.socket);
    initBuffer(id, size);
}

void MuxletStream::initBuffer(int id, int size)
{
    transceiverId = id;
    bufferSize = size < MIN_BUFFER_SIZE ? MIN_BUFFER_SIZE : size;
    openedTime = frameNow;
    lastDataTime = lastKeepAliveTime = static_cast<int>(frameNow);
    peerAddress.setIp(0, 0);
    if (isStreamSocket() && socket.isOpen())
        peerAddress = socket.peerAddress();
    flags = MX_OWNS_BUFFERS;
    flushLimit = MX_WRITE_QUEUE_LIMIT + MX_MAX_CONTAINER;
    readStart = readPosition = consumedLength = 0;
    readBuffer.assign(static_cast<size_t>(bufferSize) + READ_SLACK, 0xFF);
    if (isStreamSocket())
    {
        writeBuffer.assign(static_cast<size_t>(bufferSize), 0xFF);
        writeStart = containerStart = writeRoomEnd = 0;
        writeEnd = MX_HEADER_SIZE;
    }
    flags |= MX_CONNECT_PENDING;
    delayRandom.seedFromClock();
    SocketAddress opened = socket.address;
    opened.flags = socket.flags;
    muxletLog("[%p] %02d: initBuffer, %s", this, transceiverId, formatSocketAddress(opened, 1, 1, 1));
}

MuxletStream::~MuxletStream()
{
    // The last flush may fail, but a stream being deleted raises no more events.
    destroying = true;
    flushQueued();
    muxletLog("[%p] %02d: Close/flush  Flags = 0x%x", this, transceiverId, flags);
    latencyQueue.clear();
    socket.close();
}

void MuxletStream::closeStream()
{
    flags |= MX_CLOSED;
    reapIfClosed();
}

bool MuxletStream::reapClosed()
{
    if (dispatchDepth == 0)
        delete this;
    return true;
}

const char* MuxletStream::peerText() const
{
    return formatSocketAddress(peerAddress, 1, 0, 0);
}

void MuxletStream::initLatencyQueue()
{
    latencyProfile = currentLatencyProfile();
    totalWeight = latencyProfileWeight(latencyProfile);
}

MxPacket* MuxletStream::failRead()
{
    dispatchTermination();
    reapIfClosed();
    return nullptr;
}

MxPacket* MuxletStream::readPacket(int dispatch)
{
    if (currentLatencyProfile() && !latencyProfile)
        initLatencyQueue();
    deliverDuePackets();
    if (reapIfClosed())
        return nullptr;

    if ((flags & MX_CONNECT_PENDING) && isStreamSocket())
    {
        int writable = socket.isWritable();
        if (writable < 0)
        {
            if (dispatch)
                dispatchTermination();
            reapIfClosed();
            return nullptr;
        }
        if (writable == 0)
            return emptyPacket();
        flags &= ~MX_CONNECT_PENDING;
        // From here every call polls or switches the mode for itself.
        socket.setBlocking(0);
        if (dispatch)
        {
            dispatchConnected();
            if (reapIfClosed())
                return nullptr;
        }
        peerAddress = socket.peerAddress();
    }

    // A failed stream keeps failing quietly until its owner closes it.
    if (socket.flags & SA_FAILED)
        return failRead();
    if (isStreamSocket() ? !readStreamBytes() : !readDatagram())
        return (socket.flags & SA_FAILED) ? failRead() : emptyPacket();

    MxPacket* packet = MxPacket::at(readBuffer.data() + readStart);
    if (!packetPasses(packet))
        return emptyPacket();
    if (!dispatch)
        return packet;
    muxletLog("[%p] %02d: dispatch type=%d len=%d", this, transceiverId, packet->type(), packet->length());
    return dispatchPacket(packet) ? packet : emptyPacket();
}

bool MuxletStream::readStreamBytes()
{
    // The packet handed out last is dropped; the bytes behind it are the next ones.
    readStart += consumedLength;
    consumedLength = 0;
    if (readStart == readPosition)
        readStart = readPosition = 0;
    if (!holdsWholePacket())
    {
        if (socket.flags & SA_FAILED)
            return false;
        // A read that left room in the buffer emptied the socket: a caller that reads
        // until nothing is whole stops here without asking the system again. Only once,
        // and only in the frame of that read, so a caller that reads once a frame, or
        // waits for a packet within one frame, still sees every byte as soon as before.
        if (drainedFrame == frameCount && drained)
        {
            drained = false;
            return false;
        }
        // What is left of a packet moves to the front, and one read takes as much as
        // the buffer holds: a burst of packets costs one system call, not two each.
        uint8_t* buffer = readBuffer.data();
        if (readStart > 0)
        {
            std::memmove(buffer, buffer + readStart, static_cast<size_t>(readPosition - readStart));
            readPosition -= readStart;
            readStart = 0;
        }
        int room = bufferSize - readPosition;
        int n = socket.read(buffer + readPosition, room, SOCKET_READ_POLL);
        if (n > 0)
            readPosition += n;
        drained = n > 0 && n < room;
        drainedFrame = frameCount;
        if (!holdsWholePacket())
            return false;
    }
    consumedLength = MxPacket::at(readBuffer.data() + readStart)->length();
    return true;
}

bool MuxletStream::holdsWholePacket()
{
    int held = readPosition - readStart;
    if (held < MX_HEADER_SIZE)
        return false;
    int length = MxPacket::at(readBuffer.data() + readStart)->length();
    if (length < MX_HEADER_SIZE || length >= bufferSize)
    {
        trace(TRACE_LEVEL, "packet overflow from %s\n", peerText());
        socket.flags |= SA_FAILED;
        return false;
    }
    return held >= length;
}

bool MuxletStream::readDatagram()
{
    SocketAddress from;
    int n = socket.readFrom(readBuffer.data(), bufferSize, SOCKET_READ_POLL, &from);
    readStart = readPosition = 0;
    if (n <= 0)
        return false;
    peerAddress = from;
    // A stray or damaged datagram is dropped; the next one stands on its own, so the
    // stream goes on.
    int length = n >= MX_HEADER_SIZE ? MxPacket::at(readBuffer.data())->length() : 0;
    if (n >= MX_HEADER_SIZE && (length < MX_HEADER_SIZE || length >= bufferSize || n >= bufferSize))
    {
        trace(TRACE_LEVEL, "packet overflow from %s\n", peerText());
        return false;
    }
    if (n != length)
    {
        trace(TRACE_LEVEL, "udp packet size underflow %s\n", formatSocketAddress(peerAddress, 0, 0, 0));
        return false;
    }
    return true;
}
