/// @file Packet streams: dispatching received packets and containers, version policy,
/// stream events and the latency queue.
#include "core/clock.h"
#include "core/trace.h"
#include "net/muxletLog.h"
#include "net/MuxletStream.h"
#include "net/muxletCapture.h"
#include "net/muxletLatency.h"

#include <cstddef>
#include <cstring>

namespace
{

constexpr size_t COPY_SLACK = 256;
constexpr int TRACE_LEVEL = 19;

/// Raises a stream's dispatch depth for the life of the guard, so that a handler
/// that closes the stream only marks it.
struct DispatchGuard
{
    explicit DispatchGuard(int& d) : depth(d) { ++depth; }
    ~DispatchGuard() { --depth; }
    int& depth;
};

} // namespace

// Every packet of a peer passes here: inline in the dispatch of containers.
inline void MuxletStream::runHandler(PacketHandler handler, MxPacket* packet, bool fromPeer)
{
    if (fromPeer && !packetSenderAllowed(packet->type(), transceiverId))
        return;
    DispatchGuard guard(dispatchDepth);
    handler(transceiverId, this, packet);
}

int MuxletStream::dispatchPacket(MxPacket* packet)
{
    if (!(flags & MX_CLOSED) && packetPasses(packet))
    {
        if (packet->type() == MX_CONTAINER)
            dispatchContainer(packet);
        else
            dispatchSingle(packet);
    }
    if ((flags & MX_CLOSED) && dispatchDepth == 0)
    {
        delete this;
        return 0;
    }
    return 1;
}

void MuxletStream::notePacketTime(int type, int seconds)
{
    if (type == MX_KEEP_ALIVE)
        lastKeepAliveTime = seconds;
    else
        lastDataTime = seconds;
}

int MuxletStream::checkVersion(const MxPacket* packet)
{
    PacketVersion expected = packetVersion(packet->type());
    int incoming = packet->version();
    int newer = incoming > expected.version;
    int older = incoming < expected.version;
    if ((newer && (expected.flags & MX_CLOSE_NEWER)) || (older && (expected.flags & MX_CLOSE_OLDER)))
    {
        trace(TRACE_LEVEL, "version mismatch %s, incoming = %d, should be %d\n", peerText(), incoming,
              expected.version);
        endStream();
        return -1;
    }
    if ((newer && (expected.flags & MX_DROP_NEWER)) || (older && (expected.flags & MX_DROP_OLDER)))
        return 0;
    return 1;
}

void MuxletStream::dispatchSingle(MxPacket* packet)
{
    if (checkVersion(packet) <= 0)
        return;
    notePacketTime(packet->type(), static_cast<int>(frameNow));
    if (packet->type() > MX_LAST_STREAM_TYPE)
        capturePacket(0, peerAddress, transceiverId, packet);
    queueDispatch(packetHandler(packet->type()), packet, -1);
}

void MuxletStream::dispatchContainer(MxPacket* container)
{
    int end = container->length();
    muxletLog("[%p] %02d: buffered dispatch len=%d", this, transceiverId, end);

    // The inner packets must tile the container exactly; a damaged container is
    // refused whole, before any of it is handed on.
    // The walks go by pointers: few values live across the handlers' calls, so the
    // place of the next packet stays in a register.
    uint8_t* const first = container->bytes() + MX_HEADER_SIZE;
    uint8_t* const stop = container->bytes() + end;
    // A container lies in the read buffer, whose slack behind it makes the length field
    // of a last packet of fewer than 4 bytes readable: the walk stops there, or passes
    // the end, and both are refused.
    const ptrdiff_t size = stop - first;
    ptrdiff_t walked = 0;
    while (walked < size)
    {
        const int length = MxPacket::at(first + walked)->length();
        if (length < MX_HEADER_SIZE)
            break;
        walked += length;
    }
    if (walked != size)
    {
        trace(TRACE_LEVEL, "version mismatch %s, incoming = %d, should be %d\n", peerText(), container->version(), 0);
        // A datagram stands alone: a damaged one is dropped and the stream goes on.
        if (isStreamSocket())
            endStream();
        return;
    }

    int delay = -1;
    // One raise of the dispatch depth for the whole container instead of one a packet: a
    // handler that closes the stream still only marks it.
    DispatchGuard guard(dispatchDepth);
    // The packets of a container arrived together, at this frame's time.
    const int now = static_cast<int>(frameNow);
    for (uint8_t* at = first; at < stop && !(flags & MX_CLOSED);)
    {
        MxPacket* inner = MxPacket::at(at);
        const int length = inner->length();
        at += length;
        muxletLog("[%p] %02d: buffered packet disp type=%d len=%d", this, transceiverId, inner->type(), length);
        // Most packets are of a type above the stream's own with a handler and no
        // version policy, pass every check and go to their handler at once: this path
        // does for them what dispatchInner does, in the same order, while nothing is
        // captured and the sender check is none or the catalogue's. Any other packet,
        // and every packet while a latency profile holds them back, goes there.
        const PacketEntry& entry = packetTables::entryOf(inner);
        if (entry.handled && !latencyProfile && !isPacketCaptureOn() && !packetTables::ownSenderCheck &&
            packetPassesQuietly(entry, inner))
        {
            lastDataTime = now;
            if (packetTables::senderCheck && !sendersInclude(entry.senders, transceiverId))
                refusePacketSender(inner->type(), transceiverId);
            else
                entry.handler(transceiverId, this, inner);
            continue;
        }
        if (!dispatchInner(inner, now, delay))
            return;
    }
}

