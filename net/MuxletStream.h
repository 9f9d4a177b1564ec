/// @file A stream of whole packets over one socket: reads headers and bodies (or whole
/// datagrams), validates them, holds them in a latency queue and hands them to the
/// handlers of their types; collects the packets written in a frame and sends them
/// at the flush as containers.
#pragma once

#include "core/random.h"
#include "net/MxPacket.h"
#include "net/muxletRegistry.h"
#include "net/socket.h"

#include <deque>
#include <vector>

class MuxletListener;

/// Stream flags.
constexpr uint32_t MX_BUFFERED = 0x02;        ///< writes wait for the flush
constexpr uint32_t MX_OWNS_BUFFERS = 0x04;
constexpr uint32_t MX_TERMINATION_SENT = 0x10;
constexpr uint32_t MX_CONNECT_PENDING = 0x20; ///< until the first writable test succeeds
constexpr uint32_t MX_CLOSED = 0x40;          ///< deleted as soon as no handler runs on it

/// The largest container, and how much a stream may hold back for a slow peer in
/// closed containers before its writes count as an overflow.
constexpr int MX_MAX_CONTAINER = 0xFFFF;
constexpr int MX_WRITE_QUEUE_LIMIT = 8 << 20;

/// Streams live on the heap: closeStream deletes them once no handler of theirs runs.
class MuxletStream
{
public:
    MuxletStream(const SocketAddress& address, int transceiverId, int bufferSize);
    MuxletStream(const char* addressText, int transceiverId, int bufferSize);
    /// Takes the connection that the listener has just accepted.
    MuxletStream(MuxletListener& listener, int transceiverId, int bufferSize);
    virtual ~MuxletStream();
    MuxletStream(const MuxletStream&) = delete;
    MuxletStream& operator=(const MuxletStream&) = delete;

    /// The packet read (with dispatch: handed to its handler, and answered only while
    /// the stream still exists), emptyPacket() when no whole packet is there, or null
    /// when the stream failed or was deleted.
    virtual MxPacket* readPacket(int dispatch);
    /// Queues (buffered) or sends one packet; 0 when the stream ended on it or the
    /// type's fix-up refused the packet (unset counts, more than 65535 bytes).
    virtual int writePacket(MxPacket* packet);
    /// Sends one packet as a datagram; 0 when the stream ended on it.
    virtual int writeDatagram(MxPacket* packet, const SocketAddress& to);
    /// Sends what was queued since the last flush as one container; 0 when the
    /// stream ended on it.
    virtual int flush();

    void setBuffered(int on);
    int sendKeepAlive();
    /// Marks the stream closed and deletes it now, or when its running handler returns.
    void closeStream();

    bool isOpen() const { return socket.isOpen() && !(flags & MX_CLOSED); }
    bool isStreamSocket() const { return (socket.flags & SA_STREAM_PROTOCOLS) != 0; }
    /// Bytes waiting to be sent, closed containers and the one being filled.
    int queuedBytes() const { return static_cast<int>(writeEnd - writeStart) - MX_HEADER_SIZE; }
    int queuedPackets() const { return static_cast<int>(latencyQueue.size()); }

    Socket socket;
    uint32_t flags = 0;
    int bufferSize = 0;
    int readPosition = 0;   ///< end of the bytes received into the read buffer
    int transceiverId = 0;
    int lastDataTime = 0;      ///< frame clock, whole seconds, of the last packet but keep-alives
    int lastKeepAliveTime = 0; ///< the same for keep-alives
    double openedTime = 0.0;   ///< frame clock when the stream was made
    SocketAddress peerAddress;
    int flushLimit = 0;
    int dispatchDepth = 0;

private:
    struct LatencyEntry
    {
        PacketHandler handler;
        bool fromPeer; ///< read from the connection, not raised by the stream itself
        std::vector<uint8_t> packet;
        double due;
        SocketAddress peer;
    };

    void initBuffer(int id, int size);
    void initLatencyQueue();

    /// Makes the next whole packet the one at readStart, reading the socket once
    /// when the buffer holds none; false when none is whole yet or the stream failed.
    bool readStreamBytes();
    /// Whether a whole packet lies at readStart; a length the buffer cannot hold
    /// fails the stream.
    bool holdsWholePacket();
    bool readDatagram();
    MxPacket* failRead();

    int dispatchPacket(MxPacket* packet);
    void dispatchContainer(MxPacket* container);
    void dispatchSingle(MxPacket* packet);
    /// Dispatches one packet of a container received at now (whole seconds); delay is
    /// the container's latency, -1 until its first packet is queued. False when the
    /// stream was ended on it.
    bool dispatchInner(MxPacket* inner, int now, int& delay);
    /// 1 go on, 0 drop the packet, -1 the stream was ended.
    int checkVersion(const MxPacket* packet);
    /// Notes a packet of the type at the frame clock's whole seconds.
    void notePacketTime(int type, int seconds);
    int queueDispatch(PacketHandler handler, MxPacket* packet, int delay, bool fromPeer = true);
    /// Hands one packet to its handler unless its sender may not send it.
    void runHandler(PacketHandler handler, MxPacket* packet, bool fromPeer);
    int deliverDuePackets();
    void dispatchEvent(int type);
    void dispatchTermination();
    /// Stops all traffic of the stream and raises its termination.
    void endStream();
    void dispatchConnected();

    int writeOne(MxPacket* packet);
    /// The rest of writeOne for a packet of that length that the open container cannot
    /// take with no further check: an unbuffered write, or the write queue's limits.
    int writeMeasured(MxPacket* packet, int length);
    /// Copies a packet of that length, its fix-up done, to the end of the open container,
    /// and logs and captures it.
    void appendPacket(const MxPacket* packet, int length);
    /// The copy of appendPacket alone.
    void appendBytes(const MxPacket* packet, int length);
    /// writePacket for any packet: checks, fix-up, write queue, log and capture.
    int writeWhole(MxPacket* packet);
    /// The limits of the write queue for a packet of that length: closes and sends a
    /// full container, grows the buffer; false when the stream ended on it.
    bool makeWriteRoom(int length);
    void closeContainer();
    void growWriteBuffer(size_t needed);
    /// The flush without deleting the stream, for callers that go on using it.
    int flushQueued();
    int sendQueued();
    int endOnWrite(const char* format, int code);

    /// Deletes the stream when it is marked closed and no handler of it runs; answers
    /// whether it is closed (deleted or about to be).
    bool reapIfClosed()
    {
        return (flags & MX_CLOSED) && reapClosed();
    }
    /// reapIfClosed for a stream marked closed; answers true.
    bool reapClosed();
    const char* peerText() const;

    std::vector<uint8_t> readBuffer;
    int readStart = 0;      ///< first byte of the packet being read or handed out
    int consumedLength = 0; ///< length of the packet handed out last, dropped on the next read
    bool drained = false;   ///< the last read left room: the socket was empty after it
    int drainedFrame = 0;   ///< frame count of that read
    std::vector<uint8_t> writeBuffer;
    size_t writeStart = 0;     ///< first byte not yet sent
    size_t containerStart = 0; ///< header of the container being filled
    size_t writeEnd = 0;
    /// A packet that ends here at most passes every limit of the write queue with no
    /// other check: the open container's, the queue's and the buffer's. 0 (every write
    /// asks makeWriteRoom) whenever the queue moves, and while the stream is not
    /// buffered over a stream socket.
    size_t writeRoomEnd = 0;

    const uint8_t* latencyProfile = nullptr;
    int totalWeight = 0;
    std::deque<LatencyEntry> latencyQueue;
    RandomGenerator delayRandom;
    bool destroying = false;
};