bool MuxletStream::dispatchInner(MxPacket* inner, int now, int& delay)
{
    if (!packetPasses(inner))
        return true;
    // A packet that passes has a type of the tables, 3 to 126.
    const int type = inner->type();
    notePacketTime(type, now);
    // The version policy matters only for a version other than the registered one,
    // and only when it drops or closes on one.
    if (const PacketVersion v = packetTables::entries[type].version; v.flags && inner->version() != v.version)
    {
        int version = checkVersion(inner);
        if (version <= 0)
            return version == 0;
    }
    capturePacket(0, peerAddress, transceiverId, inner);
    const PacketHandler handler = packetTables::entries[type].handler;
    if (!latencyProfile)
    {
        if (handler && packetSenderAllowed(type, transceiverId))
            handler(transceiverId, this, inner);
        return true;
    }
    // The first packet that is queued draws the delay; the rest of the container
    // shares it, so it keeps its order and arrives as a whole.
    int got = queueDispatch(handler, inner, delay);
    if (handler)
        delay = got;
    return true;
}

int MuxletStream::queueDispatch(PacketHandler handler, MxPacket* packet, int delay, bool fromPeer)
{
    if (!handler)
        return 0;
    if (!latencyProfile)
    {
        runHandler(handler, packet, fromPeer);
        return 0;
    }

    int drawn = totalWeight > 0 ? delayRandom.below(totalWeight) : 0;
    int bucket = 0;
    for (int sum = 0; bucket < MAX_LATENCY_WEIGHTS && latencyProfile[bucket] != LATENCY_PROFILE_END; ++bucket)
    {
        sum += latencyProfile[bucket];
        if (sum > drawn)
            break;
    }
    if (bucket >= MAX_LATENCY_WEIGHTS || latencyProfile[bucket] == LATENCY_PROFILE_END)
        bucket = 0;
    int spread = delayRandom.below(100);
    if (delay == -1)
        delay = bucket * 100 + spread;

    LatencyEntry entry;
    entry.handler = handler;
    entry.fromPeer = fromPeer;
    int length = packet->length();
    entry.packet.assign(static_cast<size_t>(length) + COPY_SLACK, 0xFF);
    std::memcpy(entry.packet.data(), packet->bytes(), static_cast<size_t>(length));
    entry.due = frameNow + delay / 1000.0;
    entry.peer = peerAddress;
    latencyQueue.push_back(std::move(entry));
    return delay;
}

int MuxletStream::deliverDuePackets()
{
    // The frame clock stands still within a frame, so a packet is never handled in
    // the frame that received it.
    while (!latencyQueue.empty() && latencyQueue.front().due < frameNow)
    {
        LatencyEntry entry = std::move(latencyQueue.front());
        latencyQueue.pop_front();
        SocketAddress current = peerAddress;
        peerAddress = entry.peer; // the handler sees the sender of its own datagram
        // The id is the stream's id now: a pending connection may have become a
        // player's since the packet arrived.
        runHandler(entry.handler, MxPacket::at(entry.packet.data()), entry.fromPeer);
        peerAddress = current;
        if (flags & MX_CLOSED)
            return -1;
    }
    return 0;
}

void MuxletStream::dispatchEvent(int type)
{
    PacketHandler handler = packetHandler(type);
    if (!handler)
        return;
    uint8_t event[MX_HEADER_SIZE];
    initPacket(type, MX_HEADER_SIZE, 1, sizeof event, event);
    queueDispatch(handler, MxPacket::at(event), -1, false);
}

void MuxletStream::dispatchTermination()
{
    if (destroying || !packetHandler(MX_TERMINATED) || (flags & MX_TERMINATION_SENT))
        return;
    muxletLog("[%p] %02d: dispatchTermination", this, transceiverId);
    flags |= MX_TERMINATION_SENT;
    dispatchEvent(MX_TERMINATED);
}

void MuxletStream::endStream()
{
    socket.flags |= SA_FAILED; // nothing more is read from or sent to this peer
    dispatchTermination();
}

void MuxletStream::dispatchConnected()
{
    dispatchEvent(MX_CONNECTED);
}
